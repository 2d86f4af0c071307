// Backdrops: cutting a backdrop into pieces, the half-texel inset of edge-image cells, and the six
// frame methods with their table and colour readers.
#include "quarnel_ui/script/backdrop.hpp"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::backdrop {

std::vector<BackdropPiece> pieces(const layout::Rect& rect, const Backdrop& backdrop) {
    std::vector<BackdropPiece> out;
    out.reserve(max_pieces);
    const float l = rect.left;
    const float b = rect.bottom;
    const float r = rect.right;
    const float t = rect.top;
    const float e = backdrop.edge_size;

    if (backdrop.bg_file && !backdrop.bg_file->empty()) {
        const Insets& in = backdrop.insets;
        BackdropPiece piece;
        piece.corners = {Vec2{l + in.left, t - in.top}, Vec2{r - in.right, t - in.top},
                         Vec2{r - in.right, b + in.bottom}, Vec2{l + in.left, b + in.bottom}};
        piece.tex_coords = {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
        piece.tile = backdrop.tile;
        if (backdrop.tile) {
            const float size = backdrop.tile_size == 0 ? e : backdrop.tile_size;
            // A tile size of nothing would repeat without end (or not at all, for NaN): draw the
            // background stretched instead.
            if (size == 0 || std::isnan(size)) {
                piece.tile = false;
            } else {
                const float w = (r - in.right) - (l + in.left);
                const float h = (t - in.top) - (b + in.bottom);
                piece.tex_coords = {Vec2{0, 0}, Vec2{w / size, 0}, Vec2{w / size, h / size}, Vec2{0, h / size}};
            }
        }
        piece.background = true;
        out.push_back(piece);
    }

    // An edge size of 0 or one that is not finite has no border to cut (it would hand the renderer
    // endless repeats, or corners and repeats that are NaN); a negative one cuts it outwards.
    if (backdrop.edge_file && !backdrop.edge_file->empty() && e != 0 && std::isfinite(e)) {
        const float h_rep = std::fmax((r - l) / e - 2, 0.0f);
        const float v_rep = std::fmax((t - b) / e - 2, 0.0f);
        auto edge = [&out](Quad corners, Quad tex_coords) {
            out.push_back(BackdropPiece{corners, tex_coords, true, false});
        };
        // Left and right edges run v from the top down; top and bottom edges use their cells
        // turned a quarter, u across the thickness and v along the length.
        edge({Vec2{l, t - e}, Vec2{l + e, t - e}, Vec2{l + e, b + e}, Vec2{l, b + e}},
             {Vec2{0, 0}, Vec2{0.125f, 0}, Vec2{0.125f, v_rep}, Vec2{0, v_rep}});
        edge({Vec2{r - e, t - e}, Vec2{r, t - e}, Vec2{r, b + e}, Vec2{r - e, b + e}},
             {Vec2{0.125f, 0}, Vec2{0.25f, 0}, Vec2{0.25f, v_rep}, Vec2{0.125f, v_rep}});
        edge({Vec2{l + e, t}, Vec2{r - e, t}, Vec2{r - e, t - e}, Vec2{l + e, t - e}},
             {Vec2{0.25f, h_rep}, Vec2{0.25f, 0}, Vec2{0.375f, 0}, Vec2{0.375f, h_rep}});
        edge({Vec2{l + e, b + e}, Vec2{r - e, b + e}, Vec2{r - e, b}, Vec2{l + e, b}},
             {Vec2{0.375f, h_rep}, Vec2{0.375f, 0}, Vec2{0.5f, 0}, Vec2{0.5f, h_rep}});
        edge({Vec2{l, t}, Vec2{l + e, t}, Vec2{l + e, t - e}, Vec2{l, t - e}},
             {Vec2{0.5f, 0}, Vec2{0.625f, 0}, Vec2{0.625f, 1}, Vec2{0.5f, 1}});
        edge({Vec2{r - e, t}, Vec2{r, t}, Vec2{r, t - e}, Vec2{r - e, t - e}},
             {Vec2{0.625f, 0}, Vec2{0.75f, 0}, Vec2{0.75f, 1}, Vec2{0.625f, 1}});
        edge({Vec2{l, b + e}, Vec2{l + e, b + e}, Vec2{l + e, b}, Vec2{l, b}},
             {Vec2{0.75f, 0}, Vec2{0.875f, 0}, Vec2{0.875f, 1}, Vec2{0.75f, 1}});
        edge({Vec2{r - e, b + e}, Vec2{r, b + e}, Vec2{r, b}, Vec2{r - e, b}},
             {Vec2{0.875f, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0.875f, 1}});
    }
    return out;
}

namespace bleed_detail {

// Moves one axis of the coordinates (`axis` picks u or v) half a texel inwards.
void inset_axis(Quad& coords, float Vec2::*axis, float size) {
    if (!(size >= 2)) return;
    float lo = coords[0].*axis;
    float hi = coords[0].*axis;
    for (const Vec2& point : coords) {
        lo = std::fmin(lo, point.*axis);
        hi = std::fmax(hi, point.*axis);
    }
    const float span = hi - lo;
    if (span > 1.0000001f) return;  // the piece repeats the texture
    const float d = 0.5f / size;
    if (2 * d >= span) return;  // no wider than one texel
    for (Vec2& point : coords) {
        float& c = point.*axis;
        if (c > lo) {
            c -= d;
        } else if (c == lo) {
            c += d;
        }
    }
}

}  // namespace bleed_detail

Quad inset_atlas_bleed(const Quad& tex_coords, float width, float height) {
    Quad out = tex_coords;
    bleed_detail::inset_axis(out, &Vec2::x, width);
    bleed_detail::inset_axis(out, &Vec2::y, height);
    return out;
}

}  // namespace quarnel_ui::script::backdrop

namespace quarnel_ui::script::backdrop::methods_detail {

using object::check_frame;
using object::raise;
using widget::FrameHandle;

// A stack index that stays valid while values are pushed above it.
int backdrop_abs_index(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// An ordinary read (metamethods apply) of the key at 2 from the table at 1.
int backdrop_raw_get(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// The value under `key` of the table at `index`, read in protected mode: pushed on success;
// nothing pushed and false when the read raised (the key then keeps its default).
bool backdrop_protected_get(lua_State* L, int index, const char* key) {
    index = backdrop_abs_index(L, index);
    lua_pushcfunction(L, backdrop_raw_get);
    lua_pushvalue(L, index);
    lua_pushstring(L, key);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// The number under `key` when the read succeeds and gives a Lua number (numeric strings count
// as no number here).
std::optional<float> backdrop_number_key(lua_State* L, int index, const char* key) {
    if (!backdrop_protected_get(L, index, key)) return std::nullopt;
    std::optional<float> result;
    if (lua_type(L, -1) == LUA_TNUMBER) result = float(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return result;
}

// The file under `key`: a string kept as given, none for any other value or a failed read, the
// UTF-8 conversion error for a string that is not valid UTF-8.
std::expected<std::optional<std::string>, LuaError> backdrop_file_key(lua_State* L, int index, const char* key) {
    if (!backdrop_protected_get(L, index, key)) return std::optional<std::string>{};
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);
        std::string text(bytes, length);
        lua_pop(L, 1);
        if (!binding_abi::is_utf8(text)) {
            return std::unexpected(LuaError{fmt::format("invalid UTF-8 in backdrop field '{}'", key)});
        }
        return std::optional<std::string>{std::move(text)};
    }
    lua_pop(L, 1);
    return std::optional<std::string>{};
}

// The frame's backdrop, copied out so that no borrow is held while Lua runs.
std::optional<Backdrop> backdrop_of(lua_State* L, FrameHandle frame) {
    auto model = model::borrow(L);
    auto found = model->backdrops.find(frame);
    if (found == model->backdrops.end()) return std::nullopt;
    return found->second;
}

int set_backdrop(lua_State* L) {
    const FrameHandle frame = check_frame(L, 1);
    const int type = lua_type(L, 2);
    if (type == LUA_TNIL || type == LUA_TNONE) {
        model::borrow_mut(L)->backdrops.erase(frame);
        return 0;
    }
    if (type != LUA_TTABLE) {
        raise(L, fmt::format("SetBackdrop: expected a table or nil, got {}", binding_abi::value_type_name(L, 2)));
    }
    auto read = object::frame_state::backdrop_from_table(L, 2);
    if (!read) raise(L, read.error());
    model::borrow_mut(L)->backdrops.insert_or_assign(frame, std::move(*read));
    return 0;
}

void backdrop_set_field_string(lua_State* L, int table, const char* key, const std::optional<std::string>& text) {
    lua_pushstring(L, key);
    if (text) {
        lua_pushlstring(L, text->data(), text->size());
    } else {
        lua_pushliteral(L, "");
    }
    lua_settable(L, table);
}

void backdrop_set_field_number(lua_State* L, int table, const char* key, float value) {
    lua_pushstring(L, key);
    lua_pushnumber(L, double(value));
    lua_settable(L, table);
}

int get_backdrop(lua_State* L) {
    const FrameHandle frame = check_frame(L, 1);
    const std::optional<Backdrop> backdrop = backdrop_of(L, frame);
    if (!backdrop) return 0;

    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushvalue(L, 2);
    } else {
        lua_newtable(L);
    }
    const int table = lua_gettop(L);
    backdrop_set_field_string(L, table, "bgFile", backdrop->bg_file);
    backdrop_set_field_string(L, table, "edgeFile", backdrop->edge_file);
    lua_pushliteral(L, "tile");
    if (backdrop->tile) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    lua_settable(L, table);
    backdrop_set_field_number(L, table, "tileSize", backdrop->tile_size);
    backdrop_set_field_number(L, table, "edgeSize", backdrop->edge_size);

    lua_pushliteral(L, "insets");
    lua_gettable(L, table);
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushliteral(L, "insets");
        lua_pushvalue(L, -2);
        lua_settable(L, table);
    }
    const int insets = lua_gettop(L);
    backdrop_set_field_number(L, insets, "left", backdrop->insets.left);
    backdrop_set_field_number(L, insets, "right", backdrop->insets.right);
    backdrop_set_field_number(L, insets, "top", backdrop->insets.top);
    backdrop_set_field_number(L, insets, "bottom", backdrop->insets.bottom);
    lua_settop(L, table);
    return 1;
}

enum class BackdropPart { Background, Border };

template <BackdropPart part>
int set_backdrop_colour(lua_State* L) {
    // The colour is read before the frame, so bad colour arguments never hide a bad receiver's
    // error and never fail on their own.
    const types::Color color = object::frame_state::backdrop_color(L, 2);
    const FrameHandle frame = check_frame(L, 1);
    auto model = model::borrow_mut(L);
    auto found = model->backdrops.find(frame);
    if (found == model->backdrops.end()) return 0;
    (part == BackdropPart::Background ? found->second.bg_color : found->second.border_color) = color;
    return 0;
}

template <BackdropPart part>
int get_backdrop_colour(lua_State* L) {
    const FrameHandle frame = check_frame(L, 1);
    types::Color color{};
    if (const std::optional<Backdrop> backdrop = backdrop_of(L, frame)) {
        color = part == BackdropPart::Background ? backdrop->bg_color : backdrop->border_color;
    }
    lua_pushnumber(L, double(color.r));
    lua_pushnumber(L, double(color.g));
    lua_pushnumber(L, double(color.b));
    lua_pushnumber(L, double(color.a));
    return 4;
}

// Stores the value at 3 under the key at 2 in the table at 1 (an ordinary write).
int backdrop_store(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

constexpr object::Method backdrop_methods[] = {
    {"SetBackdrop", set_backdrop},
    {"GetBackdrop", get_backdrop},
    {"SetBackdropColor", set_backdrop_colour<BackdropPart::Background>},
    {"SetBackdropBorderColor", set_backdrop_colour<BackdropPart::Border>},
    {"GetBackdropColor", get_backdrop_colour<BackdropPart::Background>},
    {"GetBackdropBorderColor", get_backdrop_colour<BackdropPart::Border>},
};

}  // namespace quarnel_ui::script::backdrop::methods_detail

namespace quarnel_ui::script::backdrop {

Step install(lua_State* L, int methods) {
    methods = methods_detail::backdrop_abs_index(L, methods);
    for (const object::Method& method : methods_detail::backdrop_methods) {
        // Each store runs protected on its own, so the first failure is the one reported.
        lua_pushcfunction(L, methods_detail::backdrop_store);
        lua_pushvalue(L, methods);
        lua_pushstring(L, method.name);
        lua_pushcfunction(L, method.function);
        if (auto stored = pcall_step(L, 3); !stored) return stored;
    }
    return {};
}

}  // namespace quarnel_ui::script::backdrop

namespace quarnel_ui::script::object::frame_state {

std::expected<backdrop::Backdrop, LuaError> backdrop_from_table(lua_State* L, int index) {
    using namespace backdrop::methods_detail;
    index = backdrop_abs_index(L, index);
    backdrop::Backdrop result;

    auto bg = backdrop_file_key(L, index, "bgFile");
    if (!bg) return std::unexpected(bg.error());
    result.bg_file = std::move(*bg);
    auto edge = backdrop_file_key(L, index, "edgeFile");
    if (!edge) return std::unexpected(edge.error());
    result.edge_file = std::move(*edge);

    if (backdrop_protected_get(L, index, "tile")) {
        result.tile = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    if (auto size = backdrop_number_key(L, index, "tileSize")) result.tile_size = *size;
    if (auto size = backdrop_number_key(L, index, "edgeSize")) result.edge_size = *size;

    if (backdrop_protected_get(L, index, "insets")) {
        if (lua_type(L, -1) == LUA_TTABLE) {
            const int insets = lua_gettop(L);
            result.insets.left = backdrop_number_key(L, insets, "left").value_or(0);
            result.insets.right = backdrop_number_key(L, insets, "right").value_or(0);
            result.insets.top = backdrop_number_key(L, insets, "top").value_or(0);
            result.insets.bottom = backdrop_number_key(L, insets, "bottom").value_or(0);
        }
        lua_pop(L, 1);
    }
    return result;
}

types::Color backdrop_color(lua_State* L, int first) {
    first = backdrop::methods_detail::backdrop_abs_index(L, first);
    auto component = [L, first](int offset, float fallback) {
        const int index = first + offset;
        double value = fallback;
        if (index <= lua_gettop(L) && lua_isnumber(L, index)) value = lua_tonumber(L, index);
        if (std::isnan(value)) value = 1;
        value = std::clamp(value, 0.0, 1.0);
        const double scaled = std::clamp(std::trunc(value * 255 + 0.5), 0.0, 255.0);
        return float(scaled) / 255.0f;
    };
    return types::Color{component(0, 0), component(1, 0), component(2, 0), component(3, 1)};
}

}  // namespace quarnel_ui::script::object::frame_state
