// Keyboard routing: a key press or a typed character goes to at most one receiver, the focused
// edit box or one keyboard-enabled frame with a key script, offered along the keyboard order of
// the visible keyboard-enabled frames (higher strata first, then higher level, then the frame
// created or raised first). Handler errors are recorded; the key still counts as taken.
#pragma once

#include <string_view>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::widget {
struct WidgetArena;
}  // namespace quarnel_ui::widget

namespace quarnel_ui::script::input {
struct Routes;
}  // namespace quarnel_ui::script::input

namespace quarnel_ui::script::keyboard {

// The edit box layer the walk hands the focused box's input to: the edit box module's key and
// character input, which a test may swap for its own while it runs.
struct EditboxInput {
    bool (*key_input)(lua_State* L, std::string_view key) = nullptr;
    bool (*char_input)(lua_State* L, std::string_view text) = nullptr;
};
// The layer in use, shared by every host of the process.
EditboxInput& editbox_input();

// The live, visible, keyboard-enabled frames in keyboard order.
std::vector<widget::FrameHandle> walk_order(const widget::WidgetArena& arena);

// Offers a key (is_key) or a character along the keyboard order; true when something took it.
bool walk(lua_State* L, bool is_key, std::string_view text);
bool key_input(lua_State* L, std::string_view key);
bool char_input(lua_State* L, std::string_view text);
// Offers a key to frames only: reaching the focused edit box ends the walk untaken.
bool frame_key_input(lua_State* L, std::string_view key);
// The frame is live and an edit box.
bool is_editbox(lua_State* L, widget::FrameHandle frame);
// Runs the frame's handler with the text as its one argument; a failure is recorded.
void fire(lua_State* L, ids::ScriptId frame, std::string_view handler, std::string_view text);

// Fills the keyboard walk and the frame-only key route of a host's routes.
void fill_routes(input::Routes& routes);

}  // namespace quarnel_ui::script::keyboard
