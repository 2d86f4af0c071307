#include "quarnel_app/lib.hpp"

#include <chrono>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/app/schedule_runner.hpp"

namespace quarnel_app {

namespace {

// Until the window arrives the loop runs headless, paced to about 60 frames a second, and ends
// when a system writes the exit message.
int launch() {
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugin(engine::ScheduleRunnerPlugin::run_loop(std::chrono::nanoseconds(1'000'000'000 / 60)));
    return app.run();
}

}  // namespace

int run() { return launch(); }

int run_skarrow() { return launch(); }

}  // namespace quarnel_app
