/*
 * Turns melee impacts and missile misses into spawn messages, dropping each one that should stay
 * silent. Both systems take the same path: a victim who is the player is skipped, the attacker is
 * classed by `source_of`, `shown_as` applies the switches and picks a colour, and only then is the
 * wording chosen. The functions that decide are pure and take plain values, so the systems only
 * gather data from the world. Neither system calls `spell_text`, which follows the same category
 * numbers.
 */
#include "quarnel_app/game/combat_text/law.hpp"

#include <array>

#include <fmt/format.h>

#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::combat_text::law {

namespace {

// Bits of a swing's `hit_info`. The critical bit counts only when damage is above zero, the other
// two only when it is zero.
constexpr uint32_t kHitAbsorb = 0x20, kHitResist = 0x40, kHitCritical = 0x80;
// Counted from 1 like the codes themselves, so it means index 9 of `kMissWords`; reordering that
// table means changing this too.
constexpr uint8_t kAbsorbCode = 10;

// Indexed by miss code minus one. Codes 7 and 8 share "Immune", so the repeat must stay or later
// words shift.
constexpr std::array<std::string_view, 11> kMissWords{"Miss",   "Resist", "Dodge",   "Parry",  "Block",  "Evade",
                                                      "Immune", "Immune", "Deflect", "Absorb", "Reflect"};

// The victim states that name an avoidance: dodge, parry, block, evade, immune, deflect. An
// interrupt (4) and anything else fall through to the numbers.
std::optional<std::string_view> avoidance_word(uint32_t victim_state) {
    switch (victim_state) {
        case 2: return "Dodge";
        case 3: return "Parry";
        case 5: return "Block";
        case 6: return "Evade";
        case 7: return "Immune";
        case 8: return "Deflect";
        default: return std::nullopt;
    }
}

// An attacker without an object store passes a null pointer on, and so ends as other unless it is
// the player's own unit.
uint8_t source_of(engine::Entity attacker, const engine::Option<engine::Res<net::SelfGuid>>& self_guid,
                  const SelfUnits& self, const UnitStores& stores) {
    const std::optional<uint64_t> guid = self_guid ? (*self_guid).get().guid : std::nullopt;
    const auto store = stores.get(attacker);
    return source_class(self.contains(attacker), guid, store ? &std::get<0>(*store) : nullptr);
}

}  // namespace

// The player test needs no GUID, so own hits are classed correctly even before the GUID is known;
// pet hits count as other until then.
uint8_t source_class(bool is_player, std::optional<uint64_t> self_guid, const net::ObjectStore* attacker) {
    if (is_player) return kOwnSource;
    if (self_guid && attacker) {
        if (attacker->fields.unit_summoned_by() == self_guid) return kPetSource;
        if (attacker->fields.unit_created_by() == self_guid) return kPetSource;
    }
    return kOtherSource;
}

std::optional<std::string_view> miss_word(uint8_t code) {
    // Code 0 must be refused here, as the subtraction below would otherwise index before the
    // table.
    if (code < 1 || code > kMissWords.size()) return std::nullopt;
    return kMissWords[code - 1];
}

// Order decides: 120 dealt with 30 absorbed gives "120", and the absorbed part goes unmentioned.
// With 0, 0 and -20 there is no text.
std::optional<SpellText> spell_text(uint32_t amount, uint32_t absorbed, int32_t resisted, bool critical) {
    if (amount != 0) return SpellText{uint8_t(critical ? 2 : 0), fmt::to_string(amount)};
    if (absorbed != 0) return SpellText{1, "Absorb"};
    if (resisted > 0) return SpellText{3, "Resist"};
    return std::nullopt;
}

SpellText melee_text(uint32_t victim_state, uint32_t hit_info, uint32_t damage) {
    // The word wins over any damage: state 5 with 40 damage gives "Block". State 4 has no word, so
    // 40 damage shows as "40".
    if (const auto word = avoidance_word(victim_state)) return SpellText{3, std::string(*word)};
    if (damage > 0) return SpellText{uint8_t((hit_info & kHitCritical) ? 2 : 0), fmt::to_string(damage)};
    // Reached only at zero damage; with both bits set (0x60) the absorption is named, not the
    // resist.
    if (hit_info & kHitAbsorb) return SpellText{1, "Absorb"};
    if (hit_info & kHitResist) return SpellText{3, "Resist"};
    return SpellText{3, "Miss"};
}

std::optional<SpellText> missile_text(uint8_t code) {
    const auto word = miss_word(code);
    if (!word) return std::nullopt;
    return SpellText{uint8_t(code == kAbsorbCode ? 1 : 3), std::string(*word)};
}

std::optional<Shown> shown_as(uint8_t source, bool melee_style, const DamageTextGates& gates) {
    // `combat_damage` is the master switch: when off, it silences the pet as well, whatever the
    // two pet switches say.
    if (source == kOtherSource || !gates.combat_damage) return std::nullopt;
    if (source == kPetSource) {
        if (melee_style) return gates.pet_melee_damage ? std::optional(Shown{kPetColour}) : std::nullopt;
        return gates.pet_spell_damage ? std::optional(Shown{kSpellColour}) : std::nullopt;
    }
    // An empty `Shown` still means the text is shown, in its category's colour; only nullopt hides
    // it.
    return melee_style ? Shown{} : Shown{kSpellColour};
}

void melee_impact_text(engine::MessageReader<creature_anim::impact::SwingImpact> impacts,
                       engine::MessageWriter<CombatTextSpawn> spawns, engine::Res<DamageTextGates> gates,
                       engine::Option<engine::Res<net::SelfGuid>> self_guid, SelfUnits self, UnitStores stores) {
    for (const creature_anim::impact::SwingImpact* i : impacts.read()) {
        // The victim is optional, so it is tested before being dereferenced.
        if (!i->melee_text || !i->victim || self.contains(*i->victim)) continue;
        const auto shown = shown_as(source_of(i->attacker, self_guid, self, stores), true, gates.get());
        if (!shown) continue;
        SpellText text = melee_text(i->victim_state, i->hit_info, i->damage);
        spawns.write(CombatTextSpawn{std::move(text.text), shown->colour, *i->victim, text.category});
    }
}

void missile_miss_text(engine::MessageReader<entities::missile::MissileMiss> misses,
                       engine::MessageWriter<CombatTextSpawn> spawns, engine::Res<DamageTextGates> gates,
                       engine::Option<engine::Res<net::SelfGuid>> self_guid,
                       engine::Option<engine::Res<ui_action::Spells>> spells, SelfUnits self, UnitStores stores) {
    for (const entities::missile::MissileMiss* m : misses.read()) {
        if (self.contains(m->target)) continue;
        const uint8_t source = source_of(m->caster, self_guid, self, stores);
        // The spell table may itself be absent; every missile then counts as melee style, and a
        // pet's miss obeys `pet_melee_damage` and comes out orange.
        const auto* row = spells ? (*spells).get().get(m->spell) : nullptr;
        // A spell the table does not know is taken for a swing.
        const bool melee_style = !row || (row->attributes_ex3 & kMeleeStyleAttr) != 0;
        const auto shown = shown_as(source, melee_style, gates.get());
        if (!shown) continue;
        auto text = missile_text(m->miss);
        // A code outside 1-11 has no word, so that miss writes no message.
        if (!text) continue;
        spawns.write(CombatTextSpawn{std::move(text->text), shown->colour, m->target, text->category});
    }
}

}  // namespace quarnel_app::combat_text::law
