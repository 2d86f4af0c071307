// Spell effects that stand on the ground.
#pragma once

#include <string>

#include <glm/glm.hpp>

namespace quarnel_app::entities::dest_fx {

// A one-shot effect model at a world point (a spell that lands without a missile).
struct GroundBurst {
    std::string path;
    glm::vec3 pos{0.0f};
};

}  // namespace quarnel_app::entities::dest_fx
