// The engine's default plug-in group as the program runs it: the primary window it is given, the
// program's log filter, the tuned task-pool layout, and the window, input, asset and render
// plug-ins.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/app/plugin_group.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/platform/window.hpp"

namespace quarnel_world::boot {

// Keeps only the errors of the GPU layer and the warnings of the shader translator; everything
// else logs from the information level.
struct LogPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::boot::LogPlugin"; }
    void build(engine::App& app) override;
};

// The engine's three pools as the program sizes them.
engine::TaskPoolOptions tuned_task_pools();
// The engine's default group with the program's pools and log filter, then the window, render and
// node-interface plug-ins (layout and focus, drawing).
engine::PluginGroupBuilder tuned_default_plugins(const engine::platform::Window& primary);

}  // namespace quarnel_world::boot
