/*
 * Keeps footprints in two capped queues and does the arithmetic for recognising a footstep, fading
 * a print and projecting it onto the ground. The free functions keep no state. The times given as
 * born and now must come from one clock.
 */
#include "quarnel_app/game/footprints/prints.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_world/lane/decal.hpp"

namespace quarnel_app::footprints {

void Footprints::add(bool own_queue, Print print) {
    auto& queue = own_queue ? own : shared;
    // With separate queues, a crowd that fills the shared 512 places cannot push out the player's
    // own prints.
    const size_t cap = own_queue ? kOwnCap : kSharedCap;
    while (queue.size() >= cap) queue.pop_front();
    queue.push_back(std::move(print));
}

void Footprints::expire(float now) {
    // Stopping at the first young print is enough, because prints are appended in order of birth.
    for (auto* queue : {&own, &shared})
        while (!queue->empty() && now - queue->front().born >= kLifetime) queue->pop_front();
}

// Empty means no footstep and false means the left foot, so test for a value first. The fourth
// byte is ignored.
std::optional<bool> footstep_side(const std::array<uint8_t, 4>& tag) {
    if (tag[0] != '$') return std::nullopt;
    switch (tag[1]) {
        case 'B':
        case 'F':
        case 'R':
        case 'S':
        case 'W': break;
        default: return std::nullopt;
    }
    if (tag[2] != 'L' && tag[2] != 'R') return std::nullopt;
    return tag[2] == 'R';
}

float print_fade(float now, float born) {
    const float r = 1.0f - (now - born) / kLifetime;
    if (!(r > 0.0f)) return 0.0f;
    // At an age of 3 s, 127.5 floors to 127, the cap; at 4.5 s, r is 0.25 and 63.75 floors to 63.
    const auto steps = uint32_t(std::floor(r * 255.0f));
    return float(std::min(steps, kMaxOpacity)) / 255.0f;
}

float yaw_of(const glm::quat& q) {
    return std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

bool project_print(std::vector<quarnel_world::lane::EffectVertex>& out, const quarnel_world::lane::decal::WorldDecal& receivers,
                   glm::vec3 centre, float yaw, float half_length, float half_width, bool right) {
    namespace decal = quarnel_world::lane::decal;
    const float c = std::cos(yaw), s = std::sin(yaw);
    decal::DecalFrame frame;
    frame.origin = centre;
    // The lane's lateral axis is (cos, 0, sin): a print's across-foot axis is (cos θ, 0, −sin θ).
    frame.cos = c;
    frame.sin = -s;
    frame.x_min = -half_width;
    frame.x_max = half_width;
    frame.z_min = -half_length;
    frame.z_max = half_length;
    frame.y_min = -kBoxHalfHeight;
    frame.y_max = kBoxHalfHeight;
    const auto uv = [=](glm::vec3 p) {
        const float dx = p.x - centre.x, dz = p.z - centre.z;
        // Both extents must be non-zero, as they divide here. At yaw 0 a point half_width along +x
        // gets u = 1, or 0 for a right foot.
        float u = (c * dx - s * dz + half_width) / (2.0f * half_width);
        if (right) u = 1.0f - u;
        return glm::vec2(u, (s * dx + c * dz + half_length) / (2.0f * half_length));
    };
    const auto colour = [](glm::vec3) { return glm::vec4(1.0f); };
    return decal::project_decal(out, receivers, frame, uv, colour);
}

}  // namespace quarnel_app::footprints
