// The StatusBar kind: its accessor, its bar texture, its ten Lua methods and the value events.
#include "quarnel_ui/script/statusbar/statusbar.hpp"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include <lua.hpp>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/slider/texture_args.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::statusbar {

// Implements the bar methods in two stages: arguments are read first, then with_bar runs a short
// operation on the state while it holds the model. Setters that may change the value carry the
// frame id and value out of that operation and fire the event once the model is free, since
// handlers are scripts that may call these methods again. The bar texture is made on demand by
// ensure_bar; the state keeps only its handle, which can go dead and is tested for life before
// use.
StatusBarState& bar_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) object::raise(L, stale_message);
    auto* state = std::get_if<StatusBarState>(&record->state);
    // Both the kind and the stored state must match before the reference is handed out.
    if (record->kind != widget::FrameKind::StatusBar || state == nullptr) object::raise(L, not_bar_message);
    return *state;
}

void fire_engine_value_changed(lua_State* L, FrameHandle frame, float value) {
    std::optional<ScriptId> id;
    {
        // The block releases the model before the handler runs. The handle is turned into a script
        // id inside it, while the frame is known to be live.
        auto model = model::borrow_mut(L);
        if (model->arena.is_live(frame)) id = model->frame_id(frame);
    }
    if (id) fire_value_changed(L, *id, value);
}

ScriptId ensure_bar(lua_State* L, int index, std::optional<uint8_t> layer) {
    return with_bar(L, index, [&](model::Model& model, FrameHandle frame, StatusBarState& state) -> ScriptId {
        if (state.bar && model.arena.is_live(*state.bar)) {
            // Without a layer an existing texture stays where it is, so setting a colour never
            // moves it.
            if (layer) {
                if (widget::Region* record = model.arena.region_mut(*state.bar)) record->layer = *layer;
            }
            return model.region_id(*state.bar);
        }
        // A bar texture that is gone is made again rather than left dangling.
        const auto made =
            model.arena.create_region(frame, region::kind::texture, layer.value_or(widget::draw_layer::artwork), 0);
        // The lines below dereference `made`, so they rely on raise not returning.
        if (!made) object::raise(L, stale_message);
        // Replaces whatever data the map may hold under this handle, so the new texture starts
        // from defaults.
        model.region_data.insert_or_assign(*made, types::RegionData{});
        model.give_up_naming();
        model.bump_layout_epoch();
        state.bar = *made;
        return model.region_id(*made);
    });
}

namespace statusbar_methods_detail {

// Carries a setter's outcome out of with_bar, so that the event can fire after the model is
// released.
struct Fired {
    ScriptId frame = 0;
    // Empty when there is no change to announce; fire_value_changed then fires nothing.
    std::optional<float> value{};
};

int set_min_max_values(lua_State* L) {
    // Both numbers are read before the model is taken, so an argument error leaves the bar
    // untouched.
    const float a = widget_args::number_argument(L, 2);
    const float b = widget_args::number_argument(L, 3);
    const Fired fired = with_bar(L, 1, [&](model::Model& model, FrameHandle frame, StatusBarState& state) {
        // A new range can also change the value, which is why this setter reports one as SetValue
        // does.
        return Fired{model.frame_id(frame), state.set_range(a, b)};
    });
    fire_value_changed(L, fired.frame, fired.value);
    return 0;
}

int get_min_max_values(lua_State* L) {
    const auto [min, max] = with_bar(L, 1, [](model::Model&, FrameHandle, StatusBarState& state) {
        // Returned by value, as a reference into the state would outlive the borrow.
        return std::pair{state.min, state.max};
    });
    lua_pushnumber(L, min);
    lua_pushnumber(L, max);
    return 2;
}

int set_value(lua_State* L) {
    const float v = widget_args::number_argument(L, 2);
    const Fired fired = with_bar(L, 1, [&](model::Model& model, FrameHandle frame, StatusBarState& state) {
        return Fired{model.frame_id(frame), state.set_value(v)};
    });
    // Fired with no borrow held: an OnValueChanged script may call SetValue on this same bar.
    fire_value_changed(L, fired.frame, fired.value);
    return 0;
}

int get_value(lua_State* L) {
    lua_pushnumber(L, with_bar(L, 1, [](model::Model&, FrameHandle, StatusBarState& state) { return state.value; }));
    return 1;
}

int set_orientation(lua_State* L) {
    static_cast<void>(object::check_frame(L, 1));  // a receiver that is no frame fails before the word
    const bool vertical = widget_args::orientation_argument(L, 2);
    with_bar(L, 1, [&](model::Model&, FrameHandle, StatusBarState& state) { state.vertical = vertical; });
    return 0;
}

int get_orientation(lua_State* L) {
    const bool vertical =
        with_bar(L, 1, [](model::Model&, FrameHandle, StatusBarState& state) { return state.vertical; });
    lua_pushstring(L, vertical ? "VERTICAL" : "HORIZONTAL");
    return 1;
}

int set_status_bar_texture(lua_State* L) {
    // The layer is read first, so an error in it comes before any texture is created.
    const std::optional<uint8_t> layer = widget_args::layer_argument(L, 3);
    const ScriptId bar = ensure_bar(L, 1, layer);
    // Works from the script id, since ensure_bar has already released the model.
    widget_args::apply_texture_content(L, bar, 2);
    return 0;
}

// The bar texture's script id, when the bar has a live one.
std::optional<ScriptId> live_bar_id(lua_State* L) {
    return with_bar(L, 1, [](model::Model& model, FrameHandle, StatusBarState& state) -> std::optional<ScriptId> {
        if (!state.bar || !model.arena.is_live(*state.bar)) return std::nullopt;
        return model.region_id(*state.bar);
    });
}

int get_status_bar_texture(lua_State* L) {
    const std::optional<ScriptId> bar = live_bar_id(L);
    if (!bar) {
        lua_pushnil(L);
        return 1;
    }
    // The wrapper is fetched after live_bar_id has let go of the model.
    object::value_or_raise(L, region::region_wrapper(L, *bar));
    return 1;
}

int set_status_bar_color(lua_State* L) {
    const float r = widget_args::number_or_zero(L, 2);
    const float g = widget_args::number_or_zero(L, 3);
    const float b = widget_args::number_or_zero(L, 4);
    const int alpha_type = lua_type(L, 5);
    // A missing or nil alpha means opaque; any other value must pass number_argument. The three
    // colour parts go through number_or_zero instead.
    const float a = (alpha_type == LUA_TNIL || alpha_type == LUA_TNONE) ? 1.0f : widget_args::number_argument(L, 5);
    // The colour is stored with the texture, so a bar that has none yet gets one here, in the
    // default layer.
    const ScriptId bar = ensure_bar(L, 1, std::nullopt);
    auto model = model::borrow_mut(L);
    // The model was released in between, so the id is looked up again; if it no longer resolves,
    // the call changes nothing.
    if (const auto handle = model->regions_by_id.get(bar)) model->region_data[*handle].vertex_color = types::Color{r, g, b, a};
    return 0;
}

int get_status_bar_color(lua_State* L) {
    // White is the answer for a bar without a live texture; unlike the setter, this query creates
    // none.
    std::array<float, 4> colour{1, 1, 1, 1};
    with_bar(L, 1, [&](model::Model& model, FrameHandle, StatusBarState& state) {
        // Leaves only the lambda, so the four default values are still pushed.
        if (!state.bar || !model.arena.is_live(*state.bar)) return;
        const auto data = model.region_data.find(*state.bar);
        if (data == model.region_data.end()) return;
        const types::Color& c = data->second.vertex_color;
        colour = {c.r, c.g, c.b, c.a};
    });
    for (const float c : colour) lua_pushnumber(L, c);
    return 4;
}

constexpr object::Method statusbar_methods[] = {
    {"SetMinMaxValues", set_min_max_values},
    {"GetMinMaxValues", get_min_max_values},
    {"SetValue", set_value},
    {"GetValue", get_value},
    {"SetOrientation", set_orientation},
    {"GetOrientation", get_orientation},
    {"SetStatusBarTexture", set_status_bar_texture},
    {"GetStatusBarTexture", get_status_bar_texture},
    {"SetStatusBarColor", set_status_bar_color},
    {"GetStatusBarColor", get_status_bar_color},
};

}  // namespace statusbar_methods_detail

// Runs under protect so that a Lua error while the table is built comes back as the Step.
Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        object::set_methods(state, lua_gettop(state), statusbar_methods_detail::statusbar_methods);
        // Pops the table, which leaves the stack as it was found.
        lua_setfield(state, LUA_REGISTRYINDEX, methods_key);
    });
}

}  // namespace quarnel_ui::script::statusbar
