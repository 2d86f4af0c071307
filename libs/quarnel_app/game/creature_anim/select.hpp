// The pure rules that turn a unit's movement, stance and equipment into animation ids: the base
// animation's candidate lists, where a one-shot plays (whole body or upper body, on the rider or on
// the mount), the playback rate of locomotion clips, the sheath state an animation asks for, and the
// merge of a unit's movement sources into one `MovementState`. No state of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <glm/gtc/quaternion.hpp>

#include "quarnel_app/game/creature_anim/types.hpp"

namespace quarnel_app::net::motion::remote {
struct RemoteMotion;
}

namespace quarnel_app::creature_anim::select {

// An ordered candidate list: the first id the model has wins.
struct Candidates {
    std::array<uint16_t, 4> ids{};
    uint8_t len = 0;
    [[nodiscard]] std::span<const uint16_t> list() const { return {ids.data(), len}; }
    bool operator==(const Candidates&) const = default;
};

std::optional<Candidates> claimed_candidates(const MovementState& state, float walk_speed,
                                             std::optional<uint16_t> melee_ready, std::optional<uint16_t> ranged);
Candidates base_candidates(const MovementState& state, float walk_speed, std::optional<uint16_t> melee_ready,
                           std::optional<uint16_t> ranged, std::optional<uint16_t> emote_anim);
bool gait_is_locomotion(const MovementState& state, float walk_speed);
bool is_locomotion(uint16_t id);

float playback_rate(const quarnel_assets::model::anims::AnimClip& clip, float speed, float scale);
std::optional<float> scaled_rate(const quarnel_assets::model::anims::AnimClip& clip, float speed, float scale);
// The smoothstep of fade weights, t clamped to [0, 1].
float blend_lambda(float t);
// The weight curve of wounds.
float wound_weight(float t, float base);
glm::quat swim_body_rotation(float yaw, uint32_t flags, float pitch);

struct MountedRoute {
    bool mount_pose = false;  // a mounted rider shows the mount pose; a one-shot goes to the mount
    bool upper_body = false;  // a mounted rider plays it on the upper body (else drops it)
    bool operator==(const MountedRoute&) const = default;
};
MountedRoute route_mounted(uint16_t id);
// True: the whole body; false: the upper body.
bool route_oneshot(uint16_t id, uint32_t flags, bool seated);

struct SheathChange {
    bool change = false;
    uint8_t state = 0;
    bool operator==(const SheathChange&) const = default;
};
SheathChange reconcile_sheath(uint8_t current, uint16_t anim, uint32_t weapon_flags, bool engaged, bool is_self,
                              uint8_t server_state, bool mounted);

// A unit's movement path as the merge reads it.
struct PathView {
    std::span<const std::array<float, 3>> points;
    double seconds = 0;
    bool ground = true;  // clear for a flying path
};
MovementState unify(const MovementState* own_state, const quarnel_app::net::motion::remote::RemoteMotion* remote,
                    const std::optional<PathView>& path, bool swimming, std::optional<uint32_t> extra_flags);

}  // namespace quarnel_app::creature_anim::select
