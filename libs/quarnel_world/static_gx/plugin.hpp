// Registers the retained static-geometry pass: the store, its PostUpdate chain (bake, cull,
// publish) with no command application inside it, the pick source and the camera marking.
#pragma once

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_world::static_gx {

struct StaticGxPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::static_gx::StaticGxPlugin"; }
    void build(engine::App& app) override;
};

// The three systems over a world (exclusive access).
void flush_system(engine::World& w);
void cull_system(engine::World& w);
void publish_system(engine::World& w);
void mark_world_camera(engine::World& w);

}  // namespace quarnel_world::static_gx
