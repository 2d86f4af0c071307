// Keyboard and pointer events that are not clicks, and keyboard focus. The game side hands each
// event to the host during its input stage; the host asks the keyboard walk first and the edit-box
// layer only when the walk took nothing. Both layers are reached through routes the interface
// modules install; until a route is installed its layer takes nothing, except that the edit-box
// layer falls back to editing the focused box's state directly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script {

class UiScript;

namespace input {

// What the keyboard walk is offered.
enum class KeyInputKind : uint8_t { Character, Key };

// The layers the host routes input to. An empty route takes nothing (answers false), except the
// four edit-box routes, whose fallback applies the input to the focused edit box's state.
struct Routes {
    // Visits the keyboard-enabled frames in keyboard order; answers whether the input was consumed.
    std::function<bool(UiScript&, KeyInputKind, std::string_view)> keyboard_walk;
    // Delivers a key to frames with key handlers.
    std::function<bool(UiScript&, std::string_view)> frame_key_input;
    // The edit-box layer, applied to the focused edit box.
    std::function<bool(UiScript&, std::string_view)> editbox_char_input;
    std::function<bool(UiScript&, std::string_view)> editbox_key_input;
    std::function<bool(UiScript&, std::string_view)> editbox_paste;
    std::function<bool(UiScript&, uint32_t)> editbox_action;
};

// The fallbacks of the edit-box routes: each edits the focused edit box's state when the focus is
// live, effectively visible and an edit box, and answers whether the input was taken. Typed text
// and pastes are taken whenever there is such a box; an action code is that of
// `EditBoxState::apply`. No handler runs here: the box's pending bits are flushed by the tick.
bool editbox_char_fallback(UiScript& host, std::string_view text);
bool editbox_paste_fallback(UiScript& host, std::string_view text);
bool editbox_action_fallback(UiScript& host, uint32_t action);

}  // namespace input
}  // namespace quarnel_ui::script
