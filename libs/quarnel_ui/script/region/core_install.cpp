// The region method tables with their metatables, and the two portrait globals.

#include <lua.hpp>

#include <fmt/format.h>

#include <span>
#include <string>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/hot_tables.hpp"
#include "quarnel_ui/script/object/shared_methods.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::region {

namespace region_install_detail {

// Copies the entries of `names` from the table at `from` into the table at `to` (ordinary reads
// and writes; a name the source lacks copies nil).
void copy_region_methods(lua_State* L, int from, int to, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        const std::string key(name);
        lua_getfield(L, from, key.c_str());
        lua_setfield(L, to, key.c_str());
    }
}

// Registers the table at `methods` under `methods_key` (when given) and a metatable whose
// `__index` is it under `meta_key`.
void register_region_meta(lua_State* L, int methods, const char* methods_key, object::HotTable meta_key) {
    if (methods_key) {
        lua_pushvalue(L, methods);
        lua_setfield(L, LUA_REGISTRYINDEX, methods_key);
    }
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, methods);
    lua_setfield(L, -2, "__index");
    object::store_hot_table(L, meta_key);
}

// A required text argument: a string holding valid UTF-8, or a number as its text.
std::string region_text_arg(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        object::raise(L, fmt::format("bad argument #{} (string expected, got {})", index, luaL_typename(L, index)));
    }
    size_t length = 0;
    lua_pushvalue(L, index);
    const char* bytes = lua_tolstring(L, -1, &length);
    std::string text(bytes, length);
    lua_pop(L, 1);
    if (!binding_abi::is_utf8(text)) {
        object::raise(L, fmt::format("bad argument #{} (string expected, got invalid UTF-8)", index));
    }
    return text;
}


// SetPortraitTexture(texture, "unit"): the texture shows the unit's portrait, drawn round.
int set_portrait_texture_global(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, object::table_expected(L, 1));
    std::string unit = object::value_or_raise(
        L, binding_abi::string_arg(L, 2, "Usage: SetPortraitTexture(texture, \"unit\")"));
    const RegionHandle handle = object::value_or_raise(L, region_handle_of(L, 1));
    show_portrait(*model::borrow_mut(L), handle, quarnel_bytes::ascii_lower(unit));
    return 0;
}

// SetPortraitToTexture(name, path): the region known by the name shows the file, drawn round.
int set_portrait_to_texture_global(lua_State* L) {
    const std::string name = region_text_arg(L, 1);
    std::string path = region_text_arg(L, 2);
    {
        model::ModelMut model = model::borrow_mut(L);
        const auto named = model->region_names.find(name);
        if (named == model->region_names.end()) return 0;
        const auto handle = model->regions_by_id.get(named->second);
        if (!handle || !model->arena.is_live(*handle)) return 0;
        types::RegionData& data = model->region_data[*handle];
        data.texture = std::move(path);
        data.circular = true;
        data.portrait_unit.reset();
        model->touch_layout_fill(*handle);
    }
    return 0;
}

}  // namespace region_install_detail

Step install(lua_State* L) {
    using namespace region_install_detail;
    Step outcome;
    Step ran = protect(L, [&outcome](lua_State* state) {
        // The region method table, filled by the region method modules.
        lua_newtable(state);
        const int regions = lua_gettop(state);
        for (const RegionMethodInstaller& installer : region_method_installers()) {
            if (Step step = installer.install(state, regions); !step) {
                outcome = std::move(step);
                return;
            }
            lua_settop(state, regions);
        }
        const std::span<const std::string_view> shared(region_map::kSharedNames);
        // Title regions answer the shared names only.
        lua_newtable(state);
        const int titles = lua_gettop(state);
        copy_region_methods(state, regions, titles, shared);
        // Textures and font strings: the shared names, the common ones, their kind's own.
        lua_newtable(state);
        const int textures = lua_gettop(state);
        copy_region_methods(state, regions, textures, shared);
        copy_region_methods(state, regions, textures, kCommonMethods);
        copy_region_methods(state, regions, textures, kTextureOnlyMethods);
        lua_pushvalue(state, textures);
        lua_setfield(state, LUA_REGISTRYINDEX, kTextureMethods);
        lua_newtable(state);
        const int font_strings = lua_gettop(state);
        copy_region_methods(state, regions, font_strings, shared);
        copy_region_methods(state, regions, font_strings, kCommonMethods);
        copy_region_methods(state, regions, font_strings, kFontStringOnlyMethods);
        lua_pushvalue(state, font_strings);
        lua_setfield(state, LUA_REGISTRYINDEX, kFontStringMethods);
        // The kinds' metatables.
        register_region_meta(state, textures, nullptr, object::HotTable::TextureMeta);
        register_region_meta(state, font_strings, nullptr, object::HotTable::FontStringMeta);
        register_region_meta(state, titles, kTitleMethods, object::HotTable::TitleMeta);
        // The table of every region method.
        lua_pushvalue(state, regions);
        lua_setfield(state, LUA_REGISTRYINDEX, kRegionMethods);
        // The portrait globals.
        lua_pushcfunction(state, &set_portrait_texture_global);
        lua_setfield(state, LUA_GLOBALSINDEX, "SetPortraitTexture");
        lua_pushcfunction(state, &set_portrait_to_texture_global);
        lua_setfield(state, LUA_GLOBALSINDEX, "SetPortraitToTexture");
        // The metatable of wrappers whose region was gone when they were made.
        register_region_meta(state, regions, nullptr, object::HotTable::RegionMeta);
    });
    if (!ran) return ran;
    return outcome;
}

}  // namespace quarnel_ui::script::region
