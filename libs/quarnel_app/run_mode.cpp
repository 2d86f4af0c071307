/*
 * Reads the run's environment variables and decides whether a login problem ends the run or leaves
 * the dialog up for a person.
 */
#include "quarnel_app/run_mode.hpp"

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"

namespace quarnel_app::run_mode {

bool unattended() {
    using engine::env::present;
    return present("QUARNEL_UNATTENDED") || present("QUARNEL_CAPTURE") || present("QUARNEL_RIG");
}

bool scenario_active() { return engine::env::set("QUARNEL_CAPTURE"); }

bool env_login() { return engine::env::set("QUARNEL_USER") && engine::env::set("QUARNEL_PASS"); }

std::optional<std::string> account_guard() { return std::nullopt; }

// Only logs and answers; the exit itself is left to the caller when this returns true. Credentials
// in the environment do not count as driverless: they add a warning and still return false.
bool fatal_when_driverless(std::string_view message) {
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
