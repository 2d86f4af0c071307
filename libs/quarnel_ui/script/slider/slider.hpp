// Sliders: a frame holding one number between a minimum and a maximum, optionally kept to whole
// steps counted from the minimum, shown by a thumb texture placed along the slider's rectangle.
// This module holds the Slider kind's Lua methods, the accessor they share, the thumb's placement
// and the thumb drag that the pointer routing drives (press, move, release). The value rule itself
// is `SliderState::store_value`.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

struct lua_State;

namespace quarnel_ui::script::slider {

using ids::ScriptId;
using widget::FrameHandle;
using widget::RegionHandle;
using widget::kinds::SliderState;

// The registry name of the Slider kind's method table.
inline constexpr const char* methods_key = "__quarnel_slider_methods";

inline constexpr std::string_view stale_message = "stale frame handle";
inline constexpr std::string_view not_slider_message = "not a Slider";

// Builds the ten methods into a new table and stores it in the registry under `methods_key`; also
// makes the state's thumb drag record.
Step install(lua_State* L);

// The thumb drag in progress: the slider held and the distance along the track from the thumb's
// leading edge to the point where the pointer holds it. There is one per script model.
struct SliderDrag {
    bool active = false;
    FrameHandle slider{};
    float grab = 0;
    bool operator==(const SliderDrag&) const = default;
};

// The drag record of the model this Lua state owns (made by `install`, or here on first use).
// It lives in the registry and does not touch the model, so the pointer routing may take it while
// it holds the model.
SliderDrag& drag_record(lua_State* L);

// A value a slider now holds that its "OnValueChanged" handler is to hear of.
struct ValueChange {
    ScriptId frame = 0;
    float value = 0;
    bool operator==(const ValueChange&) const = default;
};

// The slider's state in the held model, or the Lua error "stale frame handle" (dead slot) or
// "not a Slider" (another kind) raised.
SliderState& slider_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame);

// Resolves the receiver at `index`, takes the model for change and runs `operation(model, frame,
// state)` on the slider's state (errors as `slider_state_or_raise`). The model is released before
// this returns: fire handlers only afterwards.
template <class Operation>
decltype(auto) with_slider(lua_State* L, int index, Operation&& operation) {
    const FrameHandle frame = object::check_frame(L, index);
    auto model = model::borrow_mut(L);
    SliderState& state = slider_state_or_raise(L, *model, frame);
    return std::forward<Operation>(operation)(*model, frame, state);
}

// With a value, fires the frame's "OnValueChanged" with it as `arg1` (see event.hpp).
using event::fire_value_changed;
// The same for the receiver at `index` (its resolution errors are raised).
void fire_value_changed_self(lua_State* L, int index, std::optional<float> value);

// Makes sure the slider at `index` has its thumb texture (created in `layer`, else OVERLAY; an
// existing live thumb moves to `layer` when one is given) and answers the thumb's script id.
ScriptId ensure_thumb(lua_State* L, int index, std::optional<uint8_t> layer);

// Where the thumb of `state` lies on a slider of rectangle `slider` for a thumb of size (w, h):
// minimum at the top (vertical) or the left (horizontal), centred across the track.
layout::Rect thumb_rect(const layout::Rect& slider, const SliderState& state, float w, float h);

// A left-button press at (x, y) on `frame` (the frame under the pointer, when any): starts the
// thumb drag of a live Slider with a resolved rectangle. A press on the thumb keeps its grab and
// changes nothing; a press elsewhere on the slider moves the value to the pointer at once and
// answers it when it changed.
std::optional<ValueChange> begin_drag(model::Model& model, SliderDrag& drag, std::optional<FrameHandle> frame,
                                      float x, float y);
// A pointer move to (x, y) during the drag: the value that the position stands for, when the
// stored value changed.
std::optional<ValueChange> drag_move(model::Model& model, SliderDrag& drag, float x, float y);
// The left-button release: the drag ends.
void end_drag(SliderDrag& drag);

}  // namespace quarnel_ui::script::slider
