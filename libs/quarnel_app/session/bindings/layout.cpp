/*
 * Names the position keys after what the layout in force puts on them. Each keyboard event goes
 * from record_layout_names to record_key, which asks a KeyboardLayout about the key, passes the
 * answer through windows_name and then stores the name in LayoutNames or removes the old one. Both
 * layout classes end in windows_answer, which brings their reports into the virtual-key shape, so
 * the naming rules exist once. LayoutNames::name reads the stored entry and falls back to the
 * table's default.
 */
#include "quarnel_app/session/bindings/layout.hpp"

#include <utf8proc.h>
#include <xkbcommon/xkbcommon.h>

#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/key_layout.hpp"
#include "quarnel_app/session/bindings/chord.hpp"

namespace quarnel_app::bindings::layout {

namespace {

struct Position {
    KeyCode code;
    char32_t default_character;  // 0: none
    uint16_t evdev;              // the Linux input code of the key's place
};

// Membership here decides which keys follow the layout. The search returns the first match, so
// each code stands once and the order is free. A default of 0 leaves the key unnamed until a
// layout names it.
constexpr Position kPositions[] = {
    {KeyCode::Backquote, U'`', 41},   {KeyCode::Backslash, U'\\', 43}, {KeyCode::BracketLeft, U'[', 26},
    {KeyCode::BracketRight, U']', 27}, {KeyCode::Comma, U',', 51},     {KeyCode::Period, U'.', 52},
    {KeyCode::Slash, U'/', 53},       {KeyCode::Digit0, U'0', 11},     {KeyCode::Digit1, U'1', 2},
    {KeyCode::Digit2, U'2', 3},       {KeyCode::Digit3, U'3', 4},      {KeyCode::Digit4, U'4', 5},
    {KeyCode::Digit5, U'5', 6},       {KeyCode::Digit6, U'6', 7},      {KeyCode::Digit7, U'7', 8},
    {KeyCode::Digit8, U'8', 9},       {KeyCode::Digit9, U'9', 10},     {KeyCode::Equal, U'=', 13},
    {KeyCode::Minus, U'-', 12},       {KeyCode::Quote, U'\'', 40},     {KeyCode::Semicolon, U';', 39},
    {KeyCode::KeyA, U'A', 30},        {KeyCode::KeyB, U'B', 48},       {KeyCode::KeyC, U'C', 46},
    {KeyCode::KeyD, U'D', 32},        {KeyCode::KeyE, U'E', 18},       {KeyCode::KeyF, U'F', 33},
    {KeyCode::KeyG, U'G', 34},        {KeyCode::KeyH, U'H', 35},       {KeyCode::KeyI, U'I', 23},
    {KeyCode::KeyJ, U'J', 36},        {KeyCode::KeyK, U'K', 37},       {KeyCode::KeyL, U'L', 38},
    {KeyCode::KeyM, U'M', 50},        {KeyCode::KeyN, U'N', 49},       {KeyCode::KeyO, U'O', 24},
    {KeyCode::KeyP, U'P', 25},        {KeyCode::KeyQ, U'Q', 16},       {KeyCode::KeyR, U'R', 19},
    {KeyCode::KeyS, U'S', 31},        {KeyCode::KeyT, U'T', 20},       {KeyCode::KeyU, U'U', 22},
    {KeyCode::KeyV, U'V', 47},        {KeyCode::KeyW, U'W', 17},       {KeyCode::KeyX, U'X', 45},
    {KeyCode::KeyY, U'Y', 21},        {KeyCode::KeyZ, U'Z', 44},       {KeyCode::IntlBackslash, 0, 86},
    {KeyCode::IntlRo, 0, 89},         {KeyCode::IntlYen, 0, 124},      {KeyCode::NumpadComma, 0, 121},
};

const Position* find(KeyCode code) {
    for (const Position& p : kPositions)
        if (p.code == code) return &p;
    return nullptr;
}

// Both range tests, and the offsets windows_answer computes for such keys, need the KeyCode
// enumerators to run without gaps from KeyA to KeyZ and from Digit0 to Digit9.
bool is_letter_key(KeyCode c) { return c >= KeyCode::KeyA && c <= KeyCode::KeyZ; }
bool is_digit_key(KeyCode c) { return c >= KeyCode::Digit0 && c <= KeyCode::Digit9; }

// The spacing character of a dead key, which the layout names the key by.
uint32_t dead_key_character(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_dead_grave: return U'`';
        case XKB_KEY_dead_acute: return 0xB4;
        case XKB_KEY_dead_circumflex: return U'^';
        case XKB_KEY_dead_tilde: return U'~';
        case XKB_KEY_dead_diaeresis: return 0xA8;
        case XKB_KEY_dead_cedilla: return 0xB8;
        case XKB_KEY_dead_abovering: return 0xB0;
        case XKB_KEY_dead_caron: return 0x2C7;
        default: return 0;
    }
}

// Virtual-key codes of the keys that answer "fixed" when the layout puts them on a position key.
constexpr uint32_t kVkOem = 0xBA;  // a punctuation key: its character decides
constexpr uint32_t kVkNumpad0 = 0x60;
constexpr uint32_t kVkF1 = 0x70;
constexpr uint32_t kVkDelete = 0x2E;

// A dead key whose layout reports the combining form of its accent is named by the spacing form, as
// the stored binding files name it.
char32_t spacing_accent(char32_t c) {
    switch (c) {
        case 0x300: return U'`';
        case 0x301: return 0xB4;
        case 0x302: return U'^';
        case 0x303: return U'~';
        case 0x308: return 0xA8;
        case 0x30A: return 0xB0;
        case 0x30C: return 0x2C7;
        case 0x327: return 0xB8;
        default: return c;
    }
}

// Scripts without upper and lower case, such as Hebrew, answer false, so their letters keep their
// own character as the name instead of the Latin letter of the place.
bool has_case(char32_t c) { return utf8proc_toupper(utf8proc_int32_t(c)) != utf8proc_tolower(utf8proc_int32_t(c)); }

// What a layout puts on a position key, in the shape the naming rules take: the virtual key a
// Windows layout reports for it and its unshifted character.
std::optional<LayoutAnswer> windows_answer(KeyCode code, const engine::platform::LayoutKey& key) {
    using Kind = engine::platform::LayoutKey::Kind;
    // The first three kinds carry no character, so windows_name decides by the virtual key: the
    // keypad becomes fixed, while Other, with character 0 behind kVkOem, becomes unnamed.
    switch (key.kind) {
        case Kind::Keypad: return LayoutAnswer{kVkNumpad0, 0};
        // Function numbers start at 1: F5 gives 0x70 + 5 - 1 = 0x74, inside the range windows_name
        // holds fixed, while F13 gives 0x7C, just past it.
        case Kind::Function: return LayoutAnswer{kVkF1 + key.function - 1u, 0};
        case Kind::Other: return LayoutAnswer{kVkOem, 0};
        case Kind::Character: break;
    }
    const uint32_t ch = spacing_accent(key.character);
    // The digit row keeps its digits under every layout, as the virtual keys of Windows layouts do.
    if (is_digit_key(code)) return LayoutAnswer{uint32_t('0') + uint32_t(code) - uint32_t(KeyCode::Digit0), ch};
    // Letters answer with their upper-case code wherever they lie, so the 'a' a French layout puts
    // on KeyQ gives 0x41 and the name A.
    if (ch >= 'a' && ch <= 'z') return LayoutAnswer{ch - 'a' + 'A', ch};
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return LayoutAnswer{ch, ch};
    // The control characters of backspace, tab, return, escape, space and delete are those keys.
    if (ch == 0x08 || ch == 0x09 || ch == 0x0D || ch == 0x1B || ch == 0x20) return LayoutAnswer{ch, ch};
    if (ch == 0x7F) return LayoutAnswer{kVkDelete, ch};
    // Keys of the letter block keep their Latin virtual key under non-Latin layouts.
    if (is_letter_key(code) && ch > 0x7F && has_case(ch))
        return LayoutAnswer{uint32_t('A') + uint32_t(code) - uint32_t(KeyCode::KeyA), ch};
    return LayoutAnswer{kVkOem, ch};
}

class XkbLayout final : public KeyboardLayout {
public:
    // Takes over the caller's reference to both objects; the destructor gives them back, so a copy
    // would release them twice.
    XkbLayout(xkb_context* ctx, xkb_keymap* keymap) : ctx_(ctx), keymap_(keymap) {}
    ~XkbLayout() override {
        xkb_keymap_unref(keymap_);
        xkb_context_unref(ctx_);
    }
    XkbLayout(const XkbLayout&) = delete;
    XkbLayout& operator=(const XkbLayout&) = delete;

    // None and Other differ in effect: none makes record_key drop the entry, so the default
    // returns, while Other stores the key as unnamed.
    std::optional<LayoutAnswer> ask(KeyCode code) override {
        using Kind = engine::platform::LayoutKey::Kind;
        const Position* p = find(code);
        if (!p) return std::nullopt;
        const xkb_keycode_t kc = xkb_keycode_t(p->evdev) + 8;  // X keycodes are evdev codes plus 8
        const xkb_keysym_t* syms = nullptr;
        // Group 0 and level 0 give the unshifted symbol of the first layout only. The array
        // belongs to the keymap and must not be freed; the count is tested before syms is read
        // because a key without symbols has no array.
        const int n = xkb_keymap_key_get_syms_by_level(keymap_, kc, 0, 0, &syms);
        if (n <= 0 || syms[0] == XKB_KEY_NoSymbol) return std::nullopt;
        const xkb_keysym_t sym = syms[0];
        // Keypad symbols must be caught before the conversion to characters, which would turn
        // keypad 5 into '5' and name the key like the digit row.
        if (sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_9) return windows_answer(code, {Kind::Keypad, 0, 0});
        if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24)
            return windows_answer(code, {Kind::Function, 0, uint8_t(1 + sym - XKB_KEY_F1)});
        uint32_t ch = xkb_keysym_to_utf32(sym);
        // Dead keys convert to 0 because they produce no character alone, so their accent comes
        // from the table above.
        if (ch == 0) ch = dead_key_character(sym);
        if (ch == 0) return windows_answer(code, {Kind::Other, 0, 0});
        return windows_answer(code, {Kind::Character, char32_t(ch), 0});
    }

private:
    xkb_context* ctx_;
    xkb_keymap* keymap_;
};

// The layout the windowing system has in force, asked afresh for every key.
class WindowingLayout final : public KeyboardLayout {
public:
    std::optional<LayoutAnswer> ask(KeyCode code) override {
        if (!find(code)) return std::nullopt;
        const auto key = engine::platform::layout_key(code);
        if (!key) return std::nullopt;
        return windows_answer(code, *key);
    }
};

}  // namespace

std::optional<char32_t> position(KeyCode code) {
    const Position* p = find(code);
    if (!p) return std::nullopt;
    return p->default_character;
}

// A key outside the table is fixed whatever entries holds. Otherwise a recorded answer wins over
// the default, and a key with neither is unnamed.
LayoutName LayoutNames::name(KeyCode code) const {
    const Position* p = find(code);
    if (!p) return LayoutName::fixed();
    if (auto it = entries.find(code); it != entries.end()) return it->second;
    return p->default_character ? LayoutName::of(p->default_character) : LayoutName::unnamed();
}

LayoutName windows_name(uint32_t vk, uint32_t c) {
    // The code is itself the ASCII name and the character is ignored: '&' on Digit1 of a French
    // layout arrives with code 0x31 and is named 1.
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return LayoutName::of(char32_t(vk));
    const bool fixed = vk == 0x08 || vk == 0x09 || vk == 0x0D || vk == 0x1B || (vk >= 0x10 && vk <= 0x14) ||
                       (vk >= 0x20 && vk <= 0x28) || (vk >= 0x2C && vk <= 0x2E) || (vk >= 0x60 && vk <= 0x6B) ||
                       (vk >= 0x6D && vk <= 0x7B) || vk == 0x90 || vk == 0x91;
    if (fixed) return LayoutName::fixed();
    // The cut to 16 bits comes first, so the tests see the value that would become the name.
    // Surrogates have no UTF-8 form, and the white-space test adds cases above the control range
    // such as 0xA0.
    c &= 0xFFFF;
    if ((c >= 0xD800 && c <= 0xDFFF) || c <= 0x20 || (c >= 0x7F && c <= 0x9F) ||
        (c >= 0x85 && chord::is_white_space(c)) || c == 0xF000 || c == 0xF001 || c == 0xF002)
        return LayoutName::unnamed();
    return LayoutName::of(char32_t(c));
}

std::unique_ptr<KeyboardLayout> xkb_layout(const std::string& layout, const std::string& variant) {
    xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!ctx) return nullptr;
    xkb_rule_names names{};
    names.layout = layout.empty() ? nullptr : layout.c_str();
    names.variant = variant.empty() ? nullptr : variant.c_str();
    xkb_keymap* keymap = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        // No XkbLayout exists yet to release the context, so it is released here.
        xkb_context_unref(ctx);
        return nullptr;
    }
    return std::make_unique<XkbLayout>(ctx, keymap);
}

std::unique_ptr<KeyboardLayout> windowing_layout() { return std::make_unique<WindowingLayout>(); }

// A null layout, no answer and virtual key 0 count alike: the entry goes, so a name learnt under
// an earlier layout does not linger and name() returns to the default. A fixed answer removes it
// too, so only characters and unnamed keys are stored here.
bool record_key(LayoutNames& names, KeyboardLayout* layout, KeyCode code) {
    if (!position(code)) return false;
    const std::optional<LayoutAnswer> answer = layout ? layout->ask(code) : std::nullopt;
    if (!answer || answer->vk == 0) {
        names.entries.erase(code);
        return true;
    }
    const LayoutName n = windows_name(answer->vk, answer->character);
    if (n.kind == LayoutName::Kind::Fixed)
        names.entries.erase(code);
    else
        names.entries[code] = n;
    return true;
}

void record_layout_names(engine::MessageReader<engine::platform::KeyboardInput> keys, engine::ResMut<LayoutNames> names,
                         engine::Option<engine::NonSend<ActiveLayout>> active) {
    KeyboardLayout* layout = active ? (*active).get().layout.get() : nullptr;
    // The position test repeats the one in record_key so that events of other keys never reach
    // names.edit().
    for (const auto* key : keys.read())
        if (position(key->code)) record_key(names.edit(), layout, key->code);  // a change on every such event
}

void plugin(engine::App& app) {
    app.init_resource<LayoutNames>();
    app.add_message<engine::platform::KeyboardInput>();
    if (!app.world().has_resource<ActiveLayout>()) app.world().insert_non_send_resource(ActiveLayout{windowing_layout()});
    app.add_systems(engine::PreUpdate, engine::system<&record_layout_names>());
}

}  // namespace quarnel_app::bindings::layout
