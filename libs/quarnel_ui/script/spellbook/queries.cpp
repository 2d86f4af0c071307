// The spellbook's reading side: the slot argument rule every slot function shares, and the
// queries of tabs, names, icons, cooldowns and flags. Each reads its arguments, then borrows the
// model for the look-up only.
#include <lua.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "quarnel_ui/script/action/cooldown.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/session/session.hpp"
#include "quarnel_ui/script/spellbook/spellbook.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::spellbook {

namespace {

// A decimal number as the slot rule reads one: an optional sign, digits with an optional point
// (one digit at least), an optional exponent; nothing else, no hexadecimal, no "inf" or "nan".
std::optional<double> spellbook_decimal(std::string_view text) {
    // The sign is taken off here and put back at the end, because std::from_chars does not accept
    // a leading plus.
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone fails.
    size_t digits = 0;
    while (i < body.size() && digit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && digit(body[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < body.size() && digit(body[i])) ++i, ++exponent;
        // "1e" and "1e+" are refused here; std::from_chars alone would read the 1 and stop before
        // the "e".
        if (exponent == 0) return std::nullopt;
    }
    // Leftover characters refuse the whole text: "12abc" stops at "a" and "0x10" at "x".
    if (i != body.size()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Too large or too small to hold: either way no slot from 1 to 1024.
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return negative ? -value : value;
}

// The length is passed along, so a zero byte inside the text does not cut it short.
void spellbook_push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// Only a missing text becomes nil; an empty one stays an empty string.
void spellbook_push_optional(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        spellbook_push_text(L, *text);
    else
        lua_pushnil(L);
}

// Yes is the number 1, not a boolean. The returned count lets a caller with a single result return
// this call directly.
int spellbook_push_one_or_nil(lua_State* L, bool yes) {
    if (yes)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

// The slot arguments or the function's own error raised; the model must be free.
SlotArgs spellbook_slot_or_raise(lua_State* L, std::string_view function) {
    return object::value_or_raise(L, spell_slot_args(L, function));
}

}  // namespace

// Any bad argument gives the same error text, naming the function. The error is returned rather
// than raised, so the caller decides when to raise it. The book in the result is one of the two
// constants, not a view into Lua's string, so it stays valid after the stack changes.
std::expected<SlotArgs, LuaError> spell_slot_args(lua_State* L, std::string_view function) {
    const std::unexpected<LuaError> invalid{LuaError{"Invalid spell slot in " + std::string(function)}};
    double t = 0;
    // The exact type is tested, not lua_isnumber, so that numeric text goes through
    // spellbook_decimal instead of Lua's own looser conversion.
    if (lua_type(L, 1) == LUA_TNUMBER) {
        t = lua_tonumber(L, 1);
    } else if (lua_type(L, 1) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 1, &length);
        const std::string_view text(bytes, length);
        if (!binding_abi::is_utf8(text)) return invalid;
        const std::optional<double> read = spellbook_decimal(toc::trim(text));
        if (!read) return invalid;
        t = *read;
    } else {
        return invalid;
    }
    std::string_view book;
    // Any number in second place means the spell book, whatever its value.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        book = book_spell;
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        const std::string_view text(bytes, length);
        if (!binding_abi::is_utf8(text)) return invalid;
        // Text that does not name the pet book falls back to the spell book instead of failing;
        // only a missing argument, another type or broken UTF-8 is an error.
        book = is_pet_book(text) ? book_pet : book_spell;
    } else {
        return invalid;
    }
    // trunc(-0.5) is -0, which is not below 0: 0.5 still reads as slot 1.
    const double h = std::trunc(t - 1);
    // NaN needs its own test because it compares false with both bounds and would reach the
    // integer conversion. The accepted range 0 to 1023 becomes slots 1 to 1024: 2.9 gives
    // trunc(1.9) = 1 and so slot 2, 1024.9 still gives slot 1024, and 1025 is refused.
    if (std::isnan(h) || h < 0 || h >= 1024) return invalid;
    return SlotArgs{uint32_t(h) + 1, book};
}

namespace {

// SPELLS_CHANGED runs its handlers nested inside the caller; the model is not borrowed meanwhile.
int update_spells(lua_State* L) {
    tick::fire_event_into(L, "SPELLS_CHANGED", {});
    return 0;
}

// Answers 1 without looking at the book, so an empty book gets the same answer.
int player_has_spells(lua_State* L) {
    lua_pushinteger(L, 1);
    return 1;
}

int get_num_spell_tabs(lua_State* L) {
    lua_pushinteger(L, lua_Integer(model::borrow(L)->spellbook->tabs.size()));
    return 1;
}

int get_spell_tab_info(lua_State* L) {
    // Unlike the slot functions, this takes whatever Lua itself converts to a number, numeric
    // strings included. The error is raised before the model is borrowed.
    if (!lua_isnumber(L, 1)) object::raise(L, "Usage: GetSpellTabInfo(index)");
    const int32_t index = binding_abi::wrapping_i32(lua_tonumber(L, 1));
    const model::ModelRef model = model::borrow(L);
    const std::vector<SpellTabView>& tabs = model->spellbook->tabs;
    // An index outside the tabs is no error: the script gets nil for name and texture but 0 for
    // offset and count, so arithmetic on those two still works. Testing against 1 first keeps
    // index 0 from reaching the subtraction below.
    if (index < 1 || size_t(index) > tabs.size()) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushinteger(L, 0);
        lua_pushinteger(L, 0);
        return 4;
    }
    const SpellTabView& tab = tabs[size_t(index) - 1];
    spellbook_push_text(L, tab.name);
    spellbook_push_optional(L, tab.texture);
    lua_pushnumber(L, lua_Number(tab.offset));
    lua_pushnumber(L, lua_Number(tab.spell_count));
    return 4;
}

int get_spell_name(lua_State* L) {
    const SlotArgs args = spellbook_slot_or_raise(L, "GetSpellName");
    const model::ModelRef model = model::borrow(L);
    const SpellSlotView* slot = find_slot(*model, args.slot, args.book);
    // Two nils mean there is no such slot. An existing slot without a rank answers an empty string
    // instead, so a script can tell the two apart.
    if (!slot) {
        lua_pushnil(L);
        lua_pushnil(L);
        return 2;
    }
    spellbook_push_text(L, slot->name);
    spellbook_push_text(L, slot->rank.value_or(std::string()));
    return 2;
}

int get_spell_texture(lua_State* L) {
    const SlotArgs args = spellbook_slot_or_raise(L, "GetSpellTexture");
    const model::ModelRef model = model::borrow(L);
    const SpellSlotView* slot = find_slot(*model, args.slot, args.book);
    // A slot past the end of the book and a slot without an icon both answer nil.
    spellbook_push_optional(L, slot ? slot->texture : std::nullopt);
    return 1;
}

int is_current_cast(lua_State* L) {
    const SlotArgs args = spellbook_slot_or_raise(L, "IsCurrentCast");
    const SpellSlotView* slot = find_slot(*model::borrow(L), args.slot, args.book);
    // An empty slot number answers nil just like a slot that is not current; only a malformed
    // argument raises.
    return spellbook_push_one_or_nil(L, slot && slot->current);
}

int get_spell_cooldown(lua_State* L) {
    const SlotArgs args = spellbook_slot_or_raise(L, "GetSpellCooldown");
    const double now = clock::now(L);
    // Stays empty when the book has no such slot; that case still goes through cooldown_answer, so
    // there is no separate early return to keep in step.
    std::optional<action::Cooldown> cooldown;
    if (const SpellSlotView* slot = find_slot(*model::borrow(L), args.slot, args.book)) cooldown = slot->cooldown;
    return action::push_cooldown(L, action::cooldown_answer(cooldown, now));
}

int is_spell_passive(lua_State* L) {
    const SlotArgs args = spellbook_slot_or_raise(L, "IsSpellPassive");
    const SpellSlotView* slot = find_slot(*model::borrow(L), args.slot, args.book);
    return spellbook_push_one_or_nil(L, slot && slot->passive);
}

int has_pet_spells(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const PetBookState& pet = model->pet_book;
    // The slots alone decide whether there are pet spells; a token without slots still answers two
    // nils.
    if (pet.slots.empty()) {
        lua_pushnil(L);
        lua_pushnil(L);
        return 2;
    }
    // Counts every slot, passive ones included.
    lua_pushnumber(L, lua_Number(pet.slots.size()));
    // Without a token of its own the pet book reports "PET", so the second result is a string
    // whenever the first is a number.
    spellbook_push_text(L, pet.token ? std::string_view(*pet.token) : std::string_view("PET"));
    return 2;
}

// A spell-book slot never reports autocast, whatever its view carries.
int get_spell_autocast(lua_State* L) {
    const SlotArgs args = spellbook_slot_or_raise(L, "GetSpellAutocast");
    const model::ModelRef model = model::borrow(L);
    const SpellSlotView* slot = is_pet_book(args.book) ? find_slot(*model, args.slot, args.book) : nullptr;
    // A slot outside the book, a spell-book slot and a pet slot without autocast data all end here
    // with two nils.
    if (!slot || !slot->autocast) {
        lua_pushnil(L);
        lua_pushnil(L);
        return 2;
    }
    // Allowed comes first, enabled second: a spell that may autocast but is switched off answers 1
    // and nil. One that is neither answers two nils, the same as a slot without autocast data.
    spellbook_push_one_or_nil(L, slot->autocast->autocast_allowed);
    spellbook_push_one_or_nil(L, slot->autocast->autocast_enabled);
    return 2;
}

}  // namespace

// Sets the two book constants first, then the functions. If a constant fails, the function returns
// at once: globals set before it remain and none of the functions is registered.
Step install(lua_State* L) {
    static constexpr std::pair<const char*, std::string_view> constants[] = {
        {"BOOKTYPE_SPELL", book_spell},
        {"BOOKTYPE_PET", book_pet},
    };
    for (const auto& [name, value] : constants) {
        // Creating the string and setting the global can both raise a Lua error, so they run
        // inside protect and a failure comes back as a Step.
        const Step set = protect(L, [&](lua_State* state) {
            lua_pushlstring(state, value.data(), value.size());
            lua_setglobal(state, name);
        });
        if (!set) return set;
    }
    // One table registers both sides of the spellbook: the queries above and the acting functions
    // from casting.cpp, such as cast_spell and pickup_spell_fn. A new function of either kind
    // needs an entry here before scripts can call it.
    static constexpr GlobalFunction functions[] = {
        {"UpdateSpells", &update_spells},
        {"PlayerHasSpells", &player_has_spells},
        {"GetNumSpellTabs", &get_num_spell_tabs},
        {"GetSpellTabInfo", &get_spell_tab_info},
        {"GetSpellName", &get_spell_name},
        {"GetSpellTexture", &get_spell_texture},
        {"IsCurrentCast", &is_current_cast},
        {"GetSpellCooldown", &get_spell_cooldown},
        {"IsSpellPassive", &is_spell_passive},
        {"CastSpell", &cast_spell},
        {"HasPetSpells", &has_pet_spells},
        {"GetSpellAutocast", &get_spell_autocast},
        {"ToggleSpellAutocast", &toggle_spell_autocast},
        {"CastSpellByName", &cast_spell_by_name},
        {"PickupSpell", &pickup_spell_fn},
        {"SpellStopCasting", &spell_stop_casting},
        {"SpellIsTargeting", &spell_is_targeting},
        {"SpellCanTargetUnit", &spell_can_target_unit},
        {"SpellStopTargeting", &spell_stop_targeting},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::spellbook
