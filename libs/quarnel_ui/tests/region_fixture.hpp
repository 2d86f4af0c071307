// Helpers of the region tests: the object host with a way to reach a region behind a global, and
// a probe of which registered metatable a wrapper carries.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>

#include "object_fixture.hpp"
#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::testing {

// Global `meta_of(t)`: the registry name of t's metatable among the region and frame metatables,
// "other" for any other and "none" without one.
inline int region_test_meta_of(lua_State* L) {
    if (!lua_getmetatable(L, 1)) {
        lua_pushstring(L, "none");
        return 1;
    }
    for (const char* name : {region::kRegionMeta, region::kTextureMeta, region::kFontStringMeta, region::kTitleMeta}) {
        lua_getfield(L, LUA_REGISTRYINDEX, name);
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 1);
        if (same) {
            lua_pushstring(L, name);
            return 1;
        }
    }
    lua_pushstring(L, "other");
    return 1;
}

struct RegionHost : ObjectHost {
    RegionHost() { lua_register(L(), "meta_of", &region_test_meta_of); }

    // The region behind the global `name`, or none when it is not a region wrapper.
    std::optional<widget::RegionHandle> region(const std::string& name) {
        lua_State* state = L();
        lua_getfield(state, LUA_GLOBALSINDEX, name.c_str());
        auto handle = region::region_handle_of(state, -1);
        lua_pop(state, 1);
        if (!handle) return std::nullopt;
        return *handle;
    }

    // The error text region_handle_of gives for the global `name`, or "" when it resolves.
    std::string region_error(const std::string& name) {
        lua_State* state = L();
        lua_getfield(state, LUA_GLOBALSINDEX, name.c_str());
        auto handle = region::region_handle_of(state, -1);
        lua_pop(state, 1);
        return handle ? std::string() : handle.error().message;
    }
};

}  // namespace quarnel_ui::script::testing
