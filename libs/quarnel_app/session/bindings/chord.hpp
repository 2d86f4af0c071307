// The served game's vocabulary of keys: the fixed names of the keys whose name does not follow the
// keyboard layout, the token of a pressed key, and the parse of a binding's key text ("CTRL-SHIFT-F1",
// "BUTTON4", "MOUSEWHEELUP") into the chord the binding dispatch compares with what the user presses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/platform/input.hpp"
#include "engine/platform/key_code.hpp"

namespace quarnel_app::bindings {
namespace layout {
struct LayoutNames;
}

namespace chord {

using engine::platform::KeyCode;
using engine::platform::MouseButton;

// A fixed text of the fixed-name table, or a single character.
class KeyName {
public:
    static KeyName text(std::string_view fixed) { return KeyName(std::string(fixed), 0); }
    static KeyName character(char32_t c) { return KeyName({}, c); }

    [[nodiscard]] bool is_character() const { return ch_ != 0; }
    [[nodiscard]] char32_t character() const { return ch_; }
    // The text, or the character in UTF-8.
    [[nodiscard]] std::string display() const;
    bool operator==(const KeyName&) const = default;

private:
    KeyName(std::string t, char32_t c) : text_(std::move(t)), ch_(c) {}
    std::string text_;
    char32_t ch_ = 0;
};

// The name of a key whose name does not depend on the layout; none for keys outside the table.
std::optional<std::string_view> fixed_name(KeyCode code);

// An engine mouse button, "other" buttons with their number.
struct MouseInput {
    MouseButton button = MouseButton::Left;
    uint16_t other = 0;
    bool operator==(const MouseInput&) const = default;
};
struct WheelUp {
    bool operator==(const WheelUp&) const = default;
};
struct WheelDown {
    bool operator==(const WheelDown&) const = default;
};
using ChordInput = std::variant<KeyName, MouseInput, WheelUp, WheelDown>;

struct Chord {
    ChordInput input;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;

    // Byte-exact and case-sensitive; none outside the grammar.
    static std::optional<Chord> parse(std::string_view text);
    bool operator==(const Chord&) const = default;
};

struct ChordHash {
    size_t operator()(const Chord& c) const;
};

// The token of a pressed key: its fixed name, or its layout character (ASCII letters upper-cased);
// none for a key the layout leaves unnamed or without a fixed name.
std::optional<KeyName> key_token(KeyCode code, const layout::LayoutNames& names);

// UTF-8 of one scalar value.
std::string utf8(char32_t c);
// Unicode White_Space.
bool is_white_space(char32_t c);

}  // namespace chord
}  // namespace quarnel_app::bindings
