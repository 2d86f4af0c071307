// Region identity and lifetime: wrappers and handles, names, freeing, and the sizes regions report.

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/hot_tables.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/surface.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::region {

namespace region_core_detail {

// The one message for an id that maps to no region: a frame's id, an id never handed out and a
// freed region's id can't be told apart here.
inline constexpr std::string_view kStaleRegion = "stale or invalid region handle";

// The metatable name for a new wrapper: the live region's kind, else the plain region metatable.
object::HotTable wrapper_meta_name(const model::Model& model, ScriptId id) {
    using object::HotTable;
    // Two lookups can fail: the id may map to no handle, or the handle may name a region the arena
    // no longer holds. Both end in the plain region metatable, so making a wrapper doesn't fail
    // because its region is gone.
    const auto handle = model.regions_by_id.get(id);
    if (!handle) return HotTable::RegionMeta;
    const widget::Region* record = model.arena.region(*handle);
    if (!record) return HotTable::RegionMeta;
    switch (record->kind) {
        case kind::texture: return HotTable::TextureMeta;
        case kind::font_string: return HotTable::FontStringMeta;
        case kind::title: return HotTable::TitleMeta;
        default: return HotTable::RegionMeta;
    }
}

// A set size counts on an axis unless it is exactly 0; NaN counts as set.
bool span_is_set(float value) { return !(value == 0.0f); }

}  // namespace region_core_detail

// Turns a wrapper into a handle by its id at raw index 0 and the id map alone. The arena isn't
// asked, so callers that touch the region test liveness themselves.
std::expected<RegionHandle, LuaError> region_handle_of(lua_State* L, int index) {
    auto id = object::decode_id(L, index);
    if (!id) return std::unexpected(std::move(id.error()));
    const model::ModelRef model = model::borrow(L);
    if (auto handle = model->regions_by_id.get(*id)) return *handle;
    return std::unexpected(LuaError{std::string(region_core_detail::kStaleRegion)});
}

Step region_wrapper(lua_State* L, ScriptId id) {
    if (Step cache = object::push_hot_table(L, object::HotTable::Wrappers); !cache) return cache;
    // The absolute position of the cache table. Each exit below restores the stack relative to it:
    // on success only the wrapper remains, on failure the top is back where the caller had it.
    const int wrappers_index = lua_gettop(L);
    lua_rawgeti(L, wrappers_index, static_cast<int>(id));
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_remove(L, wrappers_index);
        return {};
    }
    lua_pop(L, 1);

    // Index 0 lives in the hash part: sized for it, the table is never resized.
    lua_createtable(L, 0, 1);
    const int wrapper_index = lua_gettop(L);
    object::push_identity(L, id);
    lua_rawseti(L, wrapper_index, 0);

    // Stays the plain region metatable unless the model names a kind. The borrow ends with the
    // inner block, before the Lua calls that follow, since those can allocate or raise.
    object::HotTable meta_name = object::HotTable::RegionMeta;
    {
        const model::ModelRef model = model::borrow(L);
        meta_name = region_core_detail::wrapper_meta_name(*model, id);
    }
    if (Step meta = object::push_hot_table(L, meta_name); !meta) {
        // Drops the cache table and the half-made wrapper together. Nothing has been cached yet,
        // so a later call starts afresh.
        lua_settop(L, wrappers_index - 1);
        return meta;
    }
    lua_setmetatable(L, wrapper_index);
    lua_pushvalue(L, wrapper_index);
    // Caching comes last, so the cache holds only finished wrappers. A later call returns this
    // same table without looking at the kind again, so the metatable chosen above stays.
    lua_rawseti(L, wrappers_index, static_cast<int>(id));
    lua_remove(L, wrappers_index);
    return {};
}

std::string_view region_type_name(const model::Model& model, RegionHandle region) {
    const widget::Region* record = model.arena.region(region);
    if (!record) return "Region";
    switch (record->kind) {
        case kind::texture: return "Texture";
        case kind::font_string: return "FontString";
        default: return "Region";
    }
}

ScriptId region_owner_id(model::Model& model, RegionHandle region) {
    const widget::Region* record = model.arena.region(region);
    // The owner's liveness is tested before asking for its id, because frame_id may hand out a new
    // one and a dead frame must not get it.
    if (!record || !model.arena.is_live(record->owner)) return 0;
    return model.frame_id(record->owner);
}

// Searches the names linearly, as the map runs from name to id. One id can be held under several
// names, and then the first in the map's iteration order is returned.
std::optional<std::string> region_name_of(const model::Model& model, ScriptId id) {
    for (const auto& [name, holder] : model.region_names) {
        if (holder == id) return name;
    }
    return std::nullopt;
}

void publish_region_name(lua_State* L, std::string_view name, int index) {
    const auto id = object::decode_id(L, index);
    if (!id) return;
    model::ModelMut model = model::borrow_mut(L);
    // The first holder keeps a name: if "Icon" already maps to id 7, publishing it for id 9
    // changes nothing.
    model->region_names.try_emplace(std::string(name), *id);
}

// Erases what is keyed by the handle before the arena frees the slot. Data left behind would still
// be found by virtual_span, which looks there before it asks the arena. Once the id is forgotten,
// region_handle_of fails for the cached wrapper.
void free_region(model::Model& model, RegionHandle region) {
    model.region_data.erase(region);
    model.region_rects.erase(region);
    model.forget_region(region);
    model.arena.destroy_region(region);
    model.give_up_naming();
    model.bump_layout_epoch();
}

std::expected<RegionHandle, LuaError> this_texture(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) {
        return std::unexpected(LuaError{"Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"});
    }
    // Decoded here only to pick the message; region_handle_of decodes again. Past this point a
    // stale id, a frame and a font string all give the wrong-type message.
    if (!object::decode_id(L, index)) {
        return std::unexpected(LuaError{"Attempt to find 'this' in non-framescript object"});
    }
    const LuaError wrong_type{"Wrong object type for member function"};
    const auto handle = region_handle_of(L, index);
    if (!handle) return std::unexpected(wrong_type);
    const model::ModelRef model = model::borrow(L);
    const widget::Region* record = model->arena.region(*handle);
    if (!record || record->kind != kind::texture) return std::unexpected(wrong_type);
    return *handle;
}

// Clearing or replacing the fill also names the region in the layout ledger when the fill is what
// sizes it: otherwise a quiet epoch would keep the rectangle of the texture that is gone.
void clear_texture(model::Model& model, RegionHandle region) {
    // A record made for a dead region would never be freed.
    if (!model.arena.is_live(region)) return;
    types::RegionData& data = model.region_data[region];
    data.texture.reset();
    data.solid_color.reset();
    data.portrait_unit.reset();
    model.touch_layout_fill(region);
}

void show_portrait(model::Model& model, RegionHandle region, std::string token) {
    if (!model.arena.is_live(region)) return;
    types::RegionData& data = model.region_data[region];
    data.portrait_unit = std::move(token);
    // With file and colour gone, virtual_span finds no natural size: a portrait texture with no
    // set size reports 0 by 0.
    data.texture.reset();
    data.solid_color.reset();
    data.circular = true;
    model.touch_layout_fill(region);
}

std::pair<float, float> virtual_span(const model::Model& model, RegionHandle region) {
    using region_core_detail::span_is_set;
    // Without a record the answer is 0 by 0 for every kind, even for a live font string, whose
    // minimum of 1 applies only further down.
    const auto found = model.region_data.find(region);
    if (found == model.region_data.end()) return {0.0f, 0.0f};
    const types::RegionData& data = found->second;
    const float w = data.size ? (*data.size)[0] : 0.0f;
    const float h = data.size ? (*data.size)[1] : 0.0f;

    const widget::Region* record = model.arena.region(region);
    if (!record || record->kind == kind::title) return {w, h};

    if (record->kind == kind::texture) {
        // Both axes set means the texture file need not be probed.
        if (span_is_set(w) && span_is_set(h)) return {w, h};
        float nw = 0.0f;
        float nh = 0.0f;
        // A solid colour takes precedence over a file and counts as 8 by 8. A file whose size the
        // probe can't give leaves 0.
        if (data.solid_color) {
            nw = 8.0f;
            nh = 8.0f;
        } else if (data.texture) {
            if (auto pixels = surface::texture_size(model, *data.texture)) {
                nw = static_cast<float>(pixels->first);
                nh = static_cast<float>(pixels->second);
            }
        }
        // Each axis is settled alone: a set size of 64 by 0 over a 128 by 32 file gives 64 by 32.
        return {span_is_set(w) ? w : nw, span_is_set(h) ? h : nh};
    }

    // A font string: its set size (at least 1), else 1 without text, else its valid measurement.
    const widget::Frame* owner = model.arena.frame(record->owner);
    const float scale = owner ? owner->effective_scale : 1.0f;
    const std::string_view text = data.text ? std::string_view(*data.text) : std::string_view{};
    // A stored measurement counts only if its key matches the present text and the owner's scale;
    // otherwise it is treated as absent.
    const bool measured = data.measured && data.measured->key == data.measure_key_of(text, scale);
    const float mw = measured ? std::max(data.measured->width, 1.0f) : 0.0f;
    const float mh = measured ? std::max(data.measured->height, 1.0f) : 0.0f;
    // std::max(NaN, 1) is NaN; a NaN set size is raised to 1.
    auto at_least_one = [](float v) { return std::isnan(v) ? 1.0f : std::max(v, 1.0f); };
    // The order matters: a set size wins even without text, and empty text gives 1 rather than the
    // 0 of unmeasured text. Set to 0.5 by 0 with text measured 12 high, the result is 1 by 12.
    auto axis = [&](float set, float measured_span) {
        if (span_is_set(set)) return at_least_one(set);
        if (text.empty()) return 1.0f;
        return measured ? measured_span : 0.0f;
    };
    return {axis(w, mw), axis(h, mh)};
}

std::expected<std::pair<float, float>, LuaError> measured_wh(lua_State* L, int index) {
    const auto handle = region_handle_of(L, index);
    if (!handle) return std::unexpected(handle.error());
    // A stale font string is measured now when the host lent a measurer; without one the size is
    // the one the last layout pass's measurement left.
    measure::ensure_measured(L, *handle);
    // Borrowed after measuring, so that virtual_span reads the refreshed measurement.
    const model::ModelRef model = model::borrow(L);
    return virtual_span(*model, *handle);
}

Step apply_font_parts(lua_State* L, int index, std::optional<std::string_view> font_file,
                      std::optional<float> font_height, std::optional<std::string_view> outline) {
    const auto handle = region_handle_of(L, index);
    if (!handle) return std::unexpected(handle.error());
    model::ModelMut model = model::borrow_mut(L);
    // A mapped handle whose region is dead counts as success, and no record is made for it; an
    // unmapped id is an error.
    if (!model->arena.is_live(*handle)) return {};
    types::RegionData& data = model->region_data[*handle];
    // An empty font file is treated as not given, whereas an empty outline below is still applied
    // and marked.
    if (font_file && !font_file->empty()) {
        data.font = std::string(*font_file);
        data.font_mark = true;
    }
    if (font_height) {
        data.font_height = *font_height;
        data.font_height_mark = true;
    }
    if (outline) {
        data.outline = types::Outline::flags(*outline);
        data.outline_mark = true;
    }
    model->touch_measure(*handle);
    return {};
}

}  // namespace quarnel_ui::script::region
