// The pointer side of edit boxes: a left press places the caret at the character boundary nearest
// the pointer, focuses the box and starts a mouse selection; pointer moves with the button held
// extend it; the release ends it. Also the word-wise caret move and the selected text the host's
// copy and cut commands hand to the system clipboard.
//
// Positions are interface units with y growing upward, the space of the resolved rectangles. Every
// operation is silent on a stale handle, a frame of another kind, no focus or an empty selection.
// The model is borrowed only for the state steps, never while a script runs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::editbox::interact {

// A left press on the frame with script id `frame_id` at (x, y): for a live edit box, flushes its
// pending events, puts caret and an empty selection at the boundary under the point, marks the
// cursor changed, starts the mouse selection and gives the box the focus. Anything else: nothing.
void click(lua_State* L, ids::ScriptId frame_id, float x, float y);

// A pointer move while the focused box's mouse selection runs: the caret follows the point and the
// selection spans from the selection's other end to it. No event fires here.
void drag_update(lua_State* L, float x, float y);

// Ends the focused box's mouse selection; the selection stays.
void drag_end(lua_State* L);

// The text offset (a character start) under the point: from the text region's resolved left and
// top edges, else the box frame's; the text length when neither has been laid out.
size_t index_at_screen_pos(lua_State* L, widget::FrameHandle box, float x, float y);
size_t index_at_screen_pos_in(const model::Model& model, widget::FrameHandle box, float x, float y);

// Moves the caret one word forward or backward, extending the selection or collapsing it.
void move_word(lua_State* L, widget::FrameHandle box, bool forward, bool extend);

// The focused box's selected text (one "*" per character for a password box); none when no box
// has the focus or the selection is empty. `cut_selection` also removes it from the box.
std::optional<std::string> copy_selection(lua_State* L);
std::optional<std::string> cut_selection(lua_State* L);

}  // namespace quarnel_ui::script::editbox::interact
