// The system parameters that bundle what the reaction ladder and the lock ladder read, for systems
// that ask either about what the pointer is over: the faction catalog with the player's standings,
// and the lock catalogs with the player's spell table, skill tables and carried items.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/lock.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"

namespace quarnel_app::target {

// What `ring_reaction` reads besides the two units' fields. Both are optional: without standings the
// reaction falls back to the faction templates, without the catalog it cannot be decided.
struct ReactionInputs {
    engine::Option<engine::Res<relations::Factions>> factions;
    engine::Option<engine::Res<net::Reputations>> reputations;
    using bundle = engine::Bundle<decltype(factions), decltype(reputations)>;

    [[nodiscard]] const relations::Factions* faction_catalog() const;
    [[nodiscard]] const net::Reputations& standings() const;
    // How the unit regards the player (the ladder's rung 0–6).
    [[nodiscard]] uint8_t reaction(const lock::ObjectFields& unit, const lock::ObjectFields* player) const;
};

// What `resolve_lock` and the tooltip's lock lines read besides the slots and the object's facts.
struct GoLockInputs {
    engine::Option<engine::Res<entities::Locks>> locks;
    engine::Option<engine::Res<entities::LockTypes>> lock_types;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<ui_spellbook::SkillLines>> skills;
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::Query<const net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self;
    using bundle = engine::Bundle<decltype(locks), decltype(lock_types), decltype(spells), decltype(skills),
                                  decltype(index), decltype(stores), decltype(self)>;

    [[nodiscard]] const quarnel_formats::lock::LockCatalog* lock_catalog() const;
    [[nodiscard]] const quarnel_formats::lock_type::LockTypeCatalog* lock_type_catalog() const;
    // The lock ladder's inputs for the player with those known spells (none: no spell opens
    // anything); they read through this parameter, which must outlive them.
    [[nodiscard]] lock::LockInputs lock_inputs(const std::set<uint32_t>* known_spells, const lock::ObjectFields* player) const;
    // The lock ladder's verdict for the player with those known spells (none: no spell opens
    // anything) on an object with those facts; a key counts when the player carries it.
    [[nodiscard]] lock::LockVerdict resolve(const lock::LockSlots& slots, const std::set<uint32_t>* known_spells,
                                            const lock::ObjectFields* player, const lock::GoLockFacts& facts) const;
};

}  // namespace quarnel_app::target
