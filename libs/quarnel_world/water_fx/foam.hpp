// Water foam and wakes: units that move, turn or stand in shallow water leave short-lived patches on
// the water surface (a wake trail behind a swimmer, splashes on entering, leaving, turning or
// standing). A patch is drawn on the surface's own wet-cell triangles with a rotated, growing
// square texture centred on it. 128 live patches: 32 for the viewer, 96 shared by other units.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_world/particles/quads.hpp"

namespace quarnel_world::water_fx {

inline constexpr size_t kViewerSlots = 32;
inline constexpr size_t kUnitSlots = 96;

struct UnitFoam {
    bool has_prev = false;
    glm::vec3 prev{0.0f};
    bool has_yaw = false;
    float prev_yaw = 0;
    float next_at = 0;
    uint32_t rng = 1;
    bool deep = false;
    bool seen = false;
};
// The first random state of the viewer's and of another unit's foam (never 0).
uint32_t viewer_seed();
uint32_t unit_seed(engine::Entity unit);

struct FoamRecord {
    std::vector<glm::vec3> cells;  // surface triangles, three vertices each
    engine::Entity chunk;
    glm::vec2 centre{0.0f};  // served ground plane
    float angle = 0;
    float size = 0, growth = 0, life = 0, alpha = 0;
    float born = 0;
    bool splash = true;
};

struct WaterFoam {
    std::array<std::optional<FoamRecord>, kViewerSlots + kUnitSlots> records;
    std::map<engine::Entity, UnitFoam> units;
    uint64_t viewer_next = 0;
    uint64_t unit_next = 0;

    void put_viewer(FoamRecord r);
    void put_unit(FoamRecord r);
    void expire(float now);
};

struct FoamMotion {
    enum Kind : uint8_t { Moving, Turning, Still } kind = Still;
    float speed = 0;
    float heading = 0;
};

struct FoamParams {
    float size = 0, growth = 0, life = 0, alpha = 0;
    bool splash = true;
};

namespace params {
std::optional<FoamParams> foam_params(const FoamMotion& motion, bool crossed, float size_factor, float band,
                                      float depth, uint32_t& rng);
float wake_cooldown(float speed, uint32_t& rng);
}  // namespace params

// What the foam needs of the water under a unit: the chunk and surface height at a served ground
// point, and the foam-carrying chunks' wet-cell triangles overlapping a served square.
struct WaterAt {
    engine::Entity chunk;
    float height = 0;
};
struct FoamWater {
    std::function<std::optional<WaterAt>(glm::vec2 served)> surface;
    // Appends the surface triangles over the wet cells of foam chunks overlapping the square; the
    // first foam chunk whose bounds contain `centre` is returned.
    std::function<std::optional<engine::Entity>(glm::vec2 centre, float radius, std::vector<glm::vec3>& cells)> cells;
};

// One unit's frame: lays a patch through `emit` when its rules say so.
void drive_unit(UnitFoam& unit, const std::function<void(FoamRecord)>& emit, glm::vec3 position,
                const FoamMotion& motion, float size_factor, float height, const FoamWater& water, float now);

// The vertices of one record at time `now` (alpha by the life envelope, uv from the rotated square).
void record_vertices(const FoamRecord& r, float now, std::vector<particles::quads::Vertex>& out);

}  // namespace quarnel_world::water_fx
