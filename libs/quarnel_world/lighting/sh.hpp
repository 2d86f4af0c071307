// Folding light samples into the order-2 spherical-harmonics probe the model and static-geometry
// shaders read: seven rows of four floats per probe.
#pragma once

#include <array>
#include <span>

#include <glm/glm.hpp>

namespace quarnel_world::lighting::sh {

// P0..P2: linear band and constant of red, green, blue; P3..P5: quadratic band of each channel,
// dotted with (nx·ny, ny·nz, nz², nx·nz); P6: the (nx² − ny²) band per channel and 1 in w.
using Probe = std::array<glm::vec4, 7>;

struct LightSample {
    glm::vec3 direction{0.0f};  // toward the light; any length
    glm::vec3 colour{0.0f};
};

// The ambient in the constant terms plus every sample summed (no normalisation by count).
Probe prop_probe_coeffs(glm::vec3 ambient, std::span<const LightSample> samples);

}  // namespace quarnel_world::lighting::sh
