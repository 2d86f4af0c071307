// The display settings plug-in: the window follows the display and graphics settings.
//
// Files:
//   ../video (session floor)  how the primary window opens, decided before the application exists
//   config                    the display configuration and the graphics-restart count
//   display                   the systems that apply them to the window, feed the interface its
//                             resolutions and check the window at start-up
//   settings                  the settings observer and the "detailDoodadAlpha" console command
//   plugin                    this plug-in
// Systems: Startup log_display_session → check_window_pinned; Update drain_restart_gx (after UiInput
// and sync_cvars) → apply_present_mode, apply_window_mode; publish_display_modes in UiFeed.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::video {

struct VideoPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::video::VideoPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::video
