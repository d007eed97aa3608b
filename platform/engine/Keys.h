// Keys the game answers to, beyond the back key: the keyboard (and a
// gamepad, whose buttons the back end turns into the same keys) moves the
// focus between buttons, carries blocks and runs the play screen's
// shortcuts. Names are SDL's key names in lower case ("tab", "return",
// "space", "up", "z"), so scripts and the back end share one table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemo::engine {

enum class Key : uint8_t {
    Tab,
    Return,
    Space,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Backspace,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    // The level editor's: Delete takes the chosen block away, the digits
    // pick a strength.
    Delete,
    Digit1,
    Digit2,
    Digit3,
};

struct KeyPress {
    Key key = Key::Tab;
    bool ctrl = false;
    bool shift = false;
    friend constexpr bool operator==(const KeyPress&, const KeyPress&) = default;
};

// "tab" -> Key::Tab, "z" -> Key::Z, "delete", "1" -> Key::Digit1; none for a name the game does not
// use.
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);
// "ctrl+z", "shift+tab", "ctrl+shift+z", "up"; none when a part is unknown.
std::optional<KeyPress> ParseKeyPress(std::string_view text);
std::string KeyPressName(const KeyPress& press);

}  // namespace vemo::engine
