// The portal plug-in: the portal flood and the interior trackers with the resources they publish
// (camera claim, outdoor windows, camera fog, flood probe, the viewer's interior).
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_world::wmo_portal {

struct WmoPortalPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::wmo_portal::WmoPortalPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::wmo_portal
