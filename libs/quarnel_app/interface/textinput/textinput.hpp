// The shared behaviour of the native text fields: a field is an edit-box state with a length limit
// and a password flag; each key press becomes an editing command or typed text, filtered by the
// field's character filter; copy, cut and paste go through the system clipboard.
//
// Files:
//   clipboard   the system clipboard behind the paste operations, opened on first use
//   edit_box    the interface's edit-box state as a native field's, and its keymap commands
//   keymap      which key with which modifiers is which editing command
//   textinput   this plug-in and the key-press handling shared by the native text fields
// Systems: none; the plug-in only holds the host clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/app/plugin.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_app/session/bindings/layout.hpp"
#include "quarnel_app/interface/textinput/clipboard.hpp"
#include "quarnel_app/interface/textinput/edit_box.hpp"
#include "quarnel_app/interface/textinput/keymap.hpp"

namespace quarnel_app::textinput {

// 0: printable (no control characters); any other value: ASCII letters only.
struct CharFilter {
    uint8_t value = 0;
    static CharFilter printable() { return {0}; }
    static CharFilter letters() { return {1}; }
    [[nodiscard]] std::string keep(std::string_view text) const;
};

// A field of at most `max_letters` letters, masked or plain.
EditBoxState field(size_t max_letters, bool masked);

Mods mods_now(const engine::platform::ButtonInput<engine::platform::KeyCode>& keys);

// What feeding one frame's keys to a field needs: the modifiers held now, the layout's key names and
// the host clipboard. A missing key state reads as nothing held, missing names as none, and a
// missing clipboard as `stand_in`, which is set up never to open one.
struct KeyFeed {
    Mods mods;
    const bindings::layout::LayoutNames& names;
    clipboard::HostClipboard& clipboard;
};
[[nodiscard]] KeyFeed key_feed(const engine::platform::ButtonInput<engine::platform::KeyCode>* held,
                               const bindings::layout::LayoutNames* names, clipboard::HostClipboard* host,
                               clipboard::HostClipboard& stand_in);

// True when the key is not the field's (the screen handles it), false when the field took it.
bool feed_key(EditBoxState& field, const engine::platform::KeyboardInput& key, const Mods& mods,
              const bindings::layout::LayoutNames& names, clipboard::HostClipboard& clipboard, CharFilter filter);

struct TextInputPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::textinput::TextInputPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::textinput
