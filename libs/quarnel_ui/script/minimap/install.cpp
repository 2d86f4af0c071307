// The Minimap kind's six methods. Each resolves its receiver to a live Minimap first, so a call
// on a deleted frame or a frame of another kind changes nothing: no zoom, no setting, no ping.
#include "quarnel_ui/script/minimap/minimap.hpp"

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region/args.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::minimap {

uint8_t clamp_zoom(double zoom) {
    if (!(zoom > 0)) return 0;  // NaN fails the comparison too
    const auto whole = static_cast<uint8_t>(std::min(zoom, 255.0));
    return std::min<uint8_t>(whole, zoom_levels - 1);
}

namespace minimap_methods_detail {

using widget::kinds::MinimapState;

// The receiver's minimap state in the held model, or the Lua error "stale frame handle" (a slot
// out of range, of another generation or emptied) or "not a Minimap" raised.
MinimapState& minimap_state_or_raise(lua_State* L, model::Model& model, widget::FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) object::raise(L, stale_message);
    auto* state = std::get_if<MinimapState>(&record->state);
    if (record->kind != widget::FrameKind::Minimap || state == nullptr) object::raise(L, not_minimap_message);
    return *state;
}

// Resolves the receiver, takes the model for change and runs `operation(model, state)`. Arguments
// are read inside the operation, after the receiver has been found good.
template <class Operation>
decltype(auto) with_minimap(lua_State* L, Operation&& operation) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    auto model = model::borrow_mut(L);
    MinimapState& state = minimap_state_or_raise(L, *model, frame);
    return std::forward<Operation>(operation)(*model, state);
}

// The zoom of the view the minimap shows: the indoor one inside, else the outdoor one.
size_t current_view(const MinimapState& state) { return state.inside ? 1 : 0; }

int get_zoom(lua_State* L) {
    const uint8_t zoom =
        with_minimap(L, [](model::Model&, MinimapState& state) { return state.zoom[current_view(state)]; });
    lua_pushinteger(L, zoom);
    return 1;
}

int set_zoom(lua_State* L) {
    with_minimap(L, [L](model::Model& model, MinimapState& state) {
        const uint8_t zoom = clamp_zoom(region::args::region_required_number(L, 2));
        state.zoom[current_view(state)] = zoom;
        // The view's setting follows, so the zoom is kept for the next session.
        cvars::set_from_engine(model, state.inside ? indoor_zoom_setting : outdoor_zoom_setting,
                               std::to_string(unsigned{zoom}));
    });
    return 0;
}

int set_mask_texture(lua_State* L) {
    with_minimap(L, [L](model::Model&, MinimapState& state) {
        std::string path = lua_isnoneornil(L, 2) ? std::string() : object::text_argument(L, 2);
        if (path.empty()) state.mask_texture.reset();
        else state.mask_texture = std::move(path);
    });
    return 0;
}

int get_zoom_levels(lua_State* L) {
    with_minimap(L, [](model::Model&, MinimapState&) {});
    lua_pushinteger(L, zoom_levels);
    return 1;
}

int ping_location(lua_State* L) {
    with_minimap(L, [L](model::Model& model, MinimapState&) {
        const auto x = static_cast<float>(region::args::region_required_number(L, 2));
        const auto y = static_cast<float>(region::args::region_required_number(L, 3));
        // A request the game side has not taken yet is replaced: only the latest ping is sent.
        model.minimap_ping_request = std::pair{x, y};
    });
    return 0;
}

int get_ping_position(lua_State* L) {
    const auto [x, y] = with_minimap(L, [](model::Model& model, MinimapState&) { return model.minimap_ping; });
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

constexpr object::Method minimap_methods[] = {
    {"GetZoom", get_zoom},
    {"SetZoom", set_zoom},
    {"SetMaskTexture", set_mask_texture},
    {"GetZoomLevels", get_zoom_levels},
    {"PingLocation", ping_location},
    {"GetPingPosition", get_ping_position},
};

}  // namespace minimap_methods_detail

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        object::set_methods(state, lua_gettop(state), minimap_methods_detail::minimap_methods);
        lua_setfield(state, LUA_REGISTRYINDEX, methods_key);
    });
}

}  // namespace quarnel_ui::script::minimap
