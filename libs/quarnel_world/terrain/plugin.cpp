/*
 * Registers the resources, asset types and systems that terrain streaming runs on, and hands
 * finished hull welds to their owners. The systems share state through world resources such as
 * TerrainStreamer and Placements, so their order in the frame carries the data from one to the
 * next. The main chain runs only while the world is live, whereas model forms, cache trimming and
 * the area lookup are registered apart from it with conditions of their own. flush_hull_welds sits
 * in that chain behind the spawning of placements, whose records it looks up.
 */
#include "quarnel_world/terrain/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/material.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_assets/materials/terrain.hpp"
#include "quarnel_assets/materials/wdl.hpp"
#include "quarnel_world/colliders.hpp"
#include "quarnel_world/material_store.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/placements/blob_vis.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/placements/merge.hpp"
#include "quarnel_world/placements/spawner.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/cells.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/terrain/queries.hpp"
#include "quarnel_world/terrain/release.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/stream.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::terrain {

namespace {

namespace weld = terrain_stream::weld;

// Keeps the placed models' material cache to the art of the places in scope; reads and trims
// without a change mark.
void scope_placement_art(engine::Option<engine::ResMut<placements::PlacementMaterials>> materials,
                         engine::Option<engine::Res<ArtScopeState>> state,
                         engine::Option<engine::ResMut<ArtCensus>> census) {
    if (materials && state && census)
        apply_art_scope(**state, (*census).bypass_change_detection(), (*materials).bypass_change_detection().cache, 0);
}

}  // namespace

// Gives HullWelds::flush two ways to ask whether an owner exists and two sinks that spawn the
// collider and record it with that owner. The lambdas capture locals by reference, so neither
// struct may outlive this call.
void flush_hull_welds(engine::World& w) {
    auto* welds = w.res_mut_untracked<weld::HullWelds>();
    auto* s = w.res_mut_untracked<TerrainStreamer>();
    auto* placements = w.res_mut_untracked<Placements>();
    auto* pools = w.res_mut_untracked<engine::TaskPools>();
    // Missing task pools are no reason to stop: flush is still called, only with both sinks left
    // empty.
    if (!welds || !s || !placements) return;
    // Without a ViewFocus the view counts as not settled.
    const bool settled = w.res<ViewFocus>() && w.res<ViewFocus>()->settled;
    weld::HullWelds::Owners owners{[&](int32_t x, int32_t y) { return s->resident(x, y); },
                                   [&](uint32_t id) { return placements->by_uid.contains(id); }};
    weld::HullWelds::Sinks sinks;
    if (pools) {
        sinks.tile = [&](int32_t x, int32_t y, weld::WeldAcc& acc) {
            // at() throws for an absent key, so this sink may be called only for a tile that is in
            // the map. Recording the entity among the tile's welds ties the collider to that tile.
            s->tiles.at({x, y}).welds.push_back(weld::spawn_weld(w, pools->async_compute, acc));
        };
        sinks.prop = [&](uint32_t id, weld::WeldAcc& acc) {
            // The same condition holds here for the placement id. The collider joins the
            // placement's own entities.
            placements->by_uid.at(id).entities.push_back(weld::spawn_weld(w, pools->async_compute, acc));
        };
    }
    welds->flush(settled, owners, sinks);
}

// Resources and asset types come first and the systems that use them after. Much of the order in
// the frame is set by the chain and the before and after constraints, not by the sequence of these
// calls.
void TerrainPlugin::build(engine::App& app) {
    auto& w = app.world();
    w.init_resource<ViewFocus>();
    w.init_resource<WorldLoadProgress>();
    w.init_resource<TerrainStreamer>();
    w.init_resource<StreamActivity>();
    w.init_resource<Placements>();
    w.init_resource<weld::HullWelds>();
    w.init_resource<placements::StaticMerge>();
    w.init_resource<placements::ModelForms>();
    w.init_resource<CurrentArea>();
    w.init_resource<placements::PlacementMaterials>();
    w.init_resource<StreamClock>();
    add_material_store<quarnel_assets::materials::TerrainExtension>(app);
    add_material_store<quarnel_assets::materials::GameModelExt>(app);
    engine::init_asset<engine::Mesh>(app);
    engine::init_asset<quarnel_assets::adt::AdtTile>(app);
    // Made an asset type here, with its upkeep, before the world-point resources would insert a
    // bare store of it.
    engine::init_asset<wmo_portal::WmoModel>(app);
    init_world_point_resources(w);
    // Installed only when no height source exists yet, so one supplied earlier keeps its place.
    // The ground shadow query below follows the same rule.
    if (!w.has_resource<wmo_portal::interior::TerrainHeightSource>())
        w.insert_resource(wmo_portal::interior::TerrainHeightSource{streamer_height(w)});
    if (!w.has_resource<lighting::entity_shade::GroundShadowQuery>())
        w.insert_resource(lighting::entity_shade::GroundShadowQuery{streamer_ground_light(w)});

    namespace ws = schedule::WorldStage;
    // The chain makes each step see the results of the one before it within the same frame: tiles
    // are streamed before their cells are furnished, and placements are spawned before welds and
    // merges are flushed. The run condition covers the whole group, so none of it runs while the
    // world is not live.
    app.add_systems(engine::Update,
                    engine::group(
                                      engine::system<&terrain_stream::collider::finish_colliders_system>("finish_colliders"),
                                      engine::system<&stream_terrain>(),
                                      engine::system<&furnish_tile_cells>(),
                                      engine::system<&placements::spawn_loaded_placements>(),
                                      engine::system<&flush_hull_welds>(),
                                      engine::system<&placements::flush_static_merge>(),
                                      engine::system<&sync_interior_volumes>()
                                  )
                        .chain()
                        .in_set(ws::Stream)
                        .run_if(schedule::world_is_live()));
    // Forms keep being built while the world is not live, so a world that goes live finds its
    // models' meshes ready.
    app.add_systems(engine::Update, engine::system<&placements::furnish_model_forms>()
                                        .in_set(ws::Stream)
                                        .before<&placements::spawn_loaded_placements>());
    // Placed ahead of the Stream stage so that content of a world that was left is released before
    // streaming can run in that frame.
    app.add_systems(engine::Update, engine::system<&release_world>()
                                        .after(ws::Net)
                                        .before(ws::Stream)
                                        .run_if(schedule::world_left()));
    app.add_systems(engine::Update, engine::system<&scope_placement_art>());
    // Decided once, while the plug-in is built; when it is off the logging system is never
    // registered and costs nothing per frame.
    if (placements::blob_vis_enabled())
        app.add_systems(engine::Update, engine::system<&placements::log_blob_vis>()
                                            .run_if(schedule::world_is_live()));
    // Runs without a condition and with no order set against the Stream chain. It returns early on
    // frames where the density has not changed.
    app.add_systems(engine::Update, engine::system<&rescatter_clutter>());
    // Waits for the portal set, and is itself placed in a named set so that other systems can
    // order themselves against the current area.
    app.add_systems(engine::Update, engine::system<&update_current_area>()
                                        .after(wmo_portal::WmoPvsSet)
                                        .in_set(AreaAuthoritySet));
}

}  // namespace quarnel_world::terrain
