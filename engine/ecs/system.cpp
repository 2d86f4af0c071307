/*
 * Runs a system with its own change ticks, initializing it on first use, and tracks per thread the
 * name of the innermost one running.
 */
#include "engine/ecs/system.hpp"

#include "engine/ecs/world.hpp"

namespace engine {

namespace {
thread_local const std::string* t_running = nullptr;
}  // namespace

std::string_view running_system() noexcept { return t_running ? std::string_view(*t_running) : std::string_view(); }

// Keeps only the address, so the string must outlive the scope.
RunningSystemScope::RunningSystemScope(const std::string& name) noexcept : outer_(t_running) { t_running = &name; }
RunningSystemScope::~RunningSystemScope() { t_running = outer_; }

SystemOutput System::run(World& w, void* input) {
    if (!initialized_) {
        init(w);
        initialized_ = true;
    }
    Tick this_run = w.increment_change_tick();
    SystemOutput out;
    {
        auto scope = w.enter_system(last_run_, this_run);
        const RunningSystemScope running(name_);
        ++depth_;
        // Lowers the depth even if the body throws.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        out = run_unsafe(w, input);
    }
    // Moves on only after the body returns; after a throw the next run still compares against the
    // older tick.
    last_run_ = this_run;
    return out;
}

}  // namespace engine
