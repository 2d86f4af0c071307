// The interface's snapshot of one replicated unit (what the unit functions read), built from the
// unit's update fields, the name cache, the faction tables and the group's raid icons.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/net/session_world.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace engine {
class World;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_party {
struct GroupState;
}

namespace quarnel_app::ui_unit {

using UnitState = quarnel_ui::script::unit::UnitState;

// What a snapshot reads besides the unit's own fields; any of them may be missing.
struct SnapshotSources {
    const names::NameCache* names = nullptr;
    const target::relations::Factions* factions = nullptr;
    const net::Reputations* reputations = nullptr;
    const net::ObjectFields* viewer = nullptr;  // the player's own fields
    const ui_party::GroupState* group = nullptr;
    uint64_t self = 0;  // the player's GUID, 0 while unknown
    // Where a name not yet known is asked of the server (once per unit); none: only what the cache
    // holds.
    net::NetCommands* commands = nullptr;
};

// The sources as the world holds them now.
SnapshotSources snapshot_sources(engine::World& world);

// The unit's snapshot from its fields.
UnitState unit_snapshot(uint64_t guid, const net::ObjectFields& fields, const SnapshotSources& sources);

// The snapshot of the unit with that GUID in the object store; none when it is not in view or has no
// fields.
std::optional<UnitState> stored_unit_snapshot(engine::World& world, uint64_t guid, const SnapshotSources& sources);

// The class token of a player class id ("WARRIOR" for 1 … "DRUID" for 11); none for the others.
std::optional<std::string_view> class_token(uint8_t class_id);

}  // namespace quarnel_app::ui_unit
