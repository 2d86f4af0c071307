// The minimap: the map drawn inside the interface's minimap frame from the map's minimap tiles or a
// building's floor plan, with the player arrow, the blips and the corpse icon; the composite of the
// floor plan; and the feeds and pings registered with them.
#pragma once

#include "engine/app/plugin.hpp"

namespace quarnel_app::minimap {

struct MinimapPlugin final : engine::Plugin {
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::minimap
