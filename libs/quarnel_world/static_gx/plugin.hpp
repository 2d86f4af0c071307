// Registers the retained static-geometry pass: the store, its PostUpdate chain (bake, cull,
// publish) with no command application inside it, the pick source and the camera marking.
//
// Files:
//   plugin.hpp/.cpp   the plug-in and the three PostUpdate systems over the whole world
//   store.hpp/.cpp    the main-world store of never-moving parts, filed by grid cell, WMO and prop
//   bake.hpp/.cpp     which dirty cells are re-baked each frame, and one cell's merged mesh
//   cull.hpp/.cpp     per-view culling of the baked cells: doodad fades, faders and exiles
//   publish.hpp/.cpp  the pass's result handed to the render world, marked only when it differs
//   pick.hpp/.cpp     pick rays against the statics the last culling left visible
//   pool.hpp/.cpp     the render side's device-free records: item rows, draw runs, texture ledger
//   gpu.hpp/.cpp      one baked cell on the device: item records, uniform, bind groups (its mesh
//                     is the engine's, uploaded from the render-only mesh asset of the bake)
//   render.hpp/.cpp   the render side: extraction, cell assembly, pipelines, the graph node
// Chain, as the schedules run it:
//   Update          mark_world_camera
//   PostUpdate      flush_static_gx → cull_cells → publish_gx_world (chained, no commands applied
//                   inside; after TransformPropagate and CheckVisibility, before AssetEvents)
//   Extract         extract_static_gx
//   RenderStartup   static_gx::init_pipelines
//   Render          prepare_static_gx (PrepareResources) → static_gx::prepare_view_bind
//                   (PrepareBindGroups); the StaticGx node between StartMainPass and MainOpaque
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
