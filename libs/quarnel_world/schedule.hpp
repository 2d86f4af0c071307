// The four stages that order the world's per-frame work in Update (Net → Input → Stream → Present),
// the flag that says a world is shown, and the run conditions built on it.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/label.hpp"

namespace engine {
struct MainScheduleOrder;
}

namespace quarnel_world::schedule {

namespace WorldStage {
inline const engine::SetLabel Net = engine::declare_set("WorldStage::Net");
inline const engine::SetLabel Input = engine::declare_set("WorldStage::Input");
inline const engine::SetLabel Stream = engine::declare_set("WorldStage::Stream");
inline const engine::SetLabel Present = engine::declare_set("WorldStage::Present");
}  // namespace WorldStage

// True while a world is entered and shown.
struct WorldLive {
    bool live = false;
    bool operator==(const WorldLive&) const = default;
};

// Reads WorldLive.
engine::Condition world_is_live();
// True once after each change of WorldLive from true to false (never at start); every use keeps
// its own memory of the last value.
engine::Condition world_left();

// The edge test of world_left, kept apart so it can be driven without a world.
struct LeftEdge {
    bool before = false;
    bool step(bool live_now) {
        bool left = before && !live_now;
        before = live_now;
        return left;
    }
};

// Moves the initial state transition behind PostStartup so that the first state's entry systems
// see what every start-up loader made; an order without it stays as it is.
void move_state_transition(engine::MainScheduleOrder& order);

struct SchedulePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::schedule::SchedulePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::schedule
