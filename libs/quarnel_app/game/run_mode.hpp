// Runs without anybody at the keyboard: harness-driven logins, capture runs and rig runs. Every
// answer reads the environment again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class App;
}

namespace quarnel_app::run_mode {

// QUARNEL_UNATTENDED, QUARNEL_CAPTURE or QUARNEL_RIG present (any value, "0" included).
bool unattended();
// QUARNEL_CAPTURE set as text.
bool scenario_active();
// Inserts the capture marker (quarnel_app::CaptureMode) when this is a capture run, so the systems
// that must stay out of captures stay off from the first frame.
void mark_capture_run(engine::App& app);
// QUARNEL_USER and QUARNEL_PASS both set as text.
bool env_login();
// Always none: no run is restricted to one account.
std::optional<std::string> account_guard();
// Whether the terminal failure the message describes ends the program: yes when unattended (logged
// as an error); no otherwise, with a warning when the environment drives the login.
bool fatal_when_driverless(std::string_view message);

}  // namespace quarnel_app::run_mode
