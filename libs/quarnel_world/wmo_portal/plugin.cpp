/*
 * Wires the portal flood and the interior trackers into the app: an area load at startup, the
 * resources they share, and a group of per-frame systems.
 */
#include "quarnel_world/wmo_portal/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pvs.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_world::wmo_portal {

void WmoPortalPlugin::build(engine::App& app) {
    using namespace interior;
    app.add_systems(engine::Startup, engine::system<&load_wmo_areas>().after(quarnel_assets::AssetSet));
    // Created at build time, before the first update, so a reader finds a value even when no
    // building has been flooded.
    app.init_resource<CurrentWmoInterior>();
    app.init_resource<PlayerWmoRoom>();
    app.init_resource<CurrentAreaInterior>();
    app.init_resource<CameraWmoFog>();
    app.init_resource<CameraInteriorClaim>();
    app.init_resource<ExteriorWindows>();
    app.init_resource<WmoCullProbe>();
    // Running after the camera pose is set makes the flood start from this frame's eye; otherwise
    // visibility would lag a frame behind the view.
    app.add_systems(engine::Update, engine::group(engine::system<&compute_wmo_pvs>(),
                                                   engine::system<&track_current_interior>(),
                                                   engine::system<&track_area_interior>(),
                                                   engine::system<&track_unit_interiors>())
                                        .in_set(WmoPvsSet)
                                        .after(view::CameraPoseSet));
}

}  // namespace quarnel_world::wmo_portal
