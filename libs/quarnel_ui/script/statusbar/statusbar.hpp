// Status bars: a frame that shows a value inside a range by filling a bar texture over the part of
// the frame the value has reached (the draw extraction cuts the bar). This module holds the
// StatusBar kind's Lua methods, the accessor they share, the bar texture and the "OnValueChanged"
// firing, also for values the game side changed.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

struct lua_State;

namespace quarnel_ui::script::statusbar {

using ids::ScriptId;
using widget::FrameHandle;
using widget::kinds::StatusBarState;

// The registry name of the StatusBar kind's method table.
inline constexpr const char* methods_key = "__quarnel_statusbar_methods";

inline constexpr std::string_view stale_message = "stale frame handle";
inline constexpr std::string_view not_bar_message = "not a StatusBar";

// Builds the ten methods into a new table and stores it in the registry under `methods_key`.
Step install(lua_State* L);

// The bar's state in the held model, or the Lua error "stale frame handle" (dead slot) or
// "not a StatusBar" (another kind) raised.
StatusBarState& bar_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame);

// Resolves the receiver at `index`, takes the model for change and runs `operation(model, frame,
// state)` on the bar's state. The model is released before this returns.
template <class Operation>
decltype(auto) with_bar(lua_State* L, int index, Operation&& operation) {
    const FrameHandle frame = object::check_frame(L, index);
    auto model = model::borrow_mut(L);
    StatusBarState& state = bar_state_or_raise(L, *model, frame);
    return std::forward<Operation>(operation)(*model, frame, state);
}

// With a value, fires the frame's "OnValueChanged" with it as `arg1` (see event.hpp).
using event::fire_value_changed;
// The same for a bar the game side changed, addressed by its handle; the value is already stored.
// A dead frame fires nothing.
void fire_engine_value_changed(lua_State* L, FrameHandle frame, float value);

// Makes sure the bar at `index` has its bar texture (created in `layer`, else ARTWORK; an existing
// live bar moves to `layer` when one is given) and answers the texture's script id.
ScriptId ensure_bar(lua_State* L, int index, std::optional<uint8_t> layer);

}  // namespace quarnel_ui::script::statusbar
