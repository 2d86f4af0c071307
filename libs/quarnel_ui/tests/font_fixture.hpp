// A host for the font tests: the object system, the font objects and, on font strings, the shared
// font methods of text widgets. `hook_runs` counts the calls of the change hook when the host was
// made with one.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <string_view>

#include "object_fixture.hpp"
#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/font_block.hpp"
#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::testing {

inline std::expected<widget::RegionHandle, LuaError> font_test_own_region(lua_State* L, int index) {
    return region::region_handle_of(L, index);
}

inline int font_test_hook_runs = 0;

inline Step font_test_count_hook(lua_State*, int) {
    ++font_test_hook_runs;
    return {};
}

struct FontHost : ObjectHost {
    explicit FontHost(bool with_hook = false) {
        font_test_hook_runs = 0;
        lua_State* state = L();
        if (Step installed = font::install(state); !installed) ADD_FAILURE() << installed.error().message;
        lua_getfield(state, LUA_REGISTRYINDEX, region::kFontStringMethods);
        Step block = font_block::install(state, -1, &font_test_own_region, "FontString",
                                         with_hook ? &font_test_count_hook : nullptr);
        if (!block) ADD_FAILURE() << block.error().message;
        lua_pop(state, 1);
        // Every snippet may use the font string S of the frame F.
        EXPECT_EQ(first("local f = CreateFrame('Frame', 'F'); f:CreateFontString('S')"), "");
    }

    // Runs the snippet; the result text, or "error: " and the error text without the runtime prefix.
    std::string result(std::string_view code) {
        std::string text = all(code);
        if (const std::string prefix = "error: runtime error: "; text.starts_with(prefix)) {
            text = "error: " + text.substr(prefix.size());
        }
        return text;
    }
};

struct FontCase {
    const char* code;
    const char* expected;
};

}  // namespace quarnel_ui::script::testing
