// The loader's way of calling a frame's or region's own script method by name, shared by the call
// family of `Loader` and the region appliers: the method is read from the object like any script
// would read it, called in protected mode with the object first, and its results are dropped.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::loader::widget_calls {

// Pushes the arguments that follow the target and answers how many it pushed.
using PushArguments = int (*)(lua_State* L, const void* context);

// target[method](target, arguments...). The method is read with an ordinary index, so a method of
// the object's metatable counts; a value that is not a function fails with "attempt to call a
// {type} value (function '{method}')". Any failure comes back as its error text.
script::Step invoke(lua_State* L, const LuaRef& target, std::string_view method, PushArguments push,
                    const void* context);

// As `invoke`, with a callable `int(lua_State*)` pushing the arguments.
template <class F>
script::Step invoke_with(lua_State* L, const LuaRef& target, std::string_view method, const F& push) {
    return invoke(
        L, target, method, [](lua_State* state, const void* context) { return (*static_cast<const F*>(context))(state); },
        std::addressof(push));
}

// target[method](target) and its first result when that is a table; none when the method is
// missing, fails or gives anything else.
[[nodiscard]] std::optional<LuaRef> table_result(lua_State* L, const LuaRef& target, std::string_view method);

// Pushes the referenced value onto the stack of L (nil for an empty reference).
void push_ref(lua_State* L, const LuaRef& ref);

// Records the region under the name and makes it the global of that name, replacing any value.
script::Step publish_region_global(lua_State* L, const LuaRef& region, const std::string& name);

// Gives a newly made region the anchor regions get at their creation.
script::Step implicit_anchor_of(lua_State* L, const LuaRef& region);

// The type name of the value at `index` as the loader's messages spell it.
using script::binding_abi::value_type_name;

// The error lines of a failed call: "{label}: {method}: {error}" for frames and "{label}: region
// {method}: {error}" for regions.
void report_frame_error(Loader& loader, std::string_view method, std::string_view label,
                        const script::LuaError& error);
void report_region_error(Loader& loader, std::string_view method, std::string_view label,
                         const script::LuaError& error);

}  // namespace quarnel_ui::loader::widget_calls
