/*
 * Places a building's omni lights in the world and works out what they add at one point, either as
 * a light probe or as a raised colour. The list that lobe_lights builds is the input of
 * fold_interior_probe and interior_light_up, which weigh distance by different rules.
 */
#include "quarnel_world/placements/prop_light.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "quarnel_assets/coords.hpp"

namespace quarnel_world::placements {

std::vector<PropLobeLight> lobe_lights(std::span<const uint16_t> refs,
                                       std::span<const quarnel_m2::models::records::WmoLight> lights,
                                       const PlacementFrame& placement) {
    std::vector<PropLobeLight> out;
    for (uint16_t r : refs) {
        if (r >= lights.size() || lights[r].kind != 0) continue;
        const auto& l = lights[r];
        const glm::vec3 local = quarnel_assets::coords::game_to_engine(glm::vec3(l.position[0], l.position[1], l.position[2]));
        const float k = std::max(l.intensity, 0.0f);
        out.push_back({placement.place(local), glm::vec3(l.color[0], l.color[1], l.color[2]) * k, l.attenuation_start,
                       l.attenuation_end});
    }
    return out;
}

lighting::sh::Probe fold_interior_probe(glm::vec3 base, glm::vec3 lead, glm::vec3 position,
                                        std::span<const PropLobeLight> lights) {
    std::vector<lighting::sh::LightSample> lobes;
    lobes.push_back({glm::vec3(-0.30822f, 0.9f, -0.30822f), lead});
    for (const auto& l : lights) {
        const glm::vec3 to = l.position - position;
        const float d = glm::length(to);
        float w = 1.0f;
        // Full strength up to inner, then a straight fall to zero at reach: inner 2, reach 10 and
        // distance 4 give 1 - 2/8 = 0.75. Skipping inner >= reach keeps the divisor above zero.
        if (!(l.inner >= d)) {
            if (d >= l.reach || l.inner >= l.reach) continue;
            w = 1.0f - (d - l.inner) / (l.reach - l.inner);
            if (!(w > 0.0f)) continue;
        }
        lobes.push_back({to / std::max(d, 0.0001f), l.colour * w});
    }
    return lighting::sh::prop_probe_coeffs(base, lobes);
}

glm::vec3 interior_light_up(glm::vec3 base, glm::vec3 lead, glm::vec3 position, std::span<const PropLobeLight> lights) {
    // The authored factor is the single-precision value just above 0.9.
    const float lead_factor = std::bit_cast<float>(uint32_t(0x3F66666D));
    glm::vec3 result = base + lead_factor * lead;
    std::vector<std::pair<float, const PropLobeLight*>> near;
    for (const auto& l : lights) {
        const float d = glm::length(l.position - position);
        if (l.reach > d) near.emplace_back(d, &l);
    }
    // Stable, so lights at equal distance keep their list order and the choice of three does not
    // vary.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < near.size() && i < 3; ++i) {
        const auto [d, l] = near[i];
        const float t = (l->position.y - position.y) / std::max(d, 0.0001f);
        // A light level with the point or below it adds nothing, yet still uses up one of the
        // three places.
        if (!(t > 0.0f)) continue;
        // A light straight above at distance 10 has t = 1 and falloff 3 + 7 = 10, so a tenth of
        // its colour is added.
        const float falloff = 0.03f * d * d + 0.7f * d;
        if (falloff > 0.0f) result += (t / falloff) * l->colour;
    }
    return result;
}

std::string hex_word(glm::vec3 c) {
    auto byte = [](float x) {
        const float v = std::round(x * 255.0f);  // halves away from zero
        // NaN becomes 0 before the clamp, which would let it through to an undefined conversion.
        return unsigned(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 255.0f));
    };
    return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
}

std::string PropLight::inspector_label() const {
    if (!lit) return "sky-lit";
    return fmt::format("interior amb {} dif {} \u00b7 {} MOLR", hex_word(ambient), hex_word(diffuse), lobes.size());
}

}  // namespace quarnel_world::placements
