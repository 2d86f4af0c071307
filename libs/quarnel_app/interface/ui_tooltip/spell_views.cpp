/*
 * Builds the tooltip strings for a list of spell ids and records, next to each set, the inputs the
 * strings came from. build_views makes one ViewBuilder per known id; its constructor fixes the
 * caster level, and build() then runs the text methods one after another. Those methods add to the
 * shared deps_ record as they go, so the record is complete only once build() has returned.
 * Dependencies are mostly noted before the early returns for missing data, so that a line left out
 * today can still be rebuilt when its input turns up. The reagent memory is updated from the
 * finished record before that record is moved into the book's map.
 */
#include "quarnel_app/interface/ui_tooltip/spell_views.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/usable.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_script/token_printf.hpp"
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/tokens.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_tooltip::spell_feed {

namespace views_detail {

using quarnel_formats::spells::SpellDisplay;
using quarnel_ui::strings::Arg;

// Attribute bits the lines read.
constexpr uint32_t kRangedShot = 0x2;             // attributes
// Masks of two bits are tested with != 0 below, so either bit alone is enough.
constexpr uint32_t kNextSwing = 0x4 | 0x400;      // attributes
constexpr uint32_t kChanneled = 0x4 | 0x40;       // attributes_ex
constexpr uint32_t kKeepsAutoAttack = 0x20000;    // attributes_ex2
constexpr uint32_t kFormNotNeeded = 0x80000;      // attributes_ex2
constexpr uint32_t kHandsOnly = 0x400 | 0x1000000;  // attributes_ex3: main hand or off hand
constexpr uint32_t kRangeHidden = 0x40000000;     // attributes_ex3
constexpr uint32_t kTargetsItem = 0x10;           // target flags

// First effects.
constexpr uint32_t kEffectDodge = 20, kEffectParry = 22, kEffectBlock = 23;
constexpr uint32_t kEffectTradeSkill = 47, kEffectAttack = 78;

// Code below casts power_type to int32_t before comparing, so a 32-bit 0xFFFFFFFE counts as
// kPowerHealth.
constexpr int32_t kPowerHealth = -2, kPowerMana = 0, kPowerRage = 1, kPowerHappiness = 4;

// The global string of the key filled with the arguments, as a braced list.
std::optional<std::string> keyed(const quarnel_ui::strings::Lookup& global, std::string_view key,
                                 std::initializer_list<Arg> args = {}) {
    // The span points into the temporary array behind the braced list, which lives only until the
    // caller's full expression ends; it must not be stored.
    return ui_tooltip::keyed(global, key, std::span<const Arg>(args.begin(), args.size()));
}

// Fixed English words rather than global strings. The default covers -2 as well as numbers with no
// case of their own.
std::string_view power_name(int32_t power_type) {
    switch (power_type) {
        case 0: return "Mana";
        case 1: return "Rage";
        case 2: return "Focus";
        case 3: return "Energy";
        case 4: return "Happiness";
        default: return "Health";
    }
}

// The test comes before the multiplication because unsigned overflow would wrap to a small number.
// 858993459 * 5 is exactly 4294967295 and still fits; 858993460 gives the maximum instead.
uint32_t saturating_times_five(uint32_t v) {
    return v > std::numeric_limits<uint32_t>::max() / 5 ? std::numeric_limits<uint32_t>::max() : v * 5;
}

// One view of one spell, its lines in the order they are made.
class ViewBuilder {
public:
    // The spell's own family flags start the modifier dependency, and substitute() later adds
    // those of other spells that the text refers to. The level is set in the body, when the
    // members caster_level() reads are already in place.
    ViewBuilder(const SpellDisplay& spell, const ui_action::Spells& spells, const ViewInputs& in, bool for_pet)
        : spell_(spell), spells_(spells), in_(in), pet_(for_pet) {
        if (in_.modifiers->applies(spell_)) deps_.mods = spell_.family_flags;
        level_ = caster_level();
    }

    // The cost is worked out first because the cast time line needs it too: a zero cast time is
    // worded differently for a mana spell that costs something. Call it once per builder, then
    // read deps().
    SpellTooltipView build() {
        SpellTooltipView v;
        const uint32_t cost = cost_value();
        v.cost = cost_text(cost);
        v.range = range_text();
        v.cast_time = cast_time_text(cost);
        v.cooldown = cooldown_text();
        v.required_form = required_form_text();
        v.in_required_form = in_form();
        v.equipped_item = equipped_item_text();
        v.equipped_item_met = item_fits();
        v.statistic = chance_text();
        v.reagents = reagents_text();
        v.name = spell_.name;
        v.rank = spell_.rank;
        if (const std::string* dispel = spells_.catalog.dispel_name(spell_)) v.dispel_type = *dispel;
        if (spell_.description) v.description = substitute(*spell_.description, false);
        if (spell_.aura_description) v.aura_description = substitute(*spell_.aura_description, true);
        return v;
    }

    // Mutable on purpose: build_views moves the record out of the builder when it has finished
    // with it.
    Deps& deps() { return deps_; }

private:
    bool player_mode() const { return !pet_; }
    const ObjectFields* caster_fields() const { return pet_ ? in_.pet_fields : in_.player; }

    // The level per-level values scale with: the player's, or the pet's capped at the spell's maximum.
    uint32_t caster_level() const {
        // Missing player fields or a missing level count as level 0, so the view is still built.
        if (player_mode()) return in_.player ? in_.player->unit_level().value_or(0) : 0;
        if (!in_.pet_fields) return 0;
        // The pet's level times five is what skill_level takes; level 60 passes 300.
        return spell_.skill_level(saturating_times_five(in_.pet_fields->unit_level().value_or(0)));
    }

    // The base stat behind a percentage cost depends on the power type: health costs note base
    // health, mana costs note base mana, and other powers note neither. Without player fields the
    // plain mana_cost is shown, while an unknown pet yields 0.
    uint32_t cost_value() {
        const auto power_type = static_cast<int32_t>(spell_.power_type);
        if (player_mode()) {
            if (spell_.mana_cost_per_level != 0) deps_.stats |= kStatLevel;
            if (spell_.mana_cost_percent != 0 && power_type == kPowerHealth) deps_.stats |= kStatBaseHealth;
            if (spell_.mana_cost_percent != 0 && power_type == kPowerMana) deps_.stats |= kStatBaseMana;
            return in_.player ? spell::usable::power_cost(spell_, *in_.player, *in_.modifiers) : spell_.mana_cost;
        }
        if (!in_.pet_fields) return 0;
        // A pet's spell costs per level from the spell's own level.
        return spell::usable::power_cost_at(spell_, level_, spell_.spell_level,
                                            in_.pet_fields->unit_base_mana().value_or(0),
                                            in_.pet_fields->unit_base_health().value_or(0), *in_.modifiers);
    }

    std::optional<std::string> cost_text(uint32_t cost) const {
        // A cost of 0 still gives a line when there is a cost per second, such as "0 Mana, plus 5
        // per sec".
        if (cost == 0 && spell_.mana_per_second == 0) return std::nullopt;
        const auto power_type = static_cast<int32_t>(spell_.power_type);
        // Rage and happiness are held in finer units than are displayed. A rage cost of 150 prints
        // "15 Rage", and so does 155, since the integer division drops the remainder. The same
        // divisor applies to the cost per second.
        const uint32_t d = power_type == kPowerRage ? 10 : power_type == kPowerHappiness ? 1000 : 1;
        std::string text = fmt::format("{} {}", cost / d, power_name(power_type));
        if (spell_.mana_per_second != 0) text += fmt::format(", plus {} per sec", spell_.mana_per_second / d);
        return text;
    }

    std::optional<std::string> range_text() {
        if ((spell_.attributes & kNextSwing) != 0 || (spell_.attributes_ex3 & kRangeHidden) != 0) return std::nullopt;
        const auto* row = spells_.range(spell_);
        // Noted before the range is computed, so the dependency stands even if no line results.
        if (player_mode() && row && (row->flags & 1u) != 0) deps_.range = true;
        namespace ranges = quarnel_formats::spells::ranges;
        const ranges::RangeBody caster =
            in_.caster.body().value_or(ranges::RangeBody{in_.caster.combat_reach, 0, 0, 0, false});
        const ranges::RangeTargets targets{std::nullopt, in_.target ? in_.target->body() : std::nullopt};
        // An absent target is passed on as nullopt. The negated comparison that follows also
        // rejects NaN, which a plain <= 0 test would let through.
        const auto range = in_.modifiers->min_max_range(spell_, row, caster, targets);
        if (!range || !(range->second > 0.0f)) return std::nullopt;
        // The current rounding mode rounds half to even.
        const auto lo = static_cast<int64_t>(std::nearbyint(range->first));
        const auto hi = static_cast<int64_t>(std::nearbyint(range->second));
        // The minimum is tested after rounding: 8 and 25 give "8-25", while 0.4 and 30 give just
        // "30".
        const std::string shown = lo > 0 ? fmt::format("{}-{}", lo, hi) : fmt::format("{}", hi);
        return keyed(in_.global, "SPELL_RANGE", {Arg::S(shown)});
    }

    // The sign of the time picks the wording: positive prints a duration, negative is instant at
    // once, and exactly zero goes on to the attribute checks. Those checks run in order, so a
    // spell with both the next-swing and channeled bits reads as next swing.
    std::optional<std::string> cast_time_text(uint32_t cost) {
        if (spell_.passive || spell_.effect_kinds[0] == kEffectTradeSkill || spell_.effect_kinds[0] == kEffectAttack)
            return std::nullopt;
        const auto* row = spells_.cast_times.get(spell_.cast_time_id);
        if (player_mode() && row && row->per_level_ms != 0) deps_.stats |= kStatLevel;
        // The unclamped time is needed here, because clamping at zero would lose the difference
        // between negative and zero.
        const int32_t time = spells_.cast_time_unclamped_ms(spell_, level_, in_.modifiers);
        if (time > 0) {
            // 1500 ms is passed as 1.5 seconds; 60000 ms is the first value shown in minutes, as
            // 1.0.
            if (time < 60000) return keyed(in_.global, "SPELL_CAST_TIME_SEC", {Arg::F(time / 1000.0)});
            return keyed(in_.global, "SPELL_CAST_TIME_MIN", {Arg::F(time / 60000.0)});
        }
        if (time < 0) return keyed(in_.global, "SPELL_CAST_TIME_INSTANT");
        if ((spell_.attributes & kNextSwing) != 0) return keyed(in_.global, "SPELL_ON_NEXT_SWING");
        if ((spell_.attributes & kRangedShot) != 0) return keyed(in_.global, "SPELL_ON_NEXT_RANGED");
        if ((spell_.attributes_ex & kChanneled) != 0) return keyed(in_.global, "SPELL_CAST_CHANNELED");
        // Only a mana spell with a cost above zero gets the ordinary instant text; a free one, or
        // one using another power, gets the no-mana variant.
        if (static_cast<int32_t>(spell_.power_type) == kPowerMana && cost > 0)
            return keyed(in_.global, "SPELL_CAST_TIME_INSTANT");
        return keyed(in_.global, "SPELL_CAST_TIME_INSTANT_NO_MANA");
    }

    std::optional<std::string> cooldown_text() {
        uint32_t extra = 0;
        // A shot waits for the ranged weapon's swing as well.
        if ((spell_.attributes & kRangedShot) != 0 && (spell_.attributes_ex2 & kKeepsAutoAttack) == 0) {
            // Noted for the pet's book too, because the attack time is read from the player's
            // fields in both modes.
            deps_.stats |= kStatRangedAttackTime;
            extra = in_.player ? in_.player->unit_ranged_attack_time().value_or(0) : 0;
        }
        const auto [recovery, category] = in_.modifiers->spell_cooldowns(spell_, extra);
        // The longer of the two decides: a recovery of 6000 ms and a category cooldown of 10000 ms
        // show as 10 seconds.
        const uint32_t cooldown = std::max(recovery, category);
        if (cooldown == 0) return std::nullopt;
        const double seconds = cooldown / 1000.0;
        if (seconds < 60.0) return keyed(in_.global, "SPELL_RECAST_TIME_SEC", {Arg::F(seconds)});
        return keyed(in_.global, "SPELL_RECAST_TIME_MIN", {Arg::F(seconds / 60.0)});
    }

    std::optional<std::string> required_form_text() {
        if (spell_.form_mask == 0) return std::nullopt;
        // Noted ahead of the kFormNotNeeded return because in_form() compares the form whatever
        // that attribute says.
        if (player_mode()) deps_.form = true;
        if ((spell_.attributes_ex2 & kFormNotNeeded) != 0) return std::nullopt;
        std::vector<std::string_view> names;
        // Bit n stands for form id n + 1, so a mask of 0x5 names forms 1 and 3. Forms that are
        // unknown or have no name are skipped, and if none remain there is no line.
        for (uint32_t bit = 0; bit < 32; ++bit) {
            if ((spell_.form_mask >> bit & 1u) == 0) continue;
            const auto* form = spells_.forms.get(bit + 1);
            if (form && !form->name.empty()) names.push_back(form->name);
        }
        if (names.empty()) return std::nullopt;
        return keyed(in_.global, "SPELL_REQUIRED_FORM", {Arg::S(fmt::format("{}", fmt::join(names, ", ")))});
    }

    // Without the caster's fields, or for a spell that needs no form, the requirement counts as met.
    bool in_form() const {
        if (spell_.form_mask == 0 || !caster_fields()) return true;
        const uint8_t form = in_.form;
        // Form 0 never meets a requirement. The upper bound keeps the shift below 32, beyond which
        // it would be undefined; form 3 tests bit 2.
        return form != 0 && form <= 32 && (spell_.form_mask >> (form - 1) & 1u) != 0;
    }

    std::optional<std::string> equipped_item_text() {
        if ((spell_.target_flags & kTargetsItem) != 0) return std::nullopt;
        // The class is compared as a signed number: a negative one means no item is needed, while
        // class 0 is a real requirement.
        const bool needs_item = static_cast<int32_t>(spell_.equipped_item_class) >= 0;
        if (player_mode() && needs_item && spell_.equipped_item_subclass_mask != 0) {
            // The equipment is noted before the name lookup can fail, because item_fits() depends
            // on it even when there is no text. Spells limited to the hands watch only the hand
            // slots, which spares rebuilds for other gear.
            deps_.equip |= (spell_.attributes_ex3 & kHandsOnly) != 0 ? kHandSlots : kAllEquipSlots;
            deps_.disarmed = true;
        }
        if (!needs_item || !in_.subclasses) return std::nullopt;
        const auto name =
            in_.subclasses->catalog.requirement_name(spell_.equipped_item_class, spell_.equipped_item_subclass_mask);
        if (!name) return std::nullopt;
        return keyed(in_.global, "SPELL_EQUIPPED_ITEM", {Arg::S(*name)});
    }

    // The pet's book and a missing player both count as met. Objects and items are dereferenced
    // without a check, which relies on build_views having refused null ones.
    bool item_fits() const {
        if (!player_mode() || !in_.player) return true;
        const auto* objects = in_.objects;
        // Turns an item GUID into its update fields, or null when the object is not held.
        const spell::usable::StoreOf store_of = [objects](uint64_t guid) -> const ObjectFields* {
            const auto* store = objects->object(guid);
            return store ? &store->fields : nullptr;
        };
        return spell::usable::equipped_item_fits(spell_, *in_.player, store_of, *in_.items, in_.commands);
    }

    std::optional<std::string> chance_text() {
        std::optional<Chance::Kind> chance;
        std::string_view word;
        const uint32_t effect = spell_.effect_kinds[0];
        // The first effect alone decides. Dodge, parry and block count only on passive spells; the
        // attack effect has no such condition.
        if (effect == kEffectDodge && spell_.passive) chance = Chance::Dodge, word = "dodge";
        else if (effect == kEffectParry && spell_.passive) chance = Chance::Parry, word = "parry";
        else if (effect == kEffectBlock && spell_.passive) chance = Chance::Block, word = "block";
        else if (effect == kEffectAttack) chance = Chance::Crit, word = "crit";
        if (!chance) return std::nullopt;
        // One bit per chance kind, set before the player is looked at, so a view built without the
        // value can be made again once it exists.
        deps_.chances |= uint8_t(1u << *chance);
        if (!in_.player) return std::nullopt;
        const auto value = Chance::read(*chance, *in_.player);
        if (!value) return std::nullopt;
        // Two decimals are always printed: a value of 5 for dodge reads "5.00% chance to dodge".
        return fmt::format("{:.2f}% chance to {}", *value, word);
    }

    std::optional<std::string> reagents_text() {
        std::vector<std::string> labels;
        for (const auto& reagent : spell_.reagents) {
            if (reagent.item == 0) continue;
            // Recorded before the template lookup, since a reagent whose name is still unknown
            // must be watched as well.
            deps_.add_reagent(reagent.item);
            const auto* info = in_.items->template_of(reagent.item, 0, in_.commands);
            // Left out until its template arrives; the reagent memory sees it arrive.
            if (!info) continue;
            // The count is shown only above one: three of an item named Feather read "Feather
            // (3)".
            std::string label = reagent.count > 1 ? fmt::format("{} ({})", info->name, reagent.count) : info->name;
            // The label turns red when fewer are carried than one cast needs. Without player
            // fields nothing can be counted, so the label stays plain.
            if (in_.player &&
                ui_items::count_of(*in_.player, *in_.objects, reagent.item, ui_items::Scope::carried()) < reagent.count)
                label = fmt::format("|cffff2020{}|r", label);
            labels.push_back(std::move(label));
        }
        if (labels.empty()) return std::nullopt;
        return fmt::format("Reagents: {}", fmt::join(labels, ", "));
    }

    // The caster's value for a spell's skill-scaled numbers.
    uint32_t caster_value(uint32_t spell) {
        if (pet_) return in_.pet_fields ? saturating_times_five(in_.pet_fields->unit_level().value_or(0)) : 0;
        if (!in_.skill_lines) return 0;
        const auto line = in_.skill_lines->spell_to_line(spell);
        if (!line) return 0;
        // Added before the value is read, so that a skill now at 0 is still watched.
        deps_.add_skill_line(*line);
        // A line id past 16 bits cannot sit in a skill slot.
        if (*line > UINT16_MAX) return 0;
        return static_cast<uint32_t>(spell::skill_line_value(in_.player, uint16_t(*line)));
    }

    // The callbacks capture this and record what the text asks for while the tokens are being
    // replaced. The context is local, so they are not used after the call returns.
    std::string substitute(const std::string& text, bool aura) {
        namespace tokens = quarnel_formats::spells::tokens;
        tokens::TokenContext ctx;
        ctx.durations = &spells_.durations;
        ctx.radii = &spells_.radii;
        ctx.ranges = &spells_.ranges;
        ctx.caster_value = [this](uint32_t spell) { return caster_value(spell); };
        ctx.spell_lookup = [this](uint32_t id) -> const SpellDisplay* {
            const SpellDisplay* other = spells_.get(id);
            // A text may quote another spell's numbers. If modifiers apply to that spell, its
            // family flags join the record, or a change to them would leave this text stale.
            if (other && in_.modifiers->applies(*other)) deps_.mods |= other->family_flags;
            return other;
        };
        ctx.home_text = [this]() {
            // The home name becomes a dependency only for texts that really ask for it.
            deps_.home = true;
            return in_.home_name;
        };
        ctx.global_string = in_.global;
        ctx.printf = [](std::string_view format, std::span<const tokens::TokenNumber> args) {
            return ui_script::token_printf(format, args);
        };
        ctx.mods = in_.modifiers;
        // Aura texts are substituted with suppress_mods set, plain descriptions without it.
        ctx.suppress_mods = aura;
        return tokens::substitute(text, spell_, ctx);
    }

    // The spell, the table and the inputs are borrowed and must outlive the builder; build_views
    // keeps it inside one loop step.
    const SpellDisplay& spell_;
    const ui_action::Spells& spells_;
    const ViewInputs& in_;
    bool pet_;
    uint32_t level_ = 0;
    Deps deps_{};
};

// New reagents join the memory with their present count and whether their template is held.
void remember_reagents(const Deps& deps, const ViewInputs& in, ReagentMemory& memory) {
    for (const uint32_t entry : deps.reagents) {
        // A reagent already in the memory keeps its recorded state here; only new entries take the
        // present count.
        if (memory.contains(entry)) continue;
        const uint32_t carried =
            in.player ? ui_items::count_of(*in.player, *in.objects, entry, ui_items::Scope::carried()) : 0;
        memory.emplace(entry, ReagentState{carried, in.items->template_of(entry, 0, in.commands) != nullptr});
    }
}

}  // namespace views_detail

BuiltViews build_views(std::span<const uint32_t> ids, const ui_action::Spells& spells, const ViewInputs& inputs,
                       SpellFeedMemory& memory, bool for_pet) {
    BuiltViews out;
    // Without one of the required sources nothing is built and the memory stays untouched.
    if (!inputs.objects || !inputs.items || !inputs.modifiers) return out;
    // Each book has its own dependency map, while the reagent memory is shared by both.
    DepsMap& deps_map = for_pet ? memory.pet_deps : memory.player_deps;
    for (const uint32_t id : ids) {
        const auto* spell = spells.get(id);
        if (!spell) continue;
        views_detail::ViewBuilder builder(*spell, spells, inputs, for_pet);
        SpellTooltipView view = builder.build();
        views_detail::remember_reagents(builder.deps(), inputs, memory.reagents);
        out.emplace_back(id, std::move(view));
        // The move comes last because remember_reagents still reads the record. Assigning replaces
        // the old entry whole, so inputs the new view no longer reads are dropped.
        deps_map.insert_or_assign(id, std::move(builder.deps()));
    }
    return out;
}

}  // namespace quarnel_app::ui_tooltip::spell_feed
