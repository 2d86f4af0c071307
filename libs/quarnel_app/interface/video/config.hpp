// The display configuration the settings ask for, and the count of graphics restarts the interface
// asked for: what the display systems apply to the open window.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarnel_app::video {

enum class DisplayMode : uint8_t { Fullscreen, Windowed };

// "Fullscreen" or "Windowed".
std::string_view display_mode_name(DisplayMode mode);

// Filled by the settings observer; the window follows it per frame.
struct VideoConfig {
    uint32_t width = 1600, height = 900;  // logical pixels, used while windowed
    bool vsync = true;
    DisplayMode mode = DisplayMode::Fullscreen;
    bool maximized = false;

    // The start-up defaults: vertical sync unless QUARNEL_NOVSYNC is "1", windowed in the windowed
    // environment.
    static VideoConfig from_env();
    bool operator==(const VideoConfig&) const = default;
};

// Graphics restarts the interface asked for since start; wraps around.
struct GxRestarts {
    uint32_t count = 0;
    bool operator==(const GxRestarts&) const = default;
};

}  // namespace quarnel_app::video
