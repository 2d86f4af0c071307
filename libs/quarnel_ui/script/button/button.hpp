// Buttons, check buttons and loot buttons as scripts and the pointer see them: the two method
// tables, the texture slots with the face that follows the button's state, the label with its
// fonts and colours per state, and the operations with which the pointer routing presses,
// releases and clicks a button.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::widget::kinds {
struct ButtonState;
}  // namespace quarnel_ui::widget::kinds

namespace quarnel_ui::script::button {

using ids::ScriptId;
using widget::FrameHandle;
using widget::RegionHandle;

// The seven region slots of a button; the number is the index into the state's texture slots.
enum class ButtonSlot : uint8_t {
    Normal = 0,
    Pushed = 1,
    Disabled = 2,
    Highlight = 3,
    Checked = 4,
    DisabledChecked = 5,
    Label = 6,
};

// The four pointer and visibility transitions of a button's state.
enum class Transition : uint8_t { MouseDown, MouseUp, DragStart, Hide };

// Which of a button's label fonts a layout file's justification belongs to.
inline constexpr uint8_t kNormalFont = 0, kHighlightFont = 1, kDisabledFont = 2;

// Registry names of the two tables.
inline constexpr const char* kButtonMethods = "__quarnel_button_methods";
inline constexpr const char* kCheckButtonMethods = "__quarnel_checkbutton_methods";

// ---- installation ------------------------------------------------------------------------------

// Builds the button and the check-button method tables and stores them in the registry; the first
// Lua error met is the result.
Step install(lua_State* L);

// Adds the setter and the getter of one texture slot ("Set"/"Get" + name + "Texture") to the table
// at stack index `methods`. Raises on allocation failure: run it in protected mode.
void texture_pair(lua_State* L, int methods, std::string_view slot_name, ButtonSlot slot);

// ---- the kind accessor -------------------------------------------------------------------------

// Resolves the frame object at stack index `self`, borrows the model for change and runs the
// operation on the frame's button state. Errors: those of resolving the frame object, "stale frame
// handle", "not a Button". The model is released before this returns.
Step with_button(lua_State* L, int self,
                 const std::function<void(model::Model&, FrameHandle, widget::kinds::ButtonState&)>& op);

// ---- texture slots -----------------------------------------------------------------------------

// The script id of the region in the slot, creating it (a texture, or the label font string) when
// the slot is empty.
std::expected<ScriptId, LuaError> ensure_slot(lua_State* L, int self, ButtonSlot slot);

// Stores `region` (or none) in the slot and lets the face follow when the slot is the current
// state's; answers the region the slot held before. "stale frame handle", "not a Button".
std::expected<std::optional<RegionHandle>, LuaError> swap_slot(model::Model& model, FrameHandle frame,
                                                               ButtonSlot slot, std::optional<RegionHandle> region);

// Destroys the slot's previous region unless there was none or it is the new one.
void free_outgoing(lua_State* L, std::optional<RegionHandle> previous, std::optional<RegionHandle> replacement);

// Pushes the slot's region object, or nil.
Step get_slot_texture(lua_State* L, int self, ButtonSlot slot);

// The body of every texture setter: reads the argument after `self` (a texture object, a path,
// nil) and fills the slot. `usage` is the setter's usage text.
Step set_slot_texture(lua_State* L, int self, ButtonSlot slot, std::string_view usage);

// ---- states, clicks and highlight --------------------------------------------------------------

// Applies one transition to the frame's button state; a stale handle or a frame without a button
// state is passed over.
void edge(model::Model& model, FrameHandle frame, Transition transition);

// Enables or disables the button at `self` (clears or sets its highlight layer either way).
Step set_enabled(lua_State* L, int self, bool enable);

// Whether a click of that name (a mouse button name and "Up" or "Down") reaches the frame.
bool wants_click(const model::Model& model, FrameHandle frame, std::string_view click_name);

// Whether the frame looks pushed while that mouse button is held on it.
bool wants_press_visual(const model::Model& model, FrameHandle frame, std::string_view button_name);

// Clicks the frame with that script id: a disabled button takes nothing, a check button flips,
// then "OnClick" runs with the mouse button name (its error recorded, never raised); a loot
// button's plain pointer click queues its loot pick afterwards. `on_press` marks a click delivered
// at the press, `scripted` a click from `Click`.
void click_button(lua_State* L, ScriptId frame, std::string_view button_name, bool on_press, bool scripted);

// Whether "OnEnter" and "OnLeave" run for the frame: false only for a disabled button.
bool hover_notify_runs(const model::Model& model, std::optional<FrameHandle> frame);

// Stores the loot slot of the loot button at `self` (counted from 0; none when not `present`).
// "stale frame handle", "SetSlot: 'this' is not a LootButton widget".
Step set_loot_slot(lua_State* L, int self, bool present, uint32_t index);

// The loot picks (slot numbers counted from 1) queued by clicks since the last take, in click
// order; the queue is left empty.
std::vector<uint32_t> take_loot_picks(lua_State* L);

// ---- the label ---------------------------------------------------------------------------------

// Anchors the label by the normal justification when it has no anchors, then applies the normal
// font.
void adopt_label(model::Model& model, FrameHandle button, RegionHandle label);

// Gives the label the normal font object and the normal justification, and queues it for
// measuring.
void apply_normal_font(model::Model& model, FrameHandle button);

// Stores the horizontal justification (0 left, 1 centre, 2 right) of the normal, highlight or
// disabled font (`which` 0, 1, 2) of the button at `self`; the normal one is applied at once.
Step set_label_font_justify_h_lua(lua_State* L, int self, uint8_t which, uint8_t justify_h);

}  // namespace quarnel_ui::script::button
