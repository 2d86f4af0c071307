/*
 * Translates the windowing library's key numbers into the engine's two views of a key.
 * key_code_from_scancode answers which physical key it is, whatever the layout, and
 * scancode_from_key_code searches that same mapping backwards. logical_from_keycode answers what
 * the key means: a named key first, then the text typed, then a character worked out from the
 * keycode and modifiers. The functions keep no state, so a caller that needs a release to match
 * its press has to remember the logical key itself.
 */
#include "engine/platform/sdl_keys.hpp"

#include <optional>

#include <SDL2/SDL.h>

namespace engine::platform::detail {

// Codes name positions on a US board: on a French layout the key that types "a" still gives KeyQ.
// The ranges are mapped by offset, so KeyCode must keep KeyA to KeyZ, Digit1 to Digit9, F1 to F12,
// F13 to F24 and Numpad1 to Numpad9 consecutive and in this order. SDL_SCANCODE_C, two after A,
// gives KeyA + 2, which is KeyC.
KeyCode key_code_from_scancode(SDL_Scancode sc) {
    using K = KeyCode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<K>(static_cast<int>(K::KeyA) + (sc - SDL_SCANCODE_A));
    // The library numbers 0 after 9, so the range stops at 9 and Digit0 has its own case below;
    // the keypad digits are handled alike.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<K>(static_cast<int>(K::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<K>(static_cast<int>(K::F1) + (sc - SDL_SCANCODE_F1));
    // The scancodes of F13 to F24 do not follow directly on F12, so they need a range of their
    // own.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return static_cast<K>(static_cast<int>(K::F13) + (sc - SDL_SCANCODE_F13));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<K>(static_cast<int>(K::Numpad1) + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        case SDL_SCANCODE_0: return K::Digit0;
        case SDL_SCANCODE_RETURN: return K::Enter;
        case SDL_SCANCODE_ESCAPE: return K::Escape;
        case SDL_SCANCODE_BACKSPACE: return K::Backspace;
        case SDL_SCANCODE_TAB: return K::Tab;
        case SDL_SCANCODE_SPACE: return K::Space;
        case SDL_SCANCODE_MINUS: return K::Minus;
        case SDL_SCANCODE_EQUALS: return K::Equal;
        case SDL_SCANCODE_LEFTBRACKET: return K::BracketLeft;
        case SDL_SCANCODE_RIGHTBRACKET: return K::BracketRight;
        case SDL_SCANCODE_BACKSLASH: return K::Backslash;
        // The key left of Enter on ISO boards sends the same code as Backslash on ANSI ones.
        case SDL_SCANCODE_NONUSHASH: return K::Backslash;
        case SDL_SCANCODE_SEMICOLON: return K::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return K::Quote;
        case SDL_SCANCODE_GRAVE: return K::Backquote;
        case SDL_SCANCODE_COMMA: return K::Comma;
        case SDL_SCANCODE_PERIOD: return K::Period;
        case SDL_SCANCODE_SLASH: return K::Slash;
        case SDL_SCANCODE_CAPSLOCK: return K::CapsLock;
        case SDL_SCANCODE_PRINTSCREEN: return K::PrintScreen;
        case SDL_SCANCODE_SCROLLLOCK: return K::ScrollLock;
        case SDL_SCANCODE_PAUSE: return K::Pause;
        case SDL_SCANCODE_INSERT: return K::Insert;
        case SDL_SCANCODE_HOME: return K::Home;
        case SDL_SCANCODE_PAGEUP: return K::PageUp;
        case SDL_SCANCODE_DELETE: return K::Delete;
        case SDL_SCANCODE_END: return K::End;
        case SDL_SCANCODE_PAGEDOWN: return K::PageDown;
        case SDL_SCANCODE_RIGHT: return K::ArrowRight;
        case SDL_SCANCODE_LEFT: return K::ArrowLeft;
        case SDL_SCANCODE_DOWN: return K::ArrowDown;
        case SDL_SCANCODE_UP: return K::ArrowUp;
        case SDL_SCANCODE_NUMLOCKCLEAR: return K::NumLock;
        case SDL_SCANCODE_KP_DIVIDE: return K::NumpadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return K::NumpadMultiply;
        case SDL_SCANCODE_KP_MINUS: return K::NumpadSubtract;
        case SDL_SCANCODE_KP_PLUS: return K::NumpadAdd;
        case SDL_SCANCODE_KP_ENTER: return K::NumpadEnter;
        case SDL_SCANCODE_KP_0: return K::Numpad0;
        case SDL_SCANCODE_KP_PERIOD: return K::NumpadDecimal;
        case SDL_SCANCODE_KP_COMMA: return K::NumpadComma;
        case SDL_SCANCODE_KP_EQUALS: return K::NumpadEqual;
        // Shares NumpadEqual with the ordinary keypad equals key; the reverse search returns that
        // one, whose scancode is lower.
        case SDL_SCANCODE_KP_EQUALSAS400: return K::NumpadEqual;
        case SDL_SCANCODE_KP_LEFTPAREN: return K::NumpadParenLeft;
        case SDL_SCANCODE_KP_RIGHTPAREN: return K::NumpadParenRight;
        case SDL_SCANCODE_KP_HASH: return K::NumpadHash;
        case SDL_SCANCODE_KP_BACKSPACE: return K::NumpadBackspace;
        case SDL_SCANCODE_KP_CLEAR: return K::NumpadClear;
        case SDL_SCANCODE_KP_CLEARENTRY: return K::NumpadClearEntry;
        case SDL_SCANCODE_KP_MEMADD: return K::NumpadMemoryAdd;
        case SDL_SCANCODE_KP_MEMCLEAR: return K::NumpadMemoryClear;
        case SDL_SCANCODE_KP_MEMRECALL: return K::NumpadMemoryRecall;
        case SDL_SCANCODE_KP_MEMSTORE: return K::NumpadMemoryStore;
        case SDL_SCANCODE_KP_MEMSUBTRACT: return K::NumpadMemorySubtract;
        case SDL_SCANCODE_NONUSBACKSLASH: return K::IntlBackslash;
        case SDL_SCANCODE_INTERNATIONAL1: return K::IntlRo;
        case SDL_SCANCODE_INTERNATIONAL2: return K::KanaMode;
        case SDL_SCANCODE_INTERNATIONAL3: return K::IntlYen;
        case SDL_SCANCODE_INTERNATIONAL4: return K::Convert;
        case SDL_SCANCODE_INTERNATIONAL5: return K::NonConvert;
        case SDL_SCANCODE_LANG1: return K::Lang1;
        case SDL_SCANCODE_LANG2: return K::Lang2;
        case SDL_SCANCODE_LANG3: return K::Lang3;
        case SDL_SCANCODE_LANG4: return K::Lang4;
        case SDL_SCANCODE_LANG5: return K::Lang5;
        case SDL_SCANCODE_APPLICATION: return K::ContextMenu;
        // Two scancodes give ContextMenu, and the reverse search finds SDL_SCANCODE_APPLICATION,
        // the lower one.
        case SDL_SCANCODE_MENU: return K::ContextMenu;
        case SDL_SCANCODE_POWER: return K::Power;
        case SDL_SCANCODE_HELP: return K::Help;
        case SDL_SCANCODE_SELECT: return K::Select;
        case SDL_SCANCODE_STOP: return K::BrowserStop;
        case SDL_SCANCODE_AGAIN: return K::Again;
        case SDL_SCANCODE_UNDO: return K::Undo;
        case SDL_SCANCODE_CUT: return K::Cut;
        case SDL_SCANCODE_COPY: return K::Copy;
        case SDL_SCANCODE_PASTE: return K::Paste;
        case SDL_SCANCODE_FIND: return K::Find;
        case SDL_SCANCODE_MUTE: return K::AudioVolumeMute;
        case SDL_SCANCODE_VOLUMEUP: return K::AudioVolumeUp;
        case SDL_SCANCODE_VOLUMEDOWN: return K::AudioVolumeDown;
        case SDL_SCANCODE_LCTRL: return K::ControlLeft;
        case SDL_SCANCODE_LSHIFT: return K::ShiftLeft;
        case SDL_SCANCODE_LALT: return K::AltLeft;
        case SDL_SCANCODE_LGUI: return K::SuperLeft;
        case SDL_SCANCODE_RCTRL: return K::ControlRight;
        case SDL_SCANCODE_RSHIFT: return K::ShiftRight;
        // Left and right modifiers stay apart here, while named_from_keycode folds each pair into
        // one key.
        case SDL_SCANCODE_RALT: return K::AltRight;
        case SDL_SCANCODE_RGUI: return K::SuperRight;
        case SDL_SCANCODE_AUDIONEXT: return K::MediaTrackNext;
        case SDL_SCANCODE_AUDIOPREV: return K::MediaTrackPrevious;
        case SDL_SCANCODE_AUDIOSTOP: return K::MediaStop;
        case SDL_SCANCODE_AUDIOPLAY: return K::MediaPlayPause;
        case SDL_SCANCODE_MEDIASELECT: return K::MediaSelect;
        case SDL_SCANCODE_MAIL: return K::LaunchMail;
        case SDL_SCANCODE_CALCULATOR: return K::LaunchApp2;
        case SDL_SCANCODE_COMPUTER: return K::LaunchApp1;
        case SDL_SCANCODE_AC_SEARCH: return K::BrowserSearch;
        case SDL_SCANCODE_AC_HOME: return K::BrowserHome;
        case SDL_SCANCODE_AC_BACK: return K::BrowserBack;
        case SDL_SCANCODE_AC_FORWARD: return K::BrowserForward;
        // BrowserStop is also the result for SDL_SCANCODE_STOP, which has the lower number and so
        // is what the reverse search returns.
        case SDL_SCANCODE_AC_STOP: return K::BrowserStop;
        case SDL_SCANCODE_AC_REFRESH: return K::BrowserRefresh;
        case SDL_SCANCODE_AC_BOOKMARKS: return K::BrowserFavorites;
        case SDL_SCANCODE_EJECT: return K::Eject;
        case SDL_SCANCODE_SLEEP: return K::Sleep;
        // Scancodes without a case end here, SDL_SCANCODE_UNKNOWN among them.
        default: return K::Unidentified;
    }
}

// Inverts key_code_from_scancode by trying each scancode in ascending order, so the two directions
// cannot drift apart when a case is added. Where several scancodes share a code the lowest wins:
// Backslash gives SDL_SCANCODE_BACKSLASH, not SDL_SCANCODE_NONUSHASH. One call may try all
// SDL_NUM_SCANCODES values, which matters if it is used in a tight loop.
SDL_Scancode scancode_from_key_code(KeyCode code) {
    // Unidentified stands for many unmapped scancodes, so there is no single key to return.
    if (code == KeyCode::Unidentified) return SDL_SCANCODE_UNKNOWN;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (key_code_from_scancode(SDL_Scancode(sc)) == code) return SDL_Scancode(sc);
    return SDL_SCANCODE_UNKNOWN;
}

namespace {

// Appends one code point as one to four bytes: the lead byte carries the length and the highest
// bits, each following byte six more bits under the prefix 0x80. A value of 0x110000 or above lies
// outside Unicode and appends nothing.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 gives 0xC3 0xA9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC gives 0xE2 0x82 0xAC, taking 4, 6 and 6 bits.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        // U+1F600 gives 0xF0 0x9F 0x98 0x80, taking 3, 6, 6 and 6 bits.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Gives the named key for keycodes that stand for an action rather than a character, and none for
// the rest, which logical_from_keycode then treats as characters. NamedKey must keep F1 to F12 and
// F13 to F24 consecutive, because those are mapped by offset: SDLK_F14 gives F13 + 1.
std::optional<NamedKey> named_from_keycode(SDL_Keycode key) {
    using N = NamedKey;
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<N>(static_cast<int>(N::F1) + (key - SDLK_F1));
    if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<N>(static_cast<int>(N::F13) + (key - SDLK_F13));
    switch (key) {
        // The keypad's Enter has the same meaning as the main one; only the physical code,
        // NumpadEnter, tells them apart.
        case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return N::Enter;
        case SDLK_ESCAPE: return N::Escape;
        case SDLK_BACKSPACE: case SDLK_KP_BACKSPACE: return N::Backspace;
        case SDLK_TAB: case SDLK_KP_TAB: return N::Tab;
        // Space is a named key although it types a character, so its logical key is Space and not
        // the text " ".
        case SDLK_SPACE: case SDLK_KP_SPACE: return N::Space;
        case SDLK_DELETE: return N::Delete;
        case SDLK_CAPSLOCK: return N::CapsLock;
        case SDLK_PRINTSCREEN: return N::PrintScreen;
        case SDLK_SCROLLLOCK: return N::ScrollLock;
        case SDLK_PAUSE: return N::Pause;
        case SDLK_INSERT: return N::Insert;
        case SDLK_HOME: return N::Home;
        case SDLK_PAGEUP: return N::PageUp;
        case SDLK_END: return N::End;
        case SDLK_PAGEDOWN: return N::PageDown;
        case SDLK_RIGHT: return N::ArrowRight;
        case SDLK_LEFT: return N::ArrowLeft;
        case SDLK_DOWN: return N::ArrowDown;
        case SDLK_UP: return N::ArrowUp;
        case SDLK_NUMLOCKCLEAR: return N::NumLock;
        case SDLK_APPLICATION: case SDLK_MENU: return N::ContextMenu;
        case SDLK_POWER: return N::Power;
        case SDLK_HELP: return N::Help;
        case SDLK_SELECT: return N::Select;
        case SDLK_STOP: case SDLK_AC_STOP: return N::BrowserStop;
        case SDLK_AGAIN: return N::Again;
        case SDLK_UNDO: return N::Undo;
        case SDLK_CUT: return N::Cut;
        case SDLK_COPY: return N::Copy;
        case SDLK_PASTE: return N::Paste;
        case SDLK_FIND: return N::Find;
        case SDLK_MUTE: case SDLK_AUDIOMUTE: return N::AudioVolumeMute;
        case SDLK_VOLUMEUP: return N::AudioVolumeUp;
        case SDLK_VOLUMEDOWN: return N::AudioVolumeDown;
        case SDLK_CLEAR: case SDLK_KP_CLEAR: return N::Clear;
        // Both sides give the same name; code that must know left from right has to use the
        // KeyCode.
        case SDLK_LCTRL: case SDLK_RCTRL: return N::Control;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return N::Shift;
        case SDLK_LALT: case SDLK_RALT: return N::Alt;
        case SDLK_LGUI: case SDLK_RGUI: return N::Super;
        // AltGraph comes only from SDLK_MODE; a right Alt key reported as SDLK_RALT gives plain
        // Alt.
        case SDLK_MODE: return N::AltGraph;
        case SDLK_AUDIONEXT: return N::MediaTrackNext;
        case SDLK_AUDIOPREV: return N::MediaTrackPrevious;
        case SDLK_AUDIOSTOP: return N::MediaStop;
        case SDLK_AUDIOPLAY: return N::MediaPlayPause;
        case SDLK_MAIL: return N::LaunchMail;
        case SDLK_CALCULATOR: return N::LaunchApplication2;
        case SDLK_COMPUTER: return N::LaunchApplication1;
        case SDLK_AC_SEARCH: return N::BrowserSearch;
        case SDLK_AC_HOME: return N::BrowserHome;
        case SDLK_AC_BACK: return N::BrowserBack;
        case SDLK_AC_FORWARD: return N::BrowserForward;
        case SDLK_AC_REFRESH: return N::BrowserRefresh;
        case SDLK_AC_BOOKMARKS: return N::BrowserFavorites;
        case SDLK_EJECT: return N::Eject;
        case SDLK_SLEEP: return N::Sleep;
        // Letters, digits, punctuation and the keypad's character keys arrive here, as do keycodes
        // the table does not know.
        default: return std::nullopt;
    }
}

}  // namespace

// The order of the steps decides the result. text is what the press typed and may be empty, as it
// is for releases and usually for shortcuts: Ctrl+C types nothing, so the keycode 'c' gives "c".
LogicalKey logical_from_keycode(SDL_Keycode key, uint16_t mods, std::string_view text) {
    // Named keys come before the text so that a key such as Enter or Space keeps its name even
    // when the event also carries a character.
    if (auto n = named_from_keycode(key)) return LogicalKey::of(*n);
    // The typed text beats the keycode because it already reflects layout and modifiers: Shift+2
    // on a US layout gives "@", while the keycode alone would give "2".
    if (!text.empty()) return LogicalKey::character(std::string(text));
    // Keypad characters have keycodes outside Unicode.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return LogicalKey::character(std::string(1, char('1' + (key - SDLK_KP_1))));
    // The keypad's 0 is numbered after its 9, so it falls outside the range above. mods is not
    // consulted for keypad keys, so without text the digit is the same whether Num Lock is on or
    // off.
    switch (key) {
        case SDLK_KP_0: return LogicalKey::character("0");
        case SDLK_KP_DIVIDE: return LogicalKey::character("/");
        case SDLK_KP_MULTIPLY: return LogicalKey::character("*");
        case SDLK_KP_MINUS: return LogicalKey::character("-");
        case SDLK_KP_PLUS: return LogicalKey::character("+");
        case SDLK_KP_PERIOD: return LogicalKey::character(".");
        case SDLK_KP_COMMA: return LogicalKey::character(",");
        case SDLK_KP_EQUALS: return LogicalKey::character("=");
        default: break;
    }
    // Printable keycodes are the Unicode code point of the unshifted character.
    if (key > 0 && !(key & SDLK_SCANCODE_MASK) && key >= 0x20 && key != 0x7F) {
        auto cp = static_cast<uint32_t>(key);
        // Shift and Caps Lock cancel each other out: 'a' with one of them becomes 'A', with both
        // it stays 'a'.
        bool shifted = (mods & KMOD_SHIFT) != 0;
        if (mods & KMOD_CAPS) shifted = !shifted;
        // Only ASCII letters are raised, by subtracting 32 (0x61 becomes 0x41). Other characters
        // keep their unshifted form, so Shift+1 without text gives "1".
        if (shifted && cp >= 'a' && cp <= 'z') cp -= 'a' - 'A';
        std::string s;
        append_utf8(s, cp);
        return LogicalKey::character(std::move(s));
    }
    // Keycodes that are neither named nor printable, such as SDLK_UNKNOWN, give a
    // default-constructed LogicalKey.
    return {};
}

}  // namespace engine::platform::detail
