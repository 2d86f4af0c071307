// The ground reticle: while a spell waits for a point on the ground, a decal under the cursor sized
// to the spell's radius, in its acceptable or unacceptable texture as the spell cursor says. It is
// re-projected only when its size, place, the ground under it or its acceptability changed.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace engine {
struct Image;
}
namespace quarnel_world::lane::decal {
class WorldDecal;
}

namespace quarnel_app::target::reticle {

// The half-size of a reticle whose spell has no radius or that the cursor refuses.
inline constexpr float kFallbackRadius = 1.388889f;
inline constexpr const char* kAcceptableTexture = "mpq://interface/spellshadow/spell-shadow-acceptable.blp";
inline constexpr const char* kUnacceptableTexture = "mpq://interface/spellshadow/spell-shadow-unacceptable.blp";

struct ReticleAssets {
    engine::Handle<engine::Image> acceptable;
    engine::Handle<engine::Image> unacceptable;
};

struct ReticleState {
    std::vector<quarnel_world::lane::EffectVertex> vertices;
    size_t receivers = 0;
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    bool acceptable = false;
    bool visible = false;
};

// Projects the axis-aligned reticle square (±radius, ±2 yards vertically) onto the receivers; true
// when it produced vertices. Vertices are white, fading out over two yards above or below the point.
bool project_reticle(std::vector<quarnel_world::lane::EffectVertex>& out,
                     const quarnel_world::lane::decal::WorldDecal& receivers, glm::vec3 centre, float radius);

void setup_reticle(engine::World& world);
// The targeting chain's reticle step (exclusive: it reads the waiting spell, the pick ray's ground
// point, the spell cursor and the ground colliders).
void update_reticle(engine::World& world);
// Commits the visible reticle to the effect lane for the world camera.
void push_reticle(engine::World& world);

}  // namespace quarnel_app::target::reticle
