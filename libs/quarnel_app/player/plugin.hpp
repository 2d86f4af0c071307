// The local player's plug-in: the player's resources and messages, the embodiment, the controller
// and the systems around it in the world's input stage, the session-end reset and the post-snap
// release after the stream stage.
//
// Files:
//   angles         the two angle reductions of the player's movement
//   body_pose      the body's transform, movement state, twist, landings and camera pivot
//   camera         the third-person camera: settings, mouse look, the seat behind the pivot
//   camera_file    the per-character camera file, and its plug-in
//   camera_views   the five numbered camera views, and their plug-in
//   control        the player's set-up and the post-snap hold
//   controller     the control loop: server moves, input, the mover, posture, the pose, the stream
//   embodiment     which entity is the player's body and which one this client drives
//   gait           how the model turns toward the facing or the strafe direction
//   input          the look bits and the move axes from the bindings and the mouse
//   mouse_sdl      the SDL side of the mouse look
//   mouse_wiring   the mouse look's wiring to the engine's window
//   move_trace     the movement trace, one line per event under its tag
//   mover          the kinematic mover
//   player         the player's control resource
//   posture        the stand state and the sheath toggle
//   plugin         this plug-in
//   ride           riding transports
//   server_moves   what the server decides about the player's own movement
//   state          the run speed and the control loop's memory
//   stream         the player's own movement on the wire
//   view           the camera's subject, the scoping view and the self-model fade
// Systems, in order (Update): the camera file's track_play_identity -> load_camera_pose and
// save_on_session_end, the views' drain_view_requests (Startup load_saved_views, exit save_on_exit);
// release_on_session_end, maintain_embodiment -> mirror_mover_collision_height,
// read_world_mouse -> latch_world_mouse, publish_view_subject -> apply_scoped_view, then controller::control
// (PlayerControlSet, in the input stage, not while CaptureMode exists); after it apply_look_cursor and apply_self_model_fade;
// release_post_snap_hold after the stream stage. Startup setup_player.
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
