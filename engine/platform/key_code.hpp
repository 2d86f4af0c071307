// Physical key codes named after the UI Events KeyboardEvent `code` values, and logical keys named
// after its `key` values. The physical code says where a key sits, whatever the layout; the logical
// key says what the layout makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::platform {

// X(Name): one entry per physical key code, in the order of the UI Events code tables.
#define ENGINE_KEY_CODES(X)                                                                        \
    X(Unidentified)                                                                                \
    X(Backquote) X(Backslash) X(BracketLeft) X(BracketRight) X(Comma)                              \
    X(Digit0) X(Digit1) X(Digit2) X(Digit3) X(Digit4) X(Digit5) X(Digit6) X(Digit7) X(Digit8)      \
    X(Digit9) X(Equal) X(IntlBackslash) X(IntlRo) X(IntlYen)                                       \
    X(KeyA) X(KeyB) X(KeyC) X(KeyD) X(KeyE) X(KeyF) X(KeyG) X(KeyH) X(KeyI) X(KeyJ) X(KeyK)        \
    X(KeyL) X(KeyM) X(KeyN) X(KeyO) X(KeyP) X(KeyQ) X(KeyR) X(KeyS) X(KeyT) X(KeyU) X(KeyV)        \
    X(KeyW) X(KeyX) X(KeyY) X(KeyZ) X(Minus) X(Period) X(Quote) X(Semicolon) X(Slash)              \
    X(AltLeft) X(AltRight) X(Backspace) X(CapsLock) X(ContextMenu) X(ControlLeft) X(ControlRight)  \
    X(Enter) X(SuperLeft) X(SuperRight) X(ShiftLeft) X(ShiftRight) X(Space) X(Tab)                 \
    X(Convert) X(KanaMode) X(Lang1) X(Lang2) X(Lang3) X(Lang4) X(Lang5) X(NonConvert)              \
    X(Delete) X(End) X(Help) X(Home) X(Insert) X(PageDown) X(PageUp)                               \
    X(ArrowDown) X(ArrowLeft) X(ArrowRight) X(ArrowUp)                                             \
    X(NumLock) X(Numpad0) X(Numpad1) X(Numpad2) X(Numpad3) X(Numpad4) X(Numpad5) X(Numpad6)       \
    X(Numpad7) X(Numpad8) X(Numpad9) X(NumpadAdd) X(NumpadBackspace) X(NumpadClear)                \
    X(NumpadClearEntry) X(NumpadComma) X(NumpadDecimal) X(NumpadDivide) X(NumpadEnter)             \
    X(NumpadEqual) X(NumpadHash) X(NumpadMemoryAdd) X(NumpadMemoryClear) X(NumpadMemoryRecall)     \
    X(NumpadMemoryStore) X(NumpadMemorySubtract) X(NumpadMultiply) X(NumpadParenLeft)              \
    X(NumpadParenRight) X(NumpadStar) X(NumpadSubtract)                                            \
    X(Escape) X(Fn) X(FnLock) X(PrintScreen) X(ScrollLock) X(Pause)                                \
    X(BrowserBack) X(BrowserFavorites) X(BrowserForward) X(BrowserHome) X(BrowserRefresh)          \
    X(BrowserSearch) X(BrowserStop) X(Eject) X(LaunchApp1) X(LaunchApp2) X(LaunchMail)             \
    X(MediaPlayPause) X(MediaSelect) X(MediaStop) X(MediaTrackNext) X(MediaTrackPrevious)          \
    X(Power) X(Sleep) X(AudioVolumeDown) X(AudioVolumeMute) X(AudioVolumeUp) X(WakeUp)             \
    X(Again) X(Copy) X(Cut) X(Find) X(Open) X(Paste) X(Props) X(Select) X(Undo)                    \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12) X(F13) X(F14)       \
    X(F15) X(F16) X(F17) X(F18) X(F19) X(F20) X(F21) X(F22) X(F23) X(F24) X(F25) X(F26) X(F27)     \
    X(F28) X(F29) X(F30) X(F31) X(F32) X(F33) X(F34) X(F35)

enum class KeyCode : uint16_t {
#define ENGINE_KEY_ENUM(name) name,
    ENGINE_KEY_CODES(ENGINE_KEY_ENUM)
#undef ENGINE_KEY_ENUM
    // The UI Events tables call the operating-system keys Meta; both names are in use.
    MetaLeft = SuperLeft,
    MetaRight = SuperRight,
};

// "KeyA", "NumpadEnter", … ("Unidentified" for an unknown value).
std::string_view key_code_name(KeyCode code);

// The named logical keys the program tells apart (UI Events `key` values).
#define ENGINE_NAMED_KEYS(X)                                                                       \
    X(Alt) X(AltGraph) X(CapsLock) X(Control) X(Fn) X(FnLock) X(NumLock) X(ScrollLock) X(Shift)    \
    X(Super) X(Enter) X(Tab) X(Space) X(ArrowDown) X(ArrowLeft) X(ArrowRight) X(ArrowUp) X(End)    \
    X(Home) X(PageDown) X(PageUp) X(Backspace) X(Clear) X(Copy) X(Cut) X(Delete) X(Insert)         \
    X(Paste) X(Redo) X(Undo) X(Again) X(ContextMenu) X(Escape) X(Find) X(Help) X(Pause) X(Select)  \
    X(PrintScreen) X(Power) X(WakeUp) X(Eject) X(Sleep) X(LaunchMail) X(LaunchApplication1)        \
    X(LaunchApplication2) X(MediaPlayPause) X(MediaStop) X(MediaTrackNext) X(MediaTrackPrevious)   \
    X(AudioVolumeDown) X(AudioVolumeUp) X(AudioVolumeMute) X(BrowserBack) X(BrowserFavorites)      \
    X(BrowserForward) X(BrowserHome) X(BrowserRefresh) X(BrowserSearch) X(BrowserStop)             \
    X(Convert) X(NonConvert) X(KanaMode)                                                           \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12) X(F13) X(F14)       \
    X(F15) X(F16) X(F17) X(F18) X(F19) X(F20) X(F21) X(F22) X(F23) X(F24) X(F25) X(F26) X(F27)     \
    X(F28) X(F29) X(F30) X(F31) X(F32) X(F33) X(F34) X(F35)

enum class NamedKey : uint16_t {
#define ENGINE_NAMED_ENUM(name) name,
    ENGINE_NAMED_KEYS(ENGINE_NAMED_ENUM)
#undef ENGINE_NAMED_ENUM
};

std::string_view named_key_name(NamedKey key);

// What the layout makes of a key: a character (its text, upper case when shifted), a named key, or
// nothing known.
struct LogicalKey {
    enum Kind : uint8_t { Character, Named, Unidentified };
    Kind kind = Unidentified;
    std::string ch;          // Character: the UTF-8 text
    NamedKey named{};        // Named: which key

    static LogicalKey character(std::string text) { return {Character, std::move(text), {}}; }
    static LogicalKey of(NamedKey k) { return {Named, {}, k}; }
    bool is(NamedKey k) const { return kind == Named && named == k; }
    bool operator==(const LogicalKey& o) const {
        if (kind != o.kind) return false;
        if (kind == Character) return ch == o.ch;
        if (kind == Named) return named == o.named;
        return true;
    }
};

}  // namespace engine::platform
