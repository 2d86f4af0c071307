// The exit frame: features hand their saving systems to on_app_exit, and those run exactly once, in
// the frame in which the application exits, whatever made it exit.
#pragma once

#include "engine/app/app.hpp"
#include <chrono>
#include <optional>
#include <string>

#include "engine/ecs/label.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::shutdown {

// In Last; runs only in the exit frame. It runs the schedule AppExitSystems, which holds the
// systems handed to on_app_exit, so that the runner can run them once more by themselves.
inline const engine::SetLabel OnAppExit = engine::declare_set("OnAppExit");
inline constexpr engine::ScheduleLabel AppExitSystems{"AppExitSystems"};

// Adds the systems to the exit frame (configuring OnAppExit at the first call).
engine::App& on_app_exit(engine::App& app, engine::SystemConfigs systems);

// The run condition of OnAppExit: true in the first frame in which an exit message is pending.
bool the_exit_frame(engine::MessageReader<engine::AppExit> exits, engine::Local<bool> seen_before);

// The runner of the program's main loop: frames paced to `frame` (none: back to back) until an exit
// status. An exit message written in Last after OnAppExit had run (too late for its condition)
// still gets the saving systems: the set is run once more before the loop ends. A failure under the
// fatal error handler stops the process through engine::fatal (the crash hook) with the error's
// text and chain instead of returning, without the saving systems.
struct ExitFrameRunnerPlugin final : engine::Plugin {
    std::optional<std::chrono::nanoseconds> frame;
    std::string name() const override { return "quarnel_app::shutdown::ExitFrameRunnerPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::shutdown
