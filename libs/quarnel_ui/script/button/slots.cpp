// The button tables' installer, the kind accessor and the texture slots: the region each slot
// holds, made on first use, filled from a texture object or a path, emptied with nil, and the face
// that follows the slot of the button's current state.
#include <lua.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/button/methods.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::button {

namespace slots_detail {

using widget::kinds::ButtonState;

constexpr std::string_view stale_message = "stale frame handle";
constexpr std::string_view not_button_message = "not a Button";

// What ensure_slot gives a region it creates for a slot. A texture object put in by a script is
// not changed to match.
struct SlotLook {
    uint8_t kind;
    uint8_t layer;
    types::BlendMode blend;
};

// Label leaves the switch and takes the final return, the only one that yields a font string. A
// new slot left out of the switch would therefore be created as a font string too.
SlotLook slot_look(ButtonSlot slot) {
    switch (slot) {
        case ButtonSlot::Normal:
        case ButtonSlot::Pushed:
        case ButtonSlot::Disabled: return {widget::region_kind::texture, widget::draw_layer::artwork, types::BlendMode::Blend};
        case ButtonSlot::Highlight: return {widget::region_kind::texture, widget::draw_layer::highlight, types::BlendMode::Add};
        case ButtonSlot::Checked:
        case ButtonSlot::DisabledChecked: return {widget::region_kind::texture, widget::draw_layer::overlay, types::BlendMode::Blend};
        case ButtonSlot::Label: break;
    }
    return {widget::region_kind::font_string, widget::draw_layer::overlay, types::BlendMode::Blend};
}

// The enumerator's value is the index into texture_slots. Label must have the same value as
// ButtonState::text, because this file fills the slot by the one and the label code reads it by
// the other.
size_t slot_index(ButtonSlot slot) { return static_cast<size_t>(slot); }

// The region the slot holds while it lives.
std::optional<RegionHandle> live_slot(const model::Model& model, const ButtonState& state, ButtonSlot slot) {
    // A handle that outlived its region counts as an empty slot, so ensure_slot makes a new region
    // and get_slot_texture gives nil.
    const auto held = state.texture_slots[slot_index(slot)];
    if (held && model.arena.is_live(*held)) return held;
    return std::nullopt;
}

// Checks for a table first, so that a call with a wrong receiver gets an error about its type
// before any handle is decoded. The error is returned, not raised.
std::expected<FrameHandle, LuaError> slots_self(lua_State* L, int self) {
    if (lua_type(L, self) != LUA_TTABLE) return std::unexpected(object::table_expected(L, self));
    return object::frame_handle_of(L, self);
}

// The pointer leads into the arena and holds only until the arena moves its frames. Creating a
// region can do that, so fetch it again afterwards.
std::expected<ButtonState*, LuaError> button_at(model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) return std::unexpected(LuaError{std::string(stale_message)});
    auto* state = std::get_if<ButtonState>(&record->state);
    if (state == nullptr) return std::unexpected(LuaError{std::string(not_button_message)});
    return state;
}

// Upvalues of a slot setter or getter: 1 the slot number, 2 the setter's usage text.
ButtonSlot upvalue_slot(lua_State* L) {
    // texture_pair stored the slot's number as an integer, and this reverses that cast. Only
    // closures made there have this upvalue.
    return static_cast<ButtonSlot>(static_cast<uint8_t>(lua_tointeger(L, lua_upvalueindex(1))));
}

// The usage view points into the closure's own string upvalue, which lives as long as the running
// function, so no copy is needed. Position 1 is the button and the value is expected at 2.
int slot_setter(lua_State* L) {
    size_t length = 0;
    const char* usage = lua_tolstring(L, lua_upvalueindex(2), &length);
    object::value_or_raise(L, set_slot_texture(L, 1, upvalue_slot(L), std::string_view(usage, length)));
    return 0;
}

// A successful get_slot_texture has pushed one value, the wrapper or nil, and that is what is
// returned.
int slot_getter(lua_State* L) {
    object::value_or_raise(L, get_slot_texture(L, 1, upvalue_slot(L)));
    return 1;
}

// The table must be given as an absolute index. The function is pushed before lua_setfield runs,
// so a relative -1 would then mean the function and not the table.
void add_method(lua_State* L, int table, const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setfield(L, table, name);
}

// Builds two method tables and files each in the registry under its own key. lua_setfield pops the
// finished table, so the stack ends as it began.
void install_button_table(lua_State* L) {
    lua_newtable(L);
    const int table = lua_gettop(L);
    texture_pair(L, table, "Normal", ButtonSlot::Normal);
    texture_pair(L, table, "Pushed", ButtonSlot::Pushed);
    texture_pair(L, table, "Disabled", ButtonSlot::Disabled);
    texture_pair(L, table, "Highlight", ButtonSlot::Highlight);
    add_method(L, table, "SetText", &methods::set_text);
    add_method(L, table, "GetText", &methods::get_text);
    add_method(L, table, "GetFontString", &methods::get_font_string);
    add_method(L, table, "SetFontString", &methods::set_font_string);
    // One body twice, each bound to the label method it asks.
    lua_pushstring(L, "GetStringWidth");
    lua_pushcclosure(L, &methods::label_measure, 1);
    lua_setfield(L, table, "GetTextWidth");
    lua_pushstring(L, "GetHeight");
    lua_pushcclosure(L, &methods::label_measure, 1);
    lua_setfield(L, table, "GetTextHeight");
    add_method(L, table, "SetTextFontObject", &methods::set_text_font_object);
    add_method(L, table, "SetHighlightFontObject", &methods::set_highlight_font_object);
    add_method(L, table, "SetDisabledFontObject", &methods::set_disabled_font_object);
    add_method(L, table, "SetFont", &methods::set_font);
    add_method(L, table, "GetFont", &methods::get_font);
    add_method(L, table, "SetTextColor", &methods::set_text_color);
    add_method(L, table, "GetTextColor", &methods::get_text_color);
    add_method(L, table, "SetHighlightTextColor", &methods::set_highlight_text_color);
    add_method(L, table, "SetDisabledTextColor", &methods::set_disabled_text_color);
    add_method(L, table, "LockHighlight", &methods::lock_highlight);
    add_method(L, table, "UnlockHighlight", &methods::unlock_highlight);
    add_method(L, table, "Enable", &methods::enable);
    add_method(L, table, "Disable", &methods::disable);
    add_method(L, table, "IsEnabled", &methods::is_enabled);
    add_method(L, table, "RegisterForClicks", &methods::register_for_clicks);
    add_method(L, table, "SetButtonState", &methods::set_button_state);
    add_method(L, table, "GetButtonState", &methods::get_button_state);
    add_method(L, table, "Click", &methods::click);
    lua_setfield(L, LUA_REGISTRYINDEX, kButtonMethods);

    // The second table holds only what a check button adds. The button methods are not repeated in
    // it, so a check button needs both tables to have the full set.
    lua_newtable(L);
    const int checks = lua_gettop(L);
    texture_pair(L, checks, "Checked", ButtonSlot::Checked);
    texture_pair(L, checks, "DisabledChecked", ButtonSlot::DisabledChecked);
    add_method(L, checks, "SetChecked", &methods::set_checked);
    add_method(L, checks, "GetChecked", &methods::get_checked);
    lua_setfield(L, LUA_REGISTRYINDEX, kCheckButtonMethods);
}

}  // namespace slots_detail

namespace methods {

// Returns a copy, so the text outlives the borrow of the model under which it was read. A frame
// that is dead and one that has no name give the same placeholder.
std::string frame_name_or_unnamed(const model::Model& model, widget::FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    if (record != nullptr && record->name) return *record->name;
    return "<unnamed>";
}

}  // namespace methods

// Lua's own table and string calls can raise when memory runs out, so the installer runs inside
// protect and the outcome is handed back as a Step.
Step install(lua_State* L) {
    return protect(L, [](lua_State* state) { slots_detail::install_button_table(state); });
}

// Makes both methods of a slot from one name: "Pushed" gives SetPushedTexture and
// GetPushedTexture. As in add_method, the table index must be absolute, since values are pushed
// before it is used.
void texture_pair(lua_State* L, int methods, std::string_view slot_name, ButtonSlot slot) {
    const std::string setter = fmt::format("Set{}Texture", slot_name);
    const std::string getter = fmt::format("Get{}Texture", slot_name);
    const std::string usage = slot == ButtonSlot::Highlight
                                  ? fmt::format("{}(texture or \"texture\" or nil [, \"blendmode\")", setter)
                                  : fmt::format("{}(texture or \"texture\" or nil)", setter);
    // The push order fixes the upvalue numbers: the slot becomes 1 and the usage text 2. The
    // getter reads only the slot, so its closure carries one upvalue.
    lua_pushinteger(L, static_cast<lua_Integer>(slot));
    lua_pushlstring(L, usage.data(), usage.size());
    lua_pushcclosure(L, &slots_detail::slot_setter, 2);
    lua_setfield(L, methods, setter.c_str());
    lua_pushinteger(L, static_cast<lua_Integer>(slot));
    lua_pushcclosure(L, &slots_detail::slot_getter, 1);
    lua_setfield(L, methods, getter.c_str());
}

// Runs op with the model mutably borrowed throughout. op must therefore not borrow the model again
// or call Lua code that might, and it must not keep the references it is given. On a bad receiver,
// a dead frame or a frame that is not a button, op is not run and the error is returned.
Step with_button(lua_State* L, int self,
                 const std::function<void(model::Model&, FrameHandle, widget::kinds::ButtonState&)>& op) {
    const auto frame = slots_detail::slots_self(L, self);
    if (!frame) return std::unexpected(frame.error());
    model::ModelMut model = model::borrow_mut(L);
    const auto state = slots_detail::button_at(*model, *frame);
    if (!state) return std::unexpected(state.error());
    op(*model, *frame, **state);
    return {};
}

// Returns the id of the slot's region, creating the region when the slot is empty or its handle is
// dead. An id is returned because the borrow ends here; the caller takes its own borrow and looks
// the region up again. An existing region is returned untouched, with no new anchor or blend mode.
std::expected<ScriptId, LuaError> ensure_slot(lua_State* L, int self, ButtonSlot slot) {
    const auto frame = slots_detail::slots_self(L, self);
    if (!frame) return std::unexpected(frame.error());
    model::ModelMut model = model::borrow_mut(L);
    const auto state = slots_detail::button_at(*model, *frame);
    if (!state) return std::unexpected(state.error());
    if (const auto held = slots_detail::live_slot(*model, **state, slot)) return model->region_id(*held);

    const slots_detail::SlotLook look = slots_detail::slot_look(slot);
    const auto created = model->arena.create_region(*frame, look.kind, look.layer, 0);
    if (!created) return std::unexpected(LuaError{std::string(slots_detail::stale_message)});
    types::RegionData data{};
    data.blend_mode = look.blend;
    // The data entry is stored before the region is anchored, and insert_or_assign replaces any
    // entry already kept under this handle.
    model->region_data.insert_or_assign(*created, std::move(data));
    model->give_up_naming();
    model->bump_layout_epoch();
    // The arena may have moved the frame's state while making the region: look it up again.
    const auto refreshed = slots_detail::button_at(*model, *frame);
    if (!refreshed) return std::unexpected(refreshed.error());
    (*refreshed)->set_texture(slots_detail::slot_index(slot), *created);
    if (slot == ButtonSlot::Label) {
        // A label is anchored by its justification and takes the normal font, while a texture gets
        // the default anchor for regions created implicitly.
        adopt_label(*model, *frame, *created);
    } else {
        region::implicit_creation_anchor(*model, *created);
    }
    return model->region_id(*created);
}

// Exchanges the handle and returns the old one, which may be empty or already dead. It does not
// free the old region: the caller still holds the mutable borrow, so it passes the handle to
// free_outgoing once that has ended. An empty optional as the new region clears the slot.
std::expected<std::optional<RegionHandle>, LuaError> swap_slot(model::Model& model, FrameHandle frame,
                                                               ButtonSlot slot, std::optional<RegionHandle> region) {
    const auto state = slots_detail::button_at(model, frame);
    if (!state) return std::unexpected(state.error());
    const std::optional<RegionHandle> previous = (*state)->texture_slots[slots_detail::slot_index(slot)];
    (*state)->set_texture(slots_detail::slot_index(slot), region);
    model.give_up_naming();
    model.bump_layout_epoch();
    return previous;
}

void free_outgoing(lua_State* L, std::optional<RegionHandle> previous, std::optional<RegionHandle> replacement) {
    // Equal handles mean the slot was given the region it already held. With A in the slot and A
    // set again, previous and replacement are both A, and freeing would destroy the texture just
    // put in.
    if (!previous || previous == replacement) return;
    // Takes its own mutable borrow, so it must be called with none outstanding. The liveness test
    // lets callers pass a handle whose region has already gone.
    model::ModelMut model = model::borrow_mut(L);
    if (model->arena.is_live(*previous)) region::free_region(*model, *previous);
}

// Reads the id under the borrow and builds the wrapper after it has ended. On success exactly one
// value is on the stack; when the receiver is bad nothing is pushed by this function.
Step get_slot_texture(lua_State* L, int self, ButtonSlot slot) {
    std::optional<ScriptId> id;
    Step read = with_button(L, self, [&](model::Model& model, FrameHandle, widget::kinds::ButtonState& state) {
        if (const auto held = slots_detail::live_slot(model, state, slot)) id = model.region_id(*held);
    });
    if (!read) return read;
    if (!id) {
        lua_pushnil(L);
        return {};
    }
    return region::region_wrapper(L, *id);
}

Step set_slot_texture(lua_State* L, int self, ButtonSlot slot, std::string_view usage) {
    const int argument = self + 1;
    // A missing argument is kept apart from an explicit nil: nil empties the slot, whereas a call
    // without an argument falls through to the usage error.
    const int type = lua_gettop(L) >= argument ? lua_type(L, argument) : LUA_TNONE;
    if (type == LUA_TTABLE) {
        // The texture argument is decoded before the receiver, so when both are wrong the error is
        // about the texture.
        const auto region = region::region_handle_of(L, argument);
        if (!region) return std::unexpected(region.error());
        const auto frame = slots_detail::slots_self(L, self);
        if (!frame) return std::unexpected(frame.error());
        std::optional<RegionHandle> previous;
        {
            model::ModelMut model = model::borrow_mut(L);
            const widget::Region* record = model->arena.region(*region);
            if (record == nullptr) return std::unexpected(LuaError{"stale or invalid region handle"});
            // A region of another kind, such as a font string, is refused before the slot is
            // changed, so the old texture stays in place.
            if (record->kind != widget::region_kind::texture) {
                return std::unexpected(LuaError{"Wrong object type, expected texture"});
            }
            const auto swapped = swap_slot(*model, *frame, slot, *region);
            if (!swapped) return std::unexpected(swapped.error());
            previous = *swapped;
        }
        // Runs after the block because free_outgoing borrows the model itself.
        free_outgoing(L, previous, *region);
        return {};
    }
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        // lua_tolstring converts a number to a string in place, so it is given a copy and the
        // caller's argument keeps its type. The bytes are copied into path before the pop, since
        // Lua may collect the string afterwards.
        lua_pushvalue(L, argument);
        size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);
        std::string path = binding_abi::lossy_utf8(std::string_view(bytes, length));
        lua_pop(L, 1);
        // ensure_slot borrows the model and lets it go again, so it has to come before the borrow
        // below. The slot gets a region here even if the path turns out to be empty.
        const auto id = ensure_slot(L, self, slot);
        if (!id) return std::unexpected(id.error());
        model::ModelMut model = model::borrow_mut(L);
        const auto handle = model->regions_by_id.get(*id);
        if (!handle || !model->arena.is_live(*handle)) return {};
        types::RegionData& data = model->region_data[*handle];
        // An empty path removes the image but keeps the region in its slot, so the getter still
        // returns a texture. Passing nil instead empties the slot and frees the region, and the
        // getter then returns nil.
        if (path.empty()) {
            data.texture.reset();
        } else {
            data.texture = std::move(path);
        }
        // A solid colour set earlier is dropped along with the old image, so the region does not
        // carry both.
        data.solid_color.reset();
        model->touch_layout_region(*handle);
        return {};
    }
    if (type == LUA_TNIL) {
        const auto frame = slots_detail::slots_self(L, self);
        if (!frame) return std::unexpected(frame.error());
        std::optional<RegionHandle> previous;
        {
            model::ModelMut model = model::borrow_mut(L);
            // The frame and its kind are checked inside swap_slot, so clearing a slot on a frame
            // that is not a button reports an error. Clearing an empty slot succeeds, and
            // free_outgoing then has nothing to free.
            const auto swapped = swap_slot(*model, *frame, slot, std::nullopt);
            if (!swapped) return std::unexpected(swapped.error());
            previous = *swapped;
        }
        free_outgoing(L, previous, std::nullopt);
        return {};
    }
    // Reached by a missing argument and by types such as booleans and functions. The receiver is
    // decoded first because the message starts with its name, for example "Usage:
    // <unnamed>:SetPushedTexture(...)".
    const auto frame = slots_detail::slots_self(L, self);
    if (!frame) return std::unexpected(frame.error());
    const model::ModelRef model = model::borrow(L);
    return std::unexpected(LuaError{fmt::format("Usage: {}:{}", methods::frame_name_or_unnamed(*model, *frame), usage)});
}

}  // namespace quarnel_ui::script::button
