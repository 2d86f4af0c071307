/*
 * Collects static model parts in accumulators and turns each into one merged blob entity.
 * StaticMerge::divert files a part under its tile, cell and material, or under its placement,
 * group list and material. StaticMerge::flush advances a counter and spawns the accumulators that
 * are over the vertex cap or have been quiet long enough. Tile blobs keep their source parts, so
 * that fragments of one cell can be rebuilt later into fewer blobs and the old entities retired.
 * The flush reaches the world through hooks, which flush_static_merge binds to the streamer, the
 * placements and spawn_blob.
 */
#include "quarnel_world/placements/merge.hpp"

#include <cmath>
#include <limits>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/progress.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::placements {

namespace {

const engine::log::Target kLog{"quarnel_world::terrain_stream::merge"};

// Converting NaN or an out-of-range float to an integer is undefined, so these are handled first.
// The upper constant rounds to 2147483648 as a float, which is why the test uses >=.
int32_t saturate(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// This is 64-bit FNV-1a over raw object bytes. Only add types without padding, and keep their
// widths: the same number as uint8_t and as uint32_t hashes differently.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const uint8_t*>(p)[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
};

}  // namespace

bool merge_enabled() {
    // Merging is on unless the switch holds exactly "0".
    static const bool on = quarnel_world::switches::static_merge.var().value_or("") != "0";
    return on;
}
bool merge_faders_enabled() {
    static const bool on = quarnel_world::switches::merge_faders.present();
    return on;
}

// Floor rather than truncation keeps the cells around zero the same size: a position half a cell
// below zero falls in cell -1, not 0. Height plays no part.
std::pair<int32_t, int32_t> merge_cell(glm::vec3 t) {
    return {saturate(std::floor(t.x / kMergeCell)), saturate(std::floor(t.z / kMergeCell))};
}

// For tiles and props this hashes the same facts that divert uses as its key, so the census can
// count the blobs to expect. A change to one key needs the same change in the other.
std::optional<uint64_t> MergeSite::census_key(size_t part, model_mat::MaterialId material, const engine::Transform& at) const {
    if (kind == Kind::None) return std::nullopt;
    Fnv f;
    f.add(uint8_t(kind));
    switch (kind) {
        case Kind::Tile: {
            const auto c = merge_cell(at.translation);
            f.add(tile.first), f.add(tile.second), f.add(c.first), f.add(c.second);
            break;
        }
        case Kind::Wmo:
            f.add(uid);
            // A part without a group feeds four bytes of ones, where a real group feeds two bytes.
            if (part < part_groups.size()) f.add(part_groups[part]);
            else f.add(uint32_t(0xFFFFFFFFu));
            break;
        default:
            f.add(uid);
            // The length goes in before the groups, and a null list hashes like an empty one. Only
            // the presence of a slot counts, not its value.
            f.add(uint64_t(groups ? groups->size() : 0));
            if (groups)
                for (uint16_t g : *groups) f.add(g);
            f.add(uint8_t(slot.has_value()));
            break;
    }
    f.add(material.index), f.add(material.gen);
    return f.h;
}

// Fills groups greedily and in order, so each holds consecutive indices. Counts of 0.6, 0.3 and
// 0.2 of the cap give {0, 1} and {2}. An item above the cap is not split but gets a group of its
// own.
std::vector<std::vector<size_t>> regroup(std::span<const uint64_t> counts) {
    std::vector<std::vector<size_t>> out;
    uint64_t total = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (!out.empty() && !out.back().empty() && total + counts[i] > kRegroupVertexCap) out.emplace_back(), total = 0;
        if (out.empty()) out.emplace_back();
        out.back().push_back(i);
        total += counts[i];
    }
    return out;
}

// A false result means that nothing was recorded and the part is still the caller's to draw. WMO
// sites and parts without a submesh end that way.
bool StaticMerge::divert(const MergeSite& site, size_t, const model_mat::MaterialHandle& material,
                         const std::shared_ptr<const quarnel_m2::models::types::RenderSubmesh>& submesh,
                         const engine::Transform& at, glm::vec4 sphere, uint8_t blend, uint8_t wmo,
                         const SharedObject& object) {
    if (!submesh) return false;
    MergeAcc* acc = nullptr;
    if (site.kind == MergeSite::Kind::Tile) {
        acc = &cells[{site.tile, merge_cell(at.translation), material.id()}];
    } else if (site.kind == MergeSite::Kind::Prop) {
        // Having a slot is part of the key, so one accumulator never mixes parts with and without
        // slots, and the slot list stays in step with the parts.
        acc = &groups[{site.uid, site.groups ? *site.groups : std::vector<uint16_t>{}, site.slot.has_value(), material.id()}];
    } else {
        return false;
    }
    // The indexing above creates a missing accumulator, and an empty part list marks it as new.
    // Its first part sets the values for the whole blob.
    if (acc->parts.empty()) {
        acc->stamp = counter;
        acc->wmo = wmo;
        acc->blend = blend;
        acc->material = material;
    }
    if (site.kind == MergeSite::Kind::Prop && site.slot) acc->slots.push_back(*site.slot);
    acc->spheres.push_back(sphere);
    const uint64_t n = submesh->positions.size();
    // A submesh adds to shared once but to baked each time: three placements of a 100-vertex
    // submesh give 300 baked against 100 shared, reported as 3.00x.
    if (seen.insert(submesh.get()).second) shared += n;
    batches += 1;
    baked += n;
    acc->parts.emplace_back(submesh, at);
    acc->objects.push_back(object);
    acc->vertex_count += n;
    // Each new part restarts the quiet period.
    acc->stamp = counter;
    return true;
}

// Only the bookkeeping is dropped; no entity is despawned here. Setting reported to true keeps the
// next flush from summing up an empty merge.
void StaticMerge::clear() {
    retired.clear();
    cells.clear();
    groups.clear();
    settled.clear();
    seen.clear();
    blobs = batches = baked = shared = 0;
    reported = true;
}

StaticMerge::FlushReport StaticMerge::flush(bool focus_settled, const Hooks& hooks) {
    FlushReport report;
    counter += 1;
    // The counter has already advanced, so a part diverted since the last flush has age 1 and is
    // due at once while the view moves. In a settled view the accumulator waits for 15 flushes
    // without a new part, so late parts can join.
    const uint32_t quiet = focus_settled ? 15 : 1;
    auto due = [&](const MergeAcc& a) { return a.vertex_count > kBlobVertexCap || uint32_t(counter - a.stamp) >= quiet; };
    // The view refers to the accumulator's slots and material, so it must be used before the
    // accumulator is erased.
    auto view_of = [](const MergeAcc& a) {
        BlobView v{a.parts, a.objects, a.spheres, std::nullopt, a.wmo, a.blend, &a.material, std::nullopt, false};
        if (!a.slots.empty()) v.slots = std::span<const uint32_t>(a.slots);
        return v;
    };

    for (auto it = cells.begin(); it != cells.end();) {
        const TileKey tile = std::get<0>(it->first);
        // Without its tile nothing would own the blob, so the waiting parts are dropped.
        if (!hooks.tile_resident(tile)) {
            it = cells.erase(it);
            continue;
        }
        if (!due(it->second)) {
            ++it;
            continue;
        }
        MergeAcc& a = it->second;
        BlobView v = view_of(a);
        v.exterior = true;
        if (auto e = hooks.spawn(v)) {
            hooks.to_tile(tile, *e);
            // Uses the accumulator's own key, so later fragments of the same cell and material
            // join the same entry.
            auto [cell, fresh] = settled.try_emplace(it->first);
            if (fresh) {
                cell->second.wmo = a.wmo;
                cell->second.blend = a.blend;
                cell->second.material = a.material;
            }
            // The parts may be moved out only now, after the spawn hook has read them through the
            // view.
            cell->second.blobs.push_back({std::move(a.parts), std::move(a.objects), std::move(a.spheres), *e, a.vertex_count});
            cell->second.stamp = counter;
            cell->second.dirty = true;
            report.blobs += 1;
        }
        it = cells.erase(it);
    }

    for (auto it = groups.begin(); it != groups.end();) {
        const uint32_t uid = std::get<0>(it->first);
        const auto owner = hooks.placement(uid);
        // An empty outer optional means the placement is gone. An empty inner one means it exists
        // without a portal entity, and its blob is still spawned.
        if (!owner) {
            it = groups.erase(it);
            continue;
        }
        if (!due(it->second)) {
            ++it;
            continue;
        }
        BlobView v = view_of(it->second);
        const auto& list = std::get<1>(it->first);
        if (!list.empty() && *owner) {
            // The group list is copied out of the key, because the key is erased at the end of
            // this pass while the entity keeps the list.
            v.group_vis.emplace(**owner, std::make_shared<const std::vector<uint16_t>>(list));
            v.exterior = true;
        }
        if (auto e = hooks.spawn(v)) {
            hooks.to_placement(uid, *e);
            report.blobs += 1;
        }
        it = groups.erase(it);
    }

    for (auto it = settled.begin(); it != settled.end();) {
        const TileKey tile = std::get<0>(it->first);
        if (!hooks.tile_resident(tile)) {
            it = settled.erase(it);
            continue;
        }
        SettledCell& cell = it->second;
        // The flag is cleared even if the plan brings no gain, so the cell is not planned again
        // until another blob arrives.
        if (cell.dirty && uint32_t(counter - cell.stamp) >= kRegroupQuiet) {
            cell.dirty = false;
            std::vector<uint64_t> counts;
            for (const auto& b : cell.blobs) counts.push_back(b.vertex_count);
            const auto plan = regroup(counts);
            // Rebuilding pays only if it lowers the number of blobs: three fragments that plan
            // into three groups stay as they are.
            if (plan.size() < cell.blobs.size()) {
                auto old = std::exchange(cell.blobs, {});
                for (const auto& members : plan) {
                    SettledBlob merged;
                    for (size_t i : members) {
                        // The three lists are appended in the same member order, so index i still
                        // means the same part in each.
                        auto& b = old[i];
                        merged.parts.insert(merged.parts.end(), b.parts.begin(), b.parts.end());
                        merged.objects.insert(merged.objects.end(), b.objects.begin(), b.objects.end());
                        merged.spheres.insert(merged.spheres.end(), b.spheres.begin(), b.spheres.end());
                        merged.vertex_count += b.vertex_count;
                    }
                    BlobView v{merged.parts, merged.objects, merged.spheres, std::nullopt, cell.wmo, cell.blend,
                               &cell.material, std::nullopt, true};
                    if (auto e = hooks.spawn(v)) {
                        hooks.to_tile(tile, *e);
                        merged.entity = *e;
                        cell.blobs.push_back(std::move(merged));
                        report.regrouped_blobs += 1;
                    }
                }
                // The old entities outlive their replacements by kRetireFrames flushes instead of
                // vanishing in this one.
                for (const auto& b : old) retired.push_back({b.entity, tile, counter});
                report.cells_regrouped += 1;
                report.fragments += uint32_t(old.size());
            }
        }
        ++it;
    }
    if (report.cells_regrouped)
        engine::log::debug(kLog, "static-merge: reconsolidated {} cell(s): {} fragments \u2192 {} blob(s)", report.cells_regrouped,
                           report.fragments, report.regrouped_blobs);

    // If the tile has left, the record is dropped without calling the hook, which looks the tile
    // up and expects to find it.
    std::erase_if(retired, [&](const Retired& r) {
        if (uint32_t(counter - r.stamp) < kRetireFrames) return false;
        if (hooks.tile_resident(r.tile)) hooks.retire(r.tile, r.entity);
        return true;
    });

    blobs += report.blobs;
    if (report.blobs) reported = false;
    // Counts waiting accumulators, not their parts; regrouping and retiring do not hold it up.
    report.pending = groups.size() + cells.size();
    // Reported once each time the queues run empty after new blobs. The figures are running totals
    // since the last clear, not those of one burst.
    if (!reported && groups.empty() && cells.empty()) {
        reported = true;
        report.summary = fmt::format("static-merge: {} blobs from {} batches; baked {}kv vs {}kv shared ({:.2f}x duplication)",
                                     blobs, batches, baked / 1000, shared / 1000,
                                     double(baked) / double(std::max<uint64_t>(shared, 1)));
        engine::log::debug(kLog, "{}", *report.summary);
    }
    return report;
}

// Returns nothing when the mesh builder refuses the parts or there is no mesh store. The new
// entity is not yet owned: the caller must hand it to a tile or a placement.
std::optional<engine::Entity> spawn_blob(engine::World& w, const BlobView& v) {
    auto merged = quarnel_assets::model::merged_static_mesh_faded(v.parts, v.spheres, v.slots);
    if (!merged) {
        engine::log::warn(kLog, "static-merge: a blob of {} parts was refused: {}", v.parts.size(), merged.error().to_string());
        return std::nullopt;
    }
    auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>();
    if (!meshes) return std::nullopt;
    const auto& b = merged->bounds;
    const glm::vec3 lo(b[0], b[1], b[2]), hi(b[3], b[4], b[5]);
    std::vector<wmo_portal::pick::PickMember> members;
    // The members keep each part's object, submesh and transform, so a pick on the blob can be
    // traced to the object it came from. The shorter list bounds the loop.
    for (size_t i = 0; i < std::min(v.objects.size(), v.parts.size()); ++i)
        members.push_back({v.objects[i], v.parts[i].first, v.parts[i].second});
    // The entity carries only a translation to the merged centre; the parts' own transforms went
    // into the mesh builder.
    engine::Transform at;
    at.translation = merged->center;
    const auto mesh = meshes->add(std::move(merged->mesh));
    // The path "static-merge" is what log_blob_vis selects on, so the two strings must stay equal.
    // The uid is 0 because a blob may span several placements.
    const engine::Entity e = w.spawn(
        engine::Mesh3d{mesh}, engine::MeshMaterial3d<model_mat::ModelMaterial>{*v.material}, at, engine::GlobalTransform{},
        engine::Visibility::Inherited, engine::InheritedVisibility{}, engine::ViewVisibility{},
        model_mat::ModelPart{v.wmo ? model_mat::PartClass::Wmo : model_mat::PartClass::Doodad,
                             model_mat::blend_class_of(v.blend)},
        engine::MeshTag{mesh_tag::kAlphaMask | (v.slots ? mesh_tag::kInteriorFog : 0u)}, engine::Aabb::from_min_max(lo, hi), engine::NoAutoAabb{},
        wmo_portal::pick::WorldObject{"static-merge", fmt::format("{} batches merged", v.parts.size()), 0, v.wmo},
        wmo_portal::pick::PickBlob{std::make_shared<const std::vector<wmo_portal::pick::PickMember>>(std::move(members))});
    // Slots ride on the vertices; the marker keeps the ground-shade writers off the tag's slot bits.
    if (v.slots) w.insert(e, mesh_tag::InteriorProbePayload{});
    if (v.exterior) w.insert(e, wmo_portal::exterior_cull::ExteriorScene{});
    if (v.group_vis) w.insert(e, wmo_portal::WmoGroupVis{v.group_vis->first, v.group_vis->second});
    return e;
}

void flush_static_merge(engine::World& w) {
    auto* merge = w.res_mut_untracked<StaticMerge>();
    auto* s = w.res_mut_untracked<terrain::TerrainStreamer>();
    auto* placements = w.res_mut_untracked<terrain::Placements>();
    // If one of the three is missing, the counter does not advance either, so quiet periods stand
    // still.
    if (!merge || !s || !placements) return;
    const bool settled = w.res<terrain::ViewFocus>() && w.res<terrain::ViewFocus>()->settled;
    StaticMerge::Hooks hooks;
    hooks.tile_resident = [&](TileKey t) { return s->resident(t.first, t.second); };
    hooks.placement = [&](uint32_t uid) -> std::optional<std::optional<engine::Entity>> {
        auto it = placements->by_uid.find(uid);
        if (it == placements->by_uid.end()) return std::nullopt;
        return it->second.portal;
    };
    hooks.spawn = [&](const BlobView& v) { return spawn_blob(w, v); };
    // The at call throws for an unknown tile; flush asks tile_resident before it uses this hook.
    hooks.to_tile = [&](TileKey t, engine::Entity e) { s->tiles.at(t).merged.push_back(e); };
    hooks.to_placement = [&](uint32_t uid, engine::Entity e) { placements->by_uid.at(uid).entities.push_back(e); };
    // The entity leaves the tile's list before it is despawned, so the tile keeps no dead entry.
    // It may already be gone by now, hence the alive test.
    hooks.retire = [&](TileKey t, engine::Entity e) {
        std::erase(s->tiles.at(t).merged, e);
        if (w.alive(e)) w.despawn(e);
    };
    const auto report = merge->flush(settled, hooks);
    if (auto* p = w.res_mut<terrain::WorldLoadProgress>()) p->merges_pending = report.pending;
}

}  // namespace quarnel_world::placements
