/*
 * Turns the text of a level into board data and writes such data back as text. LineReader cuts the
 * text into numbered lines, Parser hands them out in order and Fields splits and checks each one,
 * so the first wrong value throws a LevelError naming its line and field. ParseLevelText reads the
 * bounds first, because the shape and preset lines are laid out by them, then the block count and
 * two lines for each block. The helpers hold views and references rather than copies, so the text
 * and the resource name must outlive them.
 */
#include "board/LevelText.h"

#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <type_traits>

#include "board/LevelError.h"

namespace vemo {

namespace {

// Splits text into lines ending at LF, CR or CR LF.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line, or nothing at the end of the text.
    std::optional<std::string_view> Next() {
        // A line end at the very end of the text starts no further line, so "a\n" is one line.
        // After a last line without a line end pos_ is one past the size, hence >= rather than ==.
        if (pos_ >= text_.size()) {
            return std::nullopt;
        }
        size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') {
            ++end;
        }
        std::string_view line = text_.substr(pos_, end - pos_);
        // CR LF is stepped over as one line end; taken as two it would add an empty line and put
        // the line numbers out.
        if (end < text_.size() && text_[end] == '\r' && end + 1 < text_.size() &&
            text_[end + 1] == '\n') {
            pos_ = end + 2;
        } else {
            pos_ = end + 1;
        }
        // Counted as the line is handed out, so number() is the 1-based number of the line last
        // returned, and 0 before the first.
        ++number_;
        return line;
    }
    int number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

// The fields of one line, separated by single spaces.
class Fields {
public:
    // Splits at each single space and keeps empty fields: "1  2" with two spaces gives "1", "" and
    // "2". An empty line gives one empty field, so fields_ is never empty.
    Fields(std::string_view line, const std::string& resource, int lineNumber)
        : resource_(resource), line_(lineNumber) {
        size_t start = 0;
        while (true) {
            const size_t space = line.find(' ', start);
            if (space == std::string_view::npos) {
                fields_.push_back(line.substr(start));
                break;
            }
            fields_.push_back(line.substr(start, space - start));
            start = space + 1;
        }
    }

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw LevelError(resource_, line_, field, problem);
    }

    // Field names are built only when something is wrong: `name` is either
    // a string or a function that makes one.
    template <typename Name>
    static std::string NameOf(const Name& name) {
        if constexpr (std::is_invocable_v<Name>) {
            return name();
        } else {
            return std::string(name);
        }
    }

    // The base of the other readers: a field that is absent or empty throws here, so Int and IntIn
    // always have some text to work on.
    template <typename Name>
    std::string_view Text(size_t index, const Name& name) const {
        if (index >= fields_.size()) {
            Fail(NameOf(name),
                 "missing (the line has " + std::to_string(fields_.size()) + " fields)");
        }
        if (fields_[index].empty()) {
            Fail(NameOf(name), "empty field");
        }
        return fields_[index];
    }

    template <typename Name>
    int Int(size_t index, const Name& name) const {
        const std::string_view text = Text(index, name);
        std::optional<int> value = ParseField(text);
        if (!value) {
            Fail(NameOf(name), "\"" + std::string(text) + "\" is not a whole number");
        }
        return *value;
    }

    // Both limits are allowed values. Callers rely on this check before they use the result as a
    // grid index or a size.
    template <typename Name>
    int IntIn(size_t index, const Name& name, int lo, int hi) const {
        const int value = Int(index, name);
        if (value < lo || value > hi) {
            Fail(NameOf(name), std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                                   std::to_string(hi));
        }
        return value;
    }

    // A line holds the fields it needs and nothing more (trailing spaces
    // make only empty fields, which are allowed): a field past them is a
    // sign of a broken or mixed-up file, not something to skip.
    template <typename Name>
    void NothingAfter(size_t needed, const Name& name) const {
        for (size_t i = needed; i < fields_.size(); ++i) {
            if (!fields_[i].empty()) {
                // The field is cut to 40 bytes so that a long stray text cannot swell the message.
                Fail(NameOf(name), "unexpected field \"" + std::string(fields_[i].substr(0, 40)) +
                                       "\" after the " + std::to_string(needed) +
                                       " the line holds");
            }
        }
    }

    // An optionally signed decimal integer, nothing else.
    static std::optional<int> ParseField(std::string_view text) {
        std::string_view digits = text;
        bool negative = false;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        if (digits.empty()) {
            return std::nullopt;
        }
        long long value = 0;
        for (const char ch : digits) {
            if (ch < '0' || ch > '9') {
                return std::nullopt;
            }
            value = value * 10 + (ch - '0');
            // Stops a long row of digits before value can overflow. One more than the largest int
            // is let through here because -2147483648 is a valid int; without its minus sign the
            // same number is refused by the range check at the end.
            if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
                return std::nullopt;
            }
        }
        if (negative) {
            value = -value;
        }
        if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    }

private:
    const std::string& resource_;
    int line_;
    std::vector<std::string_view> fields_;
};

class Parser {
public:
    Parser(std::string_view text, const std::string& resource)
        : lines_(text), resource_(resource) {}

    template <typename Name>
    Fields NextLine(const Name& what) {
        const auto line = lines_.Next();
        if (!line) {
            // The reader did not count the line it could not find, so the error names the one
            // after the last line read.
            throw LevelError(resource_, lines_.number() + 1, Fields::NameOf(what), "missing line");
        }
        return Fields(*line, resource_, lines_.number());
    }

    // Trims the line before it is split, since a leading space would make an empty first field
    // that Text refuses. The line number goes back through lineNumber for the Fields the caller
    // builds from the result.
    std::string_view TrimmedCountLine(int& lineNumber) {
        const auto line = lines_.Next();
        lineNumber = lines_.number() + (line ? 0 : 1);
        if (!line) {
            throw LevelError(resource_, lineNumber, "block count", "missing line");
        }
        std::string_view s = *line;
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.remove_prefix(1);
        }
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
            s.remove_suffix(1);
        }
        return s;
    }

    // Only blank lines may follow the last block.
    void NothingMore() {
        while (const auto line = lines_.Next()) {
            if (line->find_first_not_of(" \t") != std::string_view::npos) {
                throw LevelError(resource_, lines_.number(), "end of the level",
                                 "unexpected text after the last block");
            }
        }
    }

    const std::string& resource() const { return resource_; }

private:
    LineReader lines_;
    const std::string& resource_;
};

}  // namespace

// The name is the pack's folder and the level number, as in "Levels/1Joy/7". A pack not listed in
// the switch gets the Journey folder.
std::string LevelResourceName(LevelPack pack, int level) {
    const char* prefix = "Levels/5Journey/";
    switch (pack) {
        case LevelPack::JOY:
            prefix = "Levels/1Joy/";
            break;
        case LevelPack::RELAX:
            prefix = "Levels/2Relax/";
            break;
        case LevelPack::HAPPY:
            prefix = "Levels/3Happy/";
            break;
        case LevelPack::DELIGHT:
            prefix = "Levels/4Delight/";
            break;
        default:
            break;
    }
    return prefix + std::to_string(level);
}

std::string_view BlockName(Block block) {
    switch (block) {
        case Block::STEP1:
            return "STEP1";
        case Block::STEP2:
            return "STEP2";
        case Block::STEP3:
            return "STEP3";
    }
    // A value outside the enum still gets a name that ParseLevelText can read.
    return "STEP1";
}

// The enum counts from 0, so STEP1 gives 1 and STEP3 gives 3.
int BlockValue(Block block) {
    return static_cast<int>(block) + 1;
}

// Values are stored in target as they pass, and blocks are appended to what it holds. A throw can
// therefore leave a level partly filled in target.
void ParseLevelText(std::string_view text, const std::string& resource, LevelTarget target) {
    // Some editors start a saved text with a UTF-8 byte order mark; it is no field.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    Parser parser(text, resource);
    constexpr int lastRow = VemoData::Row - 1;
    constexpr int lastColumn = VemoData::Column - 1;

    // Bounds: all four are checked before any is stored, so the board state
    // never holds a box that reaches outside the grid.
    const Fields bounds = parser.NextLine("bounds");
    const int rowMin = bounds.IntIn(0, "MapRowMin", 0, lastRow);
    const int columnMin = bounds.IntIn(1, "MapColumnMin", 0, lastColumn);
    // The minimum just read is the lower limit here, so the box is at least one row high, and one
    // column wide by the next check.
    const int rowMax = bounds.IntIn(2, "MapRowMax", rowMin, lastRow);
    const int columnMax = bounds.IntIn(3, "MapColumnMax", columnMin, lastColumn);
    bounds.NothingAfter(4, "bounds");
    target.rowMin = rowMin;
    target.columnMin = columnMin;
    target.rowMax = rowMax;
    target.columnMax = columnMax;

    // Reads one number for each position of the box, row by row: rows 2-3 and columns 4-6 take six
    // fields, and field 3 belongs to (3, 4). Cells outside the box are not touched. The name is a
    // function, so no text is built for the many fields that are right.
    const auto fillBox = [&](const Fields& line, VemoData::Grid& grid, const char* what, int hi) {
        size_t index = 0;
        for (int r = rowMin; r <= rowMax; ++r) {
            for (int c = columnMin; c <= columnMax; ++c) {
                const auto name = [&] {
                    return std::string(what) + " of (" + std::to_string(r) + ", " +
                           std::to_string(c) + ")";
                };
                grid[r][c] = line.IntIn(index++, name, 0, hi);
            }
        }
        line.NothingAfter(index, what);
    };
    const Fields shapeLine = parser.NextLine("shape");
    fillBox(shapeLine, target.shape, "shape", 1);
    bool anyCell = false;
    for (int r = rowMin; r <= rowMax; ++r) {
        for (int c = columnMin; c <= columnMax; ++c) {
            anyCell = anyCell || target.shape[r][c] == 1;
        }
    }
    if (!anyCell) {
        // Nothing to show and nothing to fill: such a level could never clear.
        shapeLine.Fail("shape", "no board cells (every position of the box is 0)");
    }
    fillBox(parser.NextLine("preset"), target.preset, "preset strength", 3);

    int countLine = 0;
    const std::string_view countText = parser.TrimmedCountLine(countLine);
    const Fields count(countText, resource, countLine);
    // The count needs no upper limit of its own: nothing is reserved by it, and a count larger
    // than the file ends the loop below with a missing line.
    target.numBlock = count.IntIn(0, "block count", 0, std::numeric_limits<int>::max());
    count.NothingAfter(1, "block count");

    for (int k = 0; k < target.numBlock; ++k) {
        const auto block = [k] { return "block " + std::to_string(k); };
        // Makes the name of one field of this block, such as "block 2 sizeRow", again only when it
        // is asked for.
        const auto named = [&block](const char* what) {
            return [&block, what] { return block() + " " + what; };
        };
        const Fields line = parser.NextLine(block);
        BlockData data;
        data.blockId = line.Int(0, named("blockId"));
        if (data.blockId != k) {
            line.Fail(named("blockId")(), "blocks are numbered in file order: expected " +
                                              std::to_string(k) + ", found " +
                                              std::to_string(data.blockId));
        }
        const std::string_view strength = line.Text(1, named("strength"));
        if (strength == "STEP1" || strength == "STEP2" || strength == "STEP3") {
            // The fifth character tells the names apart: "STEP2" gives '2' - '1' = 1, the enum
            // value of STEP2.
            data.blockColor = static_cast<Block>(strength[4] - '1');
        } else {
            const auto number = Fields::ParseField(strength);
            // A plain number is the enum value, not the strength, so "2" means STEP3 and gives
            // Value 3.
            if (!number || *number < 0 || *number > 2) {
                line.Fail(named("strength")(), "\"" + std::string(strength) +
                                                   "\" is not STEP1, STEP2, STEP3, 0, 1 or 2");
            }
            data.blockColor = static_cast<Block>(*number);
        }
        data.sizeRow = line.IntIn(2, named("sizeRow"), 1, VemoData::Row);
        data.sizeColumn = line.IntIn(3, named("sizeColumn"), 1, VemoData::Column);
        data.fitPositionRow = line.IntIn(4, named("fitPositionRow"), 0, lastRow);
        data.fitPositionColumn = line.IntIn(5, named("fitPositionColumn"), 0, lastColumn);
        data.initialPositionRow = line.IntIn(6, named("initialPositionRow"), 0, lastRow);
        data.initialPositionColumn = line.IntIn(7, named("initialPositionColumn"), 0, lastColumn);
        // A block starts where the file puts it; the initial position is stored separately.
        data.PositionRow = data.initialPositionRow;
        data.PositionColumn = data.initialPositionColumn;
        data.Value = BlockValue(data.blockColor);
        // No cell may be listed twice, so a block cannot have more cells than its rectangle.
        const int cells = line.IntIn(8, named("cell count"), 0, data.sizeRow * data.sizeColumn);
        line.NothingAfter(9, block);

        // The cell line is read even for a block of 0 cells, where it must be present but blank.
        // Without this the next block's line would be taken for it.
        const Fields cellLine = parser.NextLine(named("cells"));
        // Which cell of the rectangle each offset named first: a cell listed
        // twice would add the block's strength to its place twice.
        std::array<int, VemoData::Row * VemoData::Column> listedAs;
        // -1 marks a place not listed yet, since 0 is the number of the first cell.
        listedAs.fill(-1);
        data.singleBlockList.reserve(static_cast<size_t>(cells));
        data.shadowBlockList.reserve(static_cast<size_t>(cells));
        data.hintBlockList.reserve(static_cast<size_t>(cells));
        // Each cell takes two fields, so i is the field of the row offset, i + 1 that of the
        // column offset and i / 2 the cell's number.
        for (int i = 0; i < 2 * cells; i += 2) {
            const auto cell = [&] { return block() + " cell " + std::to_string(i / 2); };
            const int rowId = cellLine.IntIn(
                static_cast<size_t>(i), [&] { return cell() + " row offset"; }, 0,
                data.sizeRow - 1);
            const int columnId = cellLine.IntIn(
                static_cast<size_t>(i) + 1, [&] { return cell() + " column offset"; }, 0,
                data.sizeColumn - 1);
            // Every cell must stay on the grid both where the block starts and
            // where it fits, or the board would read or write past its edge.
            if (!VemoData::InGrid(data.fitPositionRow + rowId, data.fitPositionColumn + columnId)) {
                cellLine.Fail(cell(), "lies outside the 20 x 12 grid at the fit position");
            }
            if (!VemoData::InGrid(data.initialPositionRow + rowId,
                                  data.initialPositionColumn + columnId)) {
                cellLine.Fail(cell(), "lies outside the 20 x 12 grid at the start position");
            }
            // Places are numbered row by row within the block's own rectangle: (1, 2) in a block 3
            // columns wide is 1 * 3 + 2 = 5. The sizes are at most 20 and 12, so the index stays
            // within the 240 entries.
            int& first = listedAs[static_cast<size_t>(rowId * data.sizeColumn + columnId)];
            if (first >= 0) {
                cellLine.Fail(
                    cell(), "(" + std::to_string(rowId) + ", " + std::to_string(columnId) +
                                ") is listed twice (first as cell " + std::to_string(first) + ")");
            }
            first = i / 2;
            // The three lists get the same offsets in the same order, each with an empty handle of
            // its own.
            data.singleBlockList.emplace_back(rowId, columnId, engine::ObjectHandle{});
            data.shadowBlockList.emplace_back(rowId, columnId, engine::ObjectHandle{});
            data.hintBlockList.emplace_back(rowId, columnId, engine::ObjectHandle{});
        }
        cellLine.NothingAfter(static_cast<size_t>(2 * cells), named("cells"));
        // The board drags, clamps and overlaps blocks by their whole
        // rectangle, so it must lie on the grid where the block starts and
        // where it fits, not only its cells.
        const struct {
            const char* where;
            int row, column;
        } places[] = {{"fit", data.fitPositionRow, data.fitPositionColumn},
                      {"start", data.initialPositionRow, data.initialPositionColumn}};
        for (const auto& place : places) {
            // A block 3 rows high at row 18 is refused because 18 + 3 = 21 is more than 20, even
            // if its cells use only the first two rows.
            if (place.row + data.sizeRow > VemoData::Row ||
                place.column + data.sizeColumn > VemoData::Column) {
                line.Fail(block(), "its " + std::to_string(data.sizeRow) + " x " +
                                       std::to_string(data.sizeColumn) + " rectangle at the " +
                                       place.where + " position (" + std::to_string(place.row) +
                                       ", " + std::to_string(place.column) +
                                       ") runs past the 20 x 12 grid");
            }
        }
        target.blocks.push_back(std::move(data));
    }
    parser.NothingMore();
}

// Parses into a local layout, so when ParseLevelText throws, the half-filled level is dropped and
// the caller gets only the error.
LevelLayout ParseLevel(std::string_view text, const std::string& resource) {
    LevelLayout layout;
    ParseLevelText(text, resource, layout.Target());
    return layout;
}

// Writes what ParseLevelText reads: bounds, shape, preset, block count, then two lines for each
// block. It checks nothing, so reading the text back works only for a level that keeps the
// parser's rules, such as blocks numbered from 0 in order.
std::string FormatLevelText(const LevelLayout& level) {
    std::string out;
    const auto num = [&](int v) { out += std::to_string(v); };
    num(level.rowMin);
    out += ' ';
    num(level.columnMin);
    out += ' ';
    num(level.rowMax);
    out += ' ';
    num(level.columnMax);
    out += '\n';
    for (const VemoData::Grid* grid : {&level.shape, &level.preset}) {
        bool first = true;
        for (int r = level.rowMin; r <= level.rowMax; ++r) {
            for (int c = level.columnMin; c <= level.columnMax; ++c) {
                // A space goes before each number but the first. One at the start of the line
                // would be read back as an empty first field and refused.
                if (!first) {
                    out += ' ';
                }
                first = false;
                num((*grid)[r][c]);
            }
        }
        out += '\n';
    }
    // Counts the blocks themselves rather than trusting numBlock, so the count fits the lines that
    // follow.
    num(static_cast<int>(level.blocks.size()));
    out += '\n';
    for (const BlockData& b : level.blocks) {
        num(b.blockId);
        out += ' ';
        // The strength is written by name alone; Value is left out because reading works it out
        // from the name again.
        out += BlockName(b.blockColor);
        // The start written is the initial position, so a block's current position does not reach
        // the text.
        for (int v :
             {b.sizeRow, b.sizeColumn, b.fitPositionRow, b.fitPositionColumn, b.initialPositionRow,
              b.initialPositionColumn, static_cast<int>(b.singleBlockList.size())}) {
            out += ' ';
            num(v);
        }
        out += '\n';
        bool first = true;
        for (const SingleBlockData& cell : b.singleBlockList) {
            if (!first) {
                out += ' ';
            }
            first = false;
            num(cell.rowId);
            out += ' ';
            num(cell.columnId);
        }
        // Written for a block without cells too, which gives the blank line the parser expects
        // there.
        out += '\n';
    }
    return out;
}

}  // namespace vemo
