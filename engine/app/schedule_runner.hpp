// The headless runner: frames until an exit status, waiting between frames so that each takes at
// least `wait` (none: back to back).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "engine/app/plugin.hpp"

namespace engine {

struct ScheduleRunnerPlugin final : Plugin {
    std::optional<std::chrono::nanoseconds> wait;
    static ScheduleRunnerPlugin run_loop(std::chrono::nanoseconds w) { return ScheduleRunnerPlugin(0, w); }
    ScheduleRunnerPlugin() = default;
    ScheduleRunnerPlugin(int, std::optional<std::chrono::nanoseconds> w) : wait(w) {}
    std::string name() const override { return "engine::ScheduleRunnerPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
