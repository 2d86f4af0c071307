// The state methods every frame answers whatever its kind: visibility, identity and type queries,
// parent and children, strata and level, scale and alpha, the input and drawing flags and (through
// the backdrop module, which installs its own methods right after the layout methods) backdrops.
// `install` writes this set into the frame method table; it is the first installer that table runs.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"

struct lua_State;

namespace quarnel_ui::script::object::frame_state {

// Into the frame method table at stack index `methods`, in this order: Show, Hide, IsShown,
// IsVisible, GetName, GetID, SetID, GetObjectType, IsObjectType, GetFrameType, IsFrameType,
// GetParent, GetChildren, GetNumChildren, GetRegions, GetNumRegions, SetParent, SetFrameStrata,
// GetFrameStrata, SetFrameLevel, GetFrameLevel, SetScale, GetScale, SetAlpha, GetAlpha,
// EnableMouse, IsMouseEnabled, EnableKeyboard, IsKeyboardEnabled, EnableDrawLayer,
// DisableDrawLayer, EnableMouseWheel, IsMouseWheelEnabled, SetClampedToScreen, IsClampedToScreen,
// SetHitRectInsets, GetHitRectInsets. GetName, GetObjectType, IsObjectType,
// GetParent and SetParent go in as the frame arms of the shared names. Stops at the first failed
// registration and returns its error.
Step install(lua_State* L, int methods);

// The type names of a kind, most specific first ("Button", "Frame", "Region" for a Button); none
// reads as a plain frame.
std::span<const std::string_view> type_chain(std::optional<widget::FrameKind> kind);

// Whether `name` equals an entry of the chain, ASCII letters compared without regard to case.
bool chain_contains(std::span<const std::string_view> chain, std::string_view name);

// Show (true) or Hide (false) on the frame argument at `index`: resolves it (raising its errors),
// changes the frame tree with the model held, lets go, then fires the show and hide handlers of
// every frame whose visibility changed. Handler errors are recorded, never raised.
void set_shown(lua_State* L, int index, bool shown);

// The script ids of the frame's children in their order (hidden ones included), handed out on
// first sight. A stale handle has none.
std::vector<ids::ScriptId> children_of(lua_State* L, widget::FrameHandle frame);

// The script ids of the frame's live, attached regions in their order, its title region left out.
// A stale handle has none.
std::vector<ids::ScriptId> regions_of(lua_State* L, widget::FrameHandle frame);

}  // namespace quarnel_ui::script::object::frame_state
