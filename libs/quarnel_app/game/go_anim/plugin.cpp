/*
 * Wires the game-object animation into the app: messages first, then the shared resources, then
 * the systems in two stages of Update. The systems that take in states and requests finish before
 * the clip and collider systems start, and the pin release and the event markers come last.
 */
#include "quarnel_app/game/go_anim/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/game/go_anim/animate.hpp"
#include "quarnel_app/game/go_anim/colliders.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::go_anim {

void plugin(engine::App& app) {
    using quarnel_world::schedule::WorldStage::Input;
    using quarnel_world::schedule::WorldStage::Present;
    // Registering a message twice keeps the first registration.
    app.add_message<world_touch::GoLidOpen>();
    app.add_message<net::GoCustomAnim>();
    app.add_message<GoStateDispatch>();
    // What the systems read that other plug-ins may not have added.
    app.add_message<net::FieldChanged>();
    app.add_message<creature_anim::AnimSoundEvent>();
    app.world().init_resource<quarnel_world::collision::MoverTraceExclusions>();
    // A generator that is already present is kept, since replacing it would restart the random
    // sequence for its other users.
    if (!app.world().has_resource<quarnel_assets::anim_rng::AnimRng>()) {
        quarnel_assets::anim_rng::AnimRng rng;
        rng.seed_for_session(quarnel_assets::anim_rng::capture_run());
        app.world().insert_resource(rng);
    }

    // The chain orders the groups, not the members inside one, so a system whose result
    // drive_go_anim needs belongs in the first group. close_go_lid carries the one extra
    // constraint: it waits until this frame's target has been updated.
    app.add_systems(
        engine::Update,
        engine::group(engine::group(engine::system<&sync_wire_go_state>("quarnel_app::go_anim::sync_wire_go_state"),
                                    engine::system<&open_go_lid>("quarnel_app::go_anim::open_go_lid"),
                                    engine::system<&close_go_lid>("quarnel_app::go_anim::close_go_lid")
                                        .after(target::TargetUpdate),
                                    engine::system<&queue_custom_anim>("quarnel_app::go_anim::queue_custom_anim"),
                                    engine::system<&arm_despawn_anim>("quarnel_app::go_anim::arm_despawn_anim"),
                                    engine::system<&retire_transient_anim>("quarnel_app::go_anim::retire_transient_anim")),
                      engine::group(engine::system<&drive_go_anim>("quarnel_app::go_anim::drive_go_anim"),
                                    engine::system<&drive_go_collision>("quarnel_app::go_anim::drive_go_collision")),
                      engine::system<&release_despawn_pin>("quarnel_app::go_anim::release_despawn_pin"),
                      engine::system<&fire_go_anim_events>("quarnel_app::go_anim::fire_go_anim_events"))
            .chain()
            .in_set(Present));
    // Stands outside the chain because it reads only object fields and colliders and needs nothing
    // that the Present systems produce.
    app.add_systems(engine::Update, engine::system<&publish_ghost_door_exclusions>(
                                        "quarnel_app::go_anim::publish_ghost_door_exclusions")
                                        .in_set(Input));
}

}  // namespace quarnel_app::go_anim
