/*
 * Turns weather density into spawn credit, spends it on sprites that each carry their own ground
 * profile, and expands the survivors into quads. run_mist works in the order spawn, move, expire,
 * so a node born in a call also moves in that call. It advances the random state and fills the
 * height cache it is given, so both carry over to their other users. push_mist only reads the
 * nodes and appends four vertices for each one it draws.
 */
#include "quarnel_world/weather/mist.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace quarnel_world::weather::precip::mist {

namespace {

float rate_factor(uint8_t kind) { return kind == Snow ? 48.0f : kind == None ? 0.0f : 38.0f; }
float ray_start(uint8_t kind) { return kind == Snow ? 30.0f : 37.5f; }
float drift_speed(uint8_t kind, float u) { return kind == Snow ? 9.0f + (u - 0.5f) * 3.0f : 5.0f + (u - 0.5f) * 1.2f; }

// The first step of the profile where the ground rises too sharply ahead; 0 when there is none.
size_t obstacle(const std::vector<float>& h) {
    // Rises over two and three cells count too, so a steep slope is caught as well as a single
    // step: heights 0, 0.4, 0.8 pass the first test but rise 0.8 over two cells, giving 1.
    // Starting at 1 keeps 0 free to mean none.
    for (size_t o = 1; o < h.size(); ++o) {
        if (h[o] - h[o - 1] > 0.5f) return o;
        if (o + 1 < h.size() && h[o + 1] - h[o - 1] > 0.75f) return o;
        if (o + 2 < h.size() && h[o + 2] - h[o - 1] > 1.0f) return o;
    }
    return 0;
}

}  // namespace

void run_mist(Mist& mist, const WeatherState& weather, const WeatherWind& wind, HeightCache& heights,
              const GroundRay& ray, uint32_t& rng, float dt, glm::vec3 c) {
    const uint8_t kind = weather.kind;
    // Credit builds only above half density: in snow at 0.75 with a gain of 1, the rate is 0.25 *
    // 2 * 48 = 24 nodes per second.
    const float rate = std::max(0.0f, weather.density - 0.5f) * 2.0f * weather.density_gain() * rate_factor(kind);
    mist.budget = std::min(mist.budget + rate * dt, float(kMaxNodes));
    const glm::quat q = glm::angleAxis(wind.yaw, glm::vec3(0, 1, 0));
    const float top = c.y + ray_start(kind);
    while (mist.budget >= 1.0f && mist.nodes.size() < kMaxNodes) {
        mist.budget -= 1.0f;
        const float u1 = uniform(rng), u2 = uniform(rng), u3 = uniform(rng);
        const float theta = -1.57f + (u1 - 0.5f) * 0.349f;
        const float s = drift_speed(kind, u2);
        const float r = 0.33333334f + (u3 - 0.5f) * 0.033333335f;
        MistNode node;
        node.velocity = q * glm::vec3(-s * std::cos(theta), r, -s * std::sin(theta));
        node.speed = std::sqrt(node.velocity.x * node.velocity.x + node.velocity.z * node.velocity.z);
        const float u4 = uniform(rng), u5 = uniform(rng), u6 = uniform(rng);
        const glm::vec3 o = q * glm::vec3((u4 - 0.5f) * 44.0f, (u5 - 0.5f) * 25.0f, (u6 - 0.5f) * 44.0f);
        // Starts 1.5 seconds upstream, so horizontally the node passes its random offset from the
        // viewer about midway through a full life.
        const glm::vec3 start = c + o - 1.5f * node.velocity;
        const float g0 = heights.ground_y(start.x, start.z, top, ray);
        node.position = {start.x, std::max(start.y, g0) + 6.0f, start.z};
        const size_t n = std::min<size_t>(size_t(std::max(0.0f, std::round(node.speed * 0.96f / kCell))), kMaxProfile);
        node.profile.push_back(g0);
        if (n >= 2 && node.speed > 0.0f) {
            const glm::vec3 step = kCell * glm::vec3(node.velocity.x, 0.0f, node.velocity.z) / node.speed;
            for (size_t i = 1; i < n; ++i) {
                const glm::vec3 at = start + float(i) * step;
                node.profile.push_back(heights.ground_y(at.x, at.z, top, ray));
            }
        }
        node.life = 2.7f + (uniform(rng) - 0.5f) * 0.3f;
        if (const size_t wall = obstacle(node.profile)) {
            // A wall at the first step discards the node, its credit and random draws already
            // spent. A later one shortens the life in proportion: wall 3 in a profile of 6 halves
            // it.
            if (wall == 1) continue;
            node.life = node.life * float(wall) / float(node.profile.size());
        }
        node.lift = (uniform(rng) - 0.5f) * 3.3333333f;
        mist.nodes.push_back(std::move(node));
    }
    for (MistNode& m : mist.nodes) {
        m.age += dt;
        m.position += m.velocity * dt + glm::vec3(0.5f * m.lift * dt * dt);
        const float w = std::max(0.0f, m.age * m.speed / kCell);
        // Each profile holds at least the birth height, so this cannot wrap; beyond the sampled
        // cells the last height holds.
        const size_t last = m.profile.size() - 1;
        const float lo = m.profile[std::min(size_t(std::floor(w)), last)];
        const float hi = m.profile[std::min(size_t(std::ceil(w)), last)];
        const float floor_y = lo + (hi - lo) * (w - std::trunc(w)) + 6.0f;
        if (m.position.y < floor_y) {
            m.lift += 1.6666666f;
            // Climbs at most 3 units per call, so a sudden rise lifts the sprite over several
            // frames.
            m.position.y = std::min(m.position.y + 3.0f, floor_y);
        }
    }
    std::erase_if(mist.nodes, [](const MistNode& m) { return m.age >= m.life; });
}

void push_mist(std::vector<Vertex>& out, const std::vector<MistNode>& nodes, glm::vec3 right, glm::vec3 up,
               glm::vec3 camera, glm::vec3 fog) {
    const size_t n = std::min(nodes.size(), kMaxNodes);
    for (size_t i = 0; i < n; ++i) {
        const MistNode& m = nodes[i];
        const float a = std::clamp(m.age / 0.4f, 0.0f, 1.0f) * std::clamp((m.life - m.age) / 0.4f, 0.0f, 1.0f);
        const auto corner = [&](glm::vec3 p, glm::vec2 uv) {
            // Taken per corner: transparent within 6 units of the camera, half at 12, full from
            // 18.
            const float near = std::clamp((glm::distance(p, camera) - 6.0f) / 12.0f, 0.0f, 1.0f);
            out.push_back({p, uv, glm::vec4(fog, a * near)});
        };
        const glm::vec3 r = 6.0f * right, u = 6.0f * up;
        corner(m.position - r - u, {0, 1});
        corner(m.position + r - u, {1, 1});
        corner(m.position + r + u, {1, 0});
        corner(m.position - r + u, {0, 0});
    }
}

}  // namespace quarnel_world::weather::precip::mist
