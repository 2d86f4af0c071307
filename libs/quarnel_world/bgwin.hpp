// Background runs: an instrumented run (audits, captures, probes, shots, census dumps) opens its
// window unfocused behind the user's work; some of them need no visible pixels at all.
#pragma once

#include <string>
#include <vector>

#include "engine/app/plugin.hpp"

namespace quarnel_world::bgwin {

// The names of the environment's variables, in its own order (names that are not valid text
// skipped).
std::vector<std::string> env_names();
// QUARNEL_BG set: anything but "0"; else whether an instrumented variable is present.
bool background_run();
// A background run whose instrumented variables all need no pixels.
bool no_pixel_run();

struct BgWinPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::bgwin::BgWinPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::bgwin
