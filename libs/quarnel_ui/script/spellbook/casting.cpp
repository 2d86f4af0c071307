// The spellbook's acting side: casts from a slot or by name and the stops go onto the shared
// script-call queue, pet autocast toggles onto their own queue, a picked-up spell onto the cursor.
// Nothing here acts on the world; the game side carries the requests out later in the frame.
#include <lua.hpp>

#include <charconv>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/spellbook/spellbook.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::spellbook {

namespace {

// The first run of decimal digits of a rank text; 0 without a rank or a digit. A run too long for
// 32 bits counts as the largest rank rather than wrapping to a small one.
uint32_t casting_rank_number(const std::optional<std::string>& rank) {
    if (!rank) return 0;
    const std::string_view text = *rank;
    const size_t first = text.find_first_of("0123456789");
    if (first == std::string_view::npos) return 0;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + first, text.data() + text.size(), value, 10);
    (void)end;
    return ec == std::errc::result_out_of_range ? UINT32_MAX : value;
}

}  // namespace

std::optional<SpellSlotView> resolve_spell_by_name(const SpellBookState& book, std::string_view text) {
    text = toc::trim(text);
    std::string_view name = text;
    std::optional<std::string_view> rank;
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        name = toc::trim(text.substr(0, open));
        rank = toc::trim(text.substr(open + 1, close - open - 1));
    }
    if (name.empty()) return std::nullopt;
    const SpellSlotView* best = nullptr;
    uint32_t best_rank = 0;
    for (const SpellSlotView& slot : book.slots) {
        if (slot.passive || !quarnel_bytes::ascii_iequals(slot.name, name)) continue;
        if (rank && !(slot.rank && quarnel_bytes::ascii_iequals(*slot.rank, *rank))) continue;
        const uint32_t number = casting_rank_number(slot.rank);
        if (!best || number >= best_rank) {
            best = &slot;
            best_rank = number;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

bool pickup_spell(model::Model& model, const SlotArgs& args) {
    if (model.cursor->payload) return false;
    const SpellSlotView* slot = find_slot(model, args.slot, args.book);
    if (!slot) return false;
    if (is_pet_book(args.book)) {
        const uint32_t type = (slot->action >> 24) & 0x3F;
        if (type < 1 || type > 7) return false;
        model.cursor->payload = cursor::payload::PetAction{slot->texture, 0, slot->action, slot->passive};
    } else {
        model.cursor->payload =
            cursor::payload::Spell{std::string(book_spell), slot->texture, args.slot, slot->spell_id, slot->passive};
    }
    cursor::queue_cursor_update(model);
    return true;
}

int cast_spell(lua_State* L) {
    const SlotArgs args = object::value_or_raise(L, spell_slot_args(L, "CastSpell"));
    const bool on_self = binding_abi::bool_or_default(L, 3, false);
    model::ModelMut model = model::borrow_mut(L);
    const SpellSlotView* slot = find_slot(*model, args.slot, args.book);
    if (!slot || slot->passive) return 0;
    if (is_pet_book(args.book))
        model->script_calls.push({calls::ScriptCall::CastPetSpell{slot->spell_id, on_self}});
    else
        model->script_calls.push({calls::ScriptCall::CastSpell{slot->spell_id, on_self}});
    return 0;
}

// The state does not change here: the game side toggles and stores the new state.
int toggle_spell_autocast(lua_State* L) {
    const SlotArgs args = object::value_or_raise(L, spell_slot_args(L, "ToggleSpellAutocast"));
    if (!is_pet_book(args.book)) return 0;
    model::ModelMut model = model::borrow_mut(L);
    const SpellSlotView* slot = find_slot(*model, args.slot, args.book);
    if (slot && slot->autocast && slot->autocast->autocast_allowed)
        model->pet_autocast_toggles.push_back(slot->spell_id);
    return 0;
}

// Always the spell book; an unknown name does nothing, silently.
int cast_spell_by_name(lua_State* L) {
    const int type = lua_type(L, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        object::raise(L, "bad argument #1 (string expected, got " + std::string(binding_abi::value_type_name(L, 1)) +
                             ")");
    }
    const std::string text = binding_abi::optional_string(L, 1).value_or(std::string());  // a number is its text
    const bool on_self = binding_abi::bool_or_default(L, 2, false);
    model::ModelMut model = model::borrow_mut(L);
    if (const std::optional<SpellSlotView> slot = resolve_spell_by_name(model->spellbook, text))
        model->script_calls.push({calls::ScriptCall::CastSpell{slot->spell_id, on_self}});
    return 0;
}

int pickup_spell_fn(lua_State* L) {
    const SlotArgs args = object::value_or_raise(L, spell_slot_args(L, "PickupSpell"));
    const bool picked = pickup_spell(*model::borrow_mut(L), args);
    lua_pushboolean(L, picked);
    return 1;
}

// The flag stays as fed: every call while it is set queues another stop.
int spell_stop_casting(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    if (!model->casting) {
        lua_pushnil(L);
        return 1;
    }
    model->script_calls.push({calls::ScriptCall::SpellStopCasting{}});
    lua_pushinteger(L, 1);
    return 1;
}

int spell_is_targeting(lua_State* L) {
    if (model::borrow(L)->spell_targeting)
        lua_pushboolean(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

int spell_can_target_unit(lua_State* L) {
    const std::string token =
        object::value_or_raise(L, binding_abi::string_arg(L, 1, "Usage: SpellCanTargetUnit(\"unit\")"));
    std::expected<std::optional<uint64_t>, LuaError> guid = std::optional<uint64_t>{};
    bool targetable = false;
    {
        const model::ModelRef model = model::borrow(L);
        guid = model->unit_guids->guid_of(token);
        targetable = guid && *guid && model->cursor->spell_targetable_units.contains(**guid);
    }
    if (!guid) object::raise(L, guid.error());
    if (targetable)
        lua_pushboolean(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

int spell_stop_targeting(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    if (!model->spell_targeting) {
        lua_pushnil(L);
        return 1;
    }
    model->script_calls.push({calls::ScriptCall::SpellStopTargeting{}});
    lua_pushinteger(L, 1);
    return 1;
}

}  // namespace quarnel_ui::script::spellbook
