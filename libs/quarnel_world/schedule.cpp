/*
 * Chains the world's stages inside Update, moves the first state transition behind the start-up
 * schedules and builds run conditions on the WorldLive flag.
 */
#include "quarnel_world/schedule.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"

namespace quarnel_world::schedule {

engine::Condition world_is_live() {
    return engine::Condition::named("world_is_live", [](engine::Res<WorldLive> live) { return live->live; });
}

engine::Condition world_left() {
    return engine::Condition::named("world_left", [](engine::Res<WorldLive> live, engine::Local<LeftEdge> edge) {
        return edge->step(live->live);
    });
}

void move_state_transition(engine::MainScheduleOrder& order) {
    auto& list = order.startup_labels;
    const auto before = list.size();
    std::erase(list, engine::StateTransition);
    // An unchanged size means the label was absent, so none is added.
    if (list.size() == before) return;
    // Searched only after the erase, which shifts elements: {StateTransition, Startup,
    // PostStartup} ends as {Startup, PostStartup, StateTransition}. Without PostStartup the label
    // goes last.
    auto at = std::find(list.begin(), list.end(), engine::PostStartup);
    list.insert(at == list.end() ? list.end() : at + 1, engine::StateTransition);
}

void SchedulePlugin::build(engine::App& app) {
    app.world().init_resource<WorldLive>();
    app.configure_sets(engine::Update,
                       engine::sets({WorldStage::Net, WorldStage::Input, WorldStage::Stream, WorldStage::Present}).chain());
    move_state_transition(app.main_schedule_order());
}

}  // namespace quarnel_world::schedule
