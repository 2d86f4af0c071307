/*
 * Recomputes the state byte of trainer services from a PlayerView, so that a change of level,
 * skill or pet shows without a new list. fill_player and fill_pet load their parts of the view
 * from object fields and the pet spellbook; known_spells is left to the caller. concerns_services
 * tells whether a field change is worth a new run. re_derive_all then passes the services through
 * derive, which weighs what a service teaches before its skill, spell and level requirements, so
 * the view must be filled first.
 */
#include "quarnel_app/interface/ui_trainer/reeval.hpp"

#include <array>
#include <optional>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_trainer/law.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_trainer::reeval {

namespace {

using quarnel_formats::spells::LearnEffect;

constexpr uint16_t kFieldLevel = 34;
constexpr uint16_t kFieldMoney = 1176;
constexpr uint16_t kFieldSkillFirst = 718;
// Three fields per slot: 718 + 384 - 1 = 1101, the last field inside the block, so range checks
// include it.
constexpr uint16_t kFieldSkillLast = 718 + 3 * 128 - 1;
constexpr uint8_t kTypeUnit = 3;
constexpr uint8_t kTypePlayer = 4;
constexpr uint8_t kSkillSlots = 128;

const SkillSlot* slot_for(const PlayerView& view, uint32_t line) {
    for (const SkillSlot& s : view.skill_slots)
        if (s.line == line) return &s;
    return nullptr;
}

bool known_or_higher(uint32_t spell, const std::set<uint32_t>& known,
                     const quarnel_formats::skill_lines::SkillLineCatalog& lines) {
    return known.contains(spell) || lines.higher_rank_known(spell, known);
}

// Effects are judged first. If the taught spells are all known, the service is used whatever
// verdict the loop left; otherwise a verdict from the loop stands, and the requirements decide
// when there is none.
uint8_t derive(const TrainerSpell& service, uint32_t trainer_type,
               std::span<const LearnEffect> effects,
               const quarnel_formats::skill_lines::SkillLineCatalog& lines, const PlayerView& view) {
    size_t teaching = 0, known = 0;
    std::optional<uint8_t> verdict;
    const std::set<uint32_t>* prerequisites = &view.known_spells;
    for (const LearnEffect& e : effects) {
        if (e.kind == LearnEffect::Kind::Spell) {
            ++teaching;
            // At a talent trainer a known higher rank means unavailable instead of used. The spell
            // is not counted in known, so the all-known test below cannot override the verdict.
            if (trainer_type == law::kTalentTrainer && lines.higher_rank_known(e.id, view.known_spells))
                verdict = law::kStateUnavailable;
            else if (known_or_higher(e.id, view.known_spells, lines))
                ++known;
        } else if (e.kind == LearnEffect::Kind::Skill) {
            const SkillSlot* slot = slot_for(view, e.id);
            if (slot && slot->step >= e.step) verdict = law::kStateUsed;
        } else {
            ++teaching;
            if (!view.pet_present) {
                verdict = law::kStateUnavailable;
                break;
            }
            // From here on the prerequisite spells are looked up among the pet's spells, not the
            // player's.
            prerequisites = &view.pet_known_spells;
            if (known_or_higher(e.id, view.pet_known_spells, lines)) {
                ++known;
            } else if (service.required_level >= 2 && view.pet_level < service.required_level) {
                verdict = law::kStateUnavailable;
                break;
            }
        }
    }
    // The teaching > 0 guard keeps a service with skill effects alone from passing as 0 == 0.
    if (teaching > 0 && known == teaching) return law::kStateUsed;
    if (verdict) return *verdict;

    if (service.required_skill != 0) {
        const SkillSlot* slot = slot_for(view, service.required_skill);
        // The signed casts matter for a negative bonus: value 5 with bonus -10 is stored as
        // 4294967291 and must compare as -5.
        if (slot && static_cast<int32_t>(slot->effective) < static_cast<int32_t>(service.required_skill_value))
            return law::kStateUnavailable;
    }
    for (const uint32_t ability : {service.previous_spell, service.required_spell, service.extra})
        if (ability != 0 && !known_or_higher(ability, *prerequisites, lines)) return law::kStateUnavailable;
    if (service.required_level > 1 && view.level < service.required_level) return law::kStateUnavailable;
    return law::kStateAvailable;
}

}  // namespace

void fill_player(PlayerView& view, const ObjectFields* player) {
    view.level = 0;
    view.skill_slots.clear();
    if (!player) return;
    view.level = player->unit_level().value_or(0);
    for (uint8_t s = 0; s < kSkillSlots; ++s) {
        const auto slot = player->player_skill(s);
        if (!slot || slot->skill_id == 0) continue;
        uint32_t effective = 0;
        if (slot->value != 0)
            effective = static_cast<uint32_t>(int32_t{slot->value} + int32_t{static_cast<int16_t>(slot->perm_bonus)});
        view.skill_slots.push_back({slot->skill_id, slot->skill_step, effective});
    }
}

void fill_pet(PlayerView& view, std::span<const uint32_t> pet_spellbook, const ObjectFields* pet) {
    view.pet_known_spells.clear();
    view.pet_present = pet != nullptr;
    view.pet_level = pet ? pet->unit_level().value_or(0) : 0;
    if (!pet) return;
    for (const uint32_t raw : pet_spellbook) {
        const quarnel_protocol::messages::pvp::PetActionEntry entry{raw};
        if (entry.is_spell()) view.pet_known_spells.insert(raw & 0xFFFF);
    }
}

bool concerns_services(const net::FieldChanged& change) {
    const uint8_t type = change.object_type;
    if (change.field == kFieldLevel) return type == kTypeUnit || type == kTypePlayer;
    if (type != kTypePlayer) return false;
    if (change.field == kFieldMoney) return true;
    if (change.field < kFieldSkillFirst || change.field > kFieldSkillLast) return false;
    switch ((change.field - kFieldSkillFirst) % 3) {
        case 1: return true;
        // The XOR exceeds 0xFFFF when a bit of the upper half differs: 0x00050003 to 0x00050007
        // gives 4 and is ignored, 0x00050003 to 0x00060003 gives 0x00030000 and counts.
        case 2: return (change.old_value ^ change.new_value) > 0xFFFF;
        default: return false;
    }
}

void re_derive_all(std::span<TrainerSpell> services, uint32_t trainer_type,
                   const quarnel_formats::spells::SpellCatalog& spells,
                   const quarnel_formats::skill_lines::SkillLineCatalog& lines, const PlayerView& view) {
    for (TrainerSpell& service : services) {
        // A spell the catalog lacks has no effects to judge, so its service keeps the state it
        // had.
        if (!spells.get(service.spell)) continue;
        service.state = derive(service, trainer_type, spells.learn_effects(service.spell), lines, view);
    }
}

}  // namespace quarnel_app::ui_trainer::reeval
