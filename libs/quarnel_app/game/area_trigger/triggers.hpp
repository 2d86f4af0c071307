// The client's side of the area triggers: the server does not watch the player walk into portals,
// inns and quest places, so each frame in the world the player's position is tested against the
// triggers of the current map, and each entry into one is told to the server once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/world_tables.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_world::terrain {
struct CurrentMap;
}
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::area_trigger {

using quarnel_formats::area_trigger::AreaTriggerCatalog;
using Point = quarnel_formats::area_trigger::Vec3;

// The AreaTrigger.dbc shapes of every map.
struct AreaTriggers {
    AreaTriggerCatalog catalog;
};

// The trigger the player is known to stand in.
struct InsideTrigger {
    bool inside = false;
    uint32_t map_id = 0;
    uint32_t trigger_id = 0;
    bool operator==(const InsideTrigger&) const = default;
};

// An engine position as a point of the served game's axes.
Point served_point(const std::array<float, 3>& engine_position);

// One frame's test: the trigger just entered (once per entry), or none. Leaving the known trigger,
// changing maps or losing the trigger from the catalog forgets it; the first trigger of the map's
// list that holds the point is the one entered.
std::optional<uint32_t> entered_trigger(const AreaTriggerCatalog& triggers, uint32_t map_id, Point point,
                                        InsideTrigger& inside);

// Startup, after AssetSet: AreaTriggers from the archives, when there are any.
void load_area_triggers(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
void check_area_triggers(engine::Option<engine::Res<AreaTriggers>> triggers,
                         engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                         engine::Option<engine::Res<player::Player>> player,
                         engine::Option<engine::ResMut<net::NetCommands>> commands, engine::ResMut<InsideTrigger> inside);

}  // namespace quarnel_app::area_trigger
