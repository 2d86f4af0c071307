// Helpers of the widget-call and region-applier tests: the object host with a loader over its state
// and a method-call log. `recorder(tag)` makes a table whose every method (through its metatable)
// appends "tag:Method(arg, ...)" to the log, except the names in `absent` (no method) and `raising`
// (the method raises "<Method> refused"); `spy(object, tag)` makes a stand-in for a real frame or
// region (same identity) that logs each method call and then makes it on the object itself.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"

namespace quarnel_ui::loader::testing {

inline constexpr std::string_view kCallLogPrelude = R"lua(
call_log = {}
absent = {}
raising = {}
names = {}

local function shown(value)
    if type(value) == "table" then return names[value] or "table" end
    return tostring(value)
end

-- `args`: the call's arguments after self as the dialect packs them, with their count in `n`.
function log_call(tag, method, self_ok, args)
    local parts = {}
    for i = 1, args.n do parts[i] = shown(args[i]) end
    local line = tag .. ":" .. method .. "(" .. table.concat(parts, ",") .. ")"
    if not self_ok then line = line .. " [wrong self]" end
    table.insert(call_log, line)
end

function recorder(tag)
    local object = {}
    names[object] = tag
    return setmetatable(object, {__index = function(_, method)
        if absent[method] then return nil end
        return function(self, ...)
            log_call(tag, method, rawequal(self, object), arg)
            if raising[method] then error(method .. " refused", 0) end
        end
    end})
end

function spy(real, tag)
    local stand_in = {}
    rawset(stand_in, 0, rawget(real, 0))
    names[stand_in] = tag
    names[real] = tag
    return setmetatable(stand_in, {__index = function(_, method)
        local found = real[method]
        if type(found) ~= "function" then return found end
        return function(self, ...)
            log_call(tag, method, rawequal(self, stand_in), arg)
            return found(real, unpack(arg, 1, arg.n))
        end
    end})
end
)lua";

struct CallHost : script::testing::ObjectHost {
    Loader loader;

    CallHost() : loader(L(), Provider{}, "", "") {
        const auto ready = run(kCallLogPrelude);
        EXPECT_TRUE(ready.has_value()) << ready.error();
    }

    // The value of the global as a reference (an empty one for nil).
    LuaRef global(const std::string& name) {
        lua_getfield(L(), LUA_GLOBALSINDEX, name.c_str());
        if (lua_isnil(L(), -1)) {
            lua_pop(L(), 1);
            return {};
        }
        return LuaRef::pop(L());
    }

    // Takes the method-call log.
    std::vector<std::string> take_log() {
        auto lines = run("local lines = call_log; call_log = {}; return unpack(lines)");
        EXPECT_TRUE(lines.has_value()) << lines.error();
        return lines ? *lines : std::vector<std::string>{};
    }
};

// The first element inside a frame made of the fragment, e.g. `<Texture file="x"/>`.
inline framexml::Element element_of(std::string_view fragment) {
    std::string text = "<Ui><Frame name=\"FixtureHolder\">";
    text.append(fragment);
    text.append("</Frame></Ui>");
    auto document = framexml::parse(text);
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
    if (!document || document->items.empty()) return {};
    const auto* frame = std::get_if<framexml::Frame>(&document->items.front());
    if (frame == nullptr || frame->element.children.empty()) {
        ADD_FAILURE() << "no element in " << fragment;
        return {};
    }
    return frame->element.children.front();
}

}  // namespace quarnel_ui::loader::testing
