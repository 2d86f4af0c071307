// What the keyboard layout in force puts on a physical key, asked at the moment of the call. The
// windowing library keeps its keymap in step with the layout the desktop has selected, so a layout
// switched while the program runs is answered from the next call on.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/platform/key_code.hpp"

namespace engine::platform {

struct LayoutKey {
    enum class Kind : uint8_t {
        Character,  // the key types `character` without modifiers (letters in lower case)
        Keypad,     // a numeric-pad key
        Function,   // F`function`
        Other,      // a key without a character of its own (a modifier, a dead key without one)
    };
    Kind kind = Kind::Other;
    char32_t character = 0;
    uint8_t function = 0;
    bool operator==(const LayoutKey&) const = default;
};

// None while no window system is running, or when the key has no scan code or nothing on it.
std::optional<LayoutKey> layout_key(KeyCode code);

}  // namespace engine::platform
