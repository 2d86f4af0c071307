/*
 * Unwraps optional resources into the pointers and references that the reaction and lock rules
 * take, so systems need not test for each one. An absent catalog becomes null and absent standings
 * become an empty set, then the calls go on to ring_reaction or resolve_lock.
 */
#include "quarnel_app/game/target/rule_inputs.hpp"

#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::target {

const relations::Factions* ReactionInputs::faction_catalog() const { return factions ? &(*factions).get() : nullptr; }

const net::Reputations& ReactionInputs::standings() const {
    // Static because a reference is returned, which has to stay valid after the call.
    static const net::Reputations kNoStanding;
    return reputations ? (*reputations).get() : kNoStanding;
}

uint8_t ReactionInputs::reaction(const lock::ObjectFields& unit, const lock::ObjectFields* player) const {
    return relations::ring_reaction(faction_catalog(), standings(), &unit, player);
}

const quarnel_formats::lock::LockCatalog* GoLockInputs::lock_catalog() const {
    return locks ? &(*locks).get().catalog : nullptr;
}

const quarnel_formats::lock_type::LockTypeCatalog* GoLockInputs::lock_type_catalog() const {
    return lock_types ? &(*lock_types).get().catalog : nullptr;
}

lock::LockInputs GoLockInputs::lock_inputs(const std::set<uint32_t>* known_spells, const lock::ObjectFields* player) const {
    lock::LockInputs in;
    in.known_spells = known_spells;
    in.spells = spells ? &(*spells).get().catalog : nullptr;
    in.skill_lines = skills ? &(*skills).get().catalog : nullptr;
    in.player = player;
    // The callback keeps this and the player pointer, so the player's fields must outlive the
    // returned inputs too. Without a guid index or a player, no key counts as carried.
    in.carries = [this, player](uint32_t entry) {
        if (!index || !player) return false;
        const net::Objects carried((*index).get(), stores, self);
        return ui_items::find_item(*player, carried, entry, false, false).has_value();
    };
    return in;
}

lock::LockVerdict GoLockInputs::resolve(const lock::LockSlots& slots, const std::set<uint32_t>* known_spells,
                                        const lock::ObjectFields* player, const lock::GoLockFacts& facts) const {
    // Required by resolve_lock as an output; callers of resolve get only the verdict.
    std::optional<uint32_t> first_spell;
    return lock::resolve_lock(slots, slots.size(), lock_inputs(known_spells, player), facts, first_spell);
}

}  // namespace quarnel_app::target
