/*
 * Turns loaded terrain tiles into drawable cell entities, a limited number per pass. Each pass
 * collects the tiles that have a root but are not furnished, sorts them by distance from the focus
 * tile and spawns cells until the budget is spent. Progress lives in each tile's next_cell, so a
 * later pass resumes where this one stopped. Cell counts and time spent are added to
 * StreamActivity.
 */
#include "quarnel_world/terrain/cells.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/terrain/window.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"

namespace quarnel_world::terrain {

std::vector<uint32_t> cell_chunks(uint32_t c, std::size_t count) {
    std::vector<uint32_t> out;
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t k = 0; k < 4; ++k) {
            // The tile is a 16 × 16 chunk grid: c >> 2 picks the block row and c & 3 the block
            // column. Cell 5 starts at 64 + 4 = 68 and covers 68 to 71, 84 to 87, 100 to 103 and
            // 116 to 119.
            const uint32_t i = 64 * (c >> 2) + 16 * r + 4 * (c & 3) + k;
            if (i < count) out.push_back(i);
        }
    return out;
}

uint32_t furnish_tile_cells(engine::World& w) {
    auto* s = w.res_mut_untracked<TerrainStreamer>();
    auto* activity = w.res_mut_untracked<StreamActivity>();
    const auto* adts = w.res<engine::Assets<quarnel_assets::adt::AdtTile>>();
    if (!s || !activity || !adts) return 0;
    const auto clock = w.res<StreamClock>() ? w.res<StreamClock>()->now : StreamClock{}.now;
    const auto start = clock();
    const bool off = tile_cells_disabled();
    std::vector<std::tuple<int32_t, int32_t, int32_t>> candidates;
    for (const auto& [k, t] : s->tiles)
        if (t.root && !t.furnished) candidates.emplace_back(chebyshev(k, s->focus_tile), k.first, k.second);
    if (candidates.empty()) return 0;
    // Tuples compare distance first, then x and y, so tiles at equal distance have a fixed order.
    std::sort(candidates.begin(), candidates.end());
    // Must come before the ChildOf inserts below, which rely on the hierarchy being maintained.
    engine::install_hierarchy_hooks(w);
    const auto* focus = w.res<ViewFocus>();
    // Until the focus has settled there is no practical limit, so the ground appears at once.
    const uint32_t budget = focus && focus->settled ? kSettledCellBudget : std::numeric_limits<uint32_t>::max();
    uint32_t spawned = 0;
    auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>();
    for (const auto& [d, x, y] : candidates) {
        auto it = s->tiles.find({x, y});
        if (it == s->tiles.end()) continue;
        TileState& t = it->second;
        const auto* adt = adts->get(t.adt);
        // A tile whose material or data is not there yet stays unfurnished and is a candidate
        // again next pass.
        if (!t.root || !t.material || !adt) continue;
        if (t.next_cell >= kCellsPerTile) {
            t.furnished = true;
            continue;
        }
        if (off) {
            if (spawned >= budget) break;
            t.next_cell = kCellsPerTile;
            t.furnished = true;
            continue;
        }
        bool out_of_budget = false;
        while (t.next_cell < kCellsPerTile) {
            if (spawned >= budget) {
                out_of_budget = true;
                break;
            }
            // Advanced before the mesh is built, so a cell without a mesh is passed over for good
            // and costs no budget.
            const uint32_t c = t.next_cell++;
            std::vector<quarnel_assets::adt::ShadedChunk> pairs;
            // Bounded by the shorter array, because each index reads both chunks and shading.
            for (uint32_t i : cell_chunks(c, std::min(adt->chunks.size(), adt->shading.size())))
                pairs.push_back({&adt->chunks[i], adt->shading[i]});
            auto mesh = quarnel_assets::adt::chunks_to_mesh(pairs);
            if (!mesh) continue;
            // Taken now because the mesh is moved into the asset store below.
            const auto aabb = mesh->compute_aabb();
            const auto cell = w.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                      engine::InheritedVisibility{}, engine::ViewVisibility{}, wmo_portal::exterior_cull::ExteriorScene{});
            if (meshes) w.insert(cell, engine::Mesh3d{meshes->add(std::move(*mesh))});
            if (t.material->valid()) w.insert(cell, engine::MeshMaterial3d<TerrainMaterial>{*t.material});
            if (aabb) w.insert(cell, *aabb);
            w.insert(cell, engine::ChildOf{*t.root});
            ++spawned;
        }
        if (t.next_cell >= kCellsPerTile) t.furnished = true;
        if (out_of_budget) break;
    }
    activity->cells_built += spawned;
    const auto d = clock() - start;
    // Adds whole seconds and the remainder separately as milliseconds: with nanosecond ticks, 1.5
    // s gives 1000 + 500.
    activity->furnish_ms += float(std::chrono::duration_cast<std::chrono::seconds>(d).count()) * 1000.0f +
                            float((d - std::chrono::duration_cast<std::chrono::seconds>(d)).count()) / 1e6f;
    return spawned;
}

}  // namespace quarnel_world::terrain
