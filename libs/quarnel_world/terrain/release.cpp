/*
 * Frees what streaming put into the world and keeps the placement counts right while doing so.
 * Placements are shared by reference count: register_wmo adds a reference or creates the entry,
 * and release_placement takes one back and tears the placement down at zero. drop_streamed_world
 * applies that to the tiles and the global WMO and then empties the derived stores, while
 * release_world wraps it and also forgets the map. Placements.pending has to move together with
 * the entries, since it counts their unfinished work.
 */
#include "quarnel_world/terrain/release.hpp"

#include "engine/core/log.hpp"

#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/placements/census.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/placements/merge.hpp"
#include "quarnel_world/placements/spawner.hpp"
#include "quarnel_world/static_gx/store.hpp"

namespace quarnel_world::terrain {

namespace {

// An entity may already be gone because despawning its parent took it along, so liveness is
// checked for each one.
void despawn_if_alive(engine::World& w, engine::Entity e) {
    if (w.alive(e)) engine::despawn_recursive(w, e);
}

}  // namespace

void release_placement(engine::World& w, Placements& placements, uint32_t uid, StreamActivity& activity) {
    auto it = placements.by_uid.find(uid);
    if (it == placements.by_uid.end()) return;
    Placement& p = it->second;
    // The count is unsigned, so the guard keeps a zero from wrapping round to a huge value; an
    // entry at zero is simply removed.
    if (p.refs > 0) p.refs -= 1;
    if (p.refs > 0) return;
    // Moved out before the erase, because its entities and open work are still needed once the map
    // entry is gone.
    Placement gone = std::move(p);
    placements.by_uid.erase(it);
    // A placement can leave before it is finished; its open work must leave pending too, or the
    // count would never come back to zero.
    placements::lower_pending(placements, placements::open_work(gone));
    activity.placements_released += 1;
    activity.entities_despawned += uint32_t(gone.entities.size());
    for (auto e : gone.entities) despawn_if_alive(w, e);
}

// The ids inside the tile stay as they were, so the caller has to discard the tile state
// afterwards.
void despawn_tile_owned(engine::World& w, const TileState& t) {
    if (t.root) despawn_if_alive(w, *t.root);
    if (t.wall) despawn_if_alive(w, *t.wall);
    for (const auto* list : {&t.liquids, &t.clutter, &t.welds, &t.merged})
        for (auto e : *list) despawn_if_alive(w, e);
}

void drop_streamed_world(engine::World& w) {
    auto* s = w.res_mut<TerrainStreamer>();
    auto* placements = w.res_mut<Placements>();
    auto* activity = w.res_mut<StreamActivity>();
    if (!s || !placements || !activity) return;
    // The streamer's map is emptied first, so it no longer lists these tiles while their entities
    // and references go.
    auto tiles = std::exchange(s->tiles, {});
    for (auto& [key, tile] : tiles) {
        despawn_tile_owned(w, tile);
        activity->tiles_dropped += 1;
        for (uint32_t uid : tile.uids) release_placement(w, *placements, uid, *activity);
    }
    tiles.clear();
    // The global WMO is in no tile's uid list, so its reference is given back here.
    if (s->wmo_world) {
        s->wmo_world = false;
        release_placement(w, *placements, kGlobalWmoUid, *activity);
    }
    placements->materials.clear();
    if (auto* mats = w.res_mut_untracked<placements::PlacementMaterials>()) mats->cache.clear();
    if (auto* welds = w.res_mut<terrain_stream::weld::HullWelds>()) welds->clear();
    if (auto* merge = w.res_mut_untracked<placements::StaticMerge>()) merge->clear();
    if (auto* gx = w.res_mut_untracked<static_gx::StaticGx>()) gx->clear();
    placements::census::reset();
}

void register_wmo(engine::World& w, Placements& placements, const WmoRecord& r) {
    // A WMO listed by two tiles is built once: the second record only raises refs from 1 to 2, its
    // path and transform are ignored, and pending stays as it is.
    if (auto it = placements.by_uid.find(r.uid); it != placements.by_uid.end()) {
        it->second.refs += 1;
        return;
    }
    Placement p;
    p.kind = ModelKind::Wmo;
    p.url = quarnel_assets::wmo_url(r.path);
    if (auto* io = w.res<StreamIoRes>(); io && io->io) p.model = io->io->load_model(ModelKind::Wmo, p.url);
    p.transform.rotation = quarnel_assets::coords::placement_rotation(r.rotation);
    p.transform.translation = quarnel_assets::coords::game_to_engine(r.position);
    // The record's value packs the doodad set in its low half and the name set in its high half.
    p.doodad_set = uint16_t(r.doodad_set & 0xFFFFu);
    // For example, 0x00030002 gives doodad set 2 and name set 3.
    p.name_set = uint16_t(r.doodad_set >> 16);
    placements.by_uid.emplace(r.uid, std::move(p));
    placements.pending += 1;
}

void release_world(engine::World& w) {
    auto* s = w.res_mut<TerrainStreamer>();
    if (!s) return;
    // With no tiles and no map chosen there is nothing to free, which also makes a second call do
    // nothing.
    if (s->tiles.empty() && !s->map_dir) return;
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "terrain: leaving the world — releasing {} tiles", s->tiles.size());
    if (auto* forms = w.res_mut_untracked<placements::ModelForms>()) forms->entries.clear();
    drop_streamed_world(w);
    s = w.res_mut<TerrainStreamer>();
    s->map_dir.reset();
    s->wdt.reset();
    s->wdt_missing = false;
    if (auto* p = w.res_mut<WorldLoadProgress>()) *p = WorldLoadProgress{};
}

void sync_interior_volumes(engine::World& w) {
    const auto* placements = w.res<Placements>();
    if (!placements) return;
    // Filled in uid order; a model placed twice appears twice.
    std::vector<uint64_t> ids;
    for (const auto& [uid, p] : placements->by_uid)
        if (p.kind == ModelKind::Wmo && p.done) {
            const auto id = p.model.id();
            // Generation above, index below, so a reused index gets a different key: generation 2,
            // index 5 gives 0x200000005.
            ids.push_back((uint64_t(id.gen) << 32) | id.index);
        }
    using lighting::interior::WmoResidency;
    w.init_resource<WmoResidency>();
    // Updated untracked and marked changed only when its generation moved, as readers go by change.
    auto* residency = w.res_mut_untracked<WmoResidency>();
    const uint32_t before = residency->generation;
    residency->update(ids);
    if (residency->generation != before) w.res_mut<WmoResidency>();
}

}  // namespace quarnel_world::terrain
