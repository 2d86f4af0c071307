// The local player's plug-in: the player's resources and messages, the embodiment, the controller
// and the systems around it in the world's input stage, the session-end reset, the world focus
// between the input and stream stages and the post-snap release after the stream stage.
//
// Files:
//   angles         the two angle reductions of the player's movement
//   approach       the walk to a clicked target, and the arrival for the click dispatch
//   body_pose      the body's transform, movement state, twist, landings and camera pivot
//   camera         the third-person camera: settings, mouse look, the seat behind the pivot
//   camera_channel one eased camera value (every smoothed camera quantity is one)
//   camera_dynamics terrain tilt, smart pivot, head bob and their settings
//   camera_zoom    the zoom limit and the wheel's step
//   camera_file    the per-character camera file, and its plug-in
//   camera_views   the five numbered camera views, and their plug-in
//   controller     the control loop: server moves, input, the mover, posture, the pose, the stream
//   controller_steps  what the control loop's files share, and its three frames after the corrections
//   controller_driven  the driven frame: axes, turning, posture, water, the step, flags, pose, stream
//   controller_undriven  the parked frame (with free flight) and the undriven frame
//   controller_seat  the camera's seat on the subject for the driven and undriven frames
//   embodiment     which entity is the player's body and which one this client drives
//   follow         auto-follow, and the one test of whether the player's input ends it
//   gait           how the model turns toward the facing or the strafe direction
//   input          the look bits and the move axes from the bindings and the mouse
//   land           the developer landing of a free-flying player
//   mouse_wiring   the mouse look's wiring to the engine's window, the interface and the loading screen
//   move_trace     the movement trace, one line per event under its tag
//   mover          the kinematic mover
//   player         the player's control resource
//   posture        the stand state and the sheath toggle
//   plugin         this plug-in
//   ride           riding transports
//   server_moves   what the server decides about the player's own movement
//   server_ride    the server's splines that move the player's own body
//   setup          the player's resources and the world camera at start-up, the camera's gate
//   state          the run speed and the control loop's memory
//   stream         the player's own movement on the wire
//   swim           the water surface, swimming and its drive
//   view           the camera's subject, the scoping view and the self-model fade
//   walk           the walk toggle
//   world_focus    the viewer, the streaming focus and the post-snap hold's release
// Systems, in order (Update): the camera file's load_camera_pose and
// save_on_session_end, the views' drain_view_requests (Startup load_saved_views, exit save_on_exit);
// release_on_session_end, maintain_embodiment -> mirror_mover_collision_height,
// read_world_mouse -> latch_world_mouse, publish_view_subject -> apply_scoped_view, land_here,
// drive_self_ride and steer_follow -> steer_approach, then controller::control (PlayerControlSet,
// in the input stage, not while CaptureMode exists); after it apply_look_cursor and
// apply_self_model_fade; publish_viewer and publish_view_focus between the input and stream
// stages; release_post_snap_hold after the stream stage; gate_world_camera. Startup setup_player
// (after the asset set and the settings load).
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::player {

inline const engine::SetLabel PlayerControlSet = engine::declare_set("quarnel_app::player::PlayerControlSet");
// The mirror of the mover's collision height, a set of its own so the embodiment can run before it.
inline const engine::SetLabel MirrorMoverCollisionHeightSet =
    engine::declare_set("quarnel_app::player::mirror_mover_collision_height");

// Asks the controller to change the player's stand state.
struct StandStateRequest {
    uint8_t state = 0;
};
// The stand state the server set.
struct ServerStandState {
    uint8_t state = 0;
};
// Put the player down where it stands (a debug and recovery request).
struct LandHere {};

struct PlayerPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::player::PlayerPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::player
