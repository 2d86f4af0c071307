/*
 * Prepares the player's resources and camera, and ends the hold that follows a position snap. The
 * hold lasts while Player::hold_start is set; release_post_snap_hold gathers the resources and
 * leaves the decision to release_hold.
 */
#include "quarnel_app/player/control.hpp"

#include <chrono>

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/player/camera.hpp"
#include "quarnel_app/player/move_trace.hpp"
#include "quarnel_app/player/stream.hpp"

namespace quarnel_app::player {

namespace setup_detail {

double steady_seconds() {
    // Fixed at the first call, so time counts from about zero there.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace setup_detail

void setup_player(engine::World& world) {
    world.init_resource<Player>();
    if (!world.has_resource<MoveSpeed>()) world.insert_resource(MoveSpeed::from_environment());
    world.init_resource<PlayerCapsule>();
    world.init_resource<WorldResident>();
    // A clock inserted before set-up is kept, as is a MoveSpeed above.
    if (!world.has_resource<PlayerClock>()) world.insert_resource(PlayerClock{&setup_detail::steady_seconds});
    world.init_resource<camera::CameraControl>();
    world.init_resource<camera::LookEffects>();
    world.init_resource<camera::MouseFrame>();
    world.spawn(FlyCam{}, engine::Transform{});
}

bool release_hold(Player& p, double now, bool resident, net::NetCommands& commands) {
    if (!p.hold_start) return false;
    // The deadline bounds the wait: held until 15, an unloaded world still blocks at 14.9 and
    // releases at 15.
    if (!resident && now < p.hold_deadline) return false;
    // Must come before the reset below, because it reads hold_start.
    move_trace::settle(resident, now - *p.hold_start, served_position(p.position));
    p.hold_start.reset();
    p.fresh_snap = false;
    p.fresh_snap_teleport = false;
    if (p.worldport_ack_deferred) {
        p.worldport_ack_deferred = false;
        commands.send(net::ClientCommand::make<net::ClientCommandKind::WorldportAck>());
        engine::log::info("worldport: acked at the post-snap release");
    }
    return true;
}

void release_post_snap_hold(engine::World& world) {
    auto* p = world.res_mut<Player>();
    auto* commands = world.res_mut<net::NetCommands>();
    const auto* clock = world.res<PlayerClock>();
    if (!p || !commands || !clock) return;
    const auto* resident = world.res<WorldResident>();
    // Without a WorldResident resource the world counts as loaded.
    release_hold(*p, clock->now(), !resident || resident->resident, *commands);
}

}  // namespace quarnel_app::player
