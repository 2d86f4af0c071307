// The GameTooltip methods that put a spell into a tooltip, each naming the spell by the place the
// interface shows it: a spellbook slot, a form button, a pet-bar slot, a buff, a unit's aura, the
// tracking ability, a quest reward, an action-bar slot, a trainer service, a craft recipe.
// Each copies what it needs out of the model, lets go of it, and only then clears and writes.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/aura/aura.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "quarnel_ui/script/quest_log/quest_log.hpp"
#include "quarnel_ui/script/shapeshift/state.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/script/trainer/rows.hpp"
#include "quarnel_ui/script/tooltip_spell/methods.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"

namespace quarnel_ui::script::tooltip_spell {

namespace spell_methods {

// Resolves a place in the interface to a spell, item or macro and draws it on the tooltip passed
// as argument 1. The methods check their arguments, copy the subject out of the model and let that
// borrow end before handlers run or lines are appended, since those steps borrow the model again.
// Spell look-ups that yield a SpellPick go through show_pick to set_spell_by_id, while tracking
// and macros write their own lines. Failures travel as Step values until raise_if_failed turns
// them into Lua errors. install_methods stores the functions by name in a methods table.
constexpr tooltip::Rgba kMethodWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr tooltip::Rgba kMethodGold{1.0f, 0.8235294f, 0.0f, 1.0f};

void raise_if_failed(lua_State* L, const Step& step) {
    if (!step) object::raise(L, step.error());
}

// The binding's conversion error, counting `self` as argument 1 like the other tooltip methods.
[[noreturn]] void raise_type(lua_State* L, int index, const char* wanted) {
    object::raise_bad_argument(L, index,
                               fmt::format("{} expected, got {}", wanted, binding_abi::value_type_name(L, index)));
}

// A non-negative whole number (truncated); negative, non-numeric and missing ones raise the
// argument error.
uint64_t index_arg(lua_State* L, int index) {
    // lua_isnumber also accepts a string that converts to a number, so "3" works as 3.
    if (lua_gettop(L) < index || !lua_isnumber(L, index)) raise_type(L, index, "number");
    const double x = std::trunc(lua_tonumber(L, index));
    // Written as a negated comparison so that NaN is refused too. A value such as -0.5 has already
    // been cut to zero and passes.
    if (!(x >= 0.0)) object::raise_bad_argument(L, index, "number out of range");
    // The literal rounds to 2^64 as a double. Converting a double that large to uint64_t is
    // undefined, so it is saturated first.
    return x >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : uint64_t(x);
}

// The 1-based index of a button list where 0 reads as 1.
uint64_t first_for_zero(uint64_t index) { return index == 0 ? 1 : index; }

// The aura index of SetUnitBuff and SetUnitDebuff: integers as they are, other numbers cut toward
// zero and saturated, strings as whole decimal numbers with an optional sign; anything else 0.
int64_t aura_index(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER) return binding_abi::saturating_i64(lua_tonumber(L, index));
    if (type != LUA_TSTRING) return 0;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    const std::string_view digits(text, length);
    size_t at = 0;
    bool negative = false;
    // Only one sign is consumed, so "+-3" fails at the next character and reads as 0, as does a
    // sign standing alone.
    if (at < digits.size() && (digits[at] == '+' || digits[at] == '-')) negative = digits[at++] == '-';
    if (at == digits.size()) return 0;
    uint64_t magnitude = 0;
    for (; at < digits.size(); ++at) {
        const char c = digits[at];
        if (c < '0' || c > '9') return 0;
        // Checked before the multiplication so that it cannot wrap: 2^63 / 10 is
        // 922337203685477580, and ten times that plus one digit still fits in 64 bits.
        if (magnitude > (uint64_t(1) << 63) / 10) return 0;
        magnitude = magnitude * 10 + uint64_t(c - '0');
        // 2^63 itself is let through because it is the magnitude of the smallest int64_t; the sign
        // decides below whether it is usable.
        if (magnitude > (uint64_t(1) << 63)) return 0;
    }
    // The smallest value is returned directly, since +2^63 does not fit in int64_t and could not
    // be negated from there.
    if (negative) return magnitude == (uint64_t(1) << 63) ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
    // Without a minus sign 2^63 is out of range, so "9223372036854775808" reads as 0 while
    // "-9223372036854775808" is kept.
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return 0;
    return int64_t(magnitude);
}

void self_table(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) raise_type(L, 1, "table");
}

// A text argument: a string or a number as its text.
std::string text_arg(lua_State* L, int index) {
    const int type = lua_type(L, index);
    // Tests the type itself, so nil, booleans and tables raise an error and are not turned into
    // text.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) raise_type(L, index, "string");
    std::optional<std::string> text = binding_abi::optional_string(L, index);
    return text ? std::move(*text) : std::string();
}

// What a looked-up spell hands to set_spell_by_id.
struct SpellPick {
    uint32_t spell_id = 0;
    std::optional<std::string> placeholder{};
    RenderFlags flags{};
    std::optional<std::string> trailing{};
};

// An empty pick leaves the tooltip as it was, without clearing it. A pick with spell id 0 still
// goes through set_spell_by_id, which clears the content first.
int show_pick(lua_State* L, const std::optional<SpellPick>& pick) {
    if (pick) raise_if_failed(L, set_spell_by_id(L, 1, pick->spell_id, pick->placeholder, pick->flags, pick->trailing));
    return 0;
}

int set_spell(lua_State* L) {
    self_table(L);
    const uint32_t slot = cursor::args::u32(L, 2);
    std::optional<SpellPick> pick;
    // A number is not taken as a book name here. A missing, non-string or non-UTF-8 book, like an
    // unknown slot, leaves the pick empty and raises nothing.
    if (lua_type(L, 3) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 3, &length);
        const std::string_view book(text, length);
        if (binding_abi::is_utf8(book)) {
            const bool pet = spellbook::is_pet_book(book);
            const std::optional<spellbook::SpellSlotView> found = spellbook::book_slot(*model::borrow(L), slot, book);
            // The third flag tells the renderer that the slot came from the pet book; pet-bar
            // spells set it as well.
            if (found) pick = SpellPick{found->spell_id, found->name, RenderFlags{false, false, pet}, std::nullopt};
        }
    }
    return show_pick(L, pick);
}

int set_shapeshift(lua_State* L) {
    self_table(L);
    // Buttons count from 1 and 0 is read as 1, so the subtraction below cannot wrap. An index past
    // the list shows nothing.
    const uint64_t index = first_for_zero(index_arg(L, 2));
    std::optional<SpellPick> pick;
    {
        const model::ModelRef model = model::borrow(L);
        if (index <= model->shapeshift_forms.size()) {
            const shapeshift::StoredShapeshiftForm& form = model->shapeshift_forms[index - 1];
            pick = SpellPick{form.view.spell_id, form.view.name, RenderFlags{}, std::nullopt};
        }
    }
    return show_pick(L, pick);
}

int set_pet_action(lua_State* L) {
    self_table(L);
    const uint64_t index = first_for_zero(index_arg(L, 2));
    std::optional<SpellPick> pick;
    {
        const model::ModelRef model = model::borrow(L);
        const auto& slots = model->pet_bar->actions;
        if (index <= slots.size()) {
            const pet::PetActionView& action = slots[index - 1].view;
            // Token buttons and slots without a spell id leave the pick empty, so the tooltip
            // keeps its content.
            if (!action.is_token && action.spell)
                pick = SpellPick{*action.spell, action.name, RenderFlags{false, false, true}, std::nullopt};
        }
    }
    return show_pick(L, pick);
}

// Whole milliseconds between now and the expiry, rounded, within 0 ... 2^32 - 1.
uint32_t remaining_ms(double expires_at, double now) {
    const double ms = std::round((expires_at - now) * 1000.0);
    // Covers an expiry already past and also NaN. Otherwise, an expiry at 100.0 with now at
    // 87.6544 gives 12345.6, rounded to 12346.
    if (!(ms > 0.0)) return 0;
    // Saturates before the cast, because converting a double beyond the uint32_t range is
    // undefined.
    if (ms >= 4294967295.0) return 4294967295u;
    return uint32_t(ms);
}

int set_player_buff(lua_State* L) {
    self_table(L);
    const int64_t index = cursor::args::i64(L, 2);
    const double now = tooltip::now(L);
    std::optional<aura::AuraState> aura;
    {
        const model::ModelRef model = model::borrow(L);
        // This index counts from 0, unlike those of the form and pet buttons. The aura is copied,
        // so it stays valid after the borrow ends.
        if (index >= 0 && uint64_t(index) < model->player_auras.size()) aura = model->player_auras[size_t(index)];
    }
    // The pick starts with spell id 0 and is shown even when no aura is found, so an index out of
    // range still clears the tooltip's old content.
    SpellPick pick{0, std::nullopt, RenderFlags{true, false, false}, std::nullopt};
    if (aura) {
        pick.spell_id = aura->spell_id;
        pick.placeholder = aura->name;
        // Only an aura that runs out gets the remaining time as its trailing text. The text is
        // built after the borrow has ended.
        if (!aura->until_cancelled)
            pick.trailing =
                tooltip::duration_text(L, remaining_ms(aura->expires_at, now), "SPELL_TIME_REMAINING", true);
    }
    return show_pick(L, pick);
}

int set_unit_aura(lua_State* L) {
    self_table(L);
    const std::string unit = text_arg(L, 2);
    const int64_t index = aura_index(L, 3);
    // SetUnitBuff and SetUnitDebuff share this function; the closure value bound by set_method
    // tells them apart.
    const bool helpful = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    SpellPick pick{0, std::nullopt, RenderFlags{true, false, false}, std::nullopt};
    std::optional<LuaError> failed;
    {
        const model::ModelRef model = model::borrow(L);
        const std::expected<const std::vector<aura::AuraState>*, LuaError> auras = aura::auras_of(*model, unit);
        if (!auras) {
            // The error is copied out and raised only after the block has closed, so the model is
            // no longer borrowed at that point.
            failed = auras.error();
        } else if (*auras != nullptr) {
            // Zero and negative indexes mean the first match.
            const int64_t wanted = index < 2 ? 1 : index;
            int64_t seen = 0;
            for (const aura::AuraState& aura : **auras) {
                // Auras of the other kind are not counted. In a list of buff, debuff, buff,
                // SetUnitBuff with index 2 picks the third entry.
                if (aura.helpful != helpful) continue;
                if (++seen == wanted) {
                    pick.spell_id = aura.spell_id;
                    pick.placeholder = aura.name;
                    break;
                }
            }
        }
    }
    if (failed) object::raise(L, *failed);
    return show_pick(L, pick);
}

int set_tracking_spell(lua_State* L) {
    self_table(L);
    std::optional<aura::TrackingState> tracking;
    tracking = model::borrow(L)->tracking;
    const uint32_t spell_id = tracking ? tracking->spell_id : 0;
    const std::expected<FrameHandle, LuaError> frame = object::frame_handle_of(L, 1);
    if (!frame) object::raise(L, frame.error());
    // The mutable borrow is a temporary that ends with this statement, before the OnTooltipCleared
    // handler runs.
    tooltip::clear_content(*model::borrow_mut(L), *frame);
    raise_if_failed(L, tooltip::fire_cleared(L, *frame));
    // Looked up after the handler has run. When no view comes back, the tracking state's own name,
    // if it has one, is the only line.
    const std::optional<SpellTooltipView> view = spell_view_of(L, spell_id, false);
    if (view) {
        raise_if_failed(L, tooltip::append_line(L, 1, {view->name, kMethodGold}, std::nullopt, false));
        // The aura text is preferred and the spell description stands in when it is empty; with
        // both empty the tooltip shows the name alone.
        const std::string& text = view->aura_description.empty() ? view->description : view->aura_description;
        if (!text.empty()) raise_if_failed(L, tooltip::append_line(L, 1, {text, kMethodWhite}, std::nullopt, true));
    } else if (tracking && tracking->name) {
        raise_if_failed(L, tooltip::append_line(L, 1, {*tracking->name, kMethodGold}, std::nullopt, false));
    }
    // Comes last because the outcome depends on whether any line was written; with no tracking and
    // no view there is none.
    raise_if_failed(L, tooltip::show_or_hide_empty(L, *frame));
    return 0;
}

std::optional<RewardSpell> reward_of(const std::optional<quest::QuestRewardSpell>& spell) {
    if (!spell) return std::nullopt;
    return RewardSpell{spell->spell_id, spell->name};
}

int set_quest_reward_spell(lua_State* L) {
    self_table(L);
    std::optional<RewardSpell> reward;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->quest) reward = reward_of(model->quest->reward_spell);
    }
    // An absent reward is passed on too: set_reward_spell then clears the tooltip and finishes
    // with show_or_hide_empty, so the previous content does not stay.
    raise_if_failed(L, set_reward_spell(L, 1, reward));
    return 0;
}

int set_quest_log_reward_spell(lua_State* L) {
    self_table(L);
    std::optional<RewardSpell> reward;
    {
        const model::ModelRef model = model::borrow(L);
        if (const quest::QuestLogDetail* detail = quest_log::selected_detail(*model))
            reward = reward_of(detail->reward_spell);
    }
    raise_if_failed(L, set_reward_spell(L, 1, reward));
    return 0;
}

int set_trainer_service(lua_State* L) {
    self_table(L);
    const uint64_t index = index_arg(L, 2);
    std::optional<trainer::TooltipSubject> subject;
    // The second test matters where size_t is narrower than 64 bits, where a larger index could
    // not name a service.
    if (index != 0 && index <= std::numeric_limits<size_t>::max()) {
        const std::optional<trainer::TrainerService> service = trainer::service(*model::borrow(L), index);
        if (service) subject = service->tooltip_subject();
    }
    if (!subject) return 0;
    // A service may teach a spell or concern an item, and the id is read in the matching id space.
    // Without a subject the function has already returned with the tooltip untouched.
    if (subject->is_spell)
        raise_if_failed(L, set_spell_by_id(L, 1, subject->id, std::nullopt, RenderFlags{false, false, subject->pet_book},
                                           std::nullopt));
    else
        raise_if_failed(L, tooltip_item::render_by_id(L, 1, subject->id, std::nullopt, false, 0));
    return 0;
}

int set_craft_spell(lua_State* L) {
    self_table(L);
    const uint64_t index = index_arg(L, 2);
    std::optional<craft::CraftRecipe> recipe;
    {
        const model::ModelRef model = model::borrow(L);
        // The index counts from 1, and 0 is refused before the subtraction, unlike the form
        // buttons where it means the first. The recipe is copied because it is used after the
        // borrow.
        if (model->craft && index != 0 && index <= model->craft->recipes.size())
            recipe = model->craft->recipes[size_t(index - 1)];
    }
    if (!recipe) return 0;
    if (recipe->product_is_spell)
        raise_if_failed(L, set_spell_by_id(L, 1, recipe->product_id, std::nullopt, RenderFlags{}, std::nullopt));
    else
        raise_if_failed(L, tooltip_item::render_by_id(L, 1, recipe->product_id, std::nullopt, false, 0));
    return 0;
}

void show_macro(lua_State* L, uint32_t macro) {
    const std::expected<FrameHandle, LuaError> frame = object::frame_handle_of(L, 1);
    if (!frame) object::raise(L, frame.error());
    std::optional<std::string> name;
    {
        const model::ModelMut model = model::borrow_mut(L);
        tooltip::clear_content(*model, *frame);
        // The name is moved out and the content cleared under one borrow, which must end before
        // the handler call below. An unknown macro leaves no name, so the tooltip ends up without
        // lines.
        if (std::optional<macros::MacroView> found = model->macros->get(macro)) name = std::move(found->name);
    }
    raise_if_failed(L, tooltip::fire_cleared(L, *frame));
    if (name) raise_if_failed(L, tooltip::append_line(L, 1, {*name, kMethodWhite}, std::nullopt, false));
    raise_if_failed(L, tooltip::show_or_hide_empty(L, *frame));
}

int set_action(lua_State* L) {
    self_table(L);
    const uint32_t slot = cursor::args::u32(L, 2);
    std::optional<action::ActionSlot> action;
    {
        const model::ModelRef model = model::borrow(L);
        const auto& slots = *model->action_slots;
        if (const auto found = slots.find(slot); found != slots.end()) action = found->second;
    }
    // An empty action slot leaves the tooltip alone, whereas an unknown macro in a filled slot
    // clears it.
    if (!action) return 0;
    // The kind decides what the id refers to: 0 a spell, 64 a macro, 128 an item. Any other kind
    // draws nothing and leaves the tooltip unchanged.
    switch (action->kind) {
        case 0:
            raise_if_failed(
                L, set_spell_by_id(L, 1, action->id, std::nullopt, RenderFlags{false, true, false}, std::nullopt));
            break;
        case 64:
            show_macro(L, action->id);
            break;
        case 128:
            raise_if_failed(L, tooltip_item::render_by_id(L, 1, action->id, std::nullopt, false, 0));
            break;
        default:
            break;
    }
    return 0;
}

// t[name] = f, run in protected mode by the installer (a failed allocation comes back as an error).
int store_method(lua_State* L) {
    // The protected call starts a fresh stack with the table at 1, the name at 2 and the function
    // at 3; lua_settable pops the last two.
    lua_settable(L, 1);
    return 0;
}

// `methods` has to be an absolute stack index: store_method is pushed before the table is copied,
// so -1 would by then name that function.
Step set_method(lua_State* L, int methods, const char* name, lua_CFunction fn, std::optional<bool> helpful) {
    lua_pushcfunction(L, store_method);
    lua_pushvalue(L, methods);
    lua_pushstring(L, name);
    // A present value, false included, becomes upvalue 1 of the closure that set_unit_aura reads;
    // the other methods are stored without upvalues.
    if (helpful) {
        lua_pushboolean(L, *helpful);
        lua_pushcclosure(L, fn, 1);
    } else {
        lua_pushcfunction(L, fn);
    }
    return pcall_step(L, 3);
}

}  // namespace spell_methods

Step install_methods(lua_State* L, int methods) {
    using namespace spell_methods;
    struct Entry {
        const char* name;
        lua_CFunction fn;
        std::optional<bool> helpful;
    };
    const Entry entries[] = {
        {"SetSpell", set_spell, std::nullopt},
        {"SetShapeshift", set_shapeshift, std::nullopt},
        {"SetPetAction", set_pet_action, std::nullopt},
        {"SetPlayerBuff", set_player_buff, std::nullopt},
        {"SetUnitBuff", set_unit_aura, true},
        {"SetUnitDebuff", set_unit_aura, false},
        {"SetTrackingSpell", set_tracking_spell, std::nullopt},
        {"SetQuestRewardSpell", set_quest_reward_spell, std::nullopt},
        {"SetQuestLogRewardSpell", set_quest_log_reward_spell, std::nullopt},
        {"SetAction", set_action, std::nullopt},
        {"SetTrainerService", set_trainer_service, std::nullopt},
        {"SetCraftSpell", set_craft_spell, std::nullopt},
    };
    // Stops at the first failure and returns it; methods stored before that stay in the table.
    for (const Entry& entry : entries)
        if (Step set = set_method(L, methods, entry.name, entry.fn, entry.helpful); !set) return set;
    return {};
}

}  // namespace quarnel_ui::script::tooltip_spell
