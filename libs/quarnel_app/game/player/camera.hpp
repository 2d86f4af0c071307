// The third-person camera: the camera and mouse settings, the mouse-look session with its
// click-or-drag decision, and the seat behind the pivot with its glide, surface limits, automatic
// swing behind the player, collision pull-in and the self-fade amount. The pure steps read a
// per-frame input struct; only the wiring touches the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/transform.hpp"
#include "quarnel_app/game/player/camera_channel.hpp"
#include "quarnel_app/game/player/camera_dynamics.hpp"
#include "quarnel_app/game/player/camera_zoom.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player::camera {

inline constexpr float kPitchLimit = 1.553343f;

using camera_channel::SmoothChannel;
using camera_dynamics::cam_dump_enabled;
using camera_dynamics::CameraOptions;
using camera_zoom::ZoomLimit;

struct LookConfig {
    float mouse_speed = 1.0f;
    float yaw_move_speed = 180.0f;
    float pitch_move_speed = 90.0f;
    bool invert_pitch = false;
};
struct FollowConfig {
    float yaw_smooth_speed = 180.0f;
    uint8_t smooth_style = 1;
    uint8_t tracking_style = 1;
};

// The kind of motion that drives the camera's swing behind the player.
enum class FollowState : uint8_t { Fear, Turn, Strafe, Move, Track, Stop, Idle };

// A model's camera pivot: the height above its origin and what to subtract while mounted.
struct CameraPivot {
    float height = 0;
    float mount_offset = 0;
};

// The look button of a running look.
enum class LookButton : uint8_t { Right = 0, Left = 1, None = 2 };

struct PressGesture {
    bool pressed = false;
    double start = 0;
    float yaw_moved = 0, pitch_moved = 0;
    bool click_candidate = false;
};

struct CameraControl {
    LookButton look = LookButton::None;
    bool right_latched = false, left_latched = false;
    bool right_pressed_world = false, left_pressed_world = false;
    bool script_mouselook = false, mouselook_started = false, script_call_seen = false;
    bool cursor_hidden = false;
    bool blocked = false;
    bool look_turns_character = false;
    bool free_flight = false;
    std::optional<glm::vec2> saved_cursor;
    PressGesture right_gesture, left_gesture;
    SmoothChannel pivot_height, yaw_follow;
    camera_dynamics::SmartPivot smart_pivot;
    camera_dynamics::TerrainTilt terrain_tilt;
    camera_dynamics::HeadBob head_bob;
    bool pivot_seen = false;
    bool follow_bits_seen = false;
    uint32_t follow_bits = 0;
    FollowState follow_state = FollowState::Idle;
    // The distance the camera uses, and the one it glides to: the wheel steers the target, and the
    // views and the camera file set it and save it, so a saved view keeps what the wheel chose.
    float zoom = 15.0f;
    float zoom_target = 15.0f;
    // The clear distance behind the pivot, smoothed outward.
    std::optional<float> smoothed_clear;
    // The fade of the player's own model the placement last wrote (1 fully seen), the camera factor
    // that the viewer carries to the world's effects.
    float self_fade = 1.0f;
    float tilt_amount = 0;
    bool tilt_applied_turning = false;
};

// ---- settings ----------------------------------------------------------------------------------

// The trimmed text as a float; 0 when it does not parse or is not finite.
float cvar_float(std::string_view text);
uint8_t style_of(float value);
// Applies one changed setting (the name compared case-insensitively).
void on_cvar(std::string_view name, std::string_view value, LookConfig& look, ZoomLimit& zoom, FollowConfig& follow);

// ---- the mouse look ----------------------------------------------------------------------------

// This frame's mouse as the window reports it, with what keeps it from the world: the cursor
// outside the world camera's view, over an interface frame, or under the loading screen.
struct MouseFrame {
    bool right_down = false, left_down = false;
    bool right_went_down = false, left_went_down = false;
    bool right_went_up = false;
    glm::vec2 motion{0.0f};  // pixels
    glm::vec2 cursor{0.0f};  // logical pixels
    bool cursor_in_view = true;
    bool over_ui = false;
    bool loading_screen = false;
    // The platform's codes of the held mouse buttons beyond left, right, middle, back and forward,
    // in the order they went down.
    std::vector<uint16_t> other_held;
};
enum class ScriptLook : uint8_t { Start, Stop };

// Returns whether the camera is being turned (for the script host).
bool latch_world_mouse(CameraControl& control, const MouseFrame& mouse, const std::vector<ScriptLook>& script_calls);

// What the look asks of the window and of the click messages.
struct LookEffects {
    bool right_click = false, left_click = false;
    std::optional<bool> hide_cursor;         // true: hide and lock; false: show and release
    std::optional<glm::vec2> warp_cursor;    // logical pixels
};
struct LookFrame {
    const MouseFrame* mouse = nullptr;
    bool ui_holds_mouse = false;
    bool turns_character = false;
    bool may_hide_cursor = true;
    double now = 0;
    // With the options, each vertical step goes through the smart pivot first.
    const CameraOptions* options = nullptr;
    uint32_t move_flags = 0;
};
LookEffects run_look_session(CameraControl& control, FlyCam& cam, float& facing, const LookConfig& config,
                             const LookFrame& frame);

// ---- the seat behind the subject ---------------------------------------------------------------

// How the camera's sphere stops against the world: distance along the motion, or none.
using CameraCast = std::function<std::optional<float>(glm::vec3 origin, glm::vec3 motion, bool stop_at_liquid)>;

struct SeatOverride {
    glm::vec3 position{0.0f};
    float height = 0;
};
struct SeatFrame {
    float dt = 0;
    float key_yaw = 0;
    glm::vec3 feet{0.0f};
    // None for a body whose model gives no pivot: the pivot then stands kPivotAboveFeet over the feet.
    std::optional<float> pivot_height;
    std::optional<SeatOverride> seat;
    float facing = 0;
    uint32_t follow_bits = 0;
    std::optional<float> surface;  // height of the surface under the pivot
    float near_fade = 0;
    bool collision = true;
    bool water_collision = true;
    // The terrain tilt, head bob and smart pivot run when the placement is given their inputs.
    struct Dynamics {
        const CameraOptions* options = nullptr;
        camera_dynamics::SubjectSnapshot subject;
        const quarnel_world::collision::WorldCollision* collision = nullptr;
    };
    std::optional<Dynamics> dynamics;
};

void seat_on_subject(CameraControl& control, FlyCam& cam, engine::Transform& transform, const FollowConfig& follow,
                     const CameraCast& cast, const SeatFrame& frame);

// The free-flying debug camera's keys this frame.
struct FlyKeys {
    bool forward = false, back = false, left = false, right = false, up = false, down = false, fast = false;
};
void fly_free(CameraControl& control, const FlyCam& cam, engine::Transform& transform, const FlyKeys& keys,
              bool ui_holds_keyboard, float dt);

// The camera pivot over the feet of a body with no model pivot (and of no body at all).
constexpr float kPivotAboveFeet = 1.6944444f;
float head_height(std::optional<float> model_height, float scale);
float model_pivot_height(const CameraPivot& pivot, float scale, bool mounted);
// The self-fade amount at e = camera-to-pivot-top distance − near-fade distance.
float self_fade_amount(float e);
FollowState follow_state_of(uint32_t bits, uint32_t before);


}  // namespace quarnel_app::player::camera
