// Scroll frames: a frame that shows one child frame, its scroll child, moved by a horizontal and a
// vertical offset and clipped to the scroll frame's rectangle. This module holds the Lua methods of
// the ScrollFrame kind, the scroll ranges computed from the child's subtree and the scroll events.
// The layout pass places the child by the offsets kept in the frame's `ScrollFrameState`; the draw
// extraction clips the child's subtree to the scroll frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

struct lua_State;

namespace quarnel_ui::script::scrollframe {

using widget::FrameHandle;
using widget::RegionHandle;
using widget::kinds::ScrollFrameState;

// The registry name of the ScrollFrame kind's method table.
inline constexpr const char* methods_key = "__quarnel_scrollframe_methods";

inline constexpr std::string_view stale_message = "stale frame handle";
inline constexpr std::string_view not_scroll_message = "not a ScrollFrame";

// Builds the nine methods into a new table and stores it in the registry under `methods_key`.
Step install(lua_State* L);

// The extent of a subtree along one axis: the high edge (top or right) and the low edge (bottom
// or left).
struct Span {
    float high = 0;
    float low = 0;
    bool operator==(const Span&) const = default;
};

// The span of the frame's rectangle, its shown regions' rectangles and, recursively, its live and
// visible children's subtrees; none when nothing there has a rectangle (or the frame is dead).
std::optional<Span> subtree_span(const model::Model& model, FrameHandle frame, bool vertical);

// How far the scroll child's content reaches beyond the scroll frame along the axis, in the
// scroll frame's units; 0 unless the frame is a live ScrollFrame with a live child and a resolved
// rectangle, and never negative (nor NaN).
float scroll_range(const model::Model& model, FrameHandle frame, bool vertical);

// The frame's own live font strings in region order (hidden ones too), then those of each live and
// visible child, depth first.
std::vector<RegionHandle> subtree_font_strings(const model::Model& model, FrameHandle frame);

// The scroll state of the frame the model holds, or the Lua error "stale frame handle" (dead
// slot) or "not a ScrollFrame" (another kind) raised. The model must be held by the caller.
ScrollFrameState& scroll_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame);

// Resolves the receiver at `index`, takes the model for change, and runs `operation` on the
// frame's scroll state (errors as `scroll_state_or_raise`). The model is released before this
// returns: fire handlers only afterwards.
template <class Operation>
decltype(auto) with_scroll(lua_State* L, int index, Operation&& operation) {
    const FrameHandle frame = object::check_frame(L, index);
    auto model = model::borrow_mut(L);
    ScrollFrameState& state = scroll_state_or_raise(L, *model, frame);
    return std::forward<Operation>(operation)(*model, frame, state);
}

// Fires the frame's "OnVerticalScroll" / "OnHorizontalScroll" handler with the offset as its one
// argument; a raising handler is recorded as a script error, never passed on. The model must be
// free.
void fire_scroll(lua_State* L, ids::ScriptId frame, std::string_view handler, float offset);

}  // namespace quarnel_ui::script::scrollframe
