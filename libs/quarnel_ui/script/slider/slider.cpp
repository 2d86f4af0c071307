// The Slider kind: its accessor, its thumb, the thumb's placement and the thumb drag.
#include "quarnel_ui/script/slider/slider.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <variant>

#include <lua.hpp>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::slider {

namespace slider_detail {

// The registry key of the drag record: the address of this tag.
const char drag_record_tag = 0;

// The slider's state and rectangle, when the frame is a live Slider the layout has placed.
struct Placed {
    // Points into the frame's record in the arena: use it only while the model is held, and don't
    // keep it between pointer events.
    SliderState* state = nullptr;
    layout::Rect rect{};
};

// Answers nothing instead of raising, since the drag functions run from pointer routing without a
// Lua state. A dead frame, another kind and a slider the layout has not placed all count the same.
std::optional<Placed> placed_slider(model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr || record->kind != widget::FrameKind::Slider) return std::nullopt;
    auto* state = std::get_if<SliderState>(&record->state);
    if (state == nullptr) return std::nullopt;
    const auto rect = model.frame_rects.find(frame);
    if (rect == model.frame_rects.end()) return std::nullopt;
    return Placed{state, rect->second};
}

// The live thumb of the state, if any.
std::optional<RegionHandle> live_thumb(const model::Model& model, const SliderState& state) {
    if (state.thumb && model.arena.is_live(*state.thumb)) return state.thumb;
    return std::nullopt;
}

// The pointer's distance from the start of the track: from the top when vertical, else the left.
float along_track(const layout::Rect& rect, bool vertical, float x, float y) {
    // y grows upwards, so the vertical distance is counted down from the top: with top 200, y 170
    // gives 30. A pointer before the start gives a negative distance.
    return vertical ? rect.top - y : x - rect.left;
}

}  // namespace slider_detail

SliderDrag& drag_record(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&slider_detail::drag_record_tag));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // A missing entry reads as nil, for which `lua_touserdata` gives null; that leads to the
    // creation below.
    void* record = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (record != nullptr) return *static_cast<SliderDrag*>(record);
    lua_pushlightuserdata(L, const_cast<char*>(&slider_detail::drag_record_tag));
    // Lua owns the memory. The registry entry keeps the userdata from being collected, so the
    // returned reference holds as long as that entry stays.
    record = lua_newuserdata(L, sizeof(SliderDrag));
    auto* made = new (record) SliderDrag{};
    lua_rawset(L, LUA_REGISTRYINDEX);
    return *made;
}

// The reference points into the held model and must not outlive the borrow.
SliderState& slider_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) object::raise(L, stale_message);
    auto* state = std::get_if<SliderState>(&record->state);
    if (record->kind != widget::FrameKind::Slider || state == nullptr) object::raise(L, not_slider_message);
    return *state;
}

void fire_value_changed_self(lua_State* L, int index, std::optional<float> value) {
    if (!value) return;
    const FrameHandle frame = object::check_frame(L, index);
    ScriptId id = 0;
    {
        // The inner block ends the borrow before the handler runs, as the handler may need the
        // model itself.
        auto model = model::borrow_mut(L);
        id = model->frame_id(frame);
    }
    fire_value_changed(L, id, value);
}

ScriptId ensure_thumb(lua_State* L, int index, std::optional<uint8_t> layer) {
    return with_slider(L, index, [&](model::Model& model, FrameHandle frame, SliderState& state) -> ScriptId {
        if (const auto thumb = slider_detail::live_thumb(model, state)) {
            if (layer) {
                if (widget::Region* record = model.arena.region_mut(*thumb)) record->layer = *layer;
            }
            return model.region_id(*thumb);
        }
        // A thumb that is gone is made again rather than left dangling.
        const auto made =
            model.arena.create_region(frame, region::kind::texture, layer.value_or(widget::draw_layer::overlay), 0);
        if (!made) object::raise(L, stale_message);
        // Starts the region with fresh data, replacing whatever is stored under this handle.
        model.region_data.insert_or_assign(*made, types::RegionData{});
        model.give_up_naming();
        model.bump_layout_epoch();
        state.thumb = *made;
        return model.region_id(*made);
    });
}

// The thumb travels over the track's length less its own. On a horizontal slider from 0 to 100
// with w 20, a fraction of 0.5 gives left 0.5 * 80 = 40, so the thumb covers 40 to 60. No fraction
// counts as 0, and a thumb longer than the track stays at the start. `Rect` takes bottom, left,
// top, right.
layout::Rect thumb_rect(const layout::Rect& slider, const SliderState& state, float w, float h) {
    const float f = state.fraction().value_or(0.0f);
    if (state.vertical) {
        const float top = slider.top - f * std::max(0.0f, (slider.top - slider.bottom) - h);
        const float cx = (slider.left + slider.right) / 2;
        return layout::Rect{top - h, cx - w / 2, top, cx + w / 2};
    }
    const float left = slider.left + f * std::max(0.0f, (slider.right - slider.left) - w);
    const float cy = (slider.bottom + slider.top) / 2;
    return layout::Rect{cy - h / 2, left, cy + h / 2, left + w};
}

std::optional<ValueChange> begin_drag(model::Model& model, SliderDrag& drag, std::optional<FrameHandle> frame,
                                      float x, float y) {
    // A press that hits no placed slider returns with `drag` untouched.
    if (!frame) return std::nullopt;
    const auto placed = slider_detail::placed_slider(model, *frame);
    if (!placed) return std::nullopt;
    const SliderState& state = *placed->state;
    const auto thumb = slider_detail::live_thumb(model, state);
    if (!thumb) {
        // Held without a thumb: the drag never moves the value.
        drag = SliderDrag{true, *frame, 0};
        return std::nullopt;
    }
    const auto [w, h] = region::virtual_span(model, *thumb);
    const layout::Rect& rect = placed->rect;
    const layout::Rect at = thumb_rect(rect, state, w, h);
    // Tests both axes, while `grab` below looks only along the track: a press beside the thumb but
    // level with it keeps its offset and still goes through `drag_move`.
    const bool on_thumb = x >= at.left && x <= at.right && y >= at.bottom && y <= at.top;
    const float p = slider_detail::along_track(rect, state.vertical, x, y);
    const float leading = state.vertical ? rect.top - at.top : at.left - rect.left;
    const float length = state.vertical ? h : w;
    // With the thumb at 40 to 60 on a track starting at 0, a press at 45 gives grab 5. A press at
    // 90 is outside, so the thumb is held by its middle, grab 10, and centres on the pointer as
    // far as the track allows.
    const float grab = (leading <= p && p <= leading + length) ? p - leading : length / 2;
    // Must be set before `drag_move` is called, which reads the slider and the grab from it.
    drag = SliderDrag{true, *frame, grab};
    if (on_thumb) return std::nullopt;
    return drag_move(model, drag, x, y);
}

std::optional<ValueChange> drag_move(model::Model& model, SliderDrag& drag, float x, float y) {
    if (!drag.active) return std::nullopt;
    // Slider, rectangle and thumb are looked up anew on each move, since any of them may have gone
    // or changed since the press. A failed lookup skips the move but leaves the drag active.
    const auto placed = slider_detail::placed_slider(model, drag.slider);
    if (!placed) return std::nullopt;
    SliderState& state = *placed->state;
    const auto thumb = slider_detail::live_thumb(model, state);
    if (!thumb) return std::nullopt;
    const auto [w, h] = region::virtual_span(model, *thumb);
    const layout::Rect& rect = placed->rect;
    const float travel = state.vertical ? (rect.top - rect.bottom) - h : (rect.right - rect.left) - w;
    // No room to move, or a NaN length; this also keeps the division below from dividing by zero.
    if (!(travel > 0)) return std::nullopt;
    const float p = slider_detail::along_track(rect, state.vertical, x, y);
    const float fraction = std::fmin(std::fmax((p - drag.grab) / travel, 0.0f), 1.0f);  // NaN: 0
    // With range 0 to 10, travel 80 and grab 5, a pointer at 45 gives 40 / 80 = 0.5 and offers 5.
    // What comes back is the value as stored, after the value rule.
    const auto [changed, value] = state.store_value(state.min + (state.max - state.min) * fraction);
    if (!changed) return std::nullopt;
    return ValueChange{model.frame_id(drag.slider), value};
}

// Back to the inactive default, so later moves return at the first check of `drag_move`.
void end_drag(SliderDrag& drag) { drag = SliderDrag{}; }

}  // namespace quarnel_ui::script::slider
