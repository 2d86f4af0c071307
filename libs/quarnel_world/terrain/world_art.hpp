// The world's art at start-up and on map changes: the shared light buffer, the installation with
// its archive chain (WorldAssets), the tile drop budget; the map catalog and the start map; and the
// announcement of every later change of the shown map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_world::terrain {

inline const engine::SetLabel WorldMapLoad = engine::declare_set("quarnel_world::world_map::WorldMapLoad");

// The candidate folders as the warning lists them: ["a", "b"] with backslashes doubled.
std::string candidate_list(const std::vector<std::string>& folders);

void open_world_assets(engine::World& w);
void load_world_map(engine::World& w);
// The last id announce_map_change saw, kept for the whole run.
struct MapChangeMemory {
    std::optional<uint32_t> seen;
};
// The remembered id of announce_map_change; returns whether a MapChange was written.
bool announce_map_change(engine::World& w, std::optional<uint32_t>& remembered);

struct WorldArtPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::assets::AssetPlugin"; }
    void build(engine::App& app) override;
};

struct WorldMapPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::world_map::WorldMapPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::terrain
