// Moving and sizing frames with the pointer: the frame methods that set and read the movable,
// resizable and user-placed flags and the resize bounds and that start and stop a drag, the drag
// of a frame by its title region that the pointer input starts, and the two steps the pointer input
// runs on every motion. A drag never re-anchors a frame: it shifts the offsets of the anchors the
// frame already has and changes its set size, and the layout pass places it from there.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::object::movable {

// The frame flags that `get_flag` and `set_flag` address.
enum class MovableFlag : uint8_t { Movable, Resizable, UserPlaced };

// Adds the thirteen methods (SetMovable … StopMovingOrSizing, in that order) to the table at the
// given stack index. Stops at the first failure to create or store a function.
Step install(lua_State* L, int methods);

// The flag of the frame whose wrapper is at `index`, pushed as the integer 1 when the frame is live
// and the flag is set, else nil; returns the number of values pushed (1). Raises the error of the
// frame lookup for a foreign or stale wrapper.
int get_flag(lua_State* L, int index, MovableFlag flag);
// Stores the flag of a live frame; nothing for a dead one. Never raises the user-placed change.
void set_flag(lua_State* L, int index, MovableFlag flag, bool value);

// "Frame {name} is not {capability}", with "<anonymous>" for a nameless or dead frame.
LuaError not_flagged(const model::Model& model, widget::FrameHandle frame, std::string_view capability);

// Marks a live frame user-placed and raises the model's user-placed change when it was not yet.
void set_user_placed(model::Model& model, widget::FrameHandle frame);

// The body of StartMoving with the model held: a live movable frame starts a move at the last
// pointer position when none is in progress (raised and marked user-placed first); a dead or not
// movable frame is the not-flagged error.
std::expected<void, LuaError> start_moving(model::Model& model, widget::FrameHandle frame);

// A move by the title region: when no move is in progress, raises the frame, marks it user-placed
// and records the move (also for a dead frame, whose drag ends at the next motion); true when it
// recorded one. The frame need not be movable.
bool start_title_move(model::Model& model, widget::FrameHandle frame);

// The pointer moved to (x, y) in interface units (already stored as the model's pointer): shifts
// the moved frame's anchors by the motion in its own units.
void advance_move(model::Model& model, float x, float y);
// The same for the sized frame: grows or shrinks its set size within its bounds, shifting its
// anchors where a left or bottom edge follows the pointer.
void advance_size(model::Model& model, float x, float y);

// The factor that turns pointer motion in interface units into the frame's own units: the inverse
// of its effective scale, or 1 for a scale too close to 0 to divide by.
float motion_factor(float effective_scale);

}  // namespace quarnel_ui::script::object::movable
