// The Slider kind's Lua methods. Each converts its arguments first, resolves `self`, takes the
// model for its one step and lets go of it before "OnValueChanged" runs.
#include <optional>

#include <lua.hpp>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/slider/slider.hpp"
#include "quarnel_ui/script/slider/texture_args.hpp"

namespace quarnel_ui::script::slider {

namespace slider_methods_detail {

// What a changing method hands to the firing after the model is let go.
struct Fired {
    // Carried out as an id because the firing happens with the model released and takes a script
    // id, not a handle.
    ScriptId frame = 0;
    // Empty when the call left the stored value as it was; the firing then does nothing.
    std::optional<float> value{};
};

// Both bounds are converted before the slider is touched, so a bad second bound raises with the
// first one not applied either.
int set_min_max_values(lua_State* L) {
    const float min = widget_args::number_argument(L, 2);
    const float max = widget_args::number_argument(L, 3);
    const Fired fired = with_slider(L, 1, [&](model::Model& model, FrameHandle frame, SliderState& state) {
        // A new range is announced only through the value: without a change of `state.value` no
        // handler hears of the call.
        const bool changed = state.set_min_max(min, max);
        return Fired{model.frame_id(frame), changed ? std::optional(state.value) : std::nullopt};
    });
    // `with_slider` has let go of the model by now, so a handler may call `GetValue` or `SetValue`
    // on the same slider.
    fire_value_changed(L, fired.frame, fired.value);
    return 0;
}

int get_min_max_values(lua_State* L) {
    // The pair is a copy, so both pushes run without the model held.
    const auto [min, max] = with_slider(L, 1, [](model::Model&, FrameHandle, SliderState& state) {
        return std::pair{state.min, state.max};
    });
    lua_pushnumber(L, min);
    lua_pushnumber(L, max);
    return 2;
}

int set_value(lua_State* L) {
    const float value = widget_args::number_argument(L, 2);
    const Fired fired = with_slider(L, 1, [&](model::Model& model, FrameHandle frame, SliderState& state) {
        // `store_value` applies the value rule, so the number kept can differ from the argument;
        // the event carries `stored`, not `value`.
        const auto [changed, stored] = state.store_value(value);
        return Fired{model.frame_id(frame), changed ? std::optional(stored) : std::nullopt};
    });
    fire_value_changed(L, fired.frame, fired.value);
    return 0;
}

int get_value(lua_State* L) {
    lua_pushnumber(L, with_slider(L, 1, [](model::Model&, FrameHandle, SliderState& state) { return state.value; }));
    return 1;
}

int set_value_step(lua_State* L) {
    const float step = widget_args::number_argument(L, 2);
    const Fired fired = with_slider(L, 1, [&](model::Model& model, FrameHandle frame, SliderState& state) {
        // A new step can move the value already held, which is why a step change may fire as well.
        const bool changed = state.set_value_step(step);
        return Fired{model.frame_id(frame), changed ? std::optional(state.value) : std::nullopt};
    });
    fire_value_changed(L, fired.frame, fired.value);
    return 0;
}

int get_value_step(lua_State* L) {
    lua_pushnumber(L, with_slider(L, 1, [](model::Model&, FrameHandle, SliderState& state) { return state.step; }));
    return 1;
}

int set_orientation(lua_State* L) {
    static_cast<void>(object::check_frame(L, 1));  // a receiver that is no frame fails before the word
    const bool vertical = widget_args::orientation_argument(L, 2);
    with_slider(L, 1, [&](model::Model&, FrameHandle, SliderState& state) { state.vertical = vertical; });
    return 0;
}

int get_orientation(lua_State* L) {
    const bool vertical =
        with_slider(L, 1, [](model::Model&, FrameHandle, SliderState& state) { return state.vertical; });
    lua_pushstring(L, vertical ? "VERTICAL" : "HORIZONTAL");
    return 1;
}

int set_thumb_texture(lua_State* L) {
    // An unknown or absent layer name is no error: a new thumb then goes to OVERLAY and an
    // existing one keeps its layer.
    const std::optional<uint8_t> layer = widget_args::layer_argument(L, 3);
    // Two separate borrows, one after the other: `apply_texture_content` takes the model itself
    // and must not run inside `with_slider`. The thumb is made first, so `SetThumbTexture(nil)`
    // still creates one, and a path refused for bad UTF-8 raises with the thumb already in place.
    const ScriptId thumb = ensure_thumb(L, 1, layer);
    widget_args::apply_texture_content(L, thumb, 2);
    return 0;
}

int get_thumb_texture(lua_State* L) {
    const std::optional<ScriptId> thumb =
        with_slider(L, 1, [](model::Model& model, FrameHandle, SliderState& state) -> std::optional<ScriptId> {
            // The state may still name a region that is gone, so a dead handle reads as no thumb
            // and the script gets nil.
            if (!state.thumb || !model.arena.is_live(*state.thumb)) return std::nullopt;
            return model.region_id(*state.thumb);
        });
    if (!thumb) {
        lua_pushnil(L);
        return 1;
    }
    // The wrapper is fetched by id after the borrow has ended; a failure there becomes a Lua
    // error.
    object::value_or_raise(L, region::region_wrapper(L, *thumb));
    return 1;
}

constexpr object::Method slider_methods[] = {
    {"SetMinMaxValues", set_min_max_values},
    {"GetMinMaxValues", get_min_max_values},
    {"SetValue", set_value},
    {"GetValue", get_value},
    {"SetValueStep", set_value_step},
    {"GetValueStep", get_value_step},
    {"SetOrientation", set_orientation},
    {"GetOrientation", get_orientation},
    {"SetThumbTexture", set_thumb_texture},
    {"GetThumbTexture", get_thumb_texture},
};

}  // namespace slider_methods_detail

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        // The new table is on top of the stack, so `lua_gettop` gives its absolute index, which
        // stays right while entries are pushed.
        object::set_methods(state, lua_gettop(state), slider_methods_detail::slider_methods);
        lua_setfield(state, LUA_REGISTRYINDEX, methods_key);
        (void)drag_record(state);
    });
}

}  // namespace quarnel_ui::script::slider
