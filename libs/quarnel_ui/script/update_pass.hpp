// The tick's update pass: every entry's "OnUpdate" handler with the elapsed seconds, then its edit
// box step, in the entries' order. It is the hottest handler path of the interface (hundreds of
// frames every rendered frame), so it keeps the handler table, the wrapper cache and the names it
// uses on the stack for the whole pass, and sets only `this` and `arg1` per call: the globals are
// saved before the first handler and restored after the last (and around every other step), and a
// handler that changes `event` has it put back before the next one runs. What each handler sees,
// and what the globals hold after the pass, is the same as with a saving and restoring call per
// handler.
#pragma once

#include <span>

#include "quarnel_ui/script/collect.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::update_pass {

// An edit box's per-frame work, lent by the edit box subsystem (none: no edit box step).
using EditBoxStep = Step (*)(lua_State* L, widget::FrameHandle frame, float elapsed);

// Runs the pass. Every failure (a raising handler, or a failed look-up around its call) is
// recorded as a script error for that step and the pass goes on with the next step.
void run(lua_State* L, std::span<const collect::UpdateEntry> entries, float elapsed, EditBoxStep edit_box_update);

}  // namespace quarnel_ui::script::update_pass
