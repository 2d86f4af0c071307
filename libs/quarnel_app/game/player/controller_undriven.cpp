// The frames of a body the player does not drive: parked (not yet placed, or the free camera, which
// flies on its own keys) and undriven (the server drives the body, or it is not yet the player's),
// where the camera sits on the subject and the mover stays parked. A knockback the server orders
// meanwhile stays pending: the first driven frame flies it.
#include <optional>

#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/controller_steps.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::player::controller::detail {

void undriven(engine::World& world, Player& p, net::NetCommands& commands, const ServerMoveResult& result,
              std::optional<engine::Entity> body, engine::Entity cam_entity, FlyCam& cam, float dt,
              const camera::FollowConfig& follow, const SubjectFacts& facts) {
    if (p.control_lost && !p.reseat_pending && body)
        if (const auto* t = world.get<engine::Transform>(*body)) {
            p.position = t->translation;
            p.facing = p.yaw2 = net::motion::yaw_of(t->rotation);
        }
    seat_camera(world, cam_entity, cam, p, dt, pivot_height_of(world, body, p), follow, facts);
    if (!p.server_ride) park_mover(commands, p);
    ack_speeds_undriven(commands, p, result.owed_acks());
}

void parked(Frame& f, const ServerMoveResult& result) {
    park_mover(f.commands, f.p);
    ack_speeds_undriven(f.commands, f.p, result.owed_acks());
    // The free camera flies on fixed keys, whatever the movement bindings say: A and D strafe it
    // even where they turn the character.
    camera::FlyKeys keys;
    if (const auto* input = f.world.res<engine::platform::InputState>()) {
        using engine::platform::KeyCode;
        keys.forward = input->keys.pressed(KeyCode::KeyW);
        keys.back = input->keys.pressed(KeyCode::KeyS);
        keys.left = input->keys.pressed(KeyCode::KeyA);
        keys.right = input->keys.pressed(KeyCode::KeyD);
        keys.up = input->keys.pressed(KeyCode::Space);
        keys.down = input->keys.pressed(KeyCode::KeyC);
        keys.fast = input->keys.pressed(KeyCode::ControlLeft);
    }
    const auto* capture = f.world.res<UiKeyboardCapture>();
    // Written only on a change, as the seat does: a hovering camera leaves its followers alone.
    if (const auto* current = f.world.get<engine::Transform>(f.cam_entity)) {
        engine::Transform t = *current;
        camera::fly_free(f.cc, f.cam, t, keys, capture && capture->edit_box_focused, f.dt);
        if (t != *current) *f.world.get_mut<engine::Transform>(f.cam_entity) = t;
    }
}

bool not_ours_to_drive(engine::World& world, const Player& p, std::optional<engine::Entity> body) {
    // Without a body the step still runs on the player's own position; the body's facts count as absent.
    const bool drivable = (!body || world.has<net::ActiveMover>(*body)) && !waiting_for_boat(p);
    return (p.server_ride && !p.control_lost) || p.control_lost || p.reseat_pending || !drivable;
}

}  // namespace quarnel_app::player::controller::detail
