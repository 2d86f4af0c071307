// A held unit is any unit other than the player whose view the interface needs: the target, the
// target's target, the interaction NPC and the units at the ends of chained tokens. `HeldUnits` is
// the one recipe that turns such a unit's update fields into its full view; the calling feed makes it
// from its own system parameters.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/query.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

namespace engine {
class World;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
struct Reputations;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_party {
struct GroupState;
}

namespace quarnel_app::ui_unit::held {

struct HeldUnits {
    const names::NameCache& names;
    // Where a name not yet known is asked for (once per unit); none: only what the cache holds.
    net::NetCommands* net = nullptr;
    const net::Reputations& reputations;
    const ui_party::GroupState& group;
    const target::relations::Factions* factions = nullptr;  // the faction catalog, when loaded
    const ObjectFields* player = nullptr;  // the local player's own fields
    const ChrClasses* classes = nullptr;
    const CreatureTypeSources& creature_types;

    // The unit's view: name, reaction toward the player, snapshot, raid icon, faction group, whether
    // the player may attack it and the creature facts. The guild stays none.
    [[nodiscard]] UnitState state(const ObjectFields& fields, uint64_t guid) const;
};

// The store of the entity that the GUID index holds for that GUID; none without an index, for a GUID
// it does not hold, or for an entity gone or without a store.
const net::ObjectStore* held_store(const net::GuidIndex* index, const engine::Query<const net::ObjectStore&>& stores,
                                   uint64_t guid);

// For exclusive systems: the context made once from the world's own resources (the name cache
// required, every other source optional), and the held views of units in the object store.
class WorldHeldUnits {
public:
    explicit WorldHeldUnits(engine::World& world);
    // The view of the unit with that GUID; none when it is not in view, has no store or is no unit,
    // or when the world has no name cache.
    [[nodiscard]] std::optional<UnitState> view(uint64_t guid) const;
    [[nodiscard]] const ObjectFields* player() const { return context_ ? context_->player : nullptr; }

private:
    engine::World* world_;
    CreatureTypeSources creature_types_;
    std::optional<HeldUnits> context_;
};

// The view of one unit through a context made for it alone.
std::optional<UnitState> held_view(engine::World& world, uint64_t guid);

}  // namespace quarnel_app::ui_unit::held
