// The flare gate: how strongly the sun's or the white moon's glare shows this frame, from the body's
// height, the lighting's glare strength, the clouds, the eye's depth under water, whether the camera
// is inside a building and whether terrain stands in the way (a 4 x 4 pattern of rays over the
// body's disc, two refreshed per frame), smoothed to fixed rise and fall rates.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <glm/vec3.hpp>

namespace quarnel_world::sun::follow {

// The ground height under a world point (terrain, else distant terrain), or none.
using HeightAt = std::function<std::optional<float>(glm::vec3 point)>;

struct FlareInputs {
    float dt = 0;
    bool in_interior = false;  // the camera holds a WMO interior claim
    float eye_depth = 0;       // yards under the liquid surface, 0 out of liquid
    HeightAt height;
};

struct FlareGate {
    float envelope = 0;
    uint16_t visible = 0;
    uint32_t cursor = 0;
    bool primed = false;

    float step(const FlareInputs& in, glm::vec3 eye, glm::vec3 direction, float strength, float scale, float radius,
               float rise_rate);
};

}  // namespace quarnel_world::sun::follow
