// The terrain plug-in: the streaming resources with their starting values and the frame chain that
// attaches colliders, streams the window, builds tile cells, flushes hull welds and hands the
// resident WMOs on; the release when the world is left; and the small per-frame keepers.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_world::terrain {

inline const engine::SetLabel AreaAuthoritySet = engine::declare_set("quarnel_world::terrain::AreaAuthoritySet");

// Turns the due weld accumulators into colliders owned by their tile or WMO placement.
void flush_hull_welds(engine::World& w);

struct TerrainPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::terrain_stream::TerrainPlugin"; }
    void build(engine::App& app) override;
};


}  // namespace quarnel_world::terrain
