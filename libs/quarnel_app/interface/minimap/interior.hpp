// Whether the player stands inside a building whose floor plan the minimap shows, which of its
// groups the minimap draws, and the name stem under which the building's minimap tiles are filed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/query.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_app::player {
struct Player;
}  // namespace quarnel_app::player

namespace quarnel_app::minimap::interior {

using quarnel_world::wmo_portal::Affine;
using quarnel_world::wmo_portal::WmoModel;
using quarnel_world::wmo_portal::WmoPortalInstance;

// The building the player is in, as the minimap draws it.
struct InteriorView {
    Affine placement;            // world from the building's engine-local frame
    std::string stem;            // its minimap stem
    const WmoModel* model = nullptr;
    uint32_t group = 0;          // the group under the player
};

// One placed building as the interior test sees it.
struct PlacedWmo {
    Affine placement;
    const WmoModel* model = nullptr;  // none while not loaded
    std::optional<std::string> path;  // its asset path
};

// What the interior test needs of the player and the world.
struct InteriorProbe {
    bool player_active = false;
    bool free_fly = false;
    bool area_interior = false;            // the world reports the player inside a building area
    glm::vec3 position{0.0f};              // the player's, engine axes
    std::function<std::optional<float>(glm::vec3)> terrain_height_under;  // may be empty
};

// The served-game path "World/.../Name.WMO" as the lowered stem "world\...\name"; none without
// "world\" in it or without the ".wmo" ending.
std::optional<std::string> wmo_minimap_stem(std::string_view path);

// The first building (in the given order) whose groups lie under the player.
std::optional<InteriorView> find_interior(const InteriorProbe& probe, std::span<const PlacedWmo> placed);

using Instances = engine::Query<const WmoPortalInstance&>;
// The placed buildings of the world with their loaded models and asset paths.
std::vector<PlacedWmo> placed_wmos(Instances instances, const engine::Assets<WmoModel>* models,
                                   const engine::AssetServer& server);

// The interior test over the world's own state.
std::optional<InteriorView> minimap_interior(const player::Player& player, bool area_interior,
                                             std::span<const PlacedWmo> placed,
                                             const std::function<std::optional<float>(glm::vec3)>& terrain_height_under);

// One flag per group of the model: the groups the minimap draws around `centre` (world) within
// `radius` yards, flooded through the portals from `start_group`.
std::vector<uint8_t> interior_group_selection(const WmoModel& model, const Affine& placement, glm::vec3 centre,
                                              float radius, uint32_t start_group);

}  // namespace quarnel_app::minimap::interior
