// The ribbons' frame: lays down, ages, drains and draws every trail into the effect lane, after
// the rig's world matrices of the frame are final.
//
// Files:
//   sim.hpp/.cpp    the plug-in and the system over every ribbon emitter
//   trail.hpp/.cpp  one trail: its edges, their fall and expiry, and its quads
// Chain, as the schedules run it:
//   PostUpdate  simulate_ribbons (BillboardPlace, after begin_effect_frame, billboard_joint_palette
//               and finalize_rig_worlds)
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
