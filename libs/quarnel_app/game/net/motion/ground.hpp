// Seating creatures on the world's collision: a unit walking a ground path is swept along the
// ground, a standing unit is dropped onto the floor below it by a short ray; swimming units are left
// to their paths. The world is reached through the narrow `GroundWorld` interface, so the clamp does
// not depend on how collision is built.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/motion/ground_world.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"

namespace quarnel_app::entities::collision_height {
struct CollisionHeight;
}

namespace quarnel_app::net::motion::ground {


// A ground world put in place of the world's collision (tests, runs without terrain); with it the
// clamp and the remote steps use it, without it they use the CollisionWorld resource.
struct ClampWorld {
    std::shared_ptr<const GroundWorld> world;
    uint64_t epoch = 0;
};

// A world of flat floors and flat water: enough for tests and for running without terrain collision.
class FlatGround final : public GroundWorld {
public:
    FlatGround(std::optional<float> floor, std::optional<float> water = std::nullopt) : floor_(floor), water_(water) {}
    StepResult grounded_step(glm::vec3 centre, glm::vec3 velocity, float dt, const StepOptions& options) const override;
    glm::vec3 airborne_step(glm::vec3 centre, glm::vec3 velocity, float dt) const override;
    std::optional<RayHit> ray_down(glm::vec3 origin, float length) const override;
    std::optional<float> liquid_at(float, float, float) const override { return water_; }
    std::optional<float> water_surface_at(float, float, float) const override { return water_; }

private:
    std::optional<float> floor_, water_;
};

struct GroundClamped {
    std::optional<std::pair<uint32_t, spline::Clock::time_point>> spline_key;
    float clamped_x = 0, clamped_z = 0;
    uint64_t collider_epoch = 0;
    float seat_y = 0;
    float clamped_y = 0;
    uint32_t modes = 0;
    bool armed = false;
};

// QUARNEL_CLAMP_SEAT: "0" or "off" turns the seat memory off; read once.
[[nodiscard]] bool seat_memory();

// A QUARNEL_CLAMP_TRACE value: a display id after trimming white space and an optional leading "+".
std::optional<uint32_t> parse_clamp_trace(std::string_view value);

// The depth at which a unit starts swimming: three quarters of its collision height, the default
// body's without one.
float swim_threshold(const quarnel_app::entities::collision_height::CollisionHeight* height);

// The swim verdict for a unit `depth` below the surface (−∞ without water).
bool swims(bool swimming_now, float depth, float threshold = kSwimThreshold);

// The ground this frame: ClampWorld when present, else a view over the world's collision (with its
// ColliderEpoch); nothing when the world has neither.
struct GroundView {
    const GroundWorld* world = nullptr;
    uint64_t epoch = 0;
    std::shared_ptr<const GroundWorld> owned;
};
std::optional<GroundView> ground_view(const engine::World& world);

// The collider epoch the swim verdicts were last made under.
struct SwimEpoch {
    std::optional<uint64_t> epoch;
};

void mark_swimming_creatures(engine::World& world);
void ground_clamp_creatures(engine::World& world);

}  // namespace quarnel_app::net::motion::ground
