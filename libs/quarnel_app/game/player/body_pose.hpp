// The body's pose from the control loop's frame: its transform (yaw, and the swim pitch while
// swimming forward or back), the movement state the animation driver reads, the upper-body twist
// between facing and model, the hard landing of a fall, and the camera pivot height.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player::body_pose {

using creature_anim::HardLanding;

// The body's parts the pose writes or reads; any may be missing.
struct Body {
    engine::Entity entity;
    engine::Transform* transform = nullptr;
    creature_anim::MovementState* movement = nullptr;
    dressing::BodyTwist* twist = nullptr;
    const camera::CameraPivot* pivot = nullptr;
    float scale = 1.0f;
};

struct PoseFrame {
    bool swim_drive = false;
    float swim_pitch = 0;
    uint32_t flags = 0;          // the frame's movement flags
    uint32_t heading_flags = 0;  // with the turn-in-place bits
    bool landed = false;
    uint8_t stand_state = 0;
};

struct Pivot {
    bool has_pivot = false;
    float height = 0;
};

// Without a body nothing is written and no pivot is reported.
Pivot drive(const Player& player, const std::optional<Body>& body, std::vector<HardLanding>& landings,
            const PoseFrame& frame);

// The `QUARNEL_TWIST_GAP` setting, read once: a fixed twist in radians.
std::optional<float> twist_gap_override();
// Tests only: the setting is read again.
void reset_twist_gap_for_tests();

}  // namespace quarnel_app::player::body_pose
