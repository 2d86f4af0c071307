/*
 * Installs a runner that updates the app in a loop and checks the exit status before it sleeps, so
 * quitting never waits out the pause.
 */
#include "engine/app/schedule_runner.hpp"

#include <thread>

#include "engine/app/app.hpp"

namespace engine {

void ScheduleRunnerPlugin::build(App& app) {
    auto w = wait;
    app.set_runner([w](App& a) {
        for (;;) {
            auto start = std::chrono::steady_clock::now();
            a.update();
            if (auto s = a.exit_status()) return *s;
            // Counted from the frame's start: with a wait of 16 ms, a 10 ms frame sleeps about 6
            // ms and a 20 ms frame not at all.
            if (w) std::this_thread::sleep_until(start + *w);
        }
    });
}

}  // namespace engine
