// The ribbons' frame: lays down, ages, drains and draws every trail into the effect lane, after
// the rig's world matrices of the frame are final.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_world/ribbons/trail.hpp"

namespace quarnel_world::ribbons {

void simulate_ribbons(engine::World& w);

struct RibbonPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::ribbons::RibbonPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::ribbons
