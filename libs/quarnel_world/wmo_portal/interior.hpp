// Point questions about placed buildings: is a world position inside an interior, which room
// claims it, what floor lies under it and which of the room's lights reach it. Stateless; the
// terrain height comes in as a callable so the queries do not depend on the terrain streamer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_world/placements/prop_light.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::wmo_portal::interior {

// World-space terrain height (engine Y) under a world point, when the tile is resident.
using TerrainHeight = std::function<std::optional<float>(glm::vec3 world)>;

// The terrain surface height under a world point, when its tile is resident. The terrain streamer
// installs it over its own query; without it every query runs as if the tile were not resident.
struct TerrainHeightSource {
    TerrainHeight height;
    std::optional<float> under(glm::vec3 world) const { return height ? height(world) : std::nullopt; }
};

struct FootprintHit {
    uint32_t group = 0;
    bool transition = false;  // face flag 0x01
    std::array<uint8_t, 3> colour{};
    uint8_t material = 255;
    bool operator==(const FootprintHit&) const = default;
};

// A room light as lit things see it: the same record props are lit by.
using PropLobeLight = placements::PropLobeLight;

// One placement as a candidate, with the caller's key.
struct Candidate {
    engine::Entity key;
    const WmoPortalInstance* instance = nullptr;
};

struct Outside {
    bool operator==(const Outside&) const = default;
};
struct OutdoorGroup {
    bool operator==(const OutdoorGroup&) const = default;
};
struct IndoorUnlit {
    engine::Entity key;
    uint32_t group = 0;
    bool operator==(const IndoorUnlit&) const = default;
};
struct IndoorLit {
    std::vector<PropLobeLight> lights;
    std::array<uint8_t, 3> colour{};
    engine::Entity key;
    uint32_t group = 0;
    bool operator==(const IndoorLit&) const = default;
};
using IndoorVerdict = std::variant<Outside, OutdoorGroup, IndoorUnlit, IndoorLit>;

// The world point in the placement's file space.
glm::vec3 world_to_file(const Affine& transform, glm::vec3 world);

std::optional<FootprintHit> footprint_scan(const WmoModel& m, glm::vec3 p, bool above, bool only_group,
                                           uint32_t group);
inline std::optional<FootprintHit> footprint_sample(const WmoModel& m, glm::vec3 p) {
    return footprint_scan(m, p, false, false, 0);
}
inline std::optional<FootprintHit> footprint_sample_above(const WmoModel& m, glm::vec3 p) {
    return footprint_scan(m, p, true, false, 0);
}
std::optional<uint32_t> surface_terrain_sample(const WmoModel& m, uint32_t group, glm::vec3 p);
bool column_in_collision_bounds(const std::optional<quarnel_assets::wmo::Box>& bounds, glm::vec3 p, bool above);
// The engine-vertical component of `transform` applied to (point.x, y, point.z).
float terrain_z_local(const glm::mat4& transform, glm::vec3 point, float y);

IndoorVerdict indoor_verdict_at(const engine::Assets<WmoModel>& models, std::span<const Candidate> instances,
                                const TerrainHeight& terrain, glm::vec3 point, bool look_up);
bool indoors_at(const engine::Assets<WmoModel>& models, std::span<const Candidate> instances,
                const TerrainHeight& terrain, glm::vec3 point);
// The first placement (in the given order) whose downward claim from `raise` + 0.1 above the point
// is an interior group.
std::optional<WmoRoom> room_cast(const engine::Assets<WmoModel>& models, std::span<const Candidate> instances,
                                 const TerrainHeight& terrain, glm::vec3 point, float raise);

}  // namespace quarnel_world::wmo_portal::interior

namespace quarnel_world::wmo_portal {
using interior::TerrainHeightSource;
}
