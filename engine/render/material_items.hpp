// What the material plug-ins share: the items of one material kind gathered from the main world,
// each visible entity with a mesh and a handle of that material handed to the mesh path with the
// snapshot its material makes.
#pragma once

#include <cstdint>

#include "engine/assets/asset_app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace engine::render::detail {

// MeshC holds the mesh handle (`h`), MatC the material's (`h`); snap(const M&) returns the
// ExtensionSnapshot of one material. Two-dimensional items go to the 2-D phases.
template <class M, class MeshC, class MatC, class Snap>
void extract_material_items(World& main, World& rw, uint32_t kind_id, bool two_d, Snap&& snap) {
    const Assets<M>* store = main.res<Assets<M>>();
    if (!store) return;
    for (auto [e, mesh, mat, gt, vis, layers, tag] :
         main.query<Entity, const MeshC&, const MatC&, const GlobalTransform&, Opt<const ViewVisibility>,
                    Opt<const RenderLayers>, Opt<const MeshTag>>()) {
        if (vis && !vis->v) continue;
        const M* m = store->get(mat.h.id());
        if (!m) continue;
        const uint64_t identity = (uint64_t(mat.h.id().gen) << 32) | mat.h.id().index;
        add_extended_item(rw, kind_id, e, mesh.h.id(), identity, gt.m, layers ? layers->mask : 1, tag ? tag->v : 0,
                          [&] { return snap(*m); }, two_d);
    }
}

}  // namespace engine::render::detail
