/*
 * Registers the local player's messages, resources, observers and systems, and fixes the order
 * they take within a frame. PlayerControlSet is the pivot: systems that prepare the mouse, the
 * body, rides and views are ordered before it, while the look cursor and the model fade come after
 * it. The viewer and focus publishers then run ahead of streaming, and the post-snap release
 * follows it. The systems hand data on through shared resources such as Player, CameraControl and
 * MouseFrame. Several of them, the controller included, stop while CaptureMode exists; the mouse
 * latch and the embodiment carry on.
 */
#include "quarnel_app/game/player/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "engine/ecs/condition.hpp"
#include "quarnel_app/game/camera_shake/plugin.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/game/nameplates/input_hooks.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_loot/move_start.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/camera_dynamics.hpp"
#include "quarnel_app/game/player/camera_file.hpp"
#include "quarnel_app/game/player/camera_views.hpp"
#include "quarnel_app/game/player/far_clip.hpp"
#include "quarnel_app/game/player/controller.hpp"
#include "quarnel_app/game/player/land.hpp"
#include "quarnel_app/game/player/mouse_wiring.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/player/embodiment.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_app/game/player/server_ride.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/player/world_focus.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/interior/classify.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"
#include "quarnel_world/model_mat/visibility.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::player {

namespace stage = quarnel_world::schedule::WorldStage;
using char_select::InWorldGated;

namespace {

// Adapts the cvar event to camera::on_cvar, which takes plain references instead of engine
// handles. Every changed cvar arrives here whatever its name, so the choice of which settings it
// touches is left to the callee.
void on_camera_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<camera::LookConfig> look,
                    engine::ResMut<camera::ZoomLimit> zoom, engine::ResMut<camera::FollowConfig> follow) {
    camera::on_cvar(ev.event().name, ev.event().value, look.edit(), zoom.edit(), follow.edit());
}

// The mouse latch reads this frame's mouse as the window wiring left it, with the interface's
// mouse-look calls since the last frame; the interface learns whether the camera now turns. The
// calls are taken even without the world camera, so none waits to replay when one comes.
void latch_world_mouse(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                       engine::Query<engine::Entity, engine::With<FlyCam>> cameras,
                       engine::Res<camera::MouseFrame> mouse, engine::ResMut<camera::CameraControl> control) {
    // The host is optional: with none installed the seam stays null, the call list stays empty and
    // the latch still runs on the mouse alone.
    quarnel_app::UiScript* seam = host ? &(*host).get().seam() : nullptr;
    std::vector<camera::ScriptLook> calls;
    // Order is kept, because a start and a stop may both have come since the last frame: true then
    // false becomes Start then Stop, and swapping them would end with the look still on.
    if (seam)
        for (const bool start : seam->take_mouselook_calls())
            calls.push_back(start ? camera::ScriptLook::Start : camera::ScriptLook::Stop);
    // This return has to stay below the loop that takes the calls. On this path neither the
    // control nor the interface's held flag is touched, so both keep their last values.
    if (!cameras.single()) return;
    const bool turning = camera::latch_world_mouse(control.edit(), mouse.get(), calls);
    // The interface is told the latch's result, not the raw buttons, so a look started by script
    // counts in the same way as one started with the mouse.
    if (seam) seam->set_turn_or_action_held(turning);
}

}  // namespace

namespace net {
// The stand state the server set, for the controller's posture.
void on_stand_state_update(engine::In<quarnel_protocol::events::SessionEvent> e,
                           engine::MessageWriter<ServerStandState> out) {
    // An event without this payload is ignored. The state travels as a message, so several may
    // gather before the controller runs; posture::update then acts on the last one alone.
    if (const auto* s = e->get<quarnel_protocol::messages::progression::StandStateUpdate>())
        out.write(ServerStandState{s->state});
}
}  // namespace net

// Run order comes from the labels (in_set, before, after, chain), not from the sequence of calls
// here: the steering systems name latch_world_mouse, which is registered further down. Where no
// label links two systems, directly or through others, they may run either way round, so keep the
// labels when moving a call.
void PlayerPlugin::build(engine::App& app) {
    app.add_message<ServerStandState>();
    quarnel_app::net::handlers::NetHandlerApp(app).net_handler(quarnel_protocol::events::SessionEventKind::StandStateUpdate,
                                                               "quarnel_app::player::net::on_stand_state_update",
                                                               &net::on_stand_state_update);
    camera_saved::plugin(app);
    camera_view::plugin(app);
    far_clip::plugin(app);
    // Placed after streaming so that it judges the load as this frame left it. The controller has
    // already run in the input stage by then, so a hold released here first frees the body in the
    // next frame.
    app.add_systems(engine::Update, engine::system<&world_focus::release_post_snap_hold>(
                                        "quarnel_app::player::world_focus::release_post_snap_hold")
                                        .after(stage::Stream));
    // Lying between the two stages, these publish the place the player reached this frame, and
    // streaming works from that. Ahead of the input stage they would lag one frame behind, which
    // matters most after a teleport.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&world_focus::publish_viewer>("quarnel_app::player::world_focus::publish_viewer"),
                                  engine::system<&world_focus::publish_view_focus>(
                                      "quarnel_app::player::world_focus::publish_view_focus"))
                        .after(stage::Input)
                        .before(stage::Stream));
    // Carries neither InWorldGated nor a stage, so the gating of the in-world systems does not
    // hold it back, and no order against the other systems may be assumed.
    app.add_systems(engine::Update, engine::system<&setup::gate_world_camera>("quarnel_app::player::setup::gate_world_camera"));
    // Runs ahead of the controller so that a landing is already in the player's state when this
    // frame's movement is worked out. Unlike the free-flight toggle below, it has no CaptureMode
    // condition.
    app.add_systems(engine::Update, engine::system<&land::land_here>("quarnel_app::player::land::land_here")
                                        .in_set(stage::Input)
                                        .in_set(InWorldGated)
                                        .before(PlayerControlSet));
    app.add_systems(engine::Update,
                    engine::system<&land::toggle_free_flight>("quarnel_app::player::land::toggle_free_flight")
                        .in_set(stage::Input)
                        .in_set(InWorldGated)
                        .before(PlayerControlSet)
                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
    // The ride comes before the controller so that the driven body and the server_ride suppressor
    // are current when control decides whether the player may move.
    app.add_systems(engine::Update,
                    engine::system<&server_ride::drive_self_ride>("quarnel_app::player::server_ride::drive_self_ride")
                        .in_set(stage::Input)
                        .in_set(InWorldGated)
                        .before(PlayerControlSet)
                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
    // Cvar changes reach the camera through two separate observers, the wrapper above for look,
    // zoom and follow, and camera_dynamics' own. A new camera setting has to be handled in the one
    // that owns its resource.
    app.add_observer("quarnel_app::player::camera::on_cvar", &on_camera_cvar);
    app.add_observer("quarnel_app::player::camera_dynamics::on_cvar", &camera_dynamics::on_cvar);
    // Both orderings matter at start-up: without them the set-up could run before the assets are
    // there or while the settings still hold their defaults.
    app.add_systems(engine::Startup, engine::system<&setup::setup_player>("quarnel_app::player::setup::setup_player")
                                         .after(quarnel_assets::AssetSet)
                                         .after(cvars::CvarLoad));
    app.add_systems(engine::Update, engine::system<&controller::control>("quarnel_app::player::controller::control")
                                        .in_set(PlayerControlSet)
                                        .in_set(stage::Input)
                                        .in_set(InWorldGated)
                                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
    // The shake receives the control set as its anchor, so that it can be ordered against the
    // controller without naming the controller itself.
    camera_shake::add_apply_camera_shake(app, PlayerControlSet);
    app.add_message<StandStateRequest>();
    follow::plugin(app);
    approach::plugin(app);
    // The chain makes approach run second, so it sees whatever follow has just changed in the
    // player's state.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&follow::steer_follow>("quarnel_app::player::follow::steer_follow"),
                                  engine::system<&approach::steer_approach>("quarnel_app::player::approach::steer_approach"))
                        .chain()
                        .in_set(stage::Input)
                        .in_set(InWorldGated)
                        // After the embodiment has cleared them on a change, and after this frame's mouse latch
                        // that the cancel test reads.
                        .after(MirrorMoverCollisionHeightSet)
                        .after<&latch_world_mouse>()
                        .before(PlayerControlSet));
    app.add_message<ServerStandState>();
    app.add_message<LandHere>();
    app.add_message<quarnel_app::net::TeleportMessage>();
    app.add_message<quarnel_app::net::WorldportMessage>();
    app.add_message<MoveModeMessage>();
    app.add_systems(engine::Update, engine::system<&release_on_session_end>("quarnel_app::player::release_on_session_end")
                                        .in_set(stage::Input));
    // Must precede the height mirror, which would otherwise copy the height for the body of the
    // frame before. As the steering waits for the mirror's set, this also puts the embodiment
    // ahead of follow and approach.
    app.add_systems(engine::Update,
                    engine::system<&maintain_embodiment>("quarnel_app::player::maintain_embodiment")
                        .in_set(stage::Input)
                        .before(PlayerControlSet)
                        .before(MirrorMoverCollisionHeightSet));
    app.add_systems(engine::Update, engine::system<&mirror_mover_collision_height>("quarnel_app::player::mirror_mover_collision_height")
                                        .in_set(stage::Input)
                                        .in_set(MirrorMoverCollisionHeightSet)
                                        .before(PlayerControlSet));
    // Without the chain the latch could read the MouseFrame of the frame before. The pair has no
    // CaptureMode condition, so the interface's mouse-look calls are still drained during a
    // capture and do not pile up.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&mouse_wiring::read_world_mouse>("quarnel_app::player::mouse_wiring::read_world_mouse"),
                                  engine::system<&latch_world_mouse>("quarnel_app::player::latch_world_mouse"))
                        .chain()
                        .in_set(stage::Input)
                        .in_set(InWorldGated)
                        .before(PlayerControlSet));
    // Waits for the latch so that the right press is judged against this frame's mouse state, not
    // the last one's.
    app.add_systems(engine::Update,
                    engine::system<&mouse_wiring::send_world_right_press>("quarnel_app::player::send_world_right_press")
                        .in_set(stage::Input)
                        .in_set(InWorldGated)
                        .after<&latch_world_mouse>()
                        .before(PlayerControlSet)
                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
    // Follows the controller so that the cursor reflects the look as control left it this frame.
    app.add_systems(engine::Update, engine::system<&mouse_wiring::apply_look_cursor>("quarnel_app::player::mouse_wiring::apply_look_cursor")
                                        .after(PlayerControlSet));
    app.world().init_resource<camera::LookEffects>();
    // Both come before the controller, so a change of subject or scope reaches the camera in the
    // same frame.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&view::publish_view_subject>("quarnel_app::player::view::publish_view_subject"),
                                  engine::system<&view::apply_scoped_view>("quarnel_app::player::view::apply_scoped_view"))
                        .in_set(stage::Input)
                        .in_set(InWorldGated)
                        .before(PlayerControlSet));
    // The fade amount is the controller's, which a capture run holds: the body is left as it is drawn.
    app.add_systems(engine::Update, engine::system<&view::apply_self_model_fade>("quarnel_app::player::view::apply_self_model_fade")
                                        .after(PlayerControlSet)
                                        .after<&quarnel_world::lighting::interior::classify_entity_interior>()
                                        .after<&quarnel_world::model_mat::apply_render_fade>()
                                        .after(quarnel_world::model_mat::ModelVisSet)
                                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
    app.world().init_resource<view::ViewSubject>();
    app.world().init_resource<world_focus::Viewer>();
    app.world().init_resource<world_focus::ViewFocus>();
    app.world().init_resource<view::ScopedView>();
    app.world().init_resource<camera::LookConfig>();
    app.world().init_resource<camera::CameraOptions>();
    app.world().init_resource<camera::ZoomLimit>();
    app.world().init_resource<camera::FollowConfig>();
    app.world().init_resource<camera::CameraControl>();
    app.world().init_resource<camera::MouseFrame>();
    // The default Player is inactive, so movement_suppressors() returns "inactive" until that flag
    // is cleared; a fresh player never starts out free to move.
    app.world().init_resource<Player>();
    // The defaults from here on belong to other modules. Creating them here too means they exist
    // once this build has run, whichever other plug-ins the app adds.
    app.world().init_resource<bindings::BindingsState>();
    app.world().init_resource<nameplates::InputHooks>();
    app.world().init_resource<spell::inflight::LocalMoveStart>();
    app.world().init_resource<ui_loot::LootMoveStart>();
    app.world().init_resource<quarnel_app::net::SelfGuid>();
    app.world().init_resource<quarnel_app::net::GuidIndex>();
}

}  // namespace quarnel_app::player
