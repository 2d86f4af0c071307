// The interface quad mesh builder's run: prune, the nothing-changed exit, order, runs, batches.
#include "quarnel_app/render2d/ui_pass/mesh_builder.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <set>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace quarnel_app::ui_pass {

// Short names for the diagnostic line printed before a rewrite; a value outside the enumerators
// falls through to "?".
std::string_view rewrite_reason_text(RewriteReason r) {
    switch (r) {
        case RewriteReason::NoPrev: return "no-prev";
        case RewriteReason::Key: return "key";
        case RewriteReason::Z: return "z";
        case RewriteReason::Len: return "len";
        case RewriteReason::Indices: return "indices";
        case RewriteReason::Uvs: return "uvs";
        case RewriteReason::Colors: return "colors";
        case RewriteReason::DeltaNonuniform: return "delta-nonuniform";
    }
    return "?";
}

// Expects `lists` after the tint step, because the stored colours were kept in that form. The
// first test that fails names the reason, and the vertex-by-vertex position test comes last.
std::expected<glm::vec2, RewriteReason> translation_only(const StoredRun* stored, const RunLists& lists, const BatchKey& key,
                                                         uint32_t depth_bits) {
    if (!stored) return std::unexpected(RewriteReason::NoPrev);
    if (stored->key != key) return std::unexpected(RewriteReason::Key);
    if (stored->depth_bits != depth_bits) return std::unexpected(RewriteReason::Z);
    const auto& old = stored->lists;
    // Empty lists are refused as well, since vertex 0 is read below to find the move.
    if (old.positions.empty() || old.positions.size() != lists.positions.size()) return std::unexpected(RewriteReason::Len);
    if (old.indices != lists.indices) return std::unexpected(RewriteReason::Indices);
    if (old.uvs != lists.uvs) return std::unexpected(RewriteReason::Uvs);
    if (old.colors != lists.colors) return std::unexpected(RewriteReason::Colors);
    // Vertex 0 sets the move and the others must follow it exactly. Old x of 10 and 30 against new
    // x of 15 and 35 gives dx = 5 and passes; 15 and 36 fails, as 30 + 5 is not 36. Depth may not
    // differ at all, and a NaN position fails because it equals nothing.
    const float dx = lists.positions[0].x - old.positions[0].x, dy = lists.positions[0].y - old.positions[0].y;
    for (size_t i = 0; i < lists.positions.size(); ++i) {
        const glm::vec3& p = lists.positions[i];
        const glm::vec3& o = old.positions[i];
        if (p.x != o.x + dx || p.y != o.y + dy || p.z != o.z) return std::unexpected(RewriteReason::DeltaNonuniform);
    }
    // Measured from the stored positions, not from last frame: the stored run is left alone while
    // its mesh is reused, so two moves of 5 give 5 and then 10.
    return glm::vec2{dx, dy};
}

// With `stored` empty, each slot's next use reports NoPrev and goes through rewrite_slot, which
// spawns a new entity, refills the kept mesh and overwrites the old material and tint entries
// before reuse_slot can compare with them.
void retire_batches(BatchPools& pools, engine::Commands& commands) {
    for (engine::Entity e : pools.entities) commands.entity(e).despawn();
    pools.entities.clear();
    pools.stored.clear();
    pools.offsets.clear();
}

namespace {

using Clock = std::chrono::steady_clock;

// Truncates to whole microseconds.
Micros micros_between(Clock::time_point a, Clock::time_point b) {
    return Micros(std::chrono::duration_cast<std::chrono::microseconds>(b - a).count());
}

// Step 1: materials built on an image that is being removed go (its use as a mask does not count).
void prune_materials(BatchPools& pools, engine::MessageReader<engine::AssetEvent<engine::Image>>& events) {
    // Ids are gathered first so that the cache is scanned once, however many images went.
    std::set<engine::AssetId<engine::Image>> removed;
    for (const auto* e : events.read())
        if (e->kind == engine::AssetEvent<engine::Image>::Removed) removed.insert(e->id);
    if (removed.empty()) return;
    std::erase_if(pools.material_cache, [&](const auto& entry) { return removed.contains(entry.first.texture); });
}

// The cached material of a key, made on a miss.
engine::Handle<UiQuadMaterial> material_for(BatchPools& pools, engine::Assets<UiQuadMaterial>& store, const BatchKey& key,
                                            const Run& run, glm::vec4 mask_rect) {
    // A hit returns without looking at `run` or `mask_rect`, so two runs that need different
    // values in any field set below must have different keys.
    if (auto it = pools.material_cache.find(key); it != pools.material_cache.end()) return it->second;
    UiQuadMaterial m;
    m.quad_texture = run.texture;
    if (run.mask) m.mask_texture = run.mask->texture;
    m.mask_rect = mask_rect;
    // The fallbacks are the values that switch a feature off: a minimum above the maximum clamps
    // neither axis, and an alpha reference of 0 disables the test.
    m.uv_clamp = run.uv_clamp.value_or(glm::vec4{1, 1, 0, 0});
    m.alpha_ref = run.alpha_ref.value_or(0.0f);
    m.additive = run.additive;
    m.circular = run.circular;
    m.desaturate = run.desaturate;
    m.premultiplied = run.premultiplied;
    m.gamma_texel = run.gamma_texel;
    engine::Handle<UiQuadMaterial> h = store.add(std::move(m));
    pools.material_cache.emplace(key, h);
    return h;
}

engine::Mesh mesh_of(const RunLists& lists) {
    engine::Mesh mesh;
    mesh.topo = engine::Mesh::Tris;
    mesh.keep_cpu = true;
    mesh.set_positions(lists.positions);
    mesh.set_uvs(lists.uvs);
    mesh.set_colors(lists.colors);
    mesh.set_indices(lists.indices);
    return mesh;
}

engine::Transform at_depth(glm::vec2 offset, float depth) { return engine::Transform::from_xyz(offset.x, offset.y, depth); }

// References that live for one run of the builder; not to be kept between frames.
struct BatchStores {
    engine::Assets<engine::Mesh>& meshes;
    engine::Assets<UiQuadMaterial>& materials;
    engine::Commands& commands;
};

// Step 9.6: the mesh stays; the entity follows the material, the tint and the move.
void reuse_slot(BatchPools& pools, BatchStores& out, size_t k, const engine::Handle<UiQuadMaterial>& material, uint32_t tint,
                glm::vec2 offset, float depth) {
    engine::EntityCommands entity = out.commands.entity(pools.entities[k]);
    // The pools hold what the entity was last given, so a component is inserted only when its
    // value changes. The pool entry must be updated with it, or the next comparison would be
    // against an old value.
    if (pools.materials[k] != material.id()) {
        entity.insert(engine::MeshMaterial2d<UiQuadMaterial>{material});
        pools.materials[k] = material.id();
    }
    if (pools.tints[k] != tint) {
        entity.insert(engine::MeshTag{tint});
        pools.tints[k] = tint;
    }
    if (pools.offsets[k] != offset) {
        // Only x and y can differ here: this road is taken when the depth bits equal the stored
        // ones.
        entity.insert(at_depth(offset, depth));
        pools.offsets[k] = offset;
    }
}

// Step 9.7: the slot's mesh is written anew (in place when it has one) and its entity made or reset.
// A reused entity takes the new mesh's box too: the visibility check makes a box only for an entity
// that has none, so the old box would go on culling the batch by where its first mesh lay.
void rewrite_slot(BatchPools& pools, BatchStores& out, size_t k, Run&& run, const BatchKey& key,
                  const engine::Handle<UiQuadMaterial>& material, uint32_t tint, float depth, bool freeze_mesh) {
    // The order of these steps matters: the mesh is copied from the lists before they are moved
    // into the stored run, and the box is computed before the mesh is moved into its asset. With a
    // frozen mesh there is no new box, since an existing asset keeps its old vertices.
    engine::Mesh mesh = mesh_of(run.lists);
    const std::optional<engine::Aabb> box = freeze_mesh ? std::nullopt : mesh.compute_aabb();
    StoredRun stored{std::move(run.lists), key, std::bit_cast<uint32_t>(depth)};
    if (k < pools.stored.size()) {
        // The replaced lists go to the spares, which build_runs is handed next time. The offset
        // returns to zero because the new mesh already holds the final positions.
        pools.spare_lists.push_back(std::move(pools.stored[k].lists));
        pools.stored[k] = std::move(stored);
        pools.offsets[k] = {0, 0};
    } else {
        pools.stored.push_back(std::move(stored));
        pools.offsets.push_back({0, 0});
    }
    // Slots are visited in ascending order without gaps, so a push lands at index k. After a
    // retirement there can be a mesh for k but no entity; that mesh is then refilled and given to
    // the entity spawned below.
    if (k >= pools.meshes.size()) {
        pools.meshes.push_back(out.meshes.add(std::move(mesh)));
    } else if (!freeze_mesh) {
        if (engine::Mesh* m = out.meshes.get_mut(pools.meshes[k])) *m = std::move(mesh);
    }
    // Indexing is valid because the caller has grown both vectors to at least k + 1.
    pools.materials[k] = material.id();
    pools.tints[k] = tint;
    const engine::Transform transform = at_depth({0, 0}, depth);
    if (k >= pools.entities.size()) {
        pools.entities.push_back(out.commands
                                     .spawn(UiQuadBatch{}, engine::Mesh2d{pools.meshes[k]}, engine::MeshMaterial2d<UiQuadMaterial>{material},
                                            engine::MeshTag{tint}, transform, engine::GlobalTransform::from(transform),
                                            engine::ViewVisibility{}, ui_render_layers())
                                     .id());
    } else {
        engine::EntityCommands entity = out.commands.entity(pools.entities[k]);
        entity.insert(engine::Mesh2d{pools.meshes[k]})
            .insert(engine::MeshMaterial2d<UiQuadMaterial>{material})
            .insert(engine::MeshTag{tint})
            .insert(transform);
        if (box) entity.insert(*box);
    }
}

}  // namespace

// Runs from cheap to costly: prune, leave if nothing changed, retire if nothing can be drawn, then
// sort, build runs and give each non-empty run a slot. A slot is either reused with a move or
// rewritten, and slots left over from a longer frame are dropped at the end.
void rebuild_ui_mesh(engine::ResMut<UiQuads> quads, engine::MessageReader<engine::AssetEvent<engine::Image>> image_events,
                     engine::ResMut<engine::Assets<engine::Mesh>> meshes, engine::ResMut<engine::Assets<UiQuadMaterial>> materials,
                     engine::Commands commands,
                     engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                     engine::Option<engine::Res<UiWhiteTexture>> white, engine::Option<engine::Res<ui_script::UiCostWanted>> cost_wanted,
                     engine::ResMut<UiMeshCost> cost, engine::Local<BatchPools> pools) {
    // Comes before the idle exit, so image removals are handled even in frames where no quad
    // changed.
    prune_materials(*pools, image_events);

    const UiPassSwitches sw = ui_pass_switches();
    const bool measuring = (cost_wanted && (*cost_wanted)->on) || sw.cost;
    const Clock::time_point start = measuring ? Clock::now() : Clock::time_point{};
    // Clears the last measurement first, so a frame that returns early leaves default figures and
    // not stale ones.
    if (cost.get() != UiMeshCost{}) *cost = UiMeshCost{};
    UiQuads& lanes = quads.edit();

    // The common frame while the interface is idle: no work at all.
    if (!lanes.base_dirty && lanes.overlay == lanes.prev_overlay) return;
    // Printed before the dirty flag and the previous overlay are overwritten, as both are part of
    // what it is handed.
    if (sw.diff) print_diff(frame_diff_line(lanes));
    lanes.base_dirty = false;
    // A quad holding a NaN does not equal even its own copy, so an overlay with one is rebuilt
    // every frame.
    lanes.prev_overlay = lanes.overlay;

    if (!white || windows.count() != 1 || (lanes.base.empty() && lanes.overlay.empty())) {
        retire_batches(*pools, commands);
        return;
    }
    const auto [window] = *windows.single();
    const float scale = window.scale();
    const glm::vec2 logical = window.logical();

    // Draw order: base then overlay, stably by key; references, not copies.
    std::vector<const UiQuad*>& sorted = pools->sorted;
    // The pointers refer into the two lanes, so neither lane may be changed until the list is
    // cleared again after the runs are built.
    sorted.clear();
    sorted.reserve(lanes.base.size() + lanes.overlay.size());
    for (const UiQuad& q : lanes.base) sorted.push_back(&q);
    for (const UiQuad& q : lanes.overlay) sorted.push_back(&q);
    // Base quads were pushed first, so with a stable sort a base quad and an overlay quad that
    // both have z = 5 keep the base one underneath.
    std::stable_sort(sorted.begin(), sorted.end(), [](const UiQuad* a, const UiQuad* b) { return a->z < b->z; });
    const Clock::time_point sorted_at = measuring ? Clock::now() : Clock::time_point{};

    if (sw.probe) probe_sorted(logical, sorted);
    std::vector<Run> runs = build_runs(sorted, logical.x, logical.y, (*white)->handle, sw.one_texture, &pools->spare_lists);
    sorted.clear();  // the references die with this frame
    const Clock::time_point runs_at = measuring ? Clock::now() : Clock::time_point{};

    // Bounds the cache between frames; a single frame may still grow past the limit. After a
    // clear, materials are made again under new ids, which reuse_slot notices and inserts while
    // the meshes stay.
    if (pools->material_cache.size() >= 257) pools->material_cache.clear();

    BatchStores out{meshes.edit(), materials.edit(), commands};
    const size_t n = runs.size();
    size_t used = 0;
    uint64_t rewrites = 0;
    for (size_t r = 0; r < n; ++r) {
        Run& run = runs[r];
        // An empty run takes no slot but still counts towards depth. If the middle one of three
        // runs is empty, slots 0 and 1 get the depths of runs 0 and 2.
        if (run.lists.indices.empty()) continue;
        const size_t k = used++;
        const float depth = batch_depth(r, n);
        const glm::vec4 mask_rect = physical_mask_rect(run, scale);
        if (sw.probe && run.mask) probe_masked_run(r, mask_rect, scale, run.mask->texture.id());
        // Must come before the comparison and the storing below, which both work on colours with
        // the tint taken out.
        const uint32_t tint = take_tint(run.lists);
        if (pools->materials.size() <= k) pools->materials.resize(k + 1);
        if (pools->tints.size() <= k) pools->tints.resize(k + 1);
        const BatchKey key = batch_key(run, mask_rect);
        const engine::Handle<UiQuadMaterial> material = material_for(*pools, out.materials, key, run, mask_rect);
        // No stored run for this slot gives null, which translation_only answers with NoPrev.
        const StoredRun* stored = k < pools->stored.size() ? &pools->stored[k] : nullptr;
        const auto offset = translation_only(stored, run.lists, key, std::bit_cast<uint32_t>(depth));
        if (offset) {
            reuse_slot(*pools, out, k, material, tint, *offset, depth);
            // The stored lists still describe the mesh, so the new ones serve only as spare
            // storage.
            pools->spare_lists.push_back(std::move(run.lists));
            continue;
        }
        // Has to precede rewrite_slot, which moves the lists out of `run`.
        if (sw.diff && admit_pan_line())
            print_diff(pan_line(k, rewrite_reason_text(offset.error()), run.lists.vertex_count(), key.texture));
        rewrite_slot(*pools, out, k, std::move(run), key, material, tint, depth, sw.freeze_mesh);
        ++rewrites;
    }

    // Entities are despawned before their ids are cut off. Going from 5 batches to 3 removes slots
    // 3 and 4 with their mesh handles; material and tint entries may stay, because a rewrite
    // replaces them first.
    for (size_t k = used; k < pools->entities.size(); ++k) commands.entity(pools->entities[k]).despawn();
    if (pools->entities.size() > used) pools->entities.resize(used);
    if (pools->meshes.size() > used) pools->meshes.resize(used);
    if (pools->stored.size() > used) pools->stored.resize(used);
    if (pools->offsets.size() > used) pools->offsets.resize(used);
    // Keeps no more spare lists than this frame had batches.
    if (pools->spare_lists.size() > used) pools->spare_lists.resize(used);

    if (measuring) {
        const Clock::time_point end = Clock::now();
        UiMeshCost& c = *cost;
        // Pruning lies before `start` and is not counted. The sort figure also covers the change
        // check and the overlay copy. Each figure is truncated separately, so the parts can add up
        // to less than the total: three of 1.6 give 1 + 1 + 1 against 4.
        c.total_us = micros_between(start, end);
        c.sort_us = micros_between(start, sorted_at);
        c.runs_us = micros_between(sorted_at, runs_at);
        c.apply_us = micros_between(runs_at, end);
        c.quads = lanes.base.size() + lanes.overlay.size();
        c.batches = used;
        c.rewrites = rewrites;
        c.measured = true;
    }
}

}  // namespace quarnel_app::ui_pass
