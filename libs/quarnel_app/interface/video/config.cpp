/*
 * Builds the start-up display settings from two environment switches, leaving the size and the
 * maximized flag at the struct's own defaults.
 */
#include "quarnel_app/interface/video/config.hpp"

#include "quarnel_app/session/video.hpp"

namespace quarnel_app::video {

std::string_view display_mode_name(DisplayMode mode) {
    return mode == DisplayMode::Windowed ? "Windowed" : "Fullscreen";
}

VideoConfig VideoConfig::from_env() {
    VideoConfig c;
    c.vsync = !novsync_env();
    c.mode = windowed_env() ? DisplayMode::Windowed : DisplayMode::Fullscreen;
    return c;
}

}  // namespace quarnel_app::video
