#include "quarnel_app/session/shutdown.hpp"

#include <thread>

#include "engine/core/fatal.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_app::shutdown {

namespace {

// Present once OnAppExit carries its condition.
struct OnAppExitConfigured {};

// How often the exit set ran; the runner compares it before and after a frame.
struct ExitSetRuns {
    uint64_t count = 0;
};

}  // namespace

bool the_exit_frame(engine::MessageReader<engine::AppExit> exits, engine::Local<bool> seen_before) {
    const bool seen = exits.next() != nullptr;
    const bool before = std::exchange(*seen_before, seen);
    return seen && !before;
}

engine::App& on_app_exit(engine::App& app, engine::SystemConfigs systems) {
    if (!app.world().has_resource<OnAppExitConfigured>()) {
        app.insert_resource(OnAppExitConfigured{});
        app.init_resource<ExitSetRuns>();
        app.configure_sets(engine::Last, engine::sets({OnAppExit}).run_if(&the_exit_frame));
        app.world().schedules().entry(AppExitSystems);
        app.add_systems(engine::Last, engine::system("run_exit_systems", [](engine::World& w) {
                                          if (auto* runs = w.res_mut<ExitSetRuns>()) ++runs->count;
                                          w.run_schedule(AppExitSystems);
                                      }).in_set(OnAppExit));
    }
    app.add_systems(AppExitSystems, std::move(systems));
    return app;
}

namespace {

uint64_t exit_set_runs(engine::App& app) {
    const auto* runs = app.world().res<ExitSetRuns>();
    return runs ? runs->count : 0;
}

// The saving systems by themselves, outside the exit frame.
void run_saves(engine::App& app) { app.world().run_schedule(AppExitSystems); }

}  // namespace

void ExitFrameRunnerPlugin::build(engine::App& app) {
    auto pace = frame;
    app.set_runner([pace](engine::App& a) {
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            const uint64_t before = exit_set_runs(a);
            try {
                a.update();
                if (auto status = a.exit_status()) {
                    // The exit message came after the set's condition was evaluated: run the set's
                    // systems now, once, as the exit frame would have.
                    if (exit_set_runs(a) == before) run_saves(a);
                    return *status;
                }
            } catch (const engine::FatalError& failure) {
                // A failure under the fatal error handler is a crash, not an exit: the process stops
                // through the crash hook with the error and its chain, and no saving system runs
                // from the broken world.
                engine::fatal(failure.what());
            }
            if (pace) std::this_thread::sleep_until(start + *pace);
        }
    });
}

}  // namespace quarnel_app::shutdown
