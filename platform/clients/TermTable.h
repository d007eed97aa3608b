// The localised texts of the game: one row per term, one column per language.
// The file is CSV in UTF-8: a header "Key,<language>,<language>..." and one
// line per term; a field holding a comma, a quote or a line break is quoted
// with double quotes, a quote inside doubled. An empty cell means the term has
// no text in that language yet.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameError.h"

namespace vemo::clients {

class TermTableError : public GameError {
public:
    using GameError::GameError;
};

class TermTable {
public:
    TermTable() = default;

    // Throws TermTableError naming the source and the line for a table that
    // does not parse (no "Key" column, a row with the wrong number of fields,
    // an empty or repeated key, an unclosed quote, text that is not UTF-8).
    static TermTable Parse(std::string_view text, std::string_view sourceName);

    // Languages in column order.
    const std::vector<std::string>& Languages() const { return languages_; }
    std::vector<std::string> Keys() const;
    bool HasTerm(std::string_view key) const;
    // The term's text in that language, or nothing when the term or the
    // language is unknown or the cell is empty.
    std::optional<std::string> Text(std::string_view key, std::string_view language) const;

private:
    std::vector<std::string> languages_;
    std::map<std::string, std::vector<std::string>, std::less<>> rows_;
};

}  // namespace vemo::clients
