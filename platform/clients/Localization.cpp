/*
 * Turns a term key into display text, using a parsed term table and the language name kept in the
 * engine's preferences. Loading reads and parses a CSV resource and swaps the table in only once
 * the parse has succeeded. A lookup matches the stored name against the table's columns, then
 * falls back from that language to English and finally to the key. Warnings pass through a
 * mutex-guarded set that is emptied with each new table.
 */
#include "platform/clients/Localization.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/engine/ContentError.h"
#include "platform/engine/Languages.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Services.h"

namespace vemo::clients {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which UTF-8
    // bytes become where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// The language of a locale code ("fr", "fr_FR", "fr-CA.UTF-8"), or nothing.
std::optional<std::string_view> LanguageOfCode(std::string_view locale) {
    // Cuts at the first separator, so "fr-CA.UTF-8" gives "fr"; without one, end is npos and
    // substr takes the whole string.
    const auto end = locale.find_first_of("-_.@");
    const std::string code = Lower(locale.substr(0, end));
    for (const engine::Language& language : engine::Languages) {
        if (code == language.code ||
            std::find(language.iso3.begin(), language.iso3.end(), code) != language.iso3.end()) {
            return language.name;
        }
    }
    return std::nullopt;
}

}  // namespace

Localization::Localization(TermTable table) : table_(std::move(table)) {}

Localization& Localization::Main() {
    // Built once, on the first call, and never deleted, so it outlives the destruction of other
    // statics at exit.
    static Localization* main = [] {
        auto* localization = new Localization();
        localization->LoadResource(TermsResource);
        return localization;
    }();
    return *main;
}

bool Localization::LoadResource(std::string_view resourcePath) {
    const auto file = engine::Resources::Resolve(resourcePath, ".csv");
    const std::string name = std::string(resourcePath) + ".csv";
    if (!file) {
        engine::Log("Localization: \"" + name + "\" is not a resource path; texts keep their keys");
        return false;
    }
    std::optional<std::string> text;
    try {
        text = engine::Resources::ReadFile(*file);
    } catch (const engine::ContentError& error) {
        engine::Log(std::string("Localization: ") + error.what() +
                    "; the previous term table stays in use");
        return false;
    }
    if (!text) {
        engine::Log("Localization: cannot read " + file->string() +
                    "; texts show their keys until a term table loads");
        return false;
    }
    try {
        // Parse builds a whole new table before SetTable runs, so an exception leaves the current
        // table and its warnings untouched.
        SetTable(TermTable::Parse(*text, file->string()));
    } catch (const TermTableError& error) {
        engine::Log(std::string("Localization: ") + error.what() +
                    "; the previous term table stays in use");
        return false;
    }
    return true;
}

void Localization::SetTable(TermTable table) {
    table_ = std::move(table);
    std::lock_guard lock(warnedMutex_);
    // The recorded warnings belong to the old table; without this, a gap in the new one with the
    // same message would go unlogged.
    warned_.clear();
}

// Tries the whole trimmed name, then the part before " (", then a locale code. The result is the
// table's own spelling, which matters because TermTable::Text compares names exactly: "FRENCH"
// comes back as "French".
std::optional<std::string> Localization::FindLanguage(std::string_view name) const {
    const auto& languages = table_.Languages();
    auto match = [&](std::string_view candidate) -> std::optional<std::string> {
        const std::string lower = Lower(Trim(candidate));
        for (const auto& language : languages) {
            if (Lower(language) == lower) {
                return language;
            }
        }
        return std::nullopt;
    };
    const std::string_view trimmed = Trim(name);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    if (auto exact = match(trimmed)) {
        return exact;
    }
    // "French (Canada)" -> "French".
    if (const auto paren = trimmed.find(" ("); paren != std::string_view::npos) {
        if (auto base = match(trimmed.substr(0, paren))) {
            return base;
        }
    }
    // "fr", "fr-CA", "fr_FR".
    if (const auto language = LanguageOfCode(trimmed)) {
        // A known code still gives nothing when the table has no column for its language.
        return match(*language);
    }
    return std::nullopt;
}

std::string Localization::CurrentLanguage() const {
    const std::string stored = engine::Preferences().GetString(LanguagePreference);
    // Matched again on every call, so a stored name the present table lacks yields English while
    // the preference itself stays as it was.
    if (auto language = FindLanguage(stored)) {
        return *language;
    }
    return std::string(English);
}

bool Localization::SetCurrentLanguage(std::string_view name) {
    const auto language = FindLanguage(name);
    if (!language) {
        return false;
    }
    // Stores the matched column name, not the argument: "fr-CA" is saved as "French".
    engine::Preferences().SetString(LanguagePreference, *language);
    return true;
}

std::string Localization::GetTranslation(std::string_view key) const {
    return GetTranslation(key, CurrentLanguage());
}

std::string Localization::GetTranslation(std::string_view key, std::string_view language) const {
    if (auto text = table_.Text(key, language)) {
        return *text;
    }
    // Text returns nothing for an unknown term, an unknown language and an empty cell alike; this
    // check separates the first case so that the log names the right gap.
    if (!table_.HasTerm(key)) {
        WarnOnce("Localization: term \"" + std::string(key) +
                 "\" is not in the term table (content/i18n/terms.csv); showing its key");
        return std::string(key);
    }
    if (auto english = table_.Text(key, English)) {
        if (language != English) {
            WarnOnce("Localization: term \"" + std::string(key) + "\" has no " +
                     std::string(language) + " text; showing the English one");
        }
        return *english;
    }
    WarnOnce("Localization: term \"" + std::string(key) + "\" has no " + std::string(language) +
             " or English text; showing its key");
    return std::string(key);
}

// Searches engine::Languages and not the loaded table, so it needs no table, and the result may be
// a language the table has no column for.
std::string Localization::LanguageFromLocale(std::string_view locale) {
    const std::string_view trimmed = Trim(locale);
    for (const engine::Language& language : engine::Languages) {
        if (Lower(trimmed) == Lower(language.name)) {
            return std::string(language.name);
        }
    }
    if (const auto language = LanguageOfCode(trimmed)) {
        return std::string(*language);
    }
    return std::string(English);
}

void Localization::WarnOnce(const std::string& what) const {
    {
        std::lock_guard lock(warnedMutex_);
        // insert reports false for a message already seen. The inner scope releases the mutex
        // before engine::Log runs.
        if (!warned_.insert(what).second) {
            return;
        }
    }
    engine::Log(what);
}

}  // namespace vemo::clients
