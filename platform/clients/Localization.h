// The localisation package: the current language and the texts of the terms
// in it. The table ships in content/i18n/terms.csv. The chosen language is
// remembered in the engine's preference store, so a language picked once
// stays picked on later runs.
//
// Lookups never fail: a term without text in the current language shows its
// English text, and a term the table does not have at all shows its key (and
// is logged once), so a gap in the table never blanks a label.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clients/TermTable.h"
#include "platform/engine/Languages.h"

namespace vemo::clients {

class Localization {
public:
    static constexpr std::string_view TermsResource = "i18n/terms";
    static constexpr std::string_view English = "English";
    // The languages the game offers, by the names the language panel and
    // start-up hand to SetCurrentLanguage; the term table has one column each.
    // (the rows of engine::Languages).
    static constexpr std::array<std::string_view, engine::Languages.size()> LanguageNames = [] {
        std::array<std::string_view, engine::Languages.size()> names{};
        for (size_t i = 0; i < names.size(); ++i) {
            names[i] = engine::Languages[i].name;
        }
        return names;
    }();
    // The preference entry holding the chosen language's name.
    static constexpr std::string_view LanguagePreference = "CurrentLanguage";

    explicit Localization(TermTable table = {});

    // The game's package, loaded from TermsResource on first use. A missing
    // or broken table is logged and leaves an empty one (every term shows its
    // key); the game goes on.
    static Localization& Main();

    // Loads the table of a ".csv" resource under the content folder. On
    // failure logs why, keeps the current table and returns false.
    bool LoadResource(std::string_view resourcePath);
    void SetTable(TermTable table);
    const TermTable& Table() const { return table_; }

    // The languages the table has, in column order.
    const std::vector<std::string>& Languages() const { return table_.Languages(); }
    // A language of the table for a name: the name itself (letter case aside),
    // a regional name's base language ("French (Canada)", "fr-CA" -> "French"),
    // or nothing.
    std::optional<std::string> FindLanguage(std::string_view name) const;
    bool HasLanguage(std::string_view name) const { return FindLanguage(name).has_value(); }

    // The stored choice when the table has it, otherwise English.
    std::string CurrentLanguage() const;
    // Makes a language of the table current and stores it; a name the table
    // does not have changes nothing and returns false.
    bool SetCurrentLanguage(std::string_view name);

    // The term's text in the current language, with the fallbacks above.
    std::string GetTranslation(std::string_view key) const;
    std::string GetTranslation(std::string_view key, std::string_view language) const;

    // One of the six languages for a system locale ("fr_FR", "pt-BR",
    // "ja_JP.UTF-8", "ko") or a language name; anything else is English.
    static std::string LanguageFromLocale(std::string_view locale);

private:
    void WarnOnce(const std::string& what) const;

    TermTable table_;
    mutable std::mutex warnedMutex_;
    mutable std::set<std::string> warned_;
};

}  // namespace vemo::clients
