/*
 * Counts how many frames in a row each model part is hidden, moves its mesh into ParkedMesh when
 * the count reaches 30, and moves it back on the first visible frame. The query loop edits
 * counters and collects entities; inserts and removes of components wait until the loop has ended,
 * so the set being walked does not change under it.
 */
#include "quarnel_world/model_mat/park.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::model_mat {

bool parking_off() { return quarnel_world::switches::no_mesh_park.present(); }

void park_hidden_parts(engine::World& w) {
    std::vector<engine::Entity> count_from_one, unpark;
    std::vector<std::pair<engine::Entity, engine::Mesh3d>> park;
    for (auto [e, inh, frames, mesh, parked] :
         w.query<engine::Entity, const engine::InheritedVisibility&, engine::Opt<engine::Mut<HiddenFrames>>,
                 engine::Opt<const engine::Mesh3d>, engine::Opt<const ParkedMesh>, engine::With<ModelPart>,
                 engine::Without<engine::RenderLayers>>()) {
        if (!inh.v) {
            if (!frames) {
                count_from_one.push_back(e);
                continue;
            }
            auto& n = frames->edit().n;
            // Holds at 65535, because wrapping to 0 would let a long-hidden part reach 30 a second
            // time.
            if (n < 65535) ++n;
            // Equality parks once per hidden stretch: 29 becomes 30 and parks, 31 no longer
            // matches.
            if (mesh && n == 30) park.emplace_back(e, *mesh);
        } else {
            if (parked) unpark.push_back(e);
            if (frames && frames->get().n != 0) frames->edit().n = 0;
        }
    }
    for (engine::Entity e : count_from_one) w.insert(e, HiddenFrames{1});
    for (auto& [e, mesh] : park) {
        w.insert(e, ParkedMesh{mesh});
        w.remove<engine::Mesh3d>(e);
    }
    // The engine keeps no per-entity list of the renderable kinds an entity counts as, so putting
    // the mesh back leaves nothing counted twice to repair.
    for (engine::Entity e : unpark)
        if (auto p = w.remove<ParkedMesh>(e)) w.insert(e, p->mesh);
}

}  // namespace quarnel_world::model_mat
