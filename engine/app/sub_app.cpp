/*
 * Owns a second world and drives it in two steps: extraction swaps its message buffers and brings
 * data over from the main world, then the update runs the render schedules on what was brought.
 * Errors in this world go to the fatal handler set in the constructor.
 */
#include "engine/app/sub_app.hpp"

#include "engine/app/error_handler.hpp"

namespace engine {

SubApp::SubApp() : world_(std::make_unique<World>()) {
    world_->set_error_handler(fatal_handler());
    auto& s = world_->schedules();
    for (auto l : {ExtractSchedule, RenderStartup, Render}) s.entry(l);
}

SubApp::~SubApp() = default;

SubApp& SubApp::add_systems(ScheduleLabel l, SystemConfigs c) {
    world_->schedules().entry(l).add_systems(std::move(c));
    return *this;
}

SubApp& SubApp::configure_sets(ScheduleLabel l, SetConfigs c) {
    world_->schedules().entry(l).configure_sets(std::move(c));
    return *this;
}

void SubApp::extract(World& main) {
    // The sub-app has no First schedule: its message buffers swap here, once a frame.
    world_->update_messages();
    // A custom function replaces the whole default path: neither MainWorld nor ExtractSchedule is
    // used then.
    if (extract_) {
        extract_(main, *world_);
        return;
    }
    world_->insert_resource(MainWorld{&main});
    // A scope guard, so the pointer to the main world is removed even when a system's error leaves
    // the schedule as an exception.
    struct Drop {
        World& w;
        ~Drop() { w.remove_resource<MainWorld>(); }
    } drop{*world_};
    world_->run_schedule(ExtractSchedule);
}

void SubApp::update() {
    if (!started_) {
        // Set before the run, so a start-up that throws is not run again by a later call.
        started_ = true;
        world_->run_schedule(RenderStartup);
    }
    world_->run_schedule(Render);
}

}  // namespace engine
