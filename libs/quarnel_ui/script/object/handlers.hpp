// Script handlers of frames: the 39 handler names, the store of handler functions in the registry
// table `__quarnel_scripts` (frame script id -> canonical name -> function) and the model's books
// that let the host find the frames holding "OnUpdate", "OnSizeChanged" or "OnUpdateModel" without
// walking the store. The frame methods `SetScript`, `GetScript` and `HasScript` sit on top.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::object::events_regions {

// Every frame kind accepts every one of these, in this order.
inline constexpr std::array<std::string_view, 39> HANDLER_NAMES{
    "OnLoad",           "OnEvent",           "OnUpdate",           "OnUpdateModel",
    "OnAnimFinished",   "OnShow",            "OnHide",             "OnClick",
    "OnEnter",          "OnLeave",           "OnMouseDown",        "OnMouseUp",
    "OnMouseWheel",     "OnValueChanged",    "OnEnterPressed",     "OnEscapePressed",
    "OnSpacePressed",   "OnTabPressed",      "OnTextChanged",      "OnTextSet",
    "OnCursorChanged",  "OnEditFocusGained", "OnEditFocusLost",    "OnHorizontalScroll",
    "OnVerticalScroll", "OnScrollRangeChanged", "OnDragStart",     "OnDragStop",
    "OnReceiveDrag",    "OnHyperlinkClick",  "OnTooltipAddMoney",  "OnTooltipCleared",
    "OnTooltipSetDefaultAnchor", "OnColorSelect", "OnDoubleClick", "OnSizeChanged",
    "OnChar",           "OnKeyDown",         "OnKeyUp",
};

// The list's spelling of a handler name: same length, bytes equal with ASCII letters compared
// regardless of case. None for a name outside the list (no trimming).
std::optional<std::string_view> canonical_handler_name(std::string_view name);

// Stores the function on top of the stack (or clears the handler when it is nil) for the frame
// whose wrapper is at `frame_index`; pops that value. Raises "SetScript: unsupported script '…'"
// for an unknown name and the frame resolver's error for a stale or foreign object, changing
// nothing. Runs inside a Lua call: errors are raised.
void set_script(lua_State* L, int frame_index, std::string_view name);

// Pushes the stored function, or nil (also for an unknown name, without looking at the frame).
// Raises the identity error for a table without an id at index 0; a dead frame is not an error.
void get_script(lua_State* L, int frame_index, std::string_view name);

// Puts `SetScript`, `GetScript` and `HasScript` into the method table at `methods`.
Step install_handler_methods(lua_State* L, int methods);

}  // namespace quarnel_ui::script::object::events_regions
