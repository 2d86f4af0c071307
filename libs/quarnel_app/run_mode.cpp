#include "quarnel_app/run_mode.hpp"

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"

namespace quarnel_app::run_mode {

bool unattended() {
    using engine::env::present;
    return present("WOW_UNATTENDED") || present("WOW_CAPTURE") || present("WOW_RIG");
}

bool scenario_active() { return engine::env::set("WOW_CAPTURE"); }

bool env_login() { return engine::env::set("WOW_USER") && engine::env::set("WOW_PASS"); }

std::optional<std::string> account_guard() { return std::nullopt; }

bool fatal_when_driverless(std::string_view message) {
    if (unattended()) {
        engine::log::error("login: FATAL — {}; exiting", message);
        return true;
    }
    if (env_login())
        engine::log::warn(
            "login: {} — leaving the dialog up, because nothing declared this run driverless. Set WOW_UNATTENDED=1 if "
            "nobody is here and it should exit non-zero instead.",
            message);
    return false;
}

}  // namespace quarnel_app::run_mode
