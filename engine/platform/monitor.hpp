// The displays the operating system reports, read through an open platform.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace engine::platform {

class Platform;

// A display: its desktop size and the video modes it offers, in the system's order, both in pixels,
// and its scale factor (0 when the system gives none).
struct Monitor {
    glm::uvec2 physical{0, 0};
    float scale_factor = 0;
    std::vector<glm::uvec2> modes;
};

// Every display connected now, in the system's order. The platform keeps the windowing library up.
std::vector<Monitor> monitors(const Platform& platform);

}  // namespace engine::platform
