/*
 * Answers from environment switches whether a run is driven by a person, a script or a capture.
 * The answers feed two decisions: whether the app gets the capture marker and whether a failed
 * login ends the program.
 */
#include "quarnel_app/game/run_mode.hpp"

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/switches.hpp"

namespace quarnel_app::run_mode {

bool unattended() {
    return quarnel_app::switches::unattended.present() || quarnel_assets::switches::capture.present() ||
           quarnel_app::switches::rig.present();
}

// Stricter than unattended, which asks only for presence: a capture variable that is present but
// does not count as set makes the run unattended without inserting the marker.
bool scenario_active() { return quarnel_assets::switches::capture.set(); }

void mark_capture_run(engine::App& app) {
    if (scenario_active()) app.insert_resource(CaptureMode{});
}

bool env_login() { return quarnel_app::switches::user.set() && quarnel_app::switches::pass.set(); }

std::optional<std::string> account_guard() { return std::nullopt; }

bool fatal_when_driverless(std::string_view message) {
    // Tested before the login variables, so a run that has both exits.
    if (unattended()) {
        engine::log::error("login: FATAL — {}; exiting", message);
        return true;
    }
    if (env_login())
        engine::log::warn(
            "login: {} — leaving the dialog up, because nothing declared this run driverless. Set QUARNEL_UNATTENDED=1 if "
            "nobody is here and it should exit non-zero instead.",
            message);
    return false;
}

}  // namespace quarnel_app::run_mode
