// How props standing inside a building are lit by the building's own omni lights: the lights as
// props see them, the probe payload folded around one prop for the shared probe slots, a colour
// raised by the nearest lights, and the texts inspectors show for a prop's light.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "quarnel_m2/models/records.hpp"
#include "quarnel_world/lighting/sh.hpp"

namespace quarnel_world::placements {

struct PropLobeLight {
    glm::vec3 position{0.0f};  // world, engine axes
    glm::vec3 colour{0.0f};    // colour × intensity, may exceed 1
    float inner = 0;           // full strength within
    float reach = 0;           // nothing at or beyond
    bool operator==(const PropLobeLight&) const = default;
};

// A prop's interior light; `lit` clear means sky-lit.
struct PropLight {
    bool lit = false;
    std::vector<PropLobeLight> lobes;
    glm::vec3 ambient{0.0f}, diffuse{0.0f};

    std::string inspector_label() const;
};

struct PlacementFrame {
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 translation{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 place(glm::vec3 local) const { return translation + rotation * (scale * local); }
};

// One group's references turned into lobes; references past the light list and non-omni lights
// are dropped.
std::vector<PropLobeLight> lobe_lights(std::span<const uint16_t> refs,
                                       std::span<const quarnel_m2::models::records::WmoLight> lights,
                                       const PlacementFrame& placement);

lighting::sh::Probe fold_interior_probe(glm::vec3 base, glm::vec3 lead, glm::vec3 position,
                                        std::span<const PropLobeLight> lights);
glm::vec3 interior_light_up(glm::vec3 base, glm::vec3 lead, glm::vec3 position, std::span<const PropLobeLight> lights);

// "#rrggbb", each channel rounded half away from zero and clamped to 0..255.
std::string hex_word(glm::vec3 colour);

}  // namespace quarnel_world::placements
