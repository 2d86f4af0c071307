// The methods that frames and regions share under one name. Each of the nineteen names has a frame
// arm and a region arm, registered by different installers while the object system is installed;
// once all are in, one dispatching C closure per name (the two arms as its upvalues) replaces the
// direct functions in the frame and every region method table and calls the arm that fits its
// first argument. A method fetched from any object thus works on any frame or region.
//
// Also here: the region arms of GetName, GetObjectType, IsObjectType and SetParent, and the plain
// region methods Show, Hide, IsShown and IsVisible.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;
using lua_CFunction = int (*)(lua_State*);

namespace quarnel_ui::script::region_map {

// Which implementation of a shared name is meant.
enum class Side : uint8_t { Frame, Region };

// "FRAME" or "REGION", as messages write the side.
std::string_view side_word(Side side);

// The shared names in the order the install walks them.
inline constexpr std::array<std::string_view, 19> kSharedNames{
    "GetObjectType", "IsObjectType", "GetName",   "GetParent",     "SetParent",
    "GetCenter",     "GetLeft",      "GetRight",  "GetTop",        "GetBottom",
    "GetWidth",      "SetWidth",     "GetHeight", "SetHeight",     "GetNumPoints",
    "GetPoint",      "SetPoint",     "SetAllPoints", "ClearAllPoints",
};

// Starts the collection of arms for an installation, dropping one left from before. Fails only
// when Lua runs out of memory.
Step open_arms(lua_State* L);

// Registers `arm` as the side's implementation of `name`: stores it directly in the method table
// at `method_table` under the name and keeps it for `install`, replacing an arm registered there
// before. An arm is called with the whole argument list, receiver first, and raises its errors.
// Without open arms the program stops (a broken installation order).
Step set_shared(lua_State* L, int method_table, Side side, std::string_view name, lua_CFunction arm);
// A bare arm's body with its receiver already resolved: the dispatcher, having found the receiver
// at argument 1 to be this side's live object, calls it with that handle instead of the arm, which
// would resolve the receiver again. `arm(L)` must be `body(L, <argument 1 resolved as the arm
// resolves it>)`; registering the name again without a body drops it. A null body registers the
// arm as `set_shared` does.
using FrameArmBody = int (*)(lua_State*, widget::FrameHandle);
using RegionArmBody = int (*)(lua_State*, widget::RegionHandle);
Step set_shared(lua_State* L, int method_table, std::string_view name, lua_CFunction arm, FrameArmBody body);
Step set_shared(lua_State* L, int method_table, std::string_view name, lua_CFunction arm, RegionArmBody body);
// The same with the function on top of the stack (a closure with its own upvalues), which is popped;
// a relative `method_table` counts from below that function.
Step set_shared_top(lua_State* L, int method_table, Side side, std::string_view name);

// The side of a wrapper table at `index`: frame when the frame id table holds its id, region when
// the region id table does, none otherwise. Liveness is not checked. A table without identity gives
// the decode error.
std::expected<std::optional<Side>, LuaError> side_of(lua_State* L, int index);

// Puts the dispatching function of every shared name into the frame, region, texture, font string
// and title method tables and drops the collected arms. Fails when a side never registered a name.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::region_map

namespace quarnel_ui::script::region {

// Into the region method table at `region_methods`: the region arms of GetName, GetObjectType,
// IsObjectType and SetParent (through `region_map::set_shared`), then Show, Hide, IsShown and
// IsVisible as plain functions.
Step install_region_methods(lua_State* L, int region_methods);

}  // namespace quarnel_ui::script::region
