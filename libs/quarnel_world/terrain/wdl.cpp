/*
 * Shows distant terrain as a ring of coarse WDL tiles around the stream focus. Start-up loads one
 * horizon and creates the WdlStreamer, without which the other systems do nothing. Each later run
 * reloads the horizon if the shown map changed, despawns the tiles that left the ring and spawns a
 * limited number of new ones. The ring map ties each tile key to its entity, so entities and
 * entries have to be removed together.
 */
#include "quarnel_world/terrain/wdl.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/materials/wdl.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/wdl.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/material_store.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/cells.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/stream.hpp"
#include "quarnel_world/terrain/world_art.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"

namespace quarnel_world::terrain {

namespace {

// The alive test covers entities that were already despawned elsewhere.
void empty_ring(engine::World& w, WdlStreamer& s) {
    for (auto& [k, e] : s.ring)
        if (w.alive(e)) w.despawn(e);
    s.ring.clear();
}

}  // namespace

engine::Mesh wdl_tile_mesh(const quarnel_formats::wdl::WdlMesh& m) {
    std::vector<glm::vec3> pos;
    pos.reserve(m.positions.size());
    // Swaps game axes for engine axes: (100, 200, 30) becomes (-200, 30, -100), with height on y.
    for (const auto& p : m.positions) pos.emplace_back(-p[1], p[2], -p[0]);
    engine::Mesh mesh;
    mesh.set_positions(pos);
    mesh.set_normals(std::vector<glm::vec3>(pos.size(), glm::vec3(0, 1, 0)));
    mesh.set_uvs(std::vector<glm::vec2>(pos.size(), glm::vec2(0)));
    // The axis change above is a pure rotation without mirroring, so the triangle winding stays
    // right and the indices can be used unchanged.
    mesh.set_indices(m.indices);
    return mesh;
}

void setup_wdl(engine::World& w) {
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!w.res<RenderConfig>() || !assets || !assets->chain) return;
    auto loaded = quarnel_formats::wdl::WdlFile::load(*assets->chain, "Azeroth");
    if (!loaded) {
        // No streamer: the run shows no distant terrain, whatever map it shows later.
        engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "WDL unavailable, no distant terrain: {}", loaded.error().to_string());
        return;
    }
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "WDL: Azeroth.wdl loaded ({} distant tiles)", loaded->present_count());
    WdlStreamer s;
    s.horizon = std::make_shared<const quarnel_formats::wdl::WdlFile>(std::move(*loaded));
    // Matches the Azeroth horizon just loaded, so stream_wdl does not load it again while map 0 is
    // shown.
    s.map_id = 0;
    if (auto* mats = w.res_mut_untracked<engine::Assets<WdlMaterial>>()) s.material = mats->add(WdlMaterial{});
    w.insert_resource(std::move(s));
}

void stream_wdl(engine::World& w) {
    auto* s = w.res_mut_untracked<WdlStreamer>();
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    const auto* map = w.res<CurrentMap>();
    const auto* catalog = w.res<MapCatalogRes>();
    if (!s || !assets || !assets->chain || !map || !catalog || !catalog->catalog) return;
    const ViewFocus focus = w.res<ViewFocus>() ? *w.res<ViewFocus>() : ViewFocus{};
    uint32_t wanted = map->id;
    if (!focus.player && focus.roster) wanted = focus.roster->first;
    // A directory the catalog does not know leaves the current horizon and id in place, and the
    // lookup is repeated on the next run. A WDL that fails to load still records the id, so the
    // load is not retried each frame.
    if (s->map_id != wanted) {
        if (const auto dir = catalog->catalog->directory(wanted)) {
            auto loaded = quarnel_formats::wdl::WdlFile::load(*assets->chain, *dir);
            // The old tiles go even when the new horizon failed to load, since they belong to the
            // previous map. Tile keys alone would not tell the two maps apart.
            empty_ring(w, *s);
            // A map without a loadable WDL shows no horizon rather than the previous map's.
            s->horizon = loaded ? std::make_shared<const quarnel_formats::wdl::WdlFile>(std::move(*loaded)) : nullptr;
            s->map_id = wanted;
        }
    }
    if (!s->horizon) {
        empty_ring(w, *s);
        return;
    }
    const glm::vec3 centre = stream_focus(w, focus);
    const auto listed = s->horizon->tiles_in_ring(centre.x, centre.y, kWdlRingRadius);
    for (auto it = s->ring.begin(); it != s->ring.end();) {
        if (std::find(listed.begin(), listed.end(), it->first) == listed.end()) {
            if (w.alive(it->second)) w.despawn(it->second);
            it = s->ring.erase(it);
        } else {
            ++it;
        }
    }
    uint32_t added = 0;
    for (const auto& t : listed) {
        // The limit counts spawned tiles, so those already in the ring or without a mesh use none
        // of it. The rest of the ring fills in on later runs.
        if (added >= kWdlTilesPerFrame) break;
        if (s->ring.contains(t)) continue;
        auto m = s->horizon->tile_mesh(t.first, t.second);
        if (!m) continue;
        // The transform is the identity because the mesh positions already place the tile in the
        // world.
        const auto e = w.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                               engine::InheritedVisibility{}, engine::ViewVisibility{}, WdlTile{}, wmo_portal::exterior_cull::ExteriorScene{});
        // Without a mesh store the entity still joins the ring, just with nothing to draw.
        if (auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>())
            w.insert(e, engine::Mesh3d{meshes->add(wdl_tile_mesh(*m))});
        if (s->material.valid()) w.insert(e, engine::MeshMaterial3d<WdlMaterial>{s->material});
        s->ring.emplace(t, e);
        ++added;
    }
}

// Empties the ring but keeps the horizon and its map id, so returning to the same map refills it
// without loading the WDL again.
void release_wdl_ring(engine::World& w) {
    if (auto* s = w.res_mut_untracked<WdlStreamer>()) empty_ring(w, *s);
}

void WdlPlugin::build(engine::App& app) {
    add_material_store<quarnel_assets::materials::WdlExt>(app);
    // setup_wdl reads WorldAssets and gives up for good when it is absent, so it must run after
    // the asset set.
    app.add_systems(engine::Startup, engine::system<&setup_wdl>()
                                         .after(quarnel_assets::AssetSet)
                                         .after(WorldMapLoad));
    app.add_systems(engine::Update, engine::system<&stream_wdl>()
                                        .run_if(schedule::world_is_live()));
    // Runs before the Stream stage, so the ring of a world that was left is gone by the time that
    // stage starts.
    app.add_systems(engine::Update, engine::system<&release_wdl_ring>()
                                        .after(schedule::WorldStage::Net)
                                        .before(schedule::WorldStage::Stream)
                                        .run_if(schedule::world_left()));
}

}  // namespace quarnel_world::terrain
