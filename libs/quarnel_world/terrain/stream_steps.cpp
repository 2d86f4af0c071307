/*
 * Turns the view focus into loaded terrain by comparing two sets: the tiles the window and the WDT
 * want, and the entries in TerrainStreamer::tiles. Tiles outside the window are released, missing
 * ones are entered with just an ADT handle, and an entry becomes resident when its ADT has loaded
 * and it gets a root. Doodads and WMOs are shared between tiles through Placements, keyed by
 * unique id, so each tile keeps the ids it listed and gives them back when dropped. The skip test
 * compares against the focus, window and settled flags stored by an earlier pass, so it has to run
 * before record_window and settle_and_report overwrite them.
 */
#include "quarnel_world/terrain/stream_steps.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/wdt.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/progress.hpp"
#include "quarnel_world/terrain/release.hpp"
#include "quarnel_world/terrain/stream.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::terrain::stream_steps {

namespace {

using quarnel_assets::adt::AdtTile;
using quarnel_assets::wdt::WdtIndex;
namespace col = terrain_stream::collider;

// Whole seconds and the remainder are converted to float separately, which keeps the fraction
// precise for long durations: 1.25 s becomes (1 + 0.25) * 1000 = 1250.
float elapsed_ms(std::chrono::nanoseconds d) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    return (float(secs.count()) + float((d - secs).count()) / 1e9f) * 1000.0f;
}

std::string opt_debug(const std::optional<std::string>& s) {
    return s ? fmt::format("Some({})", engine::log::quoted(*s)) : std::string("None");
}

// Kind and url must be set before this call, since the load reads both. Without a stream io the
// model handle keeps its default value, yet the caller still registers the placement and counts it
// as pending.
void request_models(engine::World& w, Placement& p) {
    if (auto* io = w.res<StreamIoRes>(); io && io->io) p.model = io->io->load_model(p.kind, p.url);
}

}  // namespace

std::optional<StreamPass> begin_pass(engine::World& w) {
    if (!w.res<SharedLight>() || !w.res<MapCatalogRes>() || !w.res<MapCatalogRes>()->catalog) return std::nullopt;
    // A stream io that is already present is kept, so a caller can supply its own and run the pass
    // without an AssetServer.
    if (!w.res<StreamIoRes>()) {
        if (!w.res<engine::AssetServer>()) return std::nullopt;
        w.insert_resource(StreamIoRes{server_io(w)});
    }
    w.init_resource<StreamClock>();
    w.init_resource<ViewFocus>();
    w.init_resource<TerrainStreamer>();
    w.init_resource<Placements>();
    w.init_resource<StreamActivity>();
    StreamPass pass;
    pass.clock = w.res<StreamClock>()->now;
    pass.start = pass.clock();
    pass.io = w.res<StreamIoRes>()->io;
    // The focus is copied, so the steps of one pass agree on it, while the two pointers below are
    // borrowed from the world: those resources must not be removed or replaced until the pass
    // ends.
    pass.focus = *w.res<ViewFocus>();
    pass.streamer = w.res_mut_untracked<TerrainStreamer>();
    pass.activity = w.res_mut_untracked<StreamActivity>();
    return pass;
}

// Relies on begin_pass having checked the catalog, which is dereferenced here without a test. With
// neither a usable roster nor a CurrentMap the id stays 0.
std::optional<std::string> map_directory(const engine::World& w, const ViewFocus& focus) {
    uint32_t map_id = 0;
    if (!focus.player && focus.roster) map_id = focus.roster->first;
    else if (const auto* cm = w.res<CurrentMap>()) map_id = cm->id;
    const auto dir_view = w.res<MapCatalogRes>()->catalog->directory(map_id);
    if (!dir_view) return std::nullopt;
    return std::string(*dir_view);
}

// On the first pass map_dir is empty and so differs from dir, which makes the initial load take
// the same path as a later switch.
void switch_map(engine::World& w, TerrainStreamer& s, StreamIo& io, const std::string& dir) {
    if (s.map_dir == dir) return;
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "terrain: streaming map {} (was {}, {} tiles released)", dir, opt_debug(s.map_dir), s.tiles.size());
    drop_streamed_world(w);
    s.map_dir = dir;
    s.wdt = io.load_wdt(fmt::format("mpq://World/Maps/{0}/{0}.wdt", dir));
    // The flag speaks of the previous map's WDT. Left set, it would let tiles_to_request ask for
    // ungated tiles while the new WDT is still loading.
    s.wdt_missing = false;
}

// There are three outcomes. A loaded WDT closes the gate and gives the pointer that wanted_tiles
// filters by; one still loading leaves the gate open with wdt_missing false, which holds requests
// back; a failed one leaves it open with wdt_missing true, which lets requests through unfiltered.
// The pointer refers into the asset store and is meant for this pass.
WdtGate wdt_gate(engine::World& w, TerrainStreamer& s, const StreamIo& io, const std::string& dir) {
    WdtGate gate;
    if (!s.wdt) return gate;
    if (const auto* store = w.res<engine::Assets<WdtIndex>>()) gate.wdt = store->get(*s.wdt);
    if (gate.wdt) {
        gate.open = false;
        if (gate.wdt->file.global_wmo && !s.wmo_world) {
            const auto& g = *gate.wdt->file.global_wmo;
            engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "terrain: map {} has no tiles — its world is one WMO ({})", dir, g.name);
            // The last value packs two sets into one number, the doodad set in the low 16 bits and
            // the name set above it: doodad set 2 with name set 1 gives 0x00010002. The wmo_world
            // flag set below keeps later passes from registering the same WMO again.
            register_wmo(w, *w.res_mut_untracked<Placements>(),
                         {g.name, g.position, g.rotation, kGlobalWmoUid, uint32_t(g.doodad_set) | uint32_t(g.name_set) << 16});
            s.wmo_world = true;
        }
    } else if (!s.wdt_missing && io.state(s.wdt->id().untyped()) == engine::LoadState::Failed) {
        engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: no WDT for map {} — streaming ungated (every tile probed)", dir);
        s.wdt_missing = true;
    }
    return gate;
}

FocusWindow focus_window(engine::World& w, const ViewFocus& focus) {
    FocusWindow fw;
    fw.focus = stream_focus(w, focus);
    fw.far_clip = w.res<view::ViewDistance>() ? w.res<view::ViewDistance>()->far_clip : 350.0f;
    fw.window = StreamWindow::at(fw.far_clip, fw.focus.x, fw.focus.y);
    fw.focus_tile = fw.window.focus_tile();
    // Passes are compared by these two chunk counts and not by the far clip itself, so a far clip
    // change that leaves both as they were does not count as a new window.
    fw.key = {fw.window.view_chunks, fw.window.radius};
    return fw;
}

bool skip_steady_pass(engine::World& w, const TerrainStreamer& s, const ViewFocus& focus, const FocusWindow& fw,
                      const WdtGate& gate) {
    // The focus has to be settled in this pass and the one recorded before it. The gate term keeps
    // passes running while a WDT is loading, since its arrival would otherwise go unnoticed by a
    // view that stands still.
    const bool steady = fw.focus_tile == s.focus_tile && s.window == fw.key && s.settled && focus.settled &&
                        s.focus_was_settled && (!gate.open || s.wdt_missing);
    if (!steady) return false;
    const auto* p = w.res<WorldLoadProgress>();
    if (!p) return true;
    if (p->complete && p->near_ready && p->colliders_pending == 0 && p->merges_pending == 0 && p->undrawn_regions == 0) {
        // The test above required a recorded count of 0, so a store that has undrawn regions again
        // writes a non-zero count here. The next pass then fails that test and runs in full.
        if (const auto* gx = w.res<static_gx::StaticGx>(); gx && gx->undrawn_regions() != p->undrawn_regions)
            w.res_mut<WorldLoadProgress>()->undrawn_regions = gx->undrawn_regions();
        return true;
    }
    return false;
}

void record_window(TerrainStreamer& s, const FocusWindow& fw) {
    s.focus_tile = fw.focus_tile;
    if (s.window != fw.key) {
        s.window = fw.key;
        // The release distance is one chunk wider than the residency radius, so a focus moving
        // back and forth across a border does not load and drop the same tile. A radius of 10
        // chunks logs as 333 yd, with release past 11.
        engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "terrain: residency window ±{} chunks ({:.0f} yd), release past ±{} — farclip {:.0f}", fw.window.radius,
                          float(fw.window.radius) * 33.333332f, fw.window.radius + 1, fw.far_clip);
    }
}

std::vector<TileKey> wanted_tiles(TerrainStreamer& s, const FocusWindow& fw, const WdtGate& gate) {
    std::vector<TileKey> wanted = fw.window.wanted_tiles();
    // A closed gate implies a non-null gate.wdt, because wdt_gate closes it just in that case.
    if (!gate.open)
        std::erase_if(wanted, [&](TileKey t) {
            // The range test comes before the casts: a window at the map's edge can hold negative
            // indices, and -1 would turn into 4294967295 as a uint32_t.
            return !(t.first >= 0 && t.first <= 63 && t.second >= 0 && t.second <= 63 &&
                     gate.wdt->file.has_tile(uint32_t(t.first), uint32_t(t.second)));
        });
    // A map made of one WMO legitimately wants no tiles, so it is exempt from the warning.
    if (!gate.open && !s.wmo_world && wanted.empty()) {
        if (s.off_grid_tile != fw.focus_tile) {
            s.off_grid_tile = fw.focus_tile;
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: view focus [{:.1f}, {:.1f}] is OFF map {}'s tile grid (tile ({}, {})) — the window wants no "
                              "tile the WDT authors, so nothing streams and a loading cover cannot clear. A focus written in "
                              "another map's coordinates is the usual cause.",
                              fw.focus.x, fw.focus.y, s.map_dir.value_or(""), fw.focus_tile.first, fw.focus_tile.second);
        }
    }
    // Forgetting the tile once something is wanted again lets a second trip to the same off-grid
    // tile warn again.
    if (!wanted.empty()) s.off_grid_tile.reset();
    return wanted;
}

std::vector<TileKey> choose_drops(const engine::World& w, const TerrainStreamer& s, const FocusWindow& fw) {
    std::vector<TileKey> drops;
    if (tile_drop_disabled()) return drops;
    const uint64_t budget = w.res<RenderConfig>() ? w.res<RenderConfig>()->tile_drop_budget : 1;
    for (const auto& [k, t] : s.tiles)
        if (!fw.window.keeps(k.first, k.second)) drops.push_back(k);
    // Sorting is needed just when some tiles must wait. With a budget of 1 and tiles at distances
    // 3 and 5, the one at 5 goes now and the other is found again by a later pass; equal distances
    // keep the order of the tile map.
    if (budget != 0 && drops.size() > budget) {
        std::stable_sort(drops.begin(), drops.end(), [&](TileKey a, TileKey b) {
            return chebyshev(a, fw.focus_tile) > chebyshev(b, fw.focus_tile);
        });
        drops.resize(budget);
    }
    return drops;
}

void drop_tiles(engine::World& w, TerrainStreamer& s, StreamActivity& activity, const std::vector<TileKey>& drops) {
    for (TileKey k : drops) {
        auto it = s.tiles.find(k);
        if (it == s.tiles.end()) continue;
        // The entry leaves the map before its contents are released, so the hand-over below cannot
        // pick the dropped tile as a new owner.
        TileState gone = std::move(it->second);
        s.tiles.erase(it);
        despawn_tile_owned(w, gone);
        activity.tiles_dropped += 1;
        auto& placements = *w.res_mut_untracked<Placements>();
        // One release for each id the tile listed, matching the ids make_resident pushed. A tile
        // dropped before it became resident has an empty list and releases nothing here.
        for (uint32_t uid : gone.uids) release_placement(w, placements, uid, activity);
        // Doodads straddling the border stay with the tiles that still list them whether or not
        // their parts were merged: their owner must be a tile that is still there.
        hand_off_straddlers(w, k, gone.uids);
        if (auto* gx = w.res_mut_untracked<static_gx::StaticGx>()) gx->release_owner(k.first, k.second);
    }
}

std::vector<TileKey> tiles_to_request(const TerrainStreamer& s, const std::vector<TileKey>& wanted, const WdtGate& gate,
                                      bool focus_settled, TileKey focus_tile) {
    std::vector<TileKey> missing;
    // An open gate has two meanings, and wdt_missing tells them apart: still loading means wait,
    // failed means probe the whole window.
    if (gate.open && !s.wdt_missing) return missing;
    for (TileKey t : wanted)
        if (!s.tiles.contains(t)) missing.push_back(t);
    // An unsettled focus gets its whole window at once, to fill the world quickly. A settled one
    // gets a single tile, which spreads the loading over passes: of missing tiles at distances 2
    // and 1, the one at 1 is asked for now.
    if (focus_settled && missing.size() >= 2) {
        std::stable_sort(missing.begin(), missing.end(), [&](TileKey a, TileKey b) {
            return chebyshev(a, focus_tile) < chebyshev(b, focus_tile);
        });
        missing.resize(1);
    }
    return missing;
}

void request_tiles(TerrainStreamer& s, StreamActivity& activity, StreamIo& io, const std::string& dir,
                   const std::vector<TileKey>& tiles) {
    for (TileKey t : tiles) {
        activity.tiles_requested += 1;
        TileState st;
        st.adt = io.load_adt(fmt::format("mpq://World/Maps/{0}/{0}_{1}_{2}.adt", dir, t.first, t.second));
        // The entry is made at once, before the ADT has arrived, so the next pass sees the tile as
        // present and does not request it twice. Until make_resident gives it a root it counts as
        // unfinished.
        s.tiles.emplace(t, std::move(st));
    }
}

// The clock is checked after a tile has been built, so one slow tile can overrun the budget but
// each pass with a loaded tile waiting makes progress. Tiles still loading and tiles that failed
// are passed over without reading the clock.
void make_tiles_resident(engine::World& w, TerrainStreamer& s, const StreamIo& io, const std::string& dir,
                         const std::function<std::chrono::nanoseconds()>& clock) {
    const auto deadline = clock() + kResidentBudget;
    const auto* adts = w.res<engine::Assets<AdtTile>>();
    for (auto& [k, t] : s.tiles) {
        if (t.root || t.failed) continue;
        const AdtTile* adt = adts ? adts->get(t.adt) : nullptr;
        if (!adt) {
            if (io.state(t.adt.id().untyped()) == engine::LoadState::Failed) {
                // Nothing will ever come for it: it stands as an empty tile that is done, so a
                // listed tile the archives lack cannot hold the loading cover for ever.
                engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: tile ({}, {}) of {} failed to load, counted as an empty tile: {}", k.first, k.second,
                                  dir, io.error(t.adt.id().untyped()));
                t.failed = true;
                t.furnished = true;
                t.next_cell = 16;
            }
            continue;
        }
        make_resident(w, k, t, *adt);
        // Building a tile spawns entities and adds assets, so the store is looked up again instead
        // of relying on the pointer taken before.
        adts = w.res<engine::Assets<AdtTile>>();
        if (clock() >= deadline) break;
    }
}

void make_resident(engine::World& w, TileKey key, TileState& tile, const AdtTile& adt) {
    if (auto* mats = w.res_mut_untracked<engine::Assets<TerrainMaterial>>()) {
        TerrainMaterial m;
        m.ext.layer_array = adt.layer_array;
        m.ext.alpha_array = adt.alpha_array;
        m.ext.shadow_array = adt.shadow_array;
        m.ext.params = {8.0f, 0.0f, 0.0f, 0.0f};
        tile.material = mats->add(std::move(m));
    } else {
        tile.material = engine::Handle<TerrainMaterial>{};  // headless: no material store, the slot is filled
    }
    auto ground = col::terrain_collider_data(adt.chunks);
    auto walls = col::impassable_wall_data(adt.chunks);
    auto* pools = w.res_mut_untracked<engine::TaskPools>();
    const auto root = w.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                              engine::InheritedVisibility{});
    w.remove<engine::ViewVisibility>(root);  // the root only passes visibility down: it is never drawn
    // The collider is built on the async pool and the root carries a PendingCollider meanwhile.
    // Without task pools, or without ground data, the tile still becomes resident but has no
    // ground collider.
    if (ground && pools) {
        col::PendingCollider pc;
        pc.task = col::build_collider_task(pools->async_compute, std::move(*ground));
        pc.body = true;
        w.insert(root, std::move(pc));
        w.insert(root, collision::GroundDecalSurface{});
        w.insert(root, collision::PickOccluder{});
    }
    if (walls && pools) {
        col::PendingCollider pc;
        pc.task = col::build_collider_task(pools->async_compute, std::move(*walls));
        pc.layers = collision::CollisionLayers{uint32_t(collision::CollisionLayer::Walk), 0xFFFFFFFFu};
        pc.body = true;
        // The walls get an entity of their own because their collision layers differ from the
        // ground's. It is not attached to the root, so tile.wall is what leads back to it when the
        // tile is released.
        tile.wall = w.spawn(std::move(pc), engine::Transform{}, engine::GlobalTransform{});
    }
    // From here on make_tiles_resident passes over this tile, so it is built once.
    tile.root = root;
    auto& activity = *w.res_mut_untracked<StreamActivity>();
    activity.tiles_built += 1;

    auto& placements = *w.res_mut_untracked<Placements>();
    for (const auto& d : adt.doodads) {
        // A doodad that straddles a border is listed by several tiles but placed once. If tiles A
        // and B both list id 7 and A is built first, A creates the placement and becomes its
        // owner, and B just adds a reference.
        if (auto it = placements.by_uid.find(d.unique_id); it != placements.by_uid.end()) {
            it->second.refs += 1;
        } else {
            Placement p;
            p.kind = ModelKind::M2;
            p.url = quarnel_assets::m2_url(d.model);
            request_models(w, p);
            p.transform.rotation = quarnel_assets::coords::placement_rotation(d.rotation);
            p.transform.translation = quarnel_assets::coords::game_to_engine(d.position);
            p.transform.scale = glm::vec3(d.scale);
            p.owner = key;
            placements.by_uid.emplace(d.unique_id, std::move(p));
            placements.pending += 1;
        }
        // Pushed for new and known ids alike, because drop_tiles gives back one reference for each
        // id in this list.
        tile.uids.push_back(d.unique_id);
    }
    for (const auto& m : adt.wmos) {
        register_wmo(w, placements,
                     {m.model, m.position, m.rotation, m.unique_id, uint32_t(m.doodad_set) | uint32_t(m.name_set) << 16});
        tile.uids.push_back(m.unique_id);
    }
    if (auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>()) {
        // Liquid spawns are recorded as commands, and applying the queue right here makes the
        // entities exist before the pass goes on.
        engine::CommandQueue queue;
        engine::Commands cmds(w, queue);
        liquid::spawn_liquids(cmds, liquid::tile_liquids(adt.chunks), w.res<liquid::LiquidAssets>(), *meshes, tile.liquids);
        queue.apply(w);
    }
    const auto* clutter = w.res<GroundClutter>();
    const auto* config = w.res<ClutterConfig>();
    if (clutter && clutter->catalog && config)
        scatter_tile_clutter(w, adt.chunks, uint32_t(key.first), uint32_t(key.second), *clutter->catalog,
                             config->density, tile.clutter);
}

void settle_and_report(engine::World& w, TerrainStreamer& s, const ViewFocus& focus, const FocusWindow& fw,
                       const std::vector<TileKey>& wanted, const WdtGate& gate, bool missing_any, bool dropped) {
    // Saved before it is overwritten below, because the load progress needs the previous flag and
    // the present one.
    const bool was_settled = s.focus_was_settled;
    // With no tiles at all the test over them holds, so a map whose world is one WMO can settle
    // too. A failed tile passes because make_tiles_resident marked it furnished.
    s.settled = !missing_any && !dropped &&
                std::all_of(s.tiles.begin(), s.tiles.end(), [](const auto& e) { return (e.second.root || e.second.failed) && e.second.furnished; });
    s.focus_was_settled = focus.settled;
    if (auto* p = w.res_mut<WorldLoadProgress>()) {
        ProgressInputs in;
        in.focus_tile = fw.focus_tile;
        in.wanted = &wanted;
        in.streamer = &s;
        in.placements = w.res<Placements>();
        in.wdt_loading = gate.open && !s.wdt_missing;
        in.wmo_world = s.wmo_world;
        in.was_settled = was_settled;
        in.settled = focus.settled;
        auto* gx = w.res_mut_untracked<static_gx::StaticGx>();
        if (gx) in.undrawn_regions = gx->undrawn_regions();
        // Everything else is ready while cells still wait for their first bake: bake them now
        // rather than after their quiet period.
        if (update_progress(*p, in) && gx) gx->flush_all = true;
    }
}

// Adds to the running total and keeps the longest single pass; neither figure is reset here.
void note_pass_time(StreamActivity& activity, std::chrono::nanoseconds elapsed) {
    const float ms = elapsed_ms(elapsed);
    activity.stream_ms += ms;
    activity.worst_stream_ms = std::max(activity.worst_stream_ms, ms);
}

}  // namespace quarnel_world::terrain::stream_steps
