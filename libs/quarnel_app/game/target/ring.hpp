// The selection ring: a textured ring projected onto the ground colliders under the selected unit,
// coloured by how the unit stands toward the player (or by the combat flash), re-projected only when
// its size, rotation, place or the ground under it changed. A unit that dies while selected is let go.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/world.hpp"  // SystemId, held by value
#include "quarnel_world/lane/buffer.hpp"

namespace engine {
struct Image;
}
namespace quarnel_world::lane::decal {
class WorldDecal;
}

namespace quarnel_app::target::ring {

inline constexpr float kDefaultRadius = 1.2f;
inline constexpr const char* kRingTexture = "mpq://textures/unitselecttexture.blp";

struct RingAssets {
    engine::Handle<engine::Image> texture;
};

struct RingState {
    std::vector<quarnel_world::lane::EffectVertex> vertices;
    size_t receivers = 0;
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    float angle = 0.0f;
    glm::vec4 colour{1.0f};
    bool visible = false;
};

// What the ring's colour depends on.
struct RingFacts {
    bool player = false;
    uint8_t rung = 3;
    bool pvp = false;
    bool grouped = false;
    bool dead = false;
    bool flashing = false;  // the combat flash follows this unit
};

// The radius for a selection radius (none: 1.2) and the x scale; a scale of 0 still leaves a dot.
float ring_radius(std::optional<float> selection_radius, float scale);
// The ring's rotation facing the camera's local z axis; a camera looking straight down keeps `previous`.
float ring_angle(glm::vec3 camera_z, float previous);
// The ring's colour (linear RGBA); `flash` is the combat flash's colour.
glm::vec4 ring_colour(const RingFacts& facts, glm::vec4 flash);
// Projects the ring onto the receivers; true when it produced vertices.
bool project_ring(std::vector<quarnel_world::lane::EffectVertex>& out, const quarnel_world::lane::decal::WorldDecal& receivers,
                  glm::vec3 centre, float radius, float angle);

// What update_ring remembers between frames.
struct RingMemory {
    float angle = 0.0f;
    std::optional<uint64_t> logged;
    std::optional<std::pair<uint64_t, bool>> dead_watch;  // (selection, already dead when first seen)
    // The runs that let the selection go: a clear when the unit is gone, a deselect when it died.
    std::optional<engine::SystemId> clear;
    std::optional<engine::SystemId> deselect;
};

void setup_ring(engine::World& world);
// The targeting chain's ring step (exclusive: it reads the selected unit, its mount, the camera and the
// ground colliders, and may let the selection go).
void update_ring(engine::World& world);
// Commits the visible ring to the effect lane for the world camera.
void push_ring(engine::World& world);

// Commits a ground decal's triangles to the effect lane for the world camera: each vertex keeps its
// alpha and takes `tint`; nothing without a world camera or an effect lane.
void push_decal(engine::World& world, const std::vector<quarnel_world::lane::EffectVertex>& vertices, glm::vec3 tint,
                engine::AssetId<engine::Image> texture, glm::vec3 anchor, float sort_bias);

}  // namespace quarnel_app::target::ring

namespace quarnel_app::target {
using ring::RingState;
}
