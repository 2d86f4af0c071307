/*
 * Initialises a system on its first run, then calls its body between taking a fresh change tick
 * and storing that tick as the last run.
 */
#include "bench/ecs/frozen/system.hpp"

#include "bench/ecs/frozen/world.hpp"

namespace engine::frozen {

SystemOutput System::run(World& w, void* input) {
    if (!initialized_) {
        init(w);
        initialized_ = true;
    }
    Tick this_run = w.increment_change_tick();
    SystemOutput out;
    {
        auto scope = w.enter_system(last_run_, this_run);
        ++depth_;
        // Lowers the depth even when the body throws.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        out = run_unsafe(w, input);
    }
    last_run_ = this_run;
    return out;
}

}  // namespace engine::frozen
