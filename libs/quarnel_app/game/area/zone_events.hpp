// Which zone, sub-zone and interior the player is in, worked out every frame from the area the
// world settled and the interior under the player's feet: the texts go to the interface's
// zone-text functions, the zone events fire when they change, and ZoneInfo publishes the same state
// for the automation bridge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_formats::area_table {
class AreaTableCatalog;
}
namespace quarnel_formats::factions {
class FactionCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}

namespace quarnel_app::area {

inline constexpr std::string_view kZoneChanged = "ZONE_CHANGED";
inline constexpr std::string_view kZoneChangedIndoors = "ZONE_CHANGED_INDOORS";
inline constexpr std::string_view kZoneChangedNewArea = "ZONE_CHANGED_NEW_AREA";
inline constexpr std::string_view kMinimapZoneChanged = "MINIMAP_ZONE_CHANGED";

// The player's zone as the interface last learned it.
struct ZoneInfo {
    std::string zone_text;
    std::string real_zone_text;  // the zone's own name, before an interior names the place
    std::string subzone_text;
    std::string minimap_zone_text;
    std::string faction_name;  // empty when no faction controls the zone
    std::string pvp_type;      // "friendly", "hostile", "contested", or empty
    uint32_t zone_id = 0;
    bool indoors = false;
    bool free_for_all = false;  // the current area's flag 0x80
    bool operator==(const ZoneInfo&) const = default;
};

// What the feed last told one interface VM.
struct ZoneCache {
    std::string zone_text, subzone_text, minimap_text;
    bool zone_known = false;
    uint32_t zone_id = 0;
    uint32_t interior_wmo_id = 0, interior_group_id = 0;
    bool indoors = false;
    std::optional<ZoneTexts> pushed;
};

// The feed's resource: the cache of the interpreter it last fed; a new one (a login, an interface
// reload) starts empty.
struct ZoneMemo {
    ui_script::VmMemo<ZoneCache> memo;
};

// What one frame's feed reads.
struct ZoneInputs {
    const quarnel_formats::area_table::AreaTableCatalog* areas = nullptr;
    std::optional<uint32_t> area;
    std::optional<quarnel_world::terrain::AreaInteriorRows> interior;
    const quarnel_formats::factions::FactionCatalog* factions = nullptr;
    // The player's own update fields, when exactly one entity is the player's.
    const quarnel_protocol::messages::update_object::fields::ObjectFields* player = nullptr;
};

// What one frame's feed does: the state to publish, the texts to push (when they changed for this
// VM), the zone event and whether the minimap text changed.
struct ZoneStep {
    ZoneInfo info;
    std::optional<ZoneTexts> push;
    std::optional<std::string_view> zone_event;
    bool minimap_changed = false;
};

// None when nothing is fed this frame: no area, an area the catalog lacks, the same group of the
// same building as last fed, or no zone event with the minimap text unchanged; the cache then keeps
// what it had (but for the building's id). Otherwise the cache is brought up to date.
std::optional<ZoneStep> zone_step(const ZoneInputs& in, ZoneCache& cache);

// Startup, after AssetSet: AreaTableRes from the archives, when there are any.
void load_area_table(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
// Exclusive: the interior rows come through WorldPoint, which reads the whole world.
void feed_zone_events(engine::World& w);

}  // namespace quarnel_app::area
