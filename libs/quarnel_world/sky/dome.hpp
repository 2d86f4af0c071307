// The sky dome: a camera-centred sphere painted with a vertical gradient through the five sky
// colours and the fog colour, with a dawn and dusk warp of the middle bands around the sun's
// bearing. The gradient itself is drawn by the sky shader; these are its mesh, the CPU mirror of
// its colour rule, and the quantised colour block it is fed.
#pragma once

#include <array>
#include <optional>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/mesh.hpp"

namespace quarnel_world::sky {

// The shader's SkyColors block: sky0 (zenith) .. sky4 (1.8 degrees), fog, warp (strength, sun
// azimuth).
struct SkyColors {
    glm::vec4 sky0{0.30f, 0.50f, 0.85f, 1.0f};
    glm::vec4 sky1{0.35f, 0.58f, 0.88f, 1.0f};
    glm::vec4 sky2{0.55f, 0.72f, 0.92f, 1.0f};
    glm::vec4 sky3{0.68f, 0.80f, 0.93f, 1.0f};
    glm::vec4 sky4{0.78f, 0.86f, 0.95f, 1.0f};
    glm::vec4 fog{0.55f, 0.72f, 0.92f, 1.0f};
    glm::vec4 warp{0.0f};
    bool operator==(const SkyColors&) const = default;
};
static_assert(sizeof(SkyColors) == 112);

// 25 rings of 49 columns on the unit sphere, normals inward: 1225 vertices, 6912 indices.
engine::Mesh dome_mesh();

// The warp's bearing weight by azimuth phase.
float azimuth_glow(float phase);
glm::vec3 warp_one(glm::vec3 base, float g, float s, glm::vec3 sky1, glm::vec3 sky0);
// The colour seen along a unit direction (the shader's rule).
glm::vec3 gradient(const SkyColors& c, glm::vec3 dir);

// The block from the lighting's five sky colours, fog colour, warp strength and the direction to the
// sun: colours to 1/255, the warp to 1/4096, halves away from zero.
SkyColors quantised(const std::array<glm::vec3, 5>& sky, glm::vec3 fog, float sky_warp, glm::vec3 sun_sky_dir);

// 0.9 x the far clip for a perspective camera, else 2700.
float dome_radius(std::optional<float> perspective_far);

}  // namespace quarnel_world::sky
