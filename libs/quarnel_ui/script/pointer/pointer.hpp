// The pointer: which frame is under it, and the routing of motions, presses, releases and wheel
// steps into hover, press, capture and click bookkeeping, the drags the pointer carries (moved and
// sized frames, title moves, slider and colour thumbs, edit box selections, drag and drop) and the
// frame scripts, fired in a fixed order. The model is held only for the bookkeeping of one step
// and released before any script runs; script errors are recorded and routing goes on.
#pragma once

#include <optional>
#include <string_view>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::pointer {

// Clicks of one frame closer than this (seconds of the interface clock) make a double click.
inline constexpr double double_click_seconds = 0.3;

// True when there is no frame, or the frame is the live world frame.
bool over_world(const model::Model& model, std::optional<widget::FrameHandle> frame);
// The frame is live and the world frame.
bool is_world_handle(const model::Model& model, widget::FrameHandle frame);
// Some hyperlink span of the frame contains the point.
bool link_span_hit(const model::Model& model, widget::FrameHandle frame, float x, float y);

// The frame the pointer hits at (x, y): the first frame, from the top of the draw order down, that
// is mouse-enabled (or has a hyperlink span under the point), is not a vetoed nameplate, has a
// rectangle containing the point inside its hit insets and is not clipped away there.
std::optional<widget::FrameHandle> hit_test_frame(model::Model& model, float x, float y);
// The same walk for the wheel: wheel-enabled frames, no hyperlink or nameplate exception.
std::optional<widget::FrameHandle> wheel_hit_test_frame(model::Model& model, float x, float y);

// The routing on a Lua state whose model is free (UiScript's pointer entries call these).
std::optional<ids::ScriptId> mouse_move(lua_State* L, float x, float y);
bool mouse_button(lua_State* L, float x, float y, std::string_view button, bool down);
void mouse_wheel(lua_State* L, float x, float y, float delta);
// "OnDragStop" (no arguments) on the frame when it is live and has a script id.
void fire_drag_stop(lua_State* L, widget::FrameHandle frame);
// The pointer left the window: held buttons come back up without a click, capture and pressed
// records are dropped, and a started drag gets its "OnDragStop".
void left_window(lua_State* L);

// Sets GetCursorPosition and GetMouseFocus as globals, in that order, and lets the tick's pointer
// re-test reach `mouse_move`.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::pointer
