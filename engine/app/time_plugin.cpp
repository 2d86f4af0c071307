/*
 * Registers the clock resources and the one system that steps them. The system takes the current
 * steady instant and hands it, with the strategy, to update_time, which advances the three clocks
 * together.
 */
#include "engine/app/time_plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
void update_time_system(Res<TimeUpdateStrategy> strategy, ResMut<RealTime> real, ResMut<VirtualTime> virt,
                        ResMut<FrameTime> frame) {
    update_time(*strategy, *real, *virt, *frame, SteadyClock::now());
}
}  // namespace

void TimePlugin::build(App& app) {
    // The system takes these four resources as parameters and could not run if one were missing,
    // so they are created along with it.
    app.init_resource<RealTime>();
    app.init_resource<VirtualTime>();
    app.init_resource<FrameTime>();
    app.init_resource<TimeUpdateStrategy>();
    app.add_systems(First, system<&update_time_system>().in_set(labels::TimeUpdate));
}

}  // namespace engine
