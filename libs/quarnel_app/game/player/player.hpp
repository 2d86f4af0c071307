// The player's control resource: what the local controller knows of its own body between frames —
// the pose, the fall, the ride, the movement suppressors, the server's mode switches and the memo of
// what was last told to the server — and the world camera's orbit angles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::player {

using quarnel_protocol::messages::movement::JumpInfo;

// A knock-back the server demands to be acknowledged, with its launch as sent.
struct PendingKnockBack {
    JumpInfo launch;
    uint64_t guid = 0;
    uint32_t counter = 0;
    bool operator==(const PendingKnockBack&) const = default;
};

// What was last sent to the server (flags masked, position in the served frame).
struct SendMemo {
    uint32_t flags = 0;
    float orientation = 0;
    glm::vec3 position{0.0f};
    double time = 0;
    // Simulation time skipped since the last report, milliseconds.
    double skipped_ms = 0;
};

// A boat-local worldport whose boat has not appeared yet: the player waits for it instead of
// standing at deck coordinates in the open world.
struct BoatWait {
    uint64_t guid = 0;
    glm::vec3 raw_position{0.0f};  // the message position in engine axes, used only on time-out
    float orientation = 0;
    double deadline = 0;
};

inline constexpr float kInitialCollisionHeight = 2.0277777f;

// The player's collision shape: a vertical capsule standing on the feet. The mover casts it; remote
// units are ground-clamped with it too.
struct PlayerCapsule {
    float radius = 0.33333334f;
    float cylinder_length = 1.3611109f;
    // Height of the capsule's centre above the feet.
    float centre = 1.0138888f;
};

struct Player {
    // Possession: the unit the player drives instead of his own body.
    std::optional<uint64_t> possessed;
    std::optional<PendingKnockBack> knockback;
    // The camera pitch read from the camera file, applied at the first placement.
    std::optional<float> saved_pitch;

    // Airborne state.
    bool airborne = false;
    double fall_start = 0;
    float jump_start_vspeed = 0;
    float vertical_speed = 0;
    glm::vec3 horizontal_velocity{0.0f};  // engine axes, y always 0
    float jump_start_height = 0;
    uint32_t jump_dir_bits = 0;
    float jump_speed = 0;

    // Riding a transport: its entity and GUID, the offset in its frame (engine axes) and its yaw.
    std::optional<engine::Entity> transport;
    std::optional<uint64_t> transport_guid;
    glm::vec3 transport_offset{0.0f};
    float transport_yaw = 0;
    std::optional<BoatWait> boat_wait;

    // The pose, engine axes.
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float facing = 0;
    float yaw2 = 0;

    // The mover's state between frames.
    // Vertical speed given at the last jump, knockback or breach.
    float launch_speed = 0;
    // Elapsed time when the current fall or jump began, and the launch speed at take-off (0 when
    // the player walked off an edge).
    std::optional<float> airborne_since;
    float takeoff_vertical_speed = 0;
    // Resting in a steep crevice after three stuck frames, and the count of stuck frames so far.
    bool wedge_rest = false;
    uint8_t wedge_frames = 0;
    // The last grounded step climbed or dropped without reaching its support: the next one snaps
    // further.
    bool step_carry = false;
    // The horizontal air velocity is already set for this fall; the fall began with a knockback.
    bool air_momentum = false;
    bool knocked_back = false;
    // The body is held in place until the world around it has loaded.
    bool snap_hold = false;

    // Water: the surface over the feet this frame, the swim pitch (−π/2 to π/2), the speed the
    // animation sees while swimming and the camera pitch last copied into the swim pitch.
    std::optional<float> water_surface;
    float swim_pitch = 0;
    float swim_speed = 0;
    float camera_pitch_seen = 0;

    SendMemo sent;
    // The served game's movement flag word built for the last frame.
    uint32_t move_flags = 0;
    float collision_height = kInitialCollisionHeight;

    // Movement suppressors. "inactive": the server has not placed the player yet.
    bool inactive = true;
    bool rooted = false;
    bool control_lost = false;
    bool reseat_pending = false;
    bool free_fly = false;
    bool server_ride = false;
    // The server ride: the spline that drives the body, whether it keeps the body on the ground,
    // and a one-shot request to end it.
    uint32_t ride_spline = 0;
    bool ride_grounded = false;
    bool ride_ended = false;
    // Server-set modes.
    bool water_walking = false;
    bool safe_fall = false;
    bool hovering = false;
    bool levitating = false;
    bool flag_0400 = false;
    bool walking = false;
    bool swimming = false;
    bool falling_far = false;
    bool forced_forward = false;
    bool time_skip = false;
    bool fresh_snap = false;
    bool fresh_snap_teleport = false;
    bool worldport_ack_deferred = false;
    bool jump_request = false;
    // The player's choices: run on without a key; follow or approach drives forward this frame.
    bool autorun = false;
    bool auto_forward = false;
    // The stand state asked of the server and not yet confirmed.
    std::optional<uint8_t> pending_stand_state;
    // Transient per-message state of the controller, cleared by each relayed own move.
    bool landing = false;
    bool relay_pending = false;
    // The post-snap hold: the body is kept still until the world around it has loaded. It began at
    // `hold_start`; `hold_deadline` is pushed on while the load makes progress, and `settle_pending`
    // says that the streamed tiles have not reached the player's tile yet.
    std::optional<double> hold_start;
    double hold_deadline = 0;
    bool settle_pending = false;

    // The names of the flags that keep the player from moving, joined with ",", or "none".
    [[nodiscard]] std::string movement_suppressors() const {
        std::string out;
        auto add = [&out](bool on, const char* name) {
            if (!on) return;
            if (!out.empty()) out += ',';
            out += name;
        };
        add(inactive, "inactive");
        add(free_fly, "free-fly");
        add(rooted, "root");
        add(control_lost, "control-lost");
        add(server_ride, "server-ride");
        add(possessed.has_value(), "possession");
        add(reseat_pending, "reseat-pending");
        return out.empty() ? std::string("none") : out;
    }

    [[nodiscard]] bool riding() const { return transport.has_value(); }
    void stop_riding() {
        transport.reset();
        transport_guid.reset();
        transport_offset = glm::vec3(0.0f);
        transport_yaw = 0;
        boat_wait.reset();
    }
};

// The world camera's orbit: yaw and pitch about the player (radians).
struct FlyCam {
    float yaw = 0;
    float pitch = 0;
    float speed = 20.0f;  // free flight, yards per second
};

}  // namespace quarnel_app::player
