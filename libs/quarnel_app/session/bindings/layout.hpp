// The names of the keys that follow the keyboard layout, learnt one key at a time from the keyboard
// events the window receives: the position table with its default characters, the rules that turn a
// layout's answer into a name (kept in the Windows shape, since stored binding files use those names),
// and the system that records them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/key_code.hpp"

namespace quarnel_app::bindings::layout {

using engine::platform::KeyCode;

// A name of a layout-dependent key: a character, unnamed; Fixed answers that the key is not
// layout-dependent (its name is its fixed name).
struct LayoutName {
    enum class Kind : uint8_t { Fixed, Unnamed, Character };
    Kind kind = Kind::Fixed;
    char32_t character = 0;
    static LayoutName fixed() { return {Kind::Fixed, 0}; }
    static LayoutName unnamed() { return {Kind::Unnamed, 0}; }
    static LayoutName of(char32_t c) { return {Kind::Character, c}; }
    bool operator==(const LayoutName&) const = default;
};

// For a key of the position table, its default character (0 for the four keys without one);
// none for every other key.
std::optional<char32_t> position(KeyCode code);

// What the layout said about each position key that has had an event (resource).
struct LayoutNames {
    std::map<KeyCode, LayoutName> entries;
    [[nodiscard]] LayoutName name(KeyCode code) const;
};

// Turns a layout's answer (virtual-key code, unshifted 16-bit character) into a name.
LayoutName windows_name(uint32_t vk, uint32_t c);

// The platform's keyboard layout, asked for one physical key: its virtual-key code and unshifted
// character, or none when the key has no scan code or maps to no virtual key.
struct LayoutAnswer {
    uint32_t vk = 0;
    uint32_t character = 0;
};
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    virtual std::optional<LayoutAnswer> ask(KeyCode code) = 0;
};

// The keyboard layout the windowing system has in force at the moment each key is asked about, so
// that a layout switched while the program runs names a key from its next event on. While no
// window system runs it answers nothing, and position keys keep their default characters.
std::unique_ptr<KeyboardLayout> windowing_layout();

// A fixed X keyboard layout through xkbcommon (the keymaps of xkb-data), whatever the desktop uses:
// `layout` and `variant` as in the XKB rule names; empty takes xkbcommon's defaults
// (XKB_DEFAULT_LAYOUT …, else "us").
std::unique_ptr<KeyboardLayout> xkb_layout(const std::string& layout = {}, const std::string& variant = {});

// The layout the recording asks (resource; main thread): the windowing system's unless something
// set another before the plug-in was added. Without one, position keys keep their default
// characters.
struct ActiveLayout {
    std::shared_ptr<KeyboardLayout> layout;
};

// One keyboard event's effect on the names: position keys only; an entry is stored, replaced or
// removed as the layout answers. Answers whether the key was a position key.
bool record_key(LayoutNames& names, KeyboardLayout* layout, KeyCode code);

// PreUpdate, main thread: every keyboard event of the window, in arrival order.
void record_layout_names(engine::MessageReader<engine::platform::KeyboardInput> keys, engine::ResMut<LayoutNames> names,
                         engine::Option<engine::NonSend<ActiveLayout>> active);

// Inserts LayoutNames (empty) and ActiveLayout (the windowing system's layout) unless present, and
// adds the recording to PreUpdate.
void plugin(engine::App& app);

}  // namespace quarnel_app::bindings::layout
