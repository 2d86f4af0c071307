// A second world with its own schedules, filled from the main world by an explicit extract step:
// the render world. Its systems see the main world only during extraction (MainWorld).
#pragma once

#include <functional>
#include <memory>

#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// Present in the sub-app's world while ExtractSchedule runs.
struct MainWorld {
    World* world = nullptr;
};

class SubApp {
public:
    SubApp();
    ~SubApp();
    World& world() { return *world_; }
    SubApp& add_systems(ScheduleLabel l, SystemConfigs c);
    SubApp& configure_sets(ScheduleLabel l, SetConfigs c);
    // Replaces the default extraction (ExtractSchedule with MainWorld in place).
    void set_extract(std::function<void(World& main, World& sub)> f) { extract_ = std::move(f); }
    void extract(World& main);
    // RenderStartup on the first call, then Render.
    void update();

private:
    std::unique_ptr<World> world_;
    std::function<void(World&, World&)> extract_;
    bool started_ = false;
};

}  // namespace engine
