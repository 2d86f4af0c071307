// The placement spawner: each run retires placements and props whose model failed to load, then
// walks every placement in map order and spawns those whose model is ready (a doodad, a WMO with
// its portal instance, liquids, colliders and lights, then the WMO's props), under a 4 ms budget
// and, while the view focus is settled, a cap of 150 spawned items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/visibility.hpp"
#include "quarnel_m2/models/bounds.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace engine {
class World;
}
namespace quarnel_assets::m2 {
struct M2Model;
}

namespace quarnel_world::placements {

inline constexpr uint32_t kSpawnCap = 150;
inline constexpr std::chrono::nanoseconds kSpawnBudget = std::chrono::milliseconds(4);

// The spawn-work count never wraps below zero, whatever order spawns, retirements and releases
// come in.
inline void lower_pending(terrain::Placements& p, uint64_t n) { p.pending -= std::min(p.pending, n); }
// Open work of one placement: itself when not done, plus its props not done.
uint64_t open_work(const terrain::Placement& p);

// The box of a bounds record in engine axes; none without a record or for a box with no extent.
std::optional<engine::Aabb> m2_anim_bound(const std::optional<quarnel_m2::models::bounds::M2Bounds>& bounds);

// The forms an M2 asks for: the static form, and the skinned one too when the model animates (a
// stand clip that moves its joints, or a global-sequence bone) and no capture run (QUARNEL_CAPTURE set,
// even empty; read at every call) holds it still.
uint32_t wanted_forms(const quarnel_assets::m2::M2Model& model);

// The form priority of an item at an engine translation: 16 × (Chebyshev tile distance to the
// focus tile) + 16.
int32_t form_priority(glm::vec3 translation, terrain::TileKey focus_tile);

struct FadeNearTarget {
    glm::vec2 point{0.0f};  // engine x, z
    float radius = 0;
};
std::optional<FadeNearTarget> parse_fade_near(const std::string& value);
const std::optional<FadeNearTarget>& fade_near_target();

// What one run did (also counted into StreamActivity).
struct SpawnRun {
    uint32_t spawned = 0, retired = 0;
    bool stopped = false;
};
SpawnRun spawn_loaded_placements(engine::World& w);

}  // namespace quarnel_world::placements
