/*
 * Translates keys to and from their lower-case names, and key presses to and from texts such as
 * "ctrl+z". Both directions lean on the order of the Key enum, since a table index or a letter or
 * digit offset is turned straight into an enum value and back. ParseKeyPress strips the modifiers
 * and leaves the rest to KeyFromName; KeyPressName builds the text up again from KeyName.
 */
#include "platform/engine/Keys.h"

#include <array>

namespace vemo::engine {

namespace {

// Indexed by enum value, so the order must match Key from Tab to Backspace.
constexpr std::array<std::string_view, 9> kNamed = {"tab",  "return", "space", "escape",   "up",
                                                    "down", "left",   "right", "backspace"};

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    for (size_t i = 0; i < kNamed.size(); ++i) {
        if (kNamed[i] == name) {
            return static_cast<Key>(i);
        }
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
    }
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '3') {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (name[0] - '1'));
    }
    if (name == "delete") {
        return Key::Delete;
    }
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    const int i = static_cast<int>(key);
    if (i < static_cast<int>(kNamed.size())) {
        return kNamed[static_cast<size_t>(i)];
    }
    // Must come before the letters: Delete follows Z in the enum, so it would reach them at offset
    // 26 and give an empty name.
    if (key == Key::Delete) {
        return "delete";
    }
    if (key >= Key::Digit1) {
        static constexpr std::string_view digits = "123";
        return digits.substr(static_cast<size_t>(i - static_cast<int>(Key::Digit1)), 1);
    }
    return letters.substr(static_cast<size_t>(i - static_cast<int>(Key::A)), 1);
}

std::optional<KeyPress> ParseKeyPress(std::string_view text) {
    KeyPress press;
    for (;;) {
        const size_t plus = text.find('+');
        if (plus == std::string_view::npos) {
            break;
        }
        const std::string_view modifier = text.substr(0, plus);
        // A repeated modifier falls to the last branch, so "ctrl+ctrl+z" gives none. The order is
        // free: "shift+ctrl+z" parses, and KeyPressName writes it as "ctrl+shift+z".
        if (modifier == "ctrl" && !press.ctrl) {
            press.ctrl = true;
        } else if (modifier == "shift" && !press.shift) {
            press.shift = true;
        } else {
            return std::nullopt;
        }
        text.remove_prefix(plus + 1);
    }
    const std::optional<Key> key = KeyFromName(text);
    if (!key) {
        return std::nullopt;
    }
    press.key = *key;
    return press;
}

std::string KeyPressName(const KeyPress& press) {
    std::string name;
    if (press.ctrl) {
        name += "ctrl+";
    }
    if (press.shift) {
        name += "shift+";
    }
    name += KeyName(press.key);
    return name;
}

}  // namespace vemo::engine
