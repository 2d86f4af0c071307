// A button's states and clicks: the transitions the pointer and the visibility pass apply, enabling
// and disabling, the clicks a button takes and shows pressed, the click itself with a check
// button's flip and a loot button's pick, the hover rule, and the state methods of the tables.
#include <lua.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/button/methods.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::button {

namespace states_detail {

using widget::kinds::ButtonState;

// The registry table that holds the loot picks not yet taken.
constexpr const char* loot_picks_key = "__quarnel_loot_picks";

// Compares case exactly, and a tail longer than the text gives false before `substr` could be
// handed a wrapped-around start.
bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Null covers both a handle without a record and a frame that is not a button, so callers treat
// the two alike. The pointer aims into the arena's record and is meant for use on the spot.
const ButtonState* button_of(const model::Model& model, FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    return record != nullptr ? std::get_if<ButtonState>(&record->state) : nullptr;
}

// Turns a failed Step into a Lua error, so in the methods below the lines that push a result run
// only after the state was reached.
void raise_if(lua_State* L, Step step) { object::value_or_raise(L, std::move(step)); }

// The truth of a check value: booleans as they are, numbers truncated, strings "true" in any case
// or a number; anything else false.
bool check_truth(lua_State* L, int index) {
    // A missing argument takes the same path as nil and counts as false.
    switch (lua_gettop(L) >= index ? lua_type(L, index) : LUA_TNONE) {
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        // Truncation comes before the test: 0.5 becomes 0 and is false, while -1.5 becomes -1 and
        // is true.
        case LUA_TNUMBER: return std::trunc(lua_tonumber(L, index)) != 0;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, index, &length);
            std::string_view text(bytes, length);
            if (!binding_abi::is_utf8(text)) return false;
            const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
            while (!text.empty() && blank(text.front())) text.remove_prefix(1);
            while (!text.empty() && blank(text.back())) text.remove_suffix(1);
            // The blanks are gone by now, so " TRUE " passes here. What is left has to read as a
            // number.
            if (quarnel_bytes::ascii_iequals(text, "true")) return true;
            // `std::from_chars` accepts neither leading blanks nor a plus sign, so both are
            // stripped by hand before it runs.
            if (!text.empty() && text.front() == '+') text.remove_prefix(1);
            double value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The number must use up the whole text. "1.9" is read to its end and truncates to 1,
            // true; "12abc" and "0x10" stop early and are false, as is a value out of double's
            // range.
            if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return false;
            return std::trunc(value) != 0;
        }
        default: return false;
    }
}

// Runs the table work under `protect`, so a Lua error while storing, such as lack of memory, costs
// this one pick and leaves a warning; the click that led here carries on.
void push_loot_pick(lua_State* L, uint32_t pick) {
    Step stored = protect(L, [pick](lua_State* state) {
        lua_getfield(state, LUA_REGISTRYINDEX, loot_picks_key);
        if (lua_type(state, -1) != LUA_TTABLE) {
            lua_pop(state, 1);
            lua_newtable(state);
            // `lua_setfield` pops the value it stores. The extra copy keeps the new table on the
            // stack, so both branches reach the append with the table on top.
            lua_pushvalue(state, -1);
            lua_setfield(state, LUA_REGISTRYINDEX, loot_picks_key);
        }
        const int count = static_cast<int>(lua_objlen(state, -1));
        lua_pushnumber(state, static_cast<lua_Number>(pick));
        // Appending at the length plus one keeps the picks in click order from index 1, the order
        // in which take_loot_picks reads them back.
        lua_rawseti(state, -2, count + 1);
        lua_pop(state, 1);
    });
    if (!stored) model::borrow_mut(L)->record_warning("loot pick dropped: " + stored.error().message);
}

}  // namespace states_detail

// Passes a pointer or visibility transition on to the button's own state. A handle without a
// record and a frame that is not a button are ignored, so callers need not check the kind first.
void edge(model::Model& model, FrameHandle frame, Transition transition) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) return;
    auto* state = std::get_if<widget::kinds::ButtonState>(&record->state);
    if (state == nullptr) return;
    switch (transition) {
        case Transition::MouseDown: state->on_mouse_down(); break;
        case Transition::MouseUp: state->on_mouse_up(); break;
        case Transition::DragStart: state->on_drag_start(); break;
        case Transition::Hide: state->on_hide(); break;
    }
}

// The state changes only when it really crosses between disabled and enabled, and the lock is
// dropped with it. Enabling a button that is already pushed therefore leaves it pushed, with its
// lock as it was.
Step set_enabled(lua_State* L, int self, bool enable) {
    using widget::kinds::ButtonState;
    return with_button(L, self, [enable](model::Model& model, FrameHandle frame, ButtonState& state) {
        if (enable && state.button_state == ButtonState::state_disabled) {
            state.state_locked = false;
            state.enter_state(ButtonState::state_normal);
        } else if (!enable && state.button_state != ButtonState::state_disabled) {
            state.state_locked = false;
            state.enter_state(ButtonState::state_disabled);
        }
        // The highlight layer's bit is written on every call, even when the state stayed the same.
        // Only this one bit is touched, so other layers disabled on the frame stay that way.
        if (widget::Frame* record = model.arena.frame_mut(frame)) {
            const auto bit = static_cast<uint8_t>(1u << widget::draw_layer::highlight);
            if (enable) {
                record->disabled_layers = static_cast<uint8_t>(record->disabled_layers & ~bit);
            } else {
                record->disabled_layers = static_cast<uint8_t>(record->disabled_layers | bit);
            }
        }
    });
}

// A button takes just the names registered on it, compared without regard to case, and an empty
// set takes none. Any other frame takes every release: "RightButtonUp" passes, "RightButtonDown"
// does not.
bool wants_click(const model::Model& model, FrameHandle frame, std::string_view click_name) {
    if (const auto* state = states_detail::button_of(model, frame)) {
        for (const std::string& name : state->clicks) {
            if (quarnel_bytes::ascii_iequals(name, click_name)) return true;
        }
        return false;
    }
    return click_name.size() >= 2 && states_detail::ends_with(click_name, "Up");
}

// Here the name comes without its direction: "LeftButton" matches a registered "LeftButtonUp" or
// "LeftButtonDown", since a button that acts on either edge shows the press. Frames that are not
// buttons have no pressed look.
bool wants_press_visual(const model::Model& model, FrameHandle frame, std::string_view button_name) {
    const auto* state = states_detail::button_of(model, frame);
    if (state == nullptr) return false;
    for (const std::string_view name : state->clicks) {
        for (const std::string_view tail : {std::string_view("Up"), std::string_view("Down")}) {
            // The tail is cut off before comparing: "LeftButtonDown" less the 4 characters of
            // "Down" leaves "LeftButton". The tail itself must match in case, the rest need not.
            if (states_detail::ends_with(name, tail) &&
                quarnel_bytes::ascii_iequals(name.substr(0, name.size() - tail.size()), button_name)) {
                return true;
            }
        }
    }
    return false;
}

// Settles everything that depends on the button's state first, then runs OnClick, then reports the
// click and stores the loot pick. A missing frame, a disabled button or a scripted click on a loot
// button ends it before OnClick.
void click_button(lua_State* L, ScriptId frame_id, std::string_view button_name, bool on_press, bool scripted) {
    using widget::kinds::ButtonState;
    std::optional<uint32_t> pick;
    {
        // The borrow ends with this block, before OnClick runs, because a handler can call methods
        // that borrow the model themselves. The record and state pointers end with it, as a
        // handler may change the frames.
        model::ModelMut model = model::borrow_mut(L);
        const auto handle = model->frames_by_id.get(frame_id);
        if (!handle) return;
        widget::Frame* record = model->arena.frame_mut(*handle);
        if (record == nullptr) return;
        auto* state = std::get_if<ButtonState>(&record->state);
        if (record->kind == widget::FrameKind::LootButton) {
            if (scripted) return;
            const auto& held = model->modifiers;
            if (!held.shift && !held.control && !held.alt && state != nullptr && state->loot_slot) {
                // The slot is copied before OnClick, so a handler that assigns another slot does
                // not change this pick. Picks count from 1: slot 0 is stored as 1. With shift,
                // control or alt held there is no pick, but OnClick still fires.
                pick = *state->loot_slot + 1;
            }
        }
        // Comes after the pick was read, yet still cancels it, since the pick is stored only at
        // the very end.
        if (state != nullptr && state->button_state == ButtonState::state_disabled) return;
        // Flips before OnClick, so a handler calling GetChecked sees the new value.
        if (state != nullptr && record->kind == widget::FrameKind::CheckButton) state->checked = !state->checked;
    }
    const types::ScriptValue args[] = {types::ScriptValue(button_name)};
    Step fired = event::fire_values(L, frame_id, "OnClick", std::nullopt, args);
    // A failing handler is recorded as a script error and does not stop the steps below.
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
    // A click on a plate reaches the game side once, on the release (or the scripted Click).
    if (!on_press) nameplate::note_click(L, frame_id, button_name);
    if (pick) states_detail::push_loot_pick(L, *pick);
}

// Only a disabled button holds the notification back. No frame at all, a frame that is not a
// button and a handle without a record all let it run.
bool hover_notify_runs(const model::Model& model, std::optional<FrameHandle> frame) {
    if (!frame) return true;
    const auto* state = states_detail::button_of(model, *frame);
    return state == nullptr || state->button_state != widget::kinds::ButtonState::state_disabled;
}

// Reports each failure as an error value and leaves raising to the caller. The index is stored as
// given, counted from 0, and click_button adds the 1; with `present` false the button has no slot
// and its clicks make no pick.
Step set_loot_slot(lua_State* L, int self, bool present, uint32_t index) {
    if (lua_type(L, self) != LUA_TTABLE) return std::unexpected(object::table_expected(L, self));
    const auto frame = object::frame_handle_of(L, self);
    if (!frame) return std::unexpected(frame.error());
    model::ModelMut model = model::borrow_mut(L);
    widget::Frame* record = model->arena.frame_mut(*frame);
    if (record == nullptr) return std::unexpected(LuaError{"stale frame handle"});
    auto* state = std::get_if<widget::kinds::ButtonState>(&record->state);
    if (record->kind != widget::FrameKind::LootButton || state == nullptr) {
        return std::unexpected(LuaError{"SetSlot: 'this' is not a LootButton widget"});
    }
    if (present) {
        state->loot_slot = index;
    } else {
        state->loot_slot.reset();
    }
    return {};
}

// Hands over the stored picks, oldest first, and empties the store in the same protected call, so
// a pick is delivered once. Without a stored table the result is empty.
std::vector<uint32_t> take_loot_picks(lua_State* L) {
    std::vector<uint32_t> picks;
    Step taken = protect(L, [&picks](lua_State* state) {
        lua_getfield(state, LUA_REGISTRYINDEX, states_detail::loot_picks_key);
        if (lua_type(state, -1) == LUA_TTABLE) {
            const int count = static_cast<int>(lua_objlen(state, -1));
            for (int i = 1; i <= count; ++i) {
                lua_rawgeti(state, -1, i);
                picks.push_back(static_cast<uint32_t>(lua_tonumber(state, -1)));
                lua_pop(state, 1);
            }
        }
        lua_pop(state, 1);
        // Removing the key is enough, since push_loot_pick makes a new table when it finds none.
        lua_pushnil(state);
        lua_setfield(state, LUA_REGISTRYINDEX, states_detail::loot_picks_key);
    });
    (void)taken;  // nothing but the memory error can fail here, and then nothing was taken
    return picks;
}

namespace methods {

using widget::kinds::ButtonState;

int lock_highlight(lua_State* L) {
    states_detail::raise_if(L, with_button(L, 1, [](model::Model&, FrameHandle, ButtonState& s) { s.highlight_locked = true; }));
    return 0;
}

int unlock_highlight(lua_State* L) {
    states_detail::raise_if(L, with_button(L, 1, [](model::Model&, FrameHandle, ButtonState& s) { s.highlight_locked = false; }));
    return 0;
}

int enable(lua_State* L) {
    states_detail::raise_if(L, set_enabled(L, 1, true));
    return 0;
}

int disable(lua_State* L) {
    states_detail::raise_if(L, set_enabled(L, 1, false));
    return 0;
}

// Answers 1 or 0, not a boolean. Lua treats 0 as true, so scripts have to compare the result with
// 1.
int is_enabled(lua_State* L) {
    bool enabled = false;
    states_detail::raise_if(L, with_button(L, 1, [&](model::Model&, FrameHandle, ButtonState& s) {
                                enabled = s.button_state != ButtonState::state_disabled;
                            }));
    lua_pushinteger(L, enabled ? 1 : 0);
    return 1;
}

// The given names replace the whole earlier set, and a call without names leaves the button taking
// no clicks. All names are checked before the button is touched, so a bad one leaves the old set
// in place.
int register_for_clicks(lua_State* L) {
    std::set<std::string, std::less<>> names;
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i) {
        // Tests the actual type, so a number is skipped and not converted to text.
        if (lua_type(L, i) != LUA_TSTRING) continue;
        size_t length = 0;
        const char* bytes = lua_tolstring(L, i, &length);
        const std::string_view name(bytes, length);
        if (!binding_abi::is_utf8(name)) object::raise(L, fmt::format("bad argument #{} (invalid UTF-8 text)", i));
        names.emplace(name);
    }
    states_detail::raise_if(L, with_button(L, 1, [&](model::Model&, FrameHandle, ButtonState& s) { s.clicks = std::move(names); }));
    return 0;
}

// State names are matched in any case. Leaving out the lock argument means false, so a plain call
// also releases an earlier lock.
int set_button_state(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, object::table_expected(L, 1));
    const std::string name = object::text_argument(L, 2);
    const bool lock = binding_abi::bool_or_default(L, 3, false);
    uint8_t wanted = 0;
    if (quarnel_bytes::ascii_iequals(name, "DISABLED")) {
        wanted = ButtonState::state_disabled;
    } else if (quarnel_bytes::ascii_iequals(name, "NORMAL")) {
        wanted = ButtonState::state_normal;
    } else if (quarnel_bytes::ascii_iequals(name, "PUSHED")) {
        wanted = ButtonState::state_pushed;
    } else {
        // Resolve the receiver first, so a stale one reports itself rather than the name.
        states_detail::raise_if(L, with_button(L, 1, [](model::Model&, FrameHandle, ButtonState&) {}));
        object::raise(L, fmt::format("Usage: SetButtonState(\"state\", lock) \u2014 unknown state '{}'", name));
    }
    states_detail::raise_if(L, with_button(L, 1, [&](model::Model&, FrameHandle, ButtonState& s) {
                                s.state_locked = lock;
                                s.enter_state(wanted);
                            }));
    return 0;
}

int get_button_state(lua_State* L) {
    uint8_t state = ButtonState::state_normal;
    states_detail::raise_if(L, with_button(L, 1, [&](model::Model&, FrameHandle, ButtonState& s) { state = s.button_state; }));
    lua_pushstring(L, state == ButtonState::state_disabled ? "DISABLED" : state == ButtonState::state_pushed ? "PUSHED" : "NORMAL");
    return 1;
}

// Acts as a scripted release: OnClick fires and the plate note is made, but loot buttons ignore
// it. A missing or nil name means "LeftButton", and a frame no longer live is passed over without
// an error.
int click(lua_State* L) {
    const FrameHandle frame = object::check_frame(L, 1);
    std::string name = "LeftButton";
    if (lua_gettop(L) >= 2 && !lua_isnil(L, 2)) name = object::text_argument(L, 2);
    ScriptId id = 0;
    {
        // Scoped so that this borrow is over before click_button takes its own.
        model::ModelMut model = model::borrow_mut(L);
        if (!model->arena.is_live(frame)) return 0;
        id = model->frame_id(frame);
    }
    click_button(L, id, name, false, true);
    return 0;
}

// Sets the mark without firing OnClick; a missing argument clears it.
int set_checked(lua_State* L) {
    const bool truth = states_detail::check_truth(L, 2);
    states_detail::raise_if(L, with_button(L, 1, [truth](model::Model&, FrameHandle, ButtonState& s) { s.checked = truth; }));
    return 0;
}

// Answers 1 or nil, so the result works directly as a Lua condition, unlike IsEnabled's 0.
int get_checked(lua_State* L) {
    bool checked = false;
    states_detail::raise_if(L, with_button(L, 1, [&](model::Model&, FrameHandle, ButtonState& s) { checked = s.checked; }));
    if (checked) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

}  // namespace methods

}  // namespace quarnel_ui::script::button
