/*
 * Parses CSV text into rows keyed by term and answers lookups from them. Parse checks the
 * encoding, has SplitRecords cut the text into records, then validates the header before the rows,
 * because the header fixes the languages and the field count. A failure throws through Fail, so no
 * partly filled table is returned. The text at index i of a row belongs to language i, and Text
 * depends on that.
 */
#include "platform/clients/TermTable.h"

#include <algorithm>

#include "platform/engine/Utf8.h"

namespace vemo::clients {

namespace {

struct Record {
    std::vector<std::string> fields;
    // The line the record starts on, counted from 1; a quoted line break can make the record span
    // several.
    int line = 0;
};

[[noreturn]] void Fail(std::string_view source, int line, const std::string& why) {
    throw TermTableError(std::string(source) + ":" + std::to_string(line) + ": " + why);
}

// Splits CSV text into records; blank lines are skipped.
std::vector<Record> SplitRecords(std::string_view text, std::string_view source) {
    std::vector<Record> records;
    Record current;
    std::string field;
    bool quoted = false;
    // Set by an opening quote as well as by text, so a quoted empty field differs from no field at
    // all.
    bool fieldStarted = false;
    bool afterQuote = false;
    int line = 1;
    int recordLine = 1;
    int quoteLine = 1;

    auto endField = [&] {
        current.fields.push_back(std::move(field));
        field.clear();
        fieldStarted = false;
        afterQuote = false;
    };
    auto endRecord = [&] {
        // A line holding only "" is kept as a record with one empty field; a line with no
        // characters is dropped.
        const bool blank = current.fields.empty() && field.empty() && !fieldStarted && !afterQuote;
        if (!blank) {
            endField();
            current.line = recordLine;
            records.push_back(std::move(current));
        }
        current = Record{};
        field.clear();
        fieldStarted = false;
        afterQuote = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote stands for one: "a""b" in the file becomes a"b, and the extra
                // increment skips the second quote.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                // Up to the next quote in one piece.
                const size_t end = std::min(text.find('"', i), text.size());
                const std::string_view run = text.substr(i, end - i);
                line += static_cast<int>(std::count(run.begin(), run.end(), '\n'));
                field += run;
                // Stops one short so that the loop's own increment lands on the closing quote, or
                // on the end of the text when there is none.
                i = end - 1;
            }
            continue;
        }
        if (c == ',') {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line break; otherwise line numbers would run ahead by one for
            // each such pair.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            endRecord();
            ++line;
            recordLine = line;
        } else if (c == '"') {
            if (fieldStarted || afterQuote) {
                Fail(source, line, "a quote inside an unquoted field (quote the whole field)");
            }
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else {
            if (afterQuote) {
                Fail(source, line, "text after a closing quote");
            }
            // Up to the next character that means something, in one piece.
            size_t end = i + 1;
            while (end < text.size() && text[end] != ',' && text[end] != '\r' &&
                   text[end] != '\n' && text[end] != '"') {
                ++end;
            }
            field += text.substr(i, end - i);
            fieldStarted = true;
            i = end - 1;
        }
    }
    if (quoted) {
        // Reports where the quote was opened, since by now line has moved on to the end of the
        // text.
        Fail(source, quoteLine, "a quoted field is never closed");
    }
    // Stores a last record that has no line break after it; after a final line break nothing is
    // pending and nothing is added.
    endRecord();
    return records;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

TermTable TermTable::Parse(std::string_view text, std::string_view sourceName) {
    // A byte order mark left in place would become part of the first header field, which would
    // then not equal "Key".
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (!engine::IsValidUtf8(text)) {
        Fail(sourceName, 1, "the file is not UTF-8 text");
    }
    auto records = SplitRecords(text, sourceName);
    if (records.empty()) {
        Fail(sourceName, 1, "the table is empty (expected a header \"Key,English,...\")");
    }
    const auto& header = records.front();
    // front() exists because SplitRecords stores no record without a field.
    if (Trimmed(header.fields.front()) != "Key") {
        Fail(sourceName, header.line, "the first column of the header must be \"Key\"");
    }
    if (header.fields.size() < 2) {
        Fail(sourceName, header.line, "the header names no language");
    }

    TermTable table;
    for (size_t column = 1; column < header.fields.size(); ++column) {
        const std::string language = Trimmed(header.fields[column]);
        if (language.empty()) {
            Fail(sourceName, header.line,
                 "header column " + std::to_string(column + 1) + " names no language");
        }
        if (std::find(table.languages_.begin(), table.languages_.end(), language) !=
            table.languages_.end()) {
            Fail(sourceName, header.line, "language \"" + language + "\" appears twice");
        }
        table.languages_.push_back(language);
    }

    for (size_t r = 1; r < records.size(); ++r) {
        auto& record = records[r];
        // With the header "Key,English,French", the row "PLAY,Play" has 2 fields instead of 3 and
        // is refused; this keeps the column index in Text within the row.
        if (record.fields.size() != header.fields.size()) {
            Fail(sourceName, record.line,
                 "expected " + std::to_string(header.fields.size()) + " fields, found " +
                     std::to_string(record.fields.size()));
        }
        const std::string& key = record.fields.front();
        // Trimming serves only this emptiness test; the key is stored with its spaces, so lookups
        // must match them.
        if (Trimmed(key).empty()) {
            Fail(sourceName, record.line, "a term without a key");
        }
        if (table.rows_.contains(key)) {
            Fail(sourceName, record.line, "term \"" + key + "\" appears twice");
        }
        std::string name = std::move(record.fields.front());
        // Removing the key lines the texts up with languages_: "PLAY,Play,Jouer" leaves Play at 0
        // and Jouer at 1. The reference key must not be used from the move onwards.
        record.fields.erase(record.fields.begin());
        table.rows_.emplace(std::move(name), std::move(record.fields));
    }
    return table;
}

std::vector<std::string> TermTable::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(rows_.size());
    // The map is ordered, so keys come out sorted and not in file order.
    for (const auto& [key, texts] : rows_) {
        keys.push_back(key);
    }
    return keys;
}

bool TermTable::HasTerm(std::string_view key) const {
    return rows_.find(key) != rows_.end();
}

std::optional<std::string> TermTable::Text(std::string_view key, std::string_view language) const {
    const auto row = rows_.find(key);
    if (row == rows_.end()) {
        return std::nullopt;
    }
    const auto column = std::find(languages_.begin(), languages_.end(), language);
    if (column == languages_.end()) {
        return std::nullopt;
    }
    const std::string& text = row->second[static_cast<size_t>(column - languages_.begin())];
    // An empty cell counts as no text, which lets the caller fall back to another language.
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace vemo::clients
