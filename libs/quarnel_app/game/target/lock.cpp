/*
 * Decides how a lock opens by walking its slots in order and testing them against the object's
 * state, the player's items and the known spells. `resolve_lock` and `spell_opens_lock` both
 * filter slots through `action_applies`, so they agree on which slots count in a given state.
 * Nothing is kept between calls, and the slot count is cut to the array's size before either walk.
 */
#include "quarnel_app/game/target/lock.hpp"

#include <algorithm>

#include "quarnel_app/game/spell/skill_snapshot.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::target::lock {

bool action_applies(uint32_t action, const GoLockFacts& facts) {
    switch (action) {
        case 0: return facts.state == 1 && !facts.locked;
        case 1: return facts.state == 1 && facts.locked;
        case 2: return facts.state == 0;
        case 3: return facts.state == 1;
        case 4: return facts.state == 2;
        default: return facts.state != 2;
    }
}

uint32_t player_skill_for(uint32_t spell, const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines,
                          const ObjectFields* player) {
    return uint32_t(spell::spell_skill_value(player, skill_lines, spell));
}

LockVerdict resolve_lock(const LockSlots& slots, size_t slot_count, const LockInputs& in, const GoLockFacts& facts,
                         std::optional<uint32_t>& first_spell) {
    slot_count = std::min(slot_count, slots.size());
    bool seen = false;
    for (size_t i = 0; i < slot_count; ++i) {
        const LockSlot& slot = slots[i];
        if (slot.kind != kKeySlot && slot.kind != kLockTypeSlot) continue;
        // Set before the action test, so a lock whose slots do not apply now ends refused, while
        // one with no key or lock-type slot ends unlocked.
        seen = true;
        if (!action_applies(slot.action, facts)) continue;
        if (slot.kind == kKeySlot) {
            if (in.player && in.carries && in.carries(slot.index)) return LockVerdict::key(slot.index);
            continue;
        }
        if (!in.spells || !in.known_spells) continue;
        // A slot without a skill of its own asks five times the object's level, so level 30 needs
        // 150; 64 bits keep a large level from wrapping.
        const uint64_t required = slot.skill != 0 ? slot.skill : uint64_t{5} * facts.level;
        for (const uint32_t id : *in.known_spells) {
            const auto* row = in.spells->get(id);
            if (!row || !row->open_lock || row->open_lock->lock_kind != slot.index) continue;
            // Noted before the skill test, so the caller has a spell to name even when the verdict
            // is refused.
            if (!first_spell) first_spell = id;
            const auto opening = row->open_lock_skill(player_skill_for(id, in.skill_lines, in.player));
            // No opening skill counts as 0, which passes only where 0 is required. The first spell
            // to reach the need wins, by slot and then by id.
            if (int64_t(opening.value_or(0)) >= int64_t(required)) return LockVerdict::spell(id);
        }
    }
    return seen ? LockVerdict::refused() : LockVerdict::unlocked();
}

bool spell_opens_lock(const LockSlots& slots, size_t slot_count, const quarnel_formats::spells::SpellDisplay& spell,
                      const GoLockFacts& facts) {
    if (!spell.open_lock) return false;
    slot_count = std::min(slot_count, slots.size());
    for (size_t i = 0; i < slot_count; ++i)
        if (slots[i].kind == kLockTypeSlot && slots[i].index == spell.open_lock->lock_kind &&
            action_applies(slots[i].action, facts))
            return true;
    return false;
}

GoLockFacts go_facts(const ObjectFields* object, uint32_t state) {
    if (!object) return {};
    return {state, object->gameobject_level(), (object->gameobject_flags() & 0x2u) != 0};
}

}  // namespace quarnel_app::target::lock
