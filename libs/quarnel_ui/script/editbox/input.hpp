// The keyboard side of edit boxes: which box holds the focus and how it is gained and lost, and how
// typed characters, named keys, pastes and the host's editing actions reach the focused box, with
// the scripts they run in their order. Each operation finishes its state change and releases the
// model before a script runs; the change events themselves wait for the box's next flush.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script {
class UiScript;
namespace input {
struct Routes;
}  // namespace input
}  // namespace quarnel_ui::script

namespace quarnel_ui::script::editbox {

// The units of an editing action, in their wire order.
enum class EditUnit : uint8_t { Char = 0, Word = 1, LineEdge = 2, TextEdge = 3, Vertical = 4 };

// One editing step the host asks for. On the wire (one 32-bit value): byte 0 is 0 for a forward
// move, 1 for a backward move, 2 for a delete, 3 for select-all; byte 1 is `extend` for a move and
// `backward` for a delete; byte 2 is the unit.
struct EditAction {
    enum class Kind : uint8_t { Move, Delete, SelectAll };
    Kind kind = Kind::Move;
    bool backward = false;
    bool extend = false;
    EditUnit unit = EditUnit::Char;
    bool operator==(const EditAction&) const = default;
};

// The action a wire value stands for; none for an unknown operation or unit.
std::optional<EditAction> decode_action(uint32_t wire);

// The edit box that takes keyboard input now: the focused box when it is live, visible and an edit
// box (a stale record is dropped); without a focus, the topmost visible auto-focus edit box, which
// gains the focus first. None when nothing takes it.
std::optional<widget::FrameHandle> route(lua_State* L);

// The host's input on the routed box; each answers whether an edit box took it.
bool char_input(lua_State* L, std::string_view text);
bool key_input(lua_State* L, std::string_view key);
bool paste(lua_State* L, std::string_view text);
bool action(lua_State* L, EditAction step);
bool action_wire(lua_State* L, uint32_t wire);

// Inserts at the caret; "OnChar" with the inserted text, and "OnSpacePressed" once per space when
// `typed`.
void insert(lua_State* L, widget::FrameHandle box, std::string_view text, bool typed);
// Replaces the text; "OnTextSet" when it changed.
void set_text(lua_State* L, widget::FrameHandle box, std::string_view text);
// Sets the selection's ends by byte offsets (negative start: 0; end outside the text: its end).
void highlight_text(lua_State* L, widget::FrameHandle box, int64_t start, int64_t end);

// Focus changes; see the file comment for the scripts they run.
void set_focus_handle(lua_State* L, widget::FrameHandle box);
void clear_focus_handle(lua_State* L, widget::FrameHandle box);
void visibility_focus(lua_State* L, widget::FrameHandle box, bool shown);

// Fills the edit-box layer of the host's input routes (characters, keys, pastes, actions).
void fill_routes(input::Routes& routes);

}  // namespace quarnel_ui::script::editbox
