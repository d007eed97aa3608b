// A level as a short code that a player can paste, send as a link or read
// aloud: the level packed into bits, a version byte in front and a CRC-32
// behind, written in Crockford's base32 (digits and capitals without I, L, O
// and U, so nothing reads as something else). Reading a code is strict: a cut,
// changed, newer, enormous or hostile code is refused with a reason and never
// yields a level.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "board/LevelText.h"

namespace vemo {

// The layout version this game writes and the newest it reads.
inline constexpr int LevelCodeVersion = 1;

// The longest code read, separators included: a full 20 x 12 board with
// presets and a dozen large blocks stays well inside it.
inline constexpr size_t MaxLevelCodeChars = 1200;

// The most blocks a code holds (the count has six bits).
inline constexpr int MaxLevelCodeBlocks = 63;

// Why a code was refused; each has a message for people (LevelCodeMessage)
// and a term of its own in the game's translations.
enum class LevelCodeProblem {
    None,
    Empty,         // nothing but separators
    TooLong,       // longer than any level's code
    BadCharacter,  // a character that is no part of a code
    Cut,           // ends before the level does
    Changed,       // the checksum does not match: mistyped or altered
    NewerVersion,  // made by a newer game
    NotALevel,     // checks out but holds no level this game can build
};

struct LevelCodeResult {
    std::optional<LevelLayout> level;  // set exactly when problem is None
    LevelCodeProblem problem = LevelCodeProblem::None;
    std::string detail;  // what exactly, for logs and vemoctl (printable)
};

// The code of a level, in groups of five characters joined by "-". Throws
// GameError when the level holds what no code can (a shape other than 0 or 1,
// a preset outside 0-3, blocks numbered out of order, cells out of order, out
// of their rectangle or repeated, more than MaxLevelCodeBlocks blocks).
std::string EncodeLevelCode(const LevelLayout& level);

// Reads a code: case does not matter, "-" and spaces are skipped, and the
// look-alikes I, L (as 1) and O (as 0) are taken as meant.
LevelCodeResult DecodeLevelCode(std::string_view code);

// One line for people: what is wrong and what to do ("This code is cut short:
// copy the whole code.").
std::string LevelCodeMessage(LevelCodeProblem problem);

// The translation term the game shows for a problem ("Level Code Cut", ...;
// "" for None).
std::string_view LevelCodeTerm(LevelCodeProblem problem);

}  // namespace vemo
