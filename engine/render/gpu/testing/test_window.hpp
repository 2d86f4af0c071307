// The window GPU tests draw into: small, unfocused, and not waiting for the display between frames.
#pragma once

#include <cstdint>

#include "engine/platform/window.hpp"

namespace engine::gpu::testing {

inline platform::Window test_window(uint32_t width, uint32_t height) {
    platform::Window desc;
    desc.physical = {width, height};
    desc.focused = false;
    desc.present = platform::PresentMode::AutoNoVsync;
    return desc;
}

}  // namespace engine::gpu::testing
