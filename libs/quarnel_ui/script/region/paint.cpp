// The paint methods of regions. Each records state in the region's data or, for the draw layer,
// in the frame tree; only SetTexture asks the host anything (whether the file exists) and only
// it can send the region back to layout (a texture sized by its file).
#include "quarnel_ui/script/region/paint.hpp"

#include <lua.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/args.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::region::paint::detail {

using object::raise;
using types::Color;
using types::RegionData;
using types::TexCoords;
using widget::RegionHandle;

// ---- argument readers ----------------------------------------------------------------------------

std::string_view paint_type_name(lua_State* L, int index) { return region::args::region_arg_type_name(L, index); }

// The binding's conversion of the receiver: a table, else its conversion error.
void paint_require_table(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) raise(L, object::table_expected(L, index));
}

// The receiver resolved to its region; raises the wrapper's errors.
RegionHandle paint_region_of(lua_State* L, int index) {
    auto handle = region_handle_of(L, index);
    if (!handle) raise(L, handle.error());
    return *handle;
}

// A required number: a Lua number or a string Lua converts to one.
double paint_binding_number(lua_State* L, int index) { return region::args::region_required_number(L, index); }

// A Lua number taken as it is; any other value (numeric strings included) is 0.
float paint_plain_number(lua_State* L, int index) {
    return index <= lua_gettop(L) && lua_type(L, index) == LUA_TNUMBER ? float(lua_tonumber(L, index)) : 0.0f;
}

// The bytes of the string at `index`, raising the conversion error when they are not UTF-8.
std::string paint_utf8_string(lua_State* L, int index) {
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    std::string text(bytes, length);
    if (!binding_abi::is_utf8(text)) raise(L, fmt::format("bad argument #{} (invalid UTF-8)", index));
    return text;
}

// A text parsed whole as a decimal floating-point number: an optional sign, digits with an
// optional fraction and exponent, or inf, infinity and nan in any case; no surrounding spaces.
std::optional<double> paint_parse_decimal(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    // One sign at most: after a '+' the reader would still take a '-'.
    if (body.empty() || body.front() == '+' || (body.front() == '-' && text.front() == '+') || body.front() == ' ')
        return std::nullopt;
    if (body.find('(') != std::string_view::npos) return std::nullopt;  // no "nan(...)" payloads
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return value;
}

// One colour component of a solid fill: a number, or a text that parses whole; else the default.
float paint_fill_component(lua_State* L, int index, float fallback) {
    if (index > lua_gettop(L)) return fallback;
    if (lua_type(L, index) == LUA_TNUMBER) return float(lua_tonumber(L, index));
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        if (auto value = paint_parse_decimal(std::string_view(bytes, length))) return float(*value);
    }
    return fallback;
}

// The region's record, made with the defaults when missing; none for a region that no longer lives
// (a record made for it would never be freed), so that setters on it do nothing.
RegionData* paint_record(model::Model& model, RegionHandle region) {
    if (!model.arena.is_live(region)) return nullptr;
    return &model.region_data[region];
}

const RegionData* paint_find_record(const model::Model& model, RegionHandle region) {
    auto found = model.region_data.find(region);
    return found == model.region_data.end() ? nullptr : &found->second;
}

void push_color(lua_State* L, const Color& color) {
    lua_pushnumber(L, double(color.r));
    lua_pushnumber(L, double(color.g));
    lua_pushnumber(L, double(color.b));
    lua_pushnumber(L, double(color.a));
}

// ---- alpha and colour ----------------------------------------------------------------------------

int set_alpha(lua_State* L) {
    paint_require_table(L, 1);
    const float alpha = float(paint_binding_number(L, 2));
    const RegionHandle region = paint_region_of(L, 1);
    // fmax first, so that NaN is stored as 0 rather than escaping the range.
    auto model = model::borrow_mut(L);
    if (RegionData* record = paint_record(*model, region)) record->alpha = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
    return 0;
}

int get_alpha(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    auto model = model::borrow(L);
    const RegionData* record = paint_find_record(*model, region);
    lua_pushnumber(L, double(record && record->alpha ? *record->alpha : 1.0f));
    return 1;
}

int set_vertex_color(lua_State* L) {
    paint_require_table(L, 1);
    const float red = paint_plain_number(L, 2);
    const float green = paint_plain_number(L, 3);
    const float blue = paint_plain_number(L, 4);
    float alpha = 1;
    if (lua_gettop(L) >= 5 && !lua_isnil(L, 5)) alpha = float(paint_binding_number(L, 5));
    const RegionHandle region = paint_region_of(L, 1);
    auto model = model::borrow_mut(L);
    RegionData* record = paint_record(*model, region);
    if (!record) return 0;
    // The one colour of a region: a texture's vertex colour, a font string's text colour.
    record->vertex_color = Color{red, green, blue, alpha};
    record->text_color = record->vertex_color;
    record->color_override = true;
    return 0;
}

int get_vertex_color(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    auto model = model::borrow(L);
    const RegionData* record = paint_find_record(*model, region);
    push_color(L, record ? record->vertex_color : Color{});
    return 4;
}

// SetGradient and SetGradientAlpha: one body, the upvalue says whether alphas are given.
int set_gradient(lua_State* L) {
    const bool with_alpha = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TTABLE) raise(L, "expected a region");
    bool vertical = false;
    if (lua_type(L, 2) == LUA_TSTRING) {
        const std::string orientation = paint_utf8_string(L, 2);
        constexpr std::string_view word = "VERTICAL";
        vertical = orientation.size() == word.size();
        for (size_t i = 0; vertical && i < word.size(); ++i) {
            const char c = orientation[i];
            vertical = (c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) == word[i];
        }
    }
    types::Gradient gradient;
    int next = 3;
    auto component = [L, &next] { return paint_plain_number(L, next++); };
    gradient.min.r = component();
    gradient.min.g = component();
    gradient.min.b = component();
    gradient.min.a = with_alpha ? component() : 1.0f;
    gradient.max.r = component();
    gradient.max.g = component();
    gradient.max.b = component();
    gradient.max.a = with_alpha ? component() : 1.0f;
    gradient.vertical = vertical;
    const RegionHandle region = paint_region_of(L, 1);
    auto model = model::borrow_mut(L);
    if (RegionData* record = paint_record(*model, region)) record->gradient = gradient;
    return 0;
}

// ---- textures ------------------------------------------------------------------------------------

int set_texture(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    const int type = lua_gettop(L) >= 2 ? lua_type(L, 2) : LUA_TNONE;
    std::optional<std::string> path;
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        path.emplace(bytes, length);
    }
    // A colour fill: its components are read first (reading them changes nothing), so that it is
    // stored under the one borrow that checks the record.
    std::optional<Color> fill;
    if (type == LUA_TNUMBER) {
        fill = Color{float(lua_tonumber(L, 2)), paint_fill_component(L, 3, 0), paint_fill_component(L, 4, 0),
                     paint_fill_component(L, 5, 1)};
    }

    bool touch = false;
    {
        auto model = model::borrow_mut(L);
        RegionData* record = paint_record(*model, region);
        if (!record) {
            lua_pushnil(L);
            return 1;
        }
        record->circular = false;
        record->portrait_unit.reset();
        const bool same_path = path && record->texture && *record->texture == *path;
        if (!same_path && type != LUA_TNUMBER) record->desaturated = false;
        // A texture sized by its file: its natural size may change with the texture.
        touch = record->fill_sets_size();
        if (fill) {
            record->solid_color = *fill;
            record->texture.reset();
            if (touch) model->touch_layout_region(region);
        }
    }
    if (fill) {
        lua_pushnumber(L, 1);
        return 1;
    }
    if (path && !binding_abi::is_utf8(*path)) raise(L, "bad argument #2 (invalid UTF-8)");

    int results = 0;
    if (type == LUA_TNIL || type == LUA_TNONE) {
        auto model = model::borrow_mut(L);
        RegionData& record = model->region_data[region];
        record.texture.reset();
        record.solid_color.reset();
        lua_pushnumber(L, 1);
        results = 1;
    } else if (type == LUA_TSTRING && path->empty()) {
        auto model = model::borrow_mut(L);
        RegionData& record = model->region_data[region];
        record.texture.reset();
        record.solid_color.reset();
        lua_pushnil(L);
        results = 1;
    } else if (type == LUA_TSTRING) {
        bool probed = false;
        bool exists = true;
        {
            // The probe may read the model, never write it.
            auto model = model::borrow(L);
            if (model->texture_probe) {
                probed = true;
                exists = model->texture_probe(*path);
            }
        }
        if (exists) {
            auto model = model::borrow_mut(L);
            RegionData& record = model->region_data[region];
            record.texture = std::move(*path);
            record.solid_color.reset();
        }
        if (probed && exists) {
            lua_pushnumber(L, 1);
        } else {
            lua_pushnil(L);
        }
        results = 1;
    } else {
        lua_pushnil(L);
        results = 1;
    }
    if (touch) model::borrow_mut(L)->touch_layout_region(region);
    return results;
}

int get_texture(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    std::optional<std::string> shown;
    {
        auto model = model::borrow(L);
        if (const RegionData* record = paint_find_record(*model, region)) {
            if (record->solid_color) {
                shown = "Solid Texture";
            } else if (record->texture) {
                const std::string& texture = *record->texture;
                shown = texture.substr(0, std::min(texture.rfind('.'), texture.size()));
            }
        }
    }
    if (shown) {
        lua_pushlstring(L, shown->data(), shown->size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int set_desaturated(lua_State* L) {
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    const RegionHandle region = paint_region_of(L, 1);
    bool flag = true;
    if (lua_gettop(L) >= 2) {
        switch (lua_type(L, 2)) {
        case LUA_TNIL: flag = false; break;
        case LUA_TBOOLEAN: flag = lua_toboolean(L, 2) != 0; break;
        case LUA_TNUMBER: flag = std::trunc(lua_tonumber(L, 2)) != 0; break;  // NaN counts as set
        default: flag = true; break;
        }
    }
    {
        auto model = model::borrow_mut(L);
        if (RegionData* record = paint_record(*model, region)) record->desaturated = flag;
    }
    lua_pushnumber(L, 1);
    return 1;
}

// The number of Unicode scalar values of valid UTF-8 text: the bytes that start a sequence.
size_t paint_scalar_count(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

int set_alpha_gradient(lua_State* L) {
    paint_require_table(L, 1);
    const float start = float(paint_binding_number(L, 2));
    const float length = float(paint_binding_number(L, 3));
    const RegionHandle region = paint_region_of(L, 1);
    bool within = false;
    {
        auto model = model::borrow_mut(L);
        if (RegionData* record = paint_record(*model, region)) {
            record->alpha_gradient = std::array<float, 2>{start, length};
            const size_t characters = record->text ? paint_scalar_count(*record->text) : 0;
            within = double(start) < double(characters);
        }
    }
    lua_pushboolean(L, within ? 1 : 0);
    return 1;
}

int set_blend_mode(lua_State* L) {
    paint_require_table(L, 1);
    const int type = lua_gettop(L) >= 2 ? lua_type(L, 2) : LUA_TNONE;
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        raise(L, fmt::format("bad argument #2 (string expected, got {})", paint_type_name(L, 2)));
    }
    std::string mode;
    if (type == LUA_TSTRING) {
        mode = paint_utf8_string(L, 2);
    } else {
        auto text = binding_abi::optional_string(L, 2);
        mode = text.value_or("");
    }
    const RegionHandle region = paint_region_of(L, 1);
    if (auto parsed = types::BlendMode::parse(mode)) {
        auto model = model::borrow_mut(L);
        if (RegionData* record = paint_record(*model, region)) record->blend_mode = *parsed;
    }
    return 0;
}

int get_blend_mode(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    types::BlendMode mode{};
    {
        auto model = model::borrow(L);
        if (const RegionData* record = paint_find_record(*model, region)) mode = record->blend_mode;
    }
    const std::string_view name = mode.name();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int set_tex_coord_modifies_rect(lua_State* L) {
    paint_require_table(L, 1);
    const bool flag = binding_abi::bool_or_default(L, 2, false);
    const RegionHandle region = paint_region_of(L, 1);
    auto model = model::borrow_mut(L);
    if (RegionData* record = paint_record(*model, region)) record->tex_coord_modifies_rect = flag;
    return 0;
}

int get_tex_coord_modifies_rect(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    bool flag = false;
    {
        auto model = model::borrow(L);
        if (const RegionData* record = paint_find_record(*model, region)) flag = record->tex_coord_modifies_rect;
    }
    if (flag) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// ---- draw layer ----------------------------------------------------------------------------------

int set_draw_layer(lua_State* L) {
    paint_require_table(L, 1);
    std::optional<uint8_t> layer;
    if (lua_gettop(L) >= 2 && lua_type(L, 2) == LUA_TSTRING) layer = object::draw_layer_from_str(paint_utf8_string(L, 2));
    const RegionHandle region = paint_region_of(L, 1);
    std::string usage;
    {
        auto model = model::borrow_mut(L);
        if (layer) {
            if (widget::Region* record = model->arena.region_mut(region)) record->layer = *layer;
            return 0;
        }
        std::optional<std::string> name;
        if (auto id = model->region_id_of(region)) name = region_name_of(*model, *id);
        usage = fmt::format("Usage: {}:SetDrawLayer(\"layer\")", name.value_or("<unnamed>"));
    }
    raise(L, usage);
}

int get_draw_layer(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    std::string_view name = "ARTWORK";
    {
        auto model = model::borrow(L);
        if (const widget::Region* record = model->arena.region(region)) name = object::draw_layer_name(record->layer);
    }
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// ---- texture coordinates -------------------------------------------------------------------------

int set_tex_coord(lua_State* L) {
    paint_require_table(L, 1);
    const int count = lua_gettop(L) - 1;
    std::array<float, 8> n{};
    for (int i = 0; i < count && i < 8; ++i) n[size_t(i)] = paint_plain_number(L, i + 2);
    const RegionHandle region = paint_region_of(L, 1);
    TexCoords coords;
    if (count == 4) {
        coords.value = TexCoords::Rect{n[0], n[1], n[2], n[3]};
    } else if (count == 8) {
        // Given upper-left, lower-left, upper-right, lower-right; kept in drawing order.
        using P = TexCoords::Point;
        coords.value = TexCoords::Corners{{P{n[0], n[1]}, P{n[4], n[5]}, P{n[6], n[7]}, P{n[2], n[3]}}};
    } else if (count != 0) {
        raise(L, fmt::format("SetTexCoord: expected 4 (edges) or 8 (corner pairs) args, got {}", count));
    }
    auto model = model::borrow_mut(L);
    if (RegionData* record = paint_record(*model, region)) record->tex_coords = coords;
    return 0;
}

int get_tex_coord(lua_State* L) {
    paint_require_table(L, 1);
    const RegionHandle region = paint_region_of(L, 1);
    TexCoords coords;
    {
        auto model = model::borrow(L);
        if (const RegionData* record = paint_find_record(*model, region)) coords = record->tex_coords;
    }
    std::array<float, 8> out{};
    if (const auto* corners = std::get_if<TexCoords::Corners>(&coords.value)) {
        const auto& p = corners->points;  // upper-left, upper-right, lower-right, lower-left
        out = {p[0].x, p[0].y, p[3].x, p[3].y, p[1].x, p[1].y, p[2].x, p[2].y};
    } else {
        const TexCoords::Rect e = coords.edges();
        out = {e.left, e.top, e.left, e.bottom, e.right, e.top, e.right, e.bottom};
    }
    for (const float value : out) lua_pushnumber(L, double(value));
    return 8;
}

// ---- installation --------------------------------------------------------------------------------

struct PaintEntry {
    const char* name;
    lua_CFunction function;
    int gradient_alpha;  // -1: a plain function; else the captured flag of the gradient body
};

// Stores the value at 3 under the key at 2 in the table at 1 (an ordinary write).
int paint_store(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

constexpr PaintEntry paint_entries[] = {
    {"SetAlpha", set_alpha, -1},
    {"GetAlpha", get_alpha, -1},
    {"SetVertexColor", set_vertex_color, -1},
    {"GetVertexColor", get_vertex_color, -1},
    {"SetGradientAlpha", set_gradient, 1},
    {"SetGradient", set_gradient, 0},
    {"SetTexture", set_texture, -1},
    {"SetDesaturated", set_desaturated, -1},
    {"GetTexture", get_texture, -1},
    {"SetAlphaGradient", set_alpha_gradient, -1},
    {"SetBlendMode", set_blend_mode, -1},
    {"GetBlendMode", get_blend_mode, -1},
    {"SetTexCoordModifiesRect", set_tex_coord_modifies_rect, -1},
    {"GetTexCoordModifiesRect", get_tex_coord_modifies_rect, -1},
    {"SetDrawLayer", set_draw_layer, -1},
    {"GetDrawLayer", get_draw_layer, -1},
    {"SetTexCoord", set_tex_coord, -1},
    {"GetTexCoord", get_tex_coord, -1},
};

}  // namespace quarnel_ui::script::region::paint::detail

namespace quarnel_ui::script::region::paint {

Step install(lua_State* L, int methods) {
    if (methods < 0 && methods > LUA_REGISTRYINDEX) methods = lua_gettop(L) + methods + 1;
    for (const detail::PaintEntry& entry : detail::paint_entries) {
        // Each store runs protected on its own, so the first failure is reported by name.
        lua_pushcfunction(L, detail::paint_store);
        lua_pushvalue(L, methods);
        lua_pushstring(L, entry.name);
        if (entry.gradient_alpha < 0) {
            lua_pushcfunction(L, entry.function);
        } else {
            lua_pushboolean(L, entry.gradient_alpha);
            lua_pushcclosure(L, entry.function, 1);
        }
        if (auto stored = pcall_step(L, 3); !stored) return stored;
    }
    return {};
}

}  // namespace quarnel_ui::script::region::paint
