// The camera's seat on the subject for the driven and the undriven frames: the pivot height of the
// body (or the far-sight subject's pivot), the water surface over the feet, the swing's inputs from
// the frame's look bits, and the tilt, head bob and smart pivot's view of the subject.
#include <optional>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/controller_steps.hpp"
#include "quarnel_app/game/player/swim.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::player::controller::detail {

std::optional<float> pivot_height_of(engine::World& world, std::optional<engine::Entity> body, const Player& p) {
    const auto* pivot = body ? world.get<camera::CameraPivot>(*body) : nullptr;
    if (!pivot) return std::nullopt;
    const auto* n = world.get<net::NetEntity>(*body);
    const float scale = n ? net::server_scale(n->scale) : 1.0f;
    return camera::model_pivot_height(*pivot, scale, (p.move_flags & mf::Swimming) != 0);
}

void seat_camera(engine::World& world, engine::Entity cam_entity, FlyCam& cam, const Player& p, float dt,
                 std::optional<float> pivot_height, const camera::FollowConfig& follow, const SubjectFacts& facts) {
    auto* control = world.res_mut<camera::CameraControl>();
    const auto* current = world.get<engine::Transform>(cam_entity);
    if (!control || !current) return;
    // The seat works on a copy: a still camera must not mark its transform changed, or every
    // billboard and everything else that follows the camera would redo its work each frame.
    engine::Transform transform = *current;
    const auto* collision = world.res<quarnel_world::collision::CollisionWorld>();
    camera::CameraCast cast;
    if (collision)
        cast = [collision](glm::vec3 origin, glm::vec3 motion, bool water) {
            return quarnel_world::collision::WorldCollision(*collision, nullptr).cast_camera(origin, motion, water);
        };
    camera::SeatFrame seat;
    seat.dt = dt;
    seat.feet = p.position;
    seat.pivot_height = pivot_height;
    // The water over the feet keeps the pivot clear of its surface.
    const quarnel_world::terrain::WorldPoint point(world);
    if (const swim::Surface water = swim::surface_over_feet(swim::liquid_query(point), p.position); water.present)
        seat.surface = water.height;
    seat.facing = p.facing;
    // The swing follows the look bits: the keys and buttons held, autorun, a server ride, lost control.
    seat.follow_bits = facts.look_bits;
    // Far sight: the camera looks through the subject the server names, from that subject's pivot.
    if (facts.far_sight) {
        seat.feet = facts.far_sight->first;
        seat.pivot_height = facts.far_sight->second;
        seat.surface.reset();
    }
    // The terrain tilt, head bob and smart pivot, when the camera's options are known.
    std::optional<quarnel_world::collision::WorldCollision> view_collision;
    if (collision) view_collision.emplace(*collision, nullptr);
    if (const auto* options = world.res<camera::CameraOptions>()) {
        seat.collision = seat.water_collision = options->water_collision;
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
    camera::seat_on_subject(*control, cam, transform, follow, cast, seat);
    if (transform != *current) *world.get_mut<engine::Transform>(cam_entity) = transform;
}

SubjectFacts subject_facts(engine::World& world, const Facts& k) {
    SubjectFacts facts{k.look.bits, k.b.taxi, k.b.mounted, k.body ? world.get<net::UnitSpeeds>(*k.body) : nullptr, {}};
    if (k.viewing_other)
        if (const auto* viewed = world.res<view::ViewSubject>(); viewed && viewed->subject)
            facts.far_sight = std::pair{viewed->subject->position, viewed->subject->pivot_height};
    return facts;
}

}  // namespace quarnel_app::player::controller::detail
