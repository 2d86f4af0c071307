/*
 * Carries the result of one control frame over to the body's components and returns the pivot
 * height for the camera. `drive` handles each part on its own, so a missing one skips only its
 * step. The twist normally comes from the player's two yaws, unless the cached environment setting
 * fixes it.
 */
#include "quarnel_app/game/player/body_pose.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/env.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::player::body_pose {

namespace detail {

constexpr uint32_t kSwimming = 0x200000u, kForwardBack = 0x3u;

// The whole trimmed text must be one finite number: " 0.5 " reads as 0.5, while "0.5rad" and "inf"
// count as not set.
std::optional<float> read_twist_gap() {
    const auto raw = quarnel_app::switches::twist_gap.var();
    if (!raw) return std::nullopt;
    std::string_view text = *raw;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

const engine::env::Once<std::optional<float>> twist_gap_once(&read_twist_gap);

glm::quat yaw_rotation(float yaw) { return glm::angleAxis(yaw, glm::vec3(0, 1, 0)); }

}  // namespace detail

std::optional<float> twist_gap_override() { return detail::twist_gap_once.get(); }
void reset_twist_gap_for_tests() { engine::env::reset_cached(); }

Pivot drive(const Player& p, const std::optional<Body>& body, std::vector<HardLanding>& landings,
            const PoseFrame& f) {
    if (!body) return {};
    const Body& b = *body;
    if (b.transform) {
        b.transform->translation = p.position;
        glm::quat r = detail::yaw_rotation(p.yaw2);
        // Nose up for a positive pitch: about the body's own +X axis after the yaw.
        if ((f.flags & detail::kSwimming) && (f.flags & detail::kForwardBack))
            r = r * glm::angleAxis(f.swim_pitch, glm::vec3(1, 0, 0));
        b.transform->rotation = r;
    }
    // Height lost since the jump or fall began: from 30 down to 12 gives 18. Each landing is
    // pushed, with no threshold applied here.
    if (f.landed) landings.push_back({b.entity, p.jump_start_height - p.position.y});
    Pivot out;
    if (b.pivot) {
        out.has_pivot = true;
        out.height = camera::model_pivot_height(*b.pivot, b.scale, (f.flags & detail::kSwimming) != 0);
    }
    if (b.movement) {
        creature_anim::MovementState next = *b.movement;
        next.speed = f.swim_drive ? p.swim_speed : glm::length(p.horizontal_velocity);
        next.vertical_speed = p.vertical_speed;
        next.flags = f.heading_flags;
        next.stand_state = f.stand_state;
        // Written only on a real difference, so an unchanged state is left untouched.
        if (next != *b.movement) *b.movement = next;
    }
    if (b.twist) {
        // The short way from model yaw to facing: from 3.0 to −3.0 the gap is about +0.283, not
        // −6.
        const float gap = twist_gap_override().value_or(wrapped_turn(p.yaw2, p.facing));
        if (b.twist->yaw_gap != gap) b.twist->yaw_gap = gap;
    }
    return out;
}

}  // namespace quarnel_app::player::body_pose
