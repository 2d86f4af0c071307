// The portal plug-in: the portal flood and the interior trackers with the resources they publish
// (camera claim, outdoor windows, camera fog, flood probe, the viewer's interior).
//
// Files of wmo_portal/:
//   plugin         WmoPortalPlugin: the published resources and the flood chain below
//   state          per-placement flood results, group membership, camera claim, outdoor windows
//   pvs            the per-frame portal flood of every placed building
//   flood          the flood's inner loop: seed items marked and followed through portals
//   seed           the group a point lies in, by vertical rays onto collision surfaces
//   room_vis       whether a room counts as visible this frame
//   fog            the camera's interior fog blended from the building's fog spheres
//   interior       stateless point questions: inside, which room, floor, reaching lights
//   tracking       the interiors the viewer and every unit stand in, the WMOAreaTable catalogue
//   exterior_cull  ExteriorCullPlugin: outdoor scenery seen from inside only through the windows
//   pick           InteractPlugin: what a ray through the cursor hits
//   probe          the flood's one-frame dump as plain text
//
// Chain of systems, in order:
//   Startup     load_wmo_areas after AssetSet
//   Update      WmoPvsSet, after CameraPoseSet: compute_wmo_pvs → track_current_interior →
//               track_area_interior → track_unit_interiors
//   PostUpdate  apply_exterior_cull (ExteriorCullSet) after WmoPvsSet and propagation, before the
//               visibility passes
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_world::wmo_portal {

struct WmoPortalPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::wmo_portal::WmoPortalPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::wmo_portal
