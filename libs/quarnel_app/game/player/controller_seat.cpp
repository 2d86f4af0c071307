// The camera's seat on the subject for the driven and the undriven frames: the pivot height of the
// body, the swing's inputs from the frame's flags, and the tilt, head bob and smart pivot's view of
// the subject.
#include <optional>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/controller_steps.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"

namespace quarnel_app::player::controller::detail {

float pivot_height_of(engine::World& world, std::optional<engine::Entity> body, const Player& p) {
    if (!body) return camera::head_height(std::nullopt, 1.0f);
    const auto* pivot = world.get<camera::CameraPivot>(*body);
    const auto* n = world.get<net::NetEntity>(*body);
    const float scale = n ? net::server_scale(n->scale) : 1.0f;
    return pivot ? camera::model_pivot_height(*pivot, scale, (p.sent.flags & mf::Swimming) != 0)
                 : camera::head_height(std::nullopt, scale);
}

void seat_camera(engine::World& world, engine::Entity cam_entity, FlyCam& cam, const Player& p, float dt,
                 float pivot_height, uint32_t flags, const camera::FollowConfig& follow, const SubjectFacts& facts) {
    auto* control = world.res_mut<camera::CameraControl>();
    auto* transform = world.get_mut<engine::Transform>(cam_entity);
    if (!control || !transform) return;
    const auto* collision = world.res<quarnel_world::collision::CollisionWorld>();
    camera::CameraCast cast;
    if (collision)
        cast = [collision](glm::vec3 origin, glm::vec3 motion, bool water) {
            return quarnel_world::collision::WorldCollision(*collision, nullptr).cast_camera(origin, motion, water);
        };
    // The swing's inputs: turning, strafing and moving each ask the camera to follow.
    uint32_t follow_bits = 0;
    if (flags & (mf::TurnLeft | mf::TurnRight)) follow_bits |= 0x1;
    if (flags & (mf::StrafeLeft | mf::StrafeRight)) follow_bits |= 0x40;
    if (flags & (mf::Forward | mf::Backward)) follow_bits |= 0x10;
    camera::SeatFrame seat;
    seat.dt = dt;
    seat.feet = p.position;
    seat.pivot_height = pivot_height;
    seat.facing = p.facing;
    seat.follow_bits = follow_bits;
    // The terrain tilt, head bob and smart pivot, when the camera's options are known.
    std::optional<quarnel_world::collision::WorldCollision> view_collision;
    if (collision) view_collision.emplace(*collision, nullptr);
    if (const auto* options = world.res<camera::CameraOptions>()) {
        seat.water_collision = options->water_collision;
        camera::SeatFrame::Dynamics dynamics;
        dynamics.options = options;
        dynamics.subject.move_flags = p.move_flags;
        dynamics.subject.facing = p.facing;
        // The speed the body moves at by its flags; a body without server speeds has the base ones.
        dynamics.subject.speed = approach::current_speed(facts.speeds ? *facts.speeds : net::UnitSpeeds{}, p.move_flags);
        dynamics.subject.look_bits = facts.look_bits;
        dynamics.subject.taxi = facts.taxi;
        dynamics.subject.mounted = facts.mounted;
        dynamics.subject.server_ride = p.server_ride;
        dynamics.subject.control_lost = p.control_lost;
        if (const auto* scoped = world.res<view::ScopedView>()) dynamics.subject.scoped = scoped->active;
        dynamics.collision = view_collision ? &*view_collision : nullptr;
        seat.dynamics = dynamics;
    }
    camera::seat_on_subject(*control, cam, *transform, follow, cast, seat);
}

SubjectFacts subject_facts(engine::World& world, const Facts& k) {
    return SubjectFacts{k.look.bits, k.b.taxi, k.b.mounted, k.body ? world.get<net::UnitSpeeds>(*k.body) : nullptr};
}

}  // namespace quarnel_app::player::controller::detail
