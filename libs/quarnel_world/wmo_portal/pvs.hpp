// The per-frame portal flood: for every placed building, the groups the world camera sees (seeded
// under the camera, walked through the portals, then seen back in through the windows to the
// outside, then the groups drawn whenever they are in view), and whether the camera stands inside
// one of them.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/flood.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/seed.hpp"

namespace quarnel_world::wmo_portal {

inline constexpr uint32_t GROUP_ALWAYS_IN_VIEW = 0x10000;
inline constexpr uint32_t GROUP_FOG_FROM_ACROSS = 0x40;
// Flags that make a visible group count as the outside seen from the claimed interior.
inline constexpr uint32_t GROUP_OPENS_OUTSIDE = 0x148;
// Pass-1 windows beyond this many are reported; nothing is cut.
inline constexpr size_t WINDOW_WORKLIST_CAP = 16;

struct PlacementFlood {
    std::vector<bool> visible, interior_fog;
    std::vector<Rect> windows;  // pass 1's windows to the outside
    seed::Seeds seeds;
    bool inside = false;  // the primary group is an interior group of the model
    uint32_t steps = 0;
};

// The flood of one placement whose model has portals. `eye` and `terrain_z` are in the model's
// file space.
PlacementFlood flood_placement(const WmoModel& m, const Affine& placement, const glm::mat4& clip_from_world,
                               glm::vec3 eye, std::optional<float> terrain_z, FloodTrace& trace);

// Whether a group's box (file space, under the placement) meets all six planes.
bool group_box_admitted(const quarnel_assets::wmo::WmoGroupNav& g, const Affine& placement,
                        const std::array<glm::vec4, 6>& planes);

// The camera's interior claim from one placement's flood (only from an interior primary group),
// with the camera fog of its fog group: the primary group, or across a 0x40 group's portal.
struct PlacementClaim {
    uint16_t group = 0;
    bool exterior_visible = false;
    std::optional<WmoFogTarget> fog;
};
std::optional<PlacementClaim> claim_of(const WmoModel& m, const PlacementFlood& f, glm::vec3 eye);

using WorldCameras =
    engine::Query<const engine::GlobalTransform&, const engine::Projection&, engine::With<view::WorldCamera>>;
using Placements = engine::Query<engine::Entity, engine::Mut<WmoPortalInstance>>;
using Models = engine::Option<engine::Res<engine::Assets<WmoModel>>>;
using Terrain = engine::Option<engine::Res<TerrainHeightSource>>;

void compute_wmo_pvs(Models models, WorldCameras cameras, Placements placements, Terrain terrain,
                     engine::ResMut<WmoCullProbe> probe, engine::ResMut<CameraWmoFog> camera_fog,
                     engine::ResMut<CameraInteriorClaim> camera_claim, engine::ResMut<ExteriorWindows> exterior_windows);

}  // namespace quarnel_world::wmo_portal
