/*
 * Turns the line strips gathered during a frame into mesh entities. line_strip stores copies in
 * the Gizmos resource; draw_gizmos takes them all in PostUpdate and fits the pool of GizmoLine
 * entities to their number. The set order puts this before the visibility check, so entities
 * spawned here are judged in the same frame.
 */
#include "engine/render/gizmos.hpp"

#include <utility>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace engine {

void Gizmos::line_strip(std::span<const glm::vec3> points, glm::vec4 linear_rgba) {
    if (!enabled || points.size() < 2) return;
    // The points are copied, so the caller's span need only live for this call.
    strips_.push_back({{points.begin(), points.end()}, linear_rgba});
}

namespace gizmo_detail {

Mesh strip_mesh(const GizmoStrip& s) {
    Mesh m;
    m.topo = Mesh::LineStrip;
    m.set_positions(s.points);
    m.set_colors(std::vector<glm::vec4>(s.points.size(), s.color));
    return m;
}

}  // namespace gizmo_detail

// With 3 strips and a pool of 5, three meshes are rewritten and two entities despawned; with a
// pool of 1, one is rewritten and two are spawned.
void draw_gizmos(World& world) {
    auto* gizmos = world.res_mut_untracked<Gizmos>();
    auto* meshes = world.res_mut_untracked<Assets<Mesh>>();
    auto* materials = world.res_mut_untracked<Assets<StandardMaterial>>();
    // The list is taken even if the asset stores are missing, so strips do not pile up.
    std::vector<GizmoStrip> strips = gizmos ? gizmos->take() : std::vector<GizmoStrip>{};
    // The pool is copied out because the code below spawns and despawns, which must not happen
    // while the query runs.
    std::vector<std::pair<Entity, Handle<Mesh>>> pool;
    for (auto [e, line] : world.query<Entity, const GizmoLine&>()) pool.emplace_back(e, line.mesh);
    if (!meshes || !materials) strips.clear();

    size_t used = 0;
    if (!strips.empty()) {
        auto* shared = world.res<GizmoMaterial>();
        if (!shared) {
            StandardMaterial m;
            m.unlit = true;
            m.fog = false;
            m.cull_back = false;
            m.double_sided = true;
            shared = &world.insert_resource(GizmoMaterial{materials->add(m)});
        }
        const Handle<StandardMaterial> material = shared->h;
        for (const GizmoStrip& s : strips) {
            if (used < pool.size()) {
                // Rewriting the mesh behind the handle leaves the entity and its components as
                // they are.
                if (Mesh* m = meshes->get_mut(pool[used].second)) *m = gizmo_detail::strip_mesh(s);
            } else {
                Handle<Mesh> h = meshes->add(gizmo_detail::strip_mesh(s));
                // The identity transform means that points are world positions. No box is made or
                // tested, since one computed for an earlier strip would be wrong once the mesh is
                // rewritten.
                world.spawn(GizmoLine{h}, Mesh3d{h}, MeshMaterial3d<StandardMaterial>{material}, GlobalTransform{}, ViewVisibility{},
                            NoFrustumCulling{}, NoAutoAabb{});
            }
            ++used;
        }
    }
    // Spares go: a strip not added again this frame is not drawn again.
    for (size_t i = used; i < pool.size(); ++i) world.despawn(pool[i].first);
}

void GizmoPlugin::build(App& app) {
    app.init_resource<Gizmos>();
    app.add_systems(PostUpdate, system<&draw_gizmos>().in_set(labels::GizmoFlush));
    app.configure_sets(PostUpdate, sets({labels::GizmoFlush}).before(labels::CheckVisibility));
}

}  // namespace engine
