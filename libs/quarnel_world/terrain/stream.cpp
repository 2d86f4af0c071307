#include "quarnel_world/terrain/stream.hpp"

#include <algorithm>

#include <fmt/format.h>
#include "engine/core/log.hpp"

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/wdt.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/progress.hpp"
#include "quarnel_world/terrain/release.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/terrain/window.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::terrain {

namespace {

using quarnel_assets::adt::AdtTile;
using quarnel_assets::wdt::WdtIndex;
namespace col = terrain_stream::collider;

class ServerIo final : public StreamIo {
public:
    explicit ServerIo(engine::World& w) : w_(&w) {}
    WdtHandle load_wdt(const std::string& url) override { return server()->load<WdtIndex>(url); }
    AdtHandle load_adt(const std::string& url) override { return server()->load<AdtTile>(url); }
    engine::UntypedHandle load_model(ModelKind kind, const std::string& url) override {
        if (kind == ModelKind::Wmo) return server()->load<quarnel_assets::wmo::WmoModel>(url).untyped();
        return server()->load<quarnel_assets::m2::M2Model>(url).untyped();
    }
    engine::LoadState state(engine::UntypedAssetId id) const override {
        auto* s = w_->res_mut_untracked<engine::AssetServer>();
        return s ? s->load_state(id) : engine::LoadState::NotLoaded;
    }
    std::string error(engine::UntypedAssetId id) const override {
        auto* s = w_->res_mut_untracked<engine::AssetServer>();
        return s ? s->load_error(id).value_or("") : "";
    }

private:
    engine::AssetServer* server() const { return w_->res_mut_untracked<engine::AssetServer>(); }
    engine::World* w_;
};

float elapsed_ms(std::chrono::nanoseconds d) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    return (float(secs.count()) + float((d - secs).count()) / 1e9f) * 1000.0f;
}

std::string opt_debug(const std::optional<std::string>& s) {
    return s ? fmt::format("Some(\"{}\")", *s) : std::string("None");
}

void request_models(engine::World& w, Placement& p) {
    if (auto* io = w.res<StreamIoRes>(); io && io->io) p.model = io->io->load_model(p.kind, p.url);
}

// Step 12 for one tile whose ADT is loaded.
void make_resident(engine::World& w, TileKey key, TileState& tile, const AdtTile& adt, std::chrono::nanoseconds now) {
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
        tile.wall = w.spawn(std::move(pc), engine::Transform{}, engine::GlobalTransform{});
    }
    tile.root = root;
    auto& activity = *w.res_mut_untracked<StreamActivity>();
    activity.tiles_built += 1;

    auto& placements = *w.res_mut_untracked<Placements>();
    for (const auto& d : adt.doodads) {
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
            p.created = now;
            placements.by_uid.emplace(d.unique_id, std::move(p));
            placements.pending += 1;
        }
        tile.uids.push_back(d.unique_id);
    }
    for (const auto& m : adt.wmos) {
        register_wmo(w, placements,
                     {m.model, m.position, m.rotation, m.unique_id, uint32_t(m.doodad_set) | uint32_t(m.name_set) << 16}, now);
        tile.uids.push_back(m.unique_id);
    }
    if (auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>()) {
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

// A placement whose model failed to load, or has not loaded within the bound, is retired so the
// load progress stops waiting for it.
void retire_stalled_placements(engine::World& w, const StreamIo& io, std::chrono::nanoseconds now) {
    auto& placements = *w.res_mut_untracked<Placements>();
    for (auto& [uid, p] : placements.by_uid) {
        if (p.done || p.retired || !p.model.id().valid()) continue;
        const auto state = io.state(p.model.id());
        if (state == engine::LoadState::Loaded) continue;
        const bool failed = state == engine::LoadState::Failed;
        if (!failed && now - p.created < kModelLoadBound) continue;
        p.retired = true;
        placements.pending -= std::min<uint64_t>(placements.pending, 1);
        if (failed) engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: placement {} ({}) retired: its model failed to load: {}", uid, p.url, io.error(p.model.id()));
        else engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: placement {} ({}) retired: its model is still not loaded after {} s", uid, p.url,
                          std::chrono::duration_cast<std::chrono::seconds>(kModelLoadBound).count());
    }
}

}  // namespace

std::shared_ptr<StreamIo> server_io(engine::World& w) { return std::make_shared<ServerIo>(w); }

std::pair<std::size_t, std::size_t> TerrainStreamer::residency() const {
    std::size_t furnished = 0;
    for (const auto& [k, t] : tiles) furnished += t.furnished ? 1 : 0;
    return {furnished, tiles.size()};
}

bool TerrainStreamer::resident(int32_t x, int32_t y) const {
    auto it = tiles.find({x, y});
    return it != tiles.end() && it->second.root.has_value();
}

std::vector<engine::Entity> Placements::owned() const {
    std::vector<engine::Entity> out;
    for (const auto& [uid, p] : by_uid) out.insert(out.end(), p.entities.begin(), p.entities.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

glm::vec3 stream_focus(engine::World& w, const ViewFocus& focus) {
    if (focus.player && focus.follow_player) return *focus.player;
    if (!focus.player && focus.roster) return focus.roster->second;
    std::optional<glm::vec3> camera;
    int cameras = 0;
    for (auto [t] : w.query<const engine::Transform&, engine::With<view::WorldCamera>>()) {
        ++cameras;
        camera = glm::vec3(-t.translation.z, -t.translation.x, t.translation.y);
    }
    if (cameras == 1) return *camera;
    return kFallbackFocus;
}

uint32_t hand_off_straddlers(engine::World& w, TileKey dead, const std::vector<uint32_t>& uids) {
    auto& s = *w.res_mut_untracked<TerrainStreamer>();
    auto& placements = *w.res_mut_untracked<Placements>();
    std::map<uint32_t, std::optional<TileKey>> orphans;  // ordered: the apply walk is deterministic
    for (uint32_t uid : uids) {
        auto it = placements.by_uid.find(uid);
        if (it != placements.by_uid.end() && it->second.kind == ModelKind::M2 && it->second.owner == dead)
            orphans.emplace(uid, std::nullopt);
    }
    if (orphans.empty()) return 0;
    auto adopt = [&](TileKey owner, const TileState& t) {
        for (uint32_t uid : t.uids)
            if (auto o = orphans.find(uid); o != orphans.end() && !o->second) o->second = owner;
    };
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const TileKey k{dead.first + dx, dead.second + dy};
            if (auto it = s.tiles.find(k); it != s.tiles.end()) adopt(k, it->second);
        }
    if (std::any_of(orphans.begin(), orphans.end(), [](const auto& o) { return !o.second; }))
        for (const auto& [k, t] : s.tiles)
            if (k != dead) adopt(k, t);
    uint32_t moved = 0;
    for (const auto& [uid, owner] : orphans) {
        if (!owner) {
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "straddler handoff: uid {} holds refs but no loaded tile references it", uid);
            continue;
        }
        auto& p = placements.by_uid.at(uid);
        p.owner = *owner;
        if (p.done) {
            for (auto e : p.entities)
                if (w.alive(e)) w.despawn(e);
            p.entities.clear();
            p.done = false;
            placements.pending += 1;
        }
        ++moved;
    }
    if (moved) engine::log::debug(engine::log::Target{"quarnel_world::terrain"}, "straddler handoff: {} placement(s) re-owned off dead tile ({},{})", moved, dead.first, dead.second);
    return moved;
}

void stream_terrain(engine::World& w) {
    // 1. Preconditions.
    if (!w.res<SharedLight>() || !w.res<MapCatalogRes>() || !w.res<MapCatalogRes>()->catalog) return;
    if (!w.res<StreamIoRes>()) {
        if (!w.res<engine::AssetServer>()) return;
        w.insert_resource(StreamIoRes{server_io(w)});
    }
    w.init_resource<StreamClock>();
    w.init_resource<ViewFocus>();
    w.init_resource<TerrainStreamer>();
    w.init_resource<Placements>();
    w.init_resource<StreamActivity>();
    const auto clock = w.res<StreamClock>()->now;
    const auto start = clock();
    const auto io = w.res<StreamIoRes>()->io;
    const ViewFocus focus = *w.res<ViewFocus>();
    auto& s = *w.res_mut_untracked<TerrainStreamer>();
    auto& activity = *w.res_mut_untracked<StreamActivity>();

    // 2. Map.
    uint32_t map_id = 0;
    if (!focus.player && focus.roster) map_id = focus.roster->first;
    else if (const auto* cm = w.res<CurrentMap>()) map_id = cm->id;
    const auto dir_view = w.res<MapCatalogRes>()->catalog->directory(map_id);
    if (!dir_view) {
        if (s.unknown_map != map_id) {
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: map {} is not in Map.dbc — nothing streams for it", map_id);
            s.unknown_map = map_id;
        }
        return;
    }
    s.unknown_map.reset();
    const std::string dir(*dir_view);

    // 3. Map switch.
    if (s.map_dir != dir) {
        engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "terrain: streaming map {} (was {}, {} tiles released)", dir, opt_debug(s.map_dir), s.tiles.size());
        drop_streamed_world(w);
        s.map_dir = dir;
        s.wdt = io->load_wdt(fmt::format("mpq://World/Maps/{0}/{0}.wdt", dir));
        s.wdt_missing = false;
    }

    // 4. WDT gate.
    bool gate_open = true;
    const WdtIndex* wdt = nullptr;
    if (s.wdt) {
        if (const auto* store = w.res<engine::Assets<WdtIndex>>()) wdt = store->get(*s.wdt);
        if (wdt) {
            gate_open = false;
            if (wdt->file.global_wmo && !s.wmo_world) {
                const auto& g = *wdt->file.global_wmo;
                engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "terrain: map {} has no tiles — its world is one WMO ({})", dir, g.name);
                register_wmo(w, *w.res_mut_untracked<Placements>(),
                             {g.name, g.position, g.rotation, kGlobalWmoUid, uint32_t(g.doodad_set) | uint32_t(g.name_set) << 16},
                             start);
                s.wmo_world = true;
            }
        } else if (!s.wdt_missing && io->state(s.wdt->id().untyped()) == engine::LoadState::Failed) {
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: no WDT for map {} — streaming ungated (every tile probed)", dir);
            s.wdt_missing = true;
        }
    }

    // 5–6. Focus and window.
    const glm::vec3 f = stream_focus(w, focus);
    const float far_clip = w.res<view::ViewDistance>() ? w.res<view::ViewDistance>()->far_clip : 350.0f;
    const StreamWindow window = StreamWindow::at(far_clip, f.x, f.y);
    const TileKey focus_tile = window.focus_tile();
    const std::pair<int32_t, int32_t> window_key{window.view_chunks, window.radius};

    // 7. Skip test.
    const bool steady = focus_tile == s.focus_tile && s.window == window_key && s.settled && focus.settled &&
                        s.focus_was_settled && (!gate_open || s.wdt_missing);
    if (steady) {
        const auto* p = w.res<WorldLoadProgress>();
        if (!p) return;
        if (p->complete && p->near_ready && p->colliders_pending == 0 && p->merges_pending == 0 && p->undrawn_regions == 0) {
            if (const auto* gx = w.res<static_gx::StaticGx>(); gx && gx->undrawn_regions() != p->undrawn_regions)
                w.res_mut<WorldLoadProgress>()->undrawn_regions = gx->undrawn_regions();
            return;
        }
    }

    // 8. Window record.
    s.focus_tile = focus_tile;
    if (s.window != window_key) {
        s.window = window_key;
        engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "terrain: residency window ±{} chunks ({:.0f} yd), release past ±{} — farclip {:.0f}", window.radius,
                     float(window.radius) * 33.333332f, window.radius + 1, far_clip);
    }

    // 9. Wanted tiles.
    std::vector<TileKey> wanted = window.wanted_tiles();
    if (!gate_open)
        std::erase_if(wanted, [&](TileKey t) {
            return !(t.first >= 0 && t.first <= 63 && t.second >= 0 && t.second <= 63 &&
                     wdt->file.has_tile(uint32_t(t.first), uint32_t(t.second)));
        });
    if (!gate_open && !s.wmo_world && wanted.empty()) {
        if (s.off_grid_tile != focus_tile) {
            s.off_grid_tile = focus_tile;
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: view focus [{:.1f}, {:.1f}] is OFF map {}'s tile grid (tile ({}, {})) — the window wants no "
                         "tile the WDT authors, so nothing streams and a loading cover cannot clear. A focus written in "
                         "another map's coordinates is the usual cause.",
                         f.x, f.y, s.map_dir.value_or(""), focus_tile.first, focus_tile.second);
        }
    }
    if (!wanted.empty()) s.off_grid_tile.reset();

    // 10. Drops.
    std::vector<TileKey> drops;
    if (!tile_drop_disabled()) {
        const uint64_t budget = w.res<RenderConfig>() ? w.res<RenderConfig>()->tile_drop_budget : 1;
        for (const auto& [k, t] : s.tiles)
            if (!window.keeps(k.first, k.second)) drops.push_back(k);
        if (budget != 0 && drops.size() > budget) {
            std::stable_sort(drops.begin(), drops.end(), [&](TileKey a, TileKey b) {
                return chebyshev(a, focus_tile) > chebyshev(b, focus_tile);
            });
            drops.resize(budget);
        }
    }
    for (TileKey k : drops) {
        auto it = s.tiles.find(k);
        if (it == s.tiles.end()) continue;
        TileState gone = std::move(it->second);
        s.tiles.erase(it);
        despawn_tile_owned(w, gone);
        activity.tiles_dropped += 1;
        auto& placements = *w.res_mut_untracked<Placements>();
        for (uint32_t uid : gone.uids) release_placement(w, placements, uid, activity);
        // Doodads straddling the border stay with the tiles that still list them whether or not
        // their parts were merged: their owner must be a tile that is still there.
        hand_off_straddlers(w, k, gone.uids);
        if (auto* gx = w.res_mut_untracked<static_gx::StaticGx>()) gx->release_owner(k.first, k.second);
    }

    // 11. Requests.
    bool missing_any = false;
    if (!(gate_open && !s.wdt_missing)) {
        std::vector<TileKey> missing;
        for (TileKey t : wanted)
            if (!s.tiles.contains(t)) missing.push_back(t);
        missing_any = !missing.empty();
        if (focus.settled && missing.size() >= 2) {
            std::stable_sort(missing.begin(), missing.end(), [&](TileKey a, TileKey b) {
                return chebyshev(a, focus_tile) < chebyshev(b, focus_tile);
            });
            missing.resize(1);
        }
        for (TileKey t : missing) {
            activity.tiles_requested += 1;
            TileState st;
            st.adt = io->load_adt(fmt::format("mpq://World/Maps/{0}/{0}_{1}_{2}.adt", dir, t.first, t.second));
            s.tiles.emplace(t, std::move(st));
        }
    }

    // 12. Make resident.
    const auto made_at = clock();
    const auto deadline = made_at + kResidentBudget;
    const auto* adts = w.res<engine::Assets<AdtTile>>();
    for (auto& [k, t] : s.tiles) {
        if (t.root || t.failed) continue;
        const AdtTile* adt = adts ? adts->get(t.adt) : nullptr;
        if (!adt) {
            if (io->state(t.adt.id().untyped()) == engine::LoadState::Failed) {
                // Nothing will ever come for it: it stands as an empty tile that is done.
                engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "terrain: tile ({}, {}) of {} failed to load, counted as an empty tile: {}", k.first, k.second,
                             dir, io->error(t.adt.id().untyped()));
                t.failed = true;
                t.furnished = true;
                t.next_cell = 16;
            }
            continue;
        }
        make_resident(w, k, t, *adt, made_at);
        adts = w.res<engine::Assets<AdtTile>>();
        if (clock() >= deadline) break;
    }
    retire_stalled_placements(w, *io, clock());

    // 13. Settled and progress.
    const bool was_settled = s.focus_was_settled;
    s.settled = !missing_any && drops.empty() &&
                std::all_of(s.tiles.begin(), s.tiles.end(), [](const auto& e) { return (e.second.root || e.second.failed) && e.second.furnished; });
    s.focus_was_settled = focus.settled;
    if (auto* p = w.res_mut<WorldLoadProgress>()) {
        ProgressInputs in;
        in.focus_tile = focus_tile;
        in.wanted = &wanted;
        in.streamer = &s;
        in.placements = w.res<Placements>();
        in.wdt_loading = gate_open && !s.wdt_missing;
        in.wmo_world = s.wmo_world;
        in.was_settled = was_settled;
        in.settled = focus.settled;
        auto* gx = w.res_mut_untracked<static_gx::StaticGx>();
        if (gx) in.undrawn_regions = gx->undrawn_regions();
        // Everything else is ready while cells still wait for their first bake: bake them now
        // rather than after their quiet period.
        if (update_progress(*p, in) && gx) gx->flush_all = true;
    }

    // 14. Time.
    const float ms = elapsed_ms(clock() - start);
    activity.stream_ms += ms;
    activity.worst_stream_ms = std::max(activity.worst_stream_ms, ms);
}

}  // namespace quarnel_world::terrain
