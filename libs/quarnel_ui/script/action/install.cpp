/*
 * Answers the action-bar functions from two maps in the shared model, both keyed by slot number:
 * the contents of a slot and its fed state. A getter reads its slot argument, copies what it needs
 * during a short borrow of the model, and pushes the result once the borrow has ended. Using an
 * action performs nothing here: it either places what the cursor holds or queues a request for the
 * game side. Changing the page stores nothing either and just fires an event. An empty slot is an
 * ordinary case and answers nil, zero or the idle cooldown.
 */
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/action/action.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/cursor/bar.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/session/session.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_ui::script::action {

namespace action_detail {

// Raises a Lua error when argument 1 does not convert, so callers should not hold a model borrow
// while calling it.
uint32_t strict_slot(lua_State* L) { return object::value_or_raise(L, binding_abi::whole_integer_arg<uint32_t>(L, 1)); }

// Off is nil and not 0, because 0 counts as true in a Lua condition. The return value is the
// number of results, which lets a getter return this call directly.
int push_flag(lua_State* L, bool on) {
    if (on) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Returns a copy, so the caller can go on to push Lua values after the borrow has ended.
std::optional<ActionSlot> slot_of(lua_State* L, uint32_t slot) {
    const model::ModelRef m = model::borrow(L);
    const auto found = m->action_slots->find(slot);
    if (found == m->action_slots.end()) return std::nullopt;
    return found->second;
}

std::optional<ActionState> state_of(lua_State* L, uint32_t slot) {
    const model::ModelRef m = model::borrow(L);
    const auto found = m->action_states->find(slot);
    if (found == m->action_states.end()) return std::nullopt;
    return found->second;
}

// A slot read with Lua's own number coercion, as GetActionText and GetActionAutocast read it: the
// number truncated toward zero (NaN 0); a script's number beyond the slot range names no slot.
std::optional<uint32_t> coerced_slot(lua_State* L, const char* usage) {
    // lua_isnumber also accepts numeric strings, so "7" reads as slot 7.
    if (lua_gettop(L) < 1 || !lua_isnumber(L, 1)) object::raise(L, usage);
    // For example 7.9 gives slot 7 and -0.5 gives slot 0, while -1 and 4294967296 fall outside
    // uint32_t and give no slot.
    const int64_t n = binding_abi::saturating_i64(lua_tonumber(L, 1));
    if (n < 0 || n > int64_t(UINT32_MAX)) return std::nullopt;
    return uint32_t(n);
}

// UseAction's reading of its flags: nil and false are false, a number is true when not 0, any
// other value is true.
bool truthy(lua_State* L, int index) {
    // A flag the script left out counts as false. The number 0 is false here although Lua itself
    // treats it as true, but the string "0" is a string by type and so reads as true.
    if (lua_gettop(L) < index) return false;
    switch (lua_type(L, index)) {
        case LUA_TNIL: return false;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: return lua_tonumber(L, index) != 0;
        default: return true;
    }
}

int has_action(lua_State* L) { return push_flag(L, slot_of(L, strict_slot(L)).has_value()); }

int get_action_texture(lua_State* L) {
    const auto held = slot_of(L, strict_slot(L));
    if (held && held->texture) {
        lua_pushlstring(L, held->texture->data(), held->texture->size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Only a macro slot has a text. A spell, an item, an empty slot or a macro index without a macro
// answers nil, and so does a number that names no slot.
int get_action_text(lua_State* L) {
    const auto slot = coerced_slot(L, "Usage: GetActionText(slot)");
    std::optional<std::string> name;
    if (slot) {
        const model::ModelRef m = model::borrow(L);
        const auto found = m->action_slots->find(*slot);
        if (found != m->action_slots.end() && found->second.is_macro())
            if (auto macro = m->macros->get(found->second.id)) name = std::move(macro->name);
    }
    if (name) {
        lua_pushlstring(L, name->data(), name->size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// The autocast flags of the pet spell a slot stands for, or none: a slot that is no macro, a
// macro bound to anything but a pet spell, a spell the pet book lacks or one without autocast.
std::optional<spellbook::SpellAutocast> slot_autocast(const model::Model& m, std::optional<uint32_t> slot) {
    uint32_t spell = 0;
    // Only slots 1 to 120 are looked up; 0, 121 or no slot at all continues as an empty slot does.
    const auto held = slot && *slot >= 1 && *slot <= 120 ? m.action_slots->find(*slot) : m.action_slots->end();
    if (held != m.action_slots.end()) {
        if (!held->second.is_macro()) return std::nullopt;
        if (m.macros->get(held->second.id)) {
            const auto binding = m.macro_bindings->find(held->second.id);
            if (binding == m.macro_bindings.end() || binding->second.kind != 1) return std::nullopt;
            spell = binding->second.value;
        }
    }
    // Only the low 16 bits of the book's id take part: an entry of 0x00010ABC matches spell
    // 0x0ABC. The bound value is compared whole, so one above 0xFFFF matches nothing.
    for (const auto& book_slot : m.pet_book->slots)
        if ((book_slot.spell_id & 0xFFFFu) == spell) return book_slot.autocast;
    return std::nullopt;
}

int get_action_autocast(lua_State* L) {
    const auto slot = coerced_slot(L, "Usage: GetActionAutocast(slot)");
    std::optional<spellbook::SpellAutocast> autocast;
    {
        const model::ModelRef m = model::borrow(L);
        autocast = slot_autocast(*m, slot);
    }
    push_flag(L, autocast && autocast->autocast_allowed);
    push_flag(L, autocast && autocast->autocast_enabled);
    return 2;
}

// The slot and both flags are read before the mutable borrow starts, so a slot that is rejected
// raises while the model is free.
int use_action(lua_State* L) {
    const uint32_t slot = strict_slot(L);
    const bool check_cursor = truthy(L, 2);
    const bool on_self = truthy(L, 3);
    auto m = model::borrow_mut(L);
    // A full cursor matters only when the script asked for the check in argument 2; without it the
    // use is queued and the payload is not looked at.
    if (check_cursor && m->cursor->payload) {
        // Whatever the placement reports, a use that found the cursor full uses nothing.
        (void)cursor::bar::place_action(*m, slot);
        return 0;
    }
    // Just a request: the slot is not checked for contents, so a use of an empty slot is queued as
    // well.
    m->script_calls.push(calls::ScriptCall{calls::ScriptCall::UseAction{calls::ActionUse{slot, on_self}}});
    return 0;
}

int get_action_count(lua_State* L) {
    const auto held = slot_of(L, strict_slot(L));
    // Anything but an item answers 0, whatever count was fed. A slot of kind 0x80 with count 5
    // answers 5; the same slot with kind 0x00 answers 0.
    lua_pushinteger(L, held && held->is_item() ? lua_Integer(held->count) : 0);
    return 1;
}

int get_bonus_bar_offset(lua_State* L) {
    uint8_t offset = 0;
    {
        const model::ModelRef m = model::borrow(L);
        offset = m->bonus_bar_offset;
    }
    lua_pushinteger(L, offset);
    return 1;
}

int change_action_bar_page(lua_State* L) {
    // At once, and with the model free: the handlers read the bars again.
    tick::fire_event_into(L, "ACTIONBAR_PAGE_CHANGED", {});
    return 0;
}

// The seven flag getters share one body; the upvalue picks the flag.
enum class Flag : int { Usable, NoMana, HasRange, Current, AutoRepeat, Attack, Equipped };

// A slot without fed state has every flag false, which scripts see as nil.
bool state_flag(const std::optional<ActionState>& state, Flag flag) {
    if (!state) return false;
    switch (flag) {
        case Flag::Usable: return state->usable;
        case Flag::NoMana: return state->no_mana;
        case Flag::HasRange: return state->has_range;
        case Flag::Current: return state->current;
        case Flag::AutoRepeat: return state->auto_repeat;
        case Flag::Attack: return state->attack;
        case Flag::Equipped: return state->equipped;
    }
    return false;
}

// Both results come from one copy of the state, so they belong to the same feed. Neither is
// derived from the other: a slot can answer nil for usable and 1 for lacking mana.
int is_usable_action(lua_State* L) {
    const auto state = state_of(L, strict_slot(L));
    push_flag(L, state_flag(state, Flag::Usable));
    push_flag(L, state_flag(state, Flag::NoMana));
    return 2;
}

// The flag is a template argument, so each instance is a plain function that the table in install
// can point to.
template <Flag F>
int flag_getter(lua_State* L) {
    return push_flag(L, state_flag(state_of(L, strict_slot(L)), F));
}

// Three answers: 1 in range, 0 out of range, nil when range does not apply or is unknown. Scripts
// must compare with 0 or 1, since 0 is true in Lua.
int is_action_in_range(lua_State* L) {
    const auto state = state_of(L, strict_slot(L));
    if (state && state->in_range) {
        lua_pushinteger(L, *state->in_range ? 1 : 0);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Read from the slot's contents, not its fed state, so it answers even when no state has been fed.
int is_consumable_action(lua_State* L) {
    const auto held = slot_of(L, strict_slot(L));
    return push_flag(L, held && held->consumable);
}

// With start_ms 5000, duration_ms 1500 and the cooldown enabled, a clock of 6.0 answers 5, 1.5, 1.
// At 6.5 the end is no longer later than now, so the answer becomes 0, 0, 1.
int get_action_cooldown(lua_State* L) {
    const uint32_t slot = strict_slot(L);
    const double now = clock::now(L);
    std::optional<Cooldown> cooldown;
    {
        const model::ModelRef m = model::borrow(L);
        if (const auto found = m->action_states->find(slot); found != m->action_states->end())
            cooldown = found->second.cooldown;
    }
    return push_cooldown(L, cooldown_answer(cooldown, now));
}

}  // namespace action_detail

Step install(lua_State* L) {
    namespace d = action_detail;
    const GlobalFunction functions[] = {
        {"HasAction", &d::has_action},
        {"GetActionAutocast", &d::get_action_autocast},
        {"GetActionTexture", &d::get_action_texture},
        {"GetActionText", &d::get_action_text},
        {"UseAction", &d::use_action},
        {"GetActionCount", &d::get_action_count},
        {"GetBonusBarOffset", &d::get_bonus_bar_offset},
        {"ChangeActionBarPage", &d::change_action_bar_page},
        {"IsUsableAction", &d::is_usable_action},
        {"IsActionInRange", &d::is_action_in_range},
        {"ActionHasRange", &d::flag_getter<d::Flag::HasRange>},
        {"IsCurrentAction", &d::flag_getter<d::Flag::Current>},
        {"IsAutoRepeatAction", &d::flag_getter<d::Flag::AutoRepeat>},
        {"IsAttackAction", &d::flag_getter<d::Flag::Attack>},
        {"IsConsumableAction", &d::is_consumable_action},
        {"IsEquippedAction", &d::flag_getter<d::Flag::Equipped>},
        {"GetActionCooldown", &d::get_action_cooldown},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::action
