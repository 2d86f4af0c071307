// Which building interior the viewer and every unit stand in, and the WMOAreaTable catalogue that
// names those interiors. The viewer's results feed the current-area update and the point queries;
// each unit's room feeds the exterior cull and the water bands.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_unit.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_world::wmo_portal::interior {

// The key of a WMOAreaTable row.
struct WmoInteriorKeys {
    uint32_t root_id = 0;
    uint32_t name_set = 0;
    uint32_t group_id = 0;  // 0 when the group lies past the model's group table
    bool operator==(const WmoInteriorKeys&) const = default;
};

struct WmoAreas {
    quarnel_formats::wmo_area::WmoAreaCatalog catalog;
};

// The group the viewer's eye is in.
struct CurrentWmoInterior {
    std::optional<WmoInteriorKeys> keys;
    bool operator==(const CurrentWmoInterior&) const = default;
};
struct PlayerWmoRoom {
    std::optional<WmoRoom> room;
    bool operator==(const PlayerWmoRoom&) const = default;
};
// The interior group under the viewer's feet.
struct CurrentAreaInterior {
    std::optional<WmoInteriorKeys> keys;
    bool operator==(const CurrentAreaInterior&) const = default;
};

// On every unit: the interior room it stands in (none outdoors), where it stood and the residency
// epoch when that was decided.
struct UnitWmoRoom {
    std::optional<WmoRoom> room;
    glm::vec3 position{0.0f};
    uint32_t epoch = 0;
    bool operator==(const UnitWmoRoom&) const = default;
};

// Rows the catalogue holds, group rows and default rows together.
size_t catalog_rows(const quarnel_formats::wmo_area::WmoAreaCatalog& c);

using lighting::interior::WmoResidency;
using Models = engine::Option<engine::Res<engine::Assets<WmoModel>>>;
using Terrain = engine::Option<engine::Res<TerrainHeightSource>>;
using ViewerRes = engine::Option<engine::Res<view::Viewer>>;
using CameraPoses = engine::Query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>;
using Instances = engine::Query<engine::Entity, const WmoPortalInstance&>;
using Units = engine::Query<engine::Entity, const engine::GlobalTransform&, const world_unit::WorldUnit&, engine::Opt<engine::Mut<UnitWmoRoom>>>;

void load_wmo_areas(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> world_assets);
// The viewer's eye (1.7 yards above its position, or the world camera) and the room it is in.
void track_current_interior(Models models, ViewerRes viewer, CameraPoses cameras, Instances instances, Terrain terrain,
                            engine::ResMut<CurrentWmoInterior> current, engine::ResMut<PlayerWmoRoom> player_room);
// The interior group under the viewer's feet (0.1 yards above its position, or the world camera).
void track_area_interior(Models models, ViewerRes viewer, CameraPoses cameras, Instances instances, Terrain terrain,
                         engine::ResMut<CurrentAreaInterior> area);
// Re-casts a unit's room only after it moved 0.25 yards or the resident models changed.
void track_unit_interiors(engine::Commands commands, Models models, Instances instances, Terrain terrain,
                          engine::Option<engine::Res<WmoResidency>> residency, Units units);

}  // namespace quarnel_world::wmo_portal::interior
