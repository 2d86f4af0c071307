/*
 * Builds the key names and chords that bindings are matched by, from two sides. `Chord::parse`
 * reads a binding's text, while `key_token` names a key code under the current layout. Both take
 * special keys from `kFixed` and write ASCII letters in upper case, so the same key gets the same
 * `KeyName` either way; a change to one side's spelling must be made on the other too. `ChordHash`
 * lets chords serve as keys of a hash table.
 */
#include "quarnel_app/session/bindings/chord.hpp"

#include <array>

#include "engine/core/utf8.hpp"
#include "quarnel_app/session/bindings/layout.hpp"

namespace quarnel_app::bindings::chord {

namespace {

struct Fixed {
    KeyCode code;
    std::string_view name;
};

// Searched by code in `fixed_name` and by name in `Chord::parse`. Codes are unique, but both Enter
// keys share the name "ENTER", so one binding covers the two.
constexpr Fixed kFixed[] = {
    {KeyCode::Backspace, "BACKSPACE"},
    {KeyCode::CapsLock, "CAPSLOCK"},
    {KeyCode::Enter, "ENTER"},
    {KeyCode::NumpadEnter, "ENTER"},
    {KeyCode::Space, "SPACE"},
    {KeyCode::Tab, "TAB"},
    {KeyCode::Escape, "ESCAPE"},
    {KeyCode::Delete, "DELETE"},
    {KeyCode::Insert, "INSERT"},
    {KeyCode::Home, "HOME"},
    {KeyCode::End, "END"},
    {KeyCode::PageUp, "PAGEUP"},
    {KeyCode::PageDown, "PAGEDOWN"},
    {KeyCode::ArrowUp, "UP"},
    {KeyCode::ArrowDown, "DOWN"},
    {KeyCode::ArrowLeft, "LEFT"},
    {KeyCode::ArrowRight, "RIGHT"},
    {KeyCode::NumLock, "NUMLOCK"},
    {KeyCode::PrintScreen, "PRINTSCREEN"},
    {KeyCode::Numpad0, "NUMPAD0"},
    {KeyCode::Numpad1, "NUMPAD1"},
    {KeyCode::Numpad2, "NUMPAD2"},
    {KeyCode::Numpad3, "NUMPAD3"},
    {KeyCode::Numpad4, "NUMPAD4"},
    {KeyCode::Numpad5, "NUMPAD5"},
    {KeyCode::Numpad6, "NUMPAD6"},
    {KeyCode::Numpad7, "NUMPAD7"},
    {KeyCode::Numpad8, "NUMPAD8"},
    {KeyCode::Numpad9, "NUMPAD9"},
    {KeyCode::NumpadAdd, "NUMPADPLUS"},
    {KeyCode::NumpadSubtract, "NUMPADMINUS"},
    {KeyCode::NumpadMultiply, "NUMPADMULTIPLY"},
    {KeyCode::NumpadDivide, "NUMPADDIVIDE"},
    {KeyCode::NumpadDecimal, "NUMPADDECIMAL"},
    {KeyCode::NumpadEqual, "NUMPADEQUALS"},
    {KeyCode::F1, "F1"},
    {KeyCode::F2, "F2"},
    {KeyCode::F3, "F3"},
    {KeyCode::F4, "F4"},
    {KeyCode::F5, "F5"},
    {KeyCode::F6, "F6"},
    {KeyCode::F7, "F7"},
    {KeyCode::F8, "F8"},
    {KeyCode::F9, "F9"},
    {KeyCode::F10, "F10"},
    {KeyCode::F11, "F11"},
    {KeyCode::F12, "F12"},
    {KeyCode::F13, "F13"},
    {KeyCode::F14, "F14"},
    {KeyCode::F15, "F15"},
    {KeyCode::F16, "F16"},
    {KeyCode::F17, "F17"},
    {KeyCode::F18, "F18"},
    {KeyCode::F19, "F19"},
    {KeyCode::F20, "F20"},
    {KeyCode::F21, "F21"},
    {KeyCode::F22, "F22"},
    {KeyCode::F23, "F23"},
    {KeyCode::F24, "F24"},
};

// Exactly one scalar value; none for anything else (ill-formed, empty, or longer).
std::optional<char32_t> single_scalar(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const engine::utf8::Next n = engine::utf8::next(s, 0);
    // The decoded length must cover the whole text: "É" is one scalar of 2 bytes and passes, while
    // "AB" decodes 1 byte of 2 and is refused.
    if (!n.ok || n.length != s.size()) return std::nullopt;
    return n.value;
}

}  // namespace

std::string utf8(char32_t c) { return engine::utf8::encode(c); }

// Covers Unicode's White_Space property. The zero-width space 0x200B is not part of it and lies
// just past the range in the default case.
bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string KeyName::display() const { return is_character() ? utf8(ch_) : text_; }

// Gives none for keys whose name depends on the layout, such as letters and digits. The view
// points at a literal and stays valid.
std::optional<std::string_view> fixed_name(KeyCode code) {
    for (const Fixed& f : kFixed)
        if (f.code == code) return f.name;
    return std::nullopt;
}

// Strips the modifiers, then tries the wheel, mouse buttons, fixed names and a single character,
// in that order. The match is exact and case-sensitive, and text that fits none of them gives
// none.
std::optional<Chord> Chord::parse(std::string_view text) {
    // The empty name is a placeholder; every successful return below replaces it.
    Chord c{KeyName::text(""), false, false, false};
    // Modifiers may come in any order and repeat, so "SHIFT-ALT-A" and "ALT-SHIFT-A" give the same
    // chord. A branch removes only what its prefix has beyond 4 characters, and the shared line at
    // the end removes those 4: 1 + 4 for "CTRL-", 2 + 4 for "SHIFT-".
    for (;;) {
        if (text.starts_with("ALT-")) {
            c.alt = true;
        } else if (text.starts_with("CTRL-")) {
            c.ctrl = true;
            text.remove_prefix(1);
        } else if (text.starts_with("SHIFT-")) {
            c.shift = true;
            text.remove_prefix(2);
        } else {
            break;
        }
        text.remove_prefix(4);
    }
    // Refuses modifiers without a key, such as "ALT-". The minus key still works: "CTRL--" leaves
    // "-" as the character.
    if (text.empty()) return std::nullopt;
    if (text == "MOUSEWHEELUP") {
        c.input = WheelUp{};
        return c;
    }
    if (text == "MOUSEWHEELDOWN") {
        c.input = WheelDown{};
        return c;
    }
    // The size limits allow one or two digits, which also keeps `n` small.
    if (text.starts_with("BUTTON") && text.size() > 6 && text.size() <= 8) {
        int n = 0;
        // Refusing a leading zero leaves one spelling for each button: "BUTTON5" is read,
        // "BUTTON05" is not.
        bool digits = text[6] != '0';
        for (char ch : text.substr(6)) {
            if (ch < '0' || ch > '9') digits = false;
            n = n * 10 + (ch - '0');
        }
        if (digits && n >= 1 && n <= 20) {
            static constexpr MouseButton kFirst[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle,
                                                     MouseButton::Forward, MouseButton::Back};
            // The first five buttons have their own enumerators; later ones share `Other` and
            // carry a 0-based number, so "BUTTON6" becomes `Other` with 5 and "BUTTON20" `Other`
            // with 19.
            c.input = n <= 5 ? MouseInput{kFirst[n - 1], 0} : MouseInput{MouseButton::Other, uint16_t(n - 1)};
            return c;
        }
    }
    for (const Fixed& f : kFixed)
        if (f.name == text) {
            c.input = KeyName::text(f.name);
            return c;
        }
    const auto ch = single_scalar(text);
    // Refuses control characters and white space, so the space bar must be written "SPACE".
    // Lower-case ASCII is refused because `key_token` gives upper case, and a binding to "a" would
    // never match a key.
    if (!ch || *ch < 0x21 || (*ch >= 0x7F && *ch <= 0x9F) || is_white_space(*ch) || (*ch >= 'a' && *ch <= 'z'))
        return std::nullopt;
    c.input = KeyName::character(*ch);
    return c;
}

size_t ChordHash::operator()(const Chord& c) const {
    size_t h = std::visit(
        [](const auto& in) -> size_t {
            using T = std::decay_t<decltype(in)>;
            // The character flag separates a typed character from a fixed name that displays the
            // same. For mouse buttons `other` has to take part, or all buttons from 6 up would
            // share one hash.
            if constexpr (std::is_same_v<T, KeyName>)
                return std::hash<std::string>{}(in.display()) * 31 + (in.is_character() ? 1 : 0);
            else if constexpr (std::is_same_v<T, MouseInput>)
                return 0x9E3779B9u ^ (size_t(in.button) << 16) ^ in.other;
            else if constexpr (std::is_same_v<T, WheelUp>)
                return 0x51;
            else
                return 0x52;
        },
        c.input);
    // Multiplying by 8 frees the low three bits for the modifiers: ALT and SHIFT with the wheel up
    // give 81 * 8 + 4 + 1 = 653.
    return h * 8 + (c.alt ? 4 : 0) + (c.ctrl ? 2 : 0) + (c.shift ? 1 : 0);
}

// None means that the key cannot be named and so matches no binding: either the layout has no name
// for it, or it is reported as fixed but is missing from `kFixed`.
std::optional<KeyName> key_token(KeyCode code, const layout::LayoutNames& names) {
    const layout::LayoutName n = names.name(code);
    switch (n.kind) {
        case layout::LayoutName::Kind::Fixed: {
            auto f = fixed_name(code);
            if (!f) return std::nullopt;
            return KeyName::text(*f);
        }
        case layout::LayoutName::Kind::Unnamed:
            return std::nullopt;
        case layout::LayoutName::Kind::Character: {
            char32_t c = n.character;
            // Only a to z are raised, as in the check in `Chord::parse`; a letter such as "é"
            // stays as the layout gives it.
            if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
            return KeyName::character(c);
        }
    }
    return std::nullopt;
}

}  // namespace quarnel_app::bindings::chord
