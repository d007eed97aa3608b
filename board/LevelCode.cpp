/*
 * Turns a level layout into a short text code and back. EncodeLevelCode checks the layout, packs
 * it into bits, appends a checksum and spells the bytes in a 32-character alphabet.
 * DecodeLevelCode undoes these steps in reverse, with ParseBody reading the fields in the very
 * order the encoder wrote them, so the two must change together. Encoding reports failure by
 * throwing GameError, while decoding returns a LevelCodeProblem with a detail. LevelCodeMessage
 * and LevelCodeTerm turn that problem into text.
 */
#include "board/LevelCode.h"

#include <array>
#include <cstdint>
#include <vector>

#include "board/LevelError.h"
#include "core/GameError.h"

// The bytes of a version 1 code, bits written from the most significant end:
//   version (8)
//   rowMin (5) columnMin (4) rowMax (5) columnMax (4)
//   shape: one bit per position of the box, row by row
//   presets present (1); when set, 2 bits per position of the box
//   block count (6)
//   per block: strength 0-2 (2), sizeRow - 1 (5), sizeColumn - 1 (4),
//     fit row (5), fit column (4), initial row (5), initial column (4),
//     then one bit per position of its rectangle, row by row (its cells)
//   zero bits up to a whole byte
//   CRC-32 of all the bytes before it (4 bytes, most significant first)
// Every later version keeps the version byte first and the CRC-32 last, so a
// code from a newer game is told apart from a mistyped one.

namespace vemo {

namespace {

// A character's index here is its 5-bit value. The letters I, L, O and U are absent; changing the
// order would make existing codes unreadable.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr size_t kGroup = 5;

// Encoder and decoder both use this, so any change to it invalidates the codes already made. The
// table has one entry per byte value and is built once, at the first call.
uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Handles the eight bits of the index one at a time, lowest first, so that the loop
            // over the data can take a whole byte per step.
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

class BitWriter {
public:
    // Writes the lowest `bits` bits of value, highest of them first; bits above those are dropped.
    // Put(5, 3) on an empty writer sets 1, 0, 1 and leaves the byte 0xA0.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            // A new byte is begun only when a bit needs it, so a full last byte is not followed by
            // an empty one. It starts as zero, which makes the unused bits the padding.
            if (used_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1u)
                bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80u >> used_));
            used_ = (used_ + 1) % 8;
        }
    }
    // Gives out the writer's own vector, so the encoder can append the checksum to it. Bytes
    // pushed this way bypass used_, so no Put may follow.
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;  // bits used in the last byte (0 = it is full)
};

// Reads bits in the order BitWriter wrote them. It keeps a pointer and no copy, so the bytes must
// outlive the reader.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}
    // Reads `bits` bits; past the end it gives 0 and remembers the shortage.
    uint32_t Get(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            value <<= 1;
            // at_ stops at the end and so never passes bits_, which keeps the subtraction in Left
            // from wrapping. The missing bits come in as zeros.
            if (at_ >= bits_) {
                short_ = true;
                continue;
            }
            // Bit 10, for example, is in byte 1 and is moved down by 7 - 2 = 5 places.
            value |= (data_[at_ / 8] >> (7 - at_ % 8)) & 1u;
            ++at_;
        }
        return value;
    }
    bool Short() const { return short_; }
    size_t Left() const { return bits_ - at_; }

private:
    const uint8_t* data_;
    size_t bits_;
    size_t at_ = 0;
    bool short_ = false;
};

[[noreturn]] void Unencodable(const std::string& why) {
    throw GameError("this level cannot be made into a code: " + why);
}

enum class ParseEnd { Level, RanOut, Invalid };

// Reads the level after the version byte. `detail` says what is wrong on
// Invalid; RanOut means the bits ended first.
ParseEnd ParseBody(BitReader& in, LevelLayout& level, std::string& detail) {
    // A bad value met after the bits ran out comes from the zeros that stand in for missing bits,
    // so it is reported as RanOut and not as a wrong level.
    auto invalid = [&](std::string why) {
        detail = std::move(why);
        return in.Short() ? ParseEnd::RanOut : ParseEnd::Invalid;
    };
    level.rowMin = static_cast<int>(in.Get(5));
    level.columnMin = static_cast<int>(in.Get(4));
    level.rowMax = static_cast<int>(in.Get(5));
    level.columnMax = static_cast<int>(in.Get(4));
    // The fields cannot be negative, but 5 bits reach 31 and 4 bits reach 15, beyond the 20 rows
    // and 12 columns. This must pass before the box is used to index the grids.
    if (level.rowMin > level.rowMax || level.rowMax >= VemoData::Row ||
        level.columnMin > level.columnMax || level.columnMax >= VemoData::Column) {
        return invalid("the board's box lies outside the 20 x 12 grid");
    }
    for (int r = level.rowMin; r <= level.rowMax; ++r) {
        for (int c = level.columnMin; c <= level.columnMax; ++c)
            level.shape[r][c] = static_cast<int>(in.Get(1));
    }
    // With the flag at 0 no preset bits follow, and level.preset stays as the new layout had it.
    if (in.Get(1) != 0) {
        for (int r = level.rowMin; r <= level.rowMax; ++r) {
            for (int c = level.columnMin; c <= level.columnMax; ++c)
                level.preset[r][c] = static_cast<int>(in.Get(2));
        }
    }
    // Six bits hold at most 63, which bounds the loop even for a damaged code.
    level.numBlock = static_cast<int>(in.Get(6));
    for (int k = 0; k < level.numBlock; ++k) {
        const uint32_t strength = in.Get(2);
        // Sizes are stored one lower, since a size of 0 has no use: a field of 0 means 1 row and
        // 19 means 20.
        const int sizeRow = static_cast<int>(in.Get(5)) + 1;
        const int sizeColumn = static_cast<int>(in.Get(4)) + 1;
        const int fitRow = static_cast<int>(in.Get(5));
        const int fitColumn = static_cast<int>(in.Get(4));
        const int initialRow = static_cast<int>(in.Get(5));
        const int initialColumn = static_cast<int>(in.Get(4));
        // Asked before the values are judged, so that a cut code is not blamed on a block.
        if (in.Short())
            return ParseEnd::RanOut;
        const std::string which = "block " + std::to_string(k + 1);
        // Two bits can also hold 3, which stands for no strength. The stored 0 to 2 serve as the
        // Block colour, and Value is one higher.
        if (strength > 2)
            return invalid(which + " has no strength 1-3");
        if (sizeRow > VemoData::Row || sizeColumn > VemoData::Column)
            return invalid(which + " is larger than the grid");
        BlockData block;
        block.blockId = k;
        block.blockColor = static_cast<Block>(strength);
        block.Value = static_cast<int>(strength) + 1;
        block.sizeRow = sizeRow;
        block.sizeColumn = sizeColumn;
        block.fitPositionRow = fitRow;
        block.fitPositionColumn = fitColumn;
        block.initialPositionRow = initialRow;
        block.initialPositionColumn = initialColumn;
        // The block starts out lying at its initial position.
        block.PositionRow = initialRow;
        block.PositionColumn = initialColumn;
        bool topRow = false;
        bool leftColumn = false;
        for (int r = 0; r < sizeRow; ++r) {
            for (int c = 0; c < sizeColumn; ++c) {
                if (in.Get(1) == 0)
                    continue;
                // Each covered cell has to be in the grid both where the block fits and where it
                // starts. Empty positions of the rectangle are not tested and may reach past the
                // edge.
                if (!VemoData::InGrid(fitRow + r, fitColumn + c) ||
                    !VemoData::InGrid(initialRow + r, initialColumn + c)) {
                    return invalid(which + " has a cell outside the grid");
                }
                topRow = topRow || r == 0;
                leftColumn = leftColumn || c == 0;
                const SingleBlockData cell(r, c, engine::ObjectHandle{});
                // The three lists get the same cells in the same order, row by row, which is also
                // the order the encoder demands.
                block.singleBlockList.push_back(cell);
                block.shadowBlockList.push_back(cell);
                block.hintBlockList.push_back(cell);
            }
        }
        if (in.Short())
            return ParseEnd::RanOut;
        // One cell in row 0 and one in column 0 are enough, so the rectangle's origin is tight
        // against the cells. A block with no cells at all fails here too.
        if (!topRow || !leftColumn)
            return invalid(which + " does not fill its rectangle's first row and column");
        level.blocks.push_back(std::move(block));
    }
    if (in.Short())
        return ParseEnd::RanOut;
    // What remains may only be the zero bits that fill the last byte, at most 7. The size test
    // comes first, so the Get after it reads fewer than 8 bits.
    if (in.Left() >= 8 || in.Get(static_cast<int>(in.Left())) != 0)
        return invalid("there is more after the last block");
    return ParseEnd::Level;
}

LevelCodeResult Refuse(LevelCodeProblem problem, std::string detail) {
    LevelCodeResult result;
    result.problem = problem;
    // The detail may quote a character from the player's input, so it goes through PrintableText
    // first.
    result.detail = PrintableText(detail);
    return result;
}

}  // namespace

// Throws through Unencodable at the first thing the format cannot express; the layout itself is
// not changed.
std::string EncodeLevelCode(const LevelLayout& level) {
    if (level.rowMin < 0 || level.rowMin > level.rowMax || level.rowMax >= VemoData::Row ||
        level.columnMin < 0 || level.columnMin > level.columnMax ||
        level.columnMax >= VemoData::Column) {
        Unencodable("the board's box lies outside the grid");
    }
    if (level.numBlock != static_cast<int>(level.blocks.size()) ||
        level.numBlock > MaxLevelCodeBlocks) {
        Unencodable("it needs 0 to " + std::to_string(MaxLevelCodeBlocks) + " blocks");
    }
    BitWriter out;
    out.Put(LevelCodeVersion, 8);
    out.Put(static_cast<uint32_t>(level.rowMin), 5);
    out.Put(static_cast<uint32_t>(level.columnMin), 4);
    out.Put(static_cast<uint32_t>(level.rowMax), 5);
    out.Put(static_cast<uint32_t>(level.columnMax), 4);
    bool presets = false;
    // Writes the shape bits and learns in the same pass whether any preset is set, because the
    // flag for that comes after the shape. Values outside the box are neither checked nor stored.
    for (int r = level.rowMin; r <= level.rowMax; ++r) {
        for (int c = level.columnMin; c <= level.columnMax; ++c) {
            const int shape = level.shape[r][c];
            const int preset = level.preset[r][c];
            if (shape != 0 && shape != 1)
                Unencodable("a shape value other than 0 or 1");
            if (preset < 0 || preset > 3)
                Unencodable("a preset strength outside 0-3");
            presets = presets || preset != 0;
            out.Put(static_cast<uint32_t>(shape), 1);
        }
    }
    out.Put(presets ? 1 : 0, 1);
    // Leaving out an empty preset grid shortens the code: a box of 10 x 10 saves 200 bits, or 40
    // characters.
    if (presets) {
        for (int r = level.rowMin; r <= level.rowMax; ++r) {
            for (int c = level.columnMin; c <= level.columnMax; ++c)
                out.Put(static_cast<uint32_t>(level.preset[r][c]), 2);
        }
    }
    out.Put(static_cast<uint32_t>(level.numBlock), 6);
    for (int k = 0; k < level.numBlock; ++k) {
        const BlockData& b = level.blocks[static_cast<size_t>(k)];
        const std::string which = "block " + std::to_string(k + 1);
        const int strength = static_cast<int>(b.blockColor);
        // The number is not stored. ParseBody numbers the blocks by their place in the code, so
        // another numbering would be lost.
        if (b.blockId != k)
            Unencodable(which + " is not numbered in order");
        if (strength < 0 || strength > 2)
            Unencodable(which + " has no strength 1-3");
        if (b.sizeRow < 1 || b.sizeRow > VemoData::Row || b.sizeColumn < 1 ||
            b.sizeColumn > VemoData::Column ||
            !VemoData::InGrid(b.fitPositionRow, b.fitPositionColumn) ||
            !VemoData::InGrid(b.initialPositionRow, b.initialPositionColumn)) {
            Unencodable(which + " lies outside the grid");
        }
        out.Put(static_cast<uint32_t>(strength), 2);
        out.Put(static_cast<uint32_t>(b.sizeRow - 1), 5);
        out.Put(static_cast<uint32_t>(b.sizeColumn - 1), 4);
        out.Put(static_cast<uint32_t>(b.fitPositionRow), 5);
        out.Put(static_cast<uint32_t>(b.fitPositionColumn), 4);
        out.Put(static_cast<uint32_t>(b.initialPositionRow), 5);
        out.Put(static_cast<uint32_t>(b.initialPositionColumn), 4);
        // The cells go as a mask, so they must be listed in mask order once
        // each for the code to give back the same block.
        int previous = -1;
        std::vector<bool> mask(static_cast<size_t>(b.sizeRow * b.sizeColumn), false);
        for (const SingleBlockData& cell : b.singleBlockList) {
            if (cell.rowId < 0 || cell.rowId >= b.sizeRow || cell.columnId < 0 ||
                cell.columnId >= b.sizeColumn) {
                Unencodable(which + " has a cell outside its rectangle");
            }
            // Position in the mask, row by row: with 3 columns, the cell at row 1, column 2 is 1 *
            // 3 + 2 = 5. Requiring each position to exceed the last one catches wrong order and
            // duplicates in one test.
            const int at = cell.rowId * b.sizeColumn + cell.columnId;
            if (at <= previous)
                Unencodable(which + " lists its cells out of order or twice");
            previous = at;
            mask[static_cast<size_t>(at)] = true;
        }
        for (bool on : mask)
            out.Put(on ? 1 : 0, 1);
    }
    std::vector<uint8_t>& bytes = out.Bytes();
    // Taken before the four checksum bytes are added, over the version byte and the zero padding
    // as well. The decoder computes it over the same range.
    const uint32_t crc = Crc32(bytes.data(), bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(crc >> shift));

    std::string code;
    BitReader in(bytes.data(), bytes.size());
    size_t written = 0;
    while (in.Left() > 0) {
        // The bytes are cut anew into pieces of 5 bits, and the last piece may be shorter. Six
        // bytes are 48 bits: nine full pieces and one of 3 bits, which is shifted left by 2 so
        // that its low bits are zero. That makes 10 characters in two groups.
        const int take = in.Left() >= 5 ? 5 : static_cast<int>(in.Left());
        const uint32_t value = in.Get(take) << (5 - take);
        // The dash goes in front of a new group, so a code never ends with one.
        if (written > 0 && written % kGroup == 0)
            code += '-';
        code += kAlphabet[value];
        ++written;
    }
    // The dashes count here, just as they do in the decoder's length test.
    if (code.size() > MaxLevelCodeChars)
        Unencodable("its code would be longer than " + std::to_string(MaxLevelCodeChars) +
                    " characters");
    return code;
}

// Judges in a fixed order: length, characters, room for a checksum, then checksum and version, and
// the level's content last. The first problem found is the one reported.
LevelCodeResult DecodeLevelCode(std::string_view code) {
    // Comes before any other work, so the text handled below is bounded; spaces and dashes count
    // too.
    if (code.size() > MaxLevelCodeChars) {
        return Refuse(LevelCodeProblem::TooLong,
                      std::to_string(code.size()) + " characters, more than any level's code");
    }
    BitWriter bits;
    size_t chars = 0;
    for (char raw : code) {
        char ch = raw;
        // Separators may stand anywhere or be missing, since grouping carries no information.
        // Lower case is folded, and the letters easily taken for digits are read as 1 and 0. U has
        // no such reading and is refused.
        if (ch == '-' || ch == ' ')
            continue;
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if (ch == 'I' || ch == 'L')
            ch = '1';
        if (ch == 'O')
            ch = '0';
        const size_t value = kAlphabet.find(ch);
        if (value == std::string_view::npos) {
            // Quotes the character as typed, before folding, so that the player can find it.
            return Refuse(LevelCodeProblem::BadCharacter,
                          "\"" + std::string(1, raw) + "\" is no part of a level code");
        }
        bits.Put(static_cast<uint32_t>(value), 5);
        ++chars;
    }
    if (chars == 0)
        return Refuse(LevelCodeProblem::Empty, "no code given");
    // Each character holds 5 bits; the bits past the last whole byte are the
    // zeros the writer put there, fewer than one character's worth. A code cut
    // or changed anywhere may break that too, so it is judged with the checksum.
    std::vector<uint8_t> bytes = bits.Bytes();
    // Ten characters hold 50 bits: 6 whole bytes and 2 bits over, which the writer has put in a
    // seventh byte that is checked for zero and dropped. Eleven characters would leave 55 - 48 = 7
    // bits over, a length the encoder does not produce, so tidyEnd is false.
    const size_t whole = chars * 5 / 8;
    bool tidyEnd = chars * 5 - whole * 8 < 5;
    if (bytes.size() > whole) {
        tidyEnd = tidyEnd && bytes.back() == 0;
        bytes.pop_back();
    }
    // One version byte and four checksum bytes are the least there can be. This also keeps `body`
    // at 1 or more for the reads below.
    if (bytes.size() < 5)
        return Refuse(LevelCodeProblem::Cut, "too short to hold a level");

    const size_t body = bytes.size() - 4;
    const uint32_t stored = (uint32_t{bytes[body]} << 24) | (uint32_t{bytes[body + 1]} << 16) |
                            (uint32_t{bytes[body + 2]} << 8) | uint32_t{bytes[body + 3]};
    const bool checked = tidyEnd && Crc32(bytes.data(), body) == stored;
    const int version = bytes[0];
    // The version is believed only when the checksum holds; otherwise the byte may itself be a
    // typing error.
    if (checked && version > LevelCodeVersion) {
        return Refuse(LevelCodeProblem::NewerVersion,
                      "made by a newer game (code version " + std::to_string(version) + ")");
    }
    if (checked && version < 1)
        return Refuse(LevelCodeProblem::NotALevel, "code version 0 does not exist");

    LevelLayout level;
    std::string detail;
    // Starts after the version byte and stops before the checksum. The body is parsed even when
    // the checksum failed, just to tell a cut code from a changed one; that level is then thrown
    // away.
    BitReader in(bytes.data() + 1, body - 1);
    const ParseEnd end = ParseBody(in, level, detail);
    if (!checked) {
        // A cut code usually stops inside the level; a changed one reads to
        // the end but fails its checksum.
        if (end == ParseEnd::RanOut)
            return Refuse(LevelCodeProblem::Cut, "the code ends inside the level");
        return Refuse(LevelCodeProblem::Changed, "the checksum does not match");
    }
    // From here on the checksum matched, so the code arrived as it was made and the fault lies in
    // its content.
    if (end == ParseEnd::RanOut)
        return Refuse(LevelCodeProblem::NotALevel, "the level ends early");
    if (end == ParseEnd::Invalid)
        return Refuse(LevelCodeProblem::NotALevel, detail);
    LevelCodeResult result;
    result.level = std::move(level);
    return result;
}

// The switch has no default, so a compiler can warn when a new problem is not handled. The line
// after it answers for a value outside the enumeration.
std::string LevelCodeMessage(LevelCodeProblem problem) {
    switch (problem) {
        case LevelCodeProblem::None:
            return "The code holds a level.";
        case LevelCodeProblem::Empty:
            return "There is no code: paste or type a level code.";
        case LevelCodeProblem::TooLong:
            return "This is far longer than any level code: check what was pasted.";
        case LevelCodeProblem::BadCharacter:
            return "This code has a character no level code uses: check it and type it again.";
        case LevelCodeProblem::Cut:
            return "This code is cut short: copy the whole code.";
        case LevelCodeProblem::Changed:
            return "This code does not check out: a character was mistyped or changed.";
        case LevelCodeProblem::NewerVersion:
            return "This level was made with a newer version of the game: update to play it.";
        case LevelCodeProblem::NotALevel:
            return "This code holds no level the game can build.";
    }
    return "This code cannot be read.";
}

// A value outside the enumeration gets the same term as Changed. A new problem needs an entry both
// here and in LevelCodeMessage.
std::string_view LevelCodeTerm(LevelCodeProblem problem) {
    switch (problem) {
        case LevelCodeProblem::None:
            return "";
        case LevelCodeProblem::Empty:
            return "Level Code Empty";
        case LevelCodeProblem::TooLong:
            return "Level Code Too Long";
        case LevelCodeProblem::BadCharacter:
            return "Level Code Bad Character";
        case LevelCodeProblem::Cut:
            return "Level Code Cut";
        case LevelCodeProblem::Changed:
            return "Level Code Changed";
        case LevelCodeProblem::NewerVersion:
            return "Level Code Newer";
        case LevelCodeProblem::NotALevel:
            return "Level Code Not A Level";
    }
    return "Level Code Changed";
}

}  // namespace vemo
