#include "quarnel_world/wmo_portal/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::wmo_portal {

void WmoPortalPlugin::build(engine::App& app) {
    app.init_resource<CameraWmoFog>();
    app.init_resource<CameraInteriorClaim>();
    app.init_resource<ExteriorWindows>();
    app.init_resource<WmoCullProbe>();
}

}  // namespace quarnel_world::wmo_portal
