// The terrain plug-in: the streaming resources with their starting values and the frame chain that
// attaches colliders, streams the window, builds tile cells, flushes hull welds and hands the
// resident WMOs on; the release when the world is left; and the small per-frame keepers.
//
// Files of terrain/:
//   plugin       TerrainPlugin: the streaming resources and the frame chain below
//   state        the shared streaming state: focus, tile map, placements, counters, progress, seams
//   stream       the stream pass: the window of wanted tiles, drops, residency, hand-over of WMOs
//   window       the square of wanted chunks around the focus chunk and the keep square
//   cells        tile cells: 16 child meshes per resident tile, built nearest first
//   release      placement references and everything that frees streamed content
//   progress     how far the world around the focus is loaded, and the readiness latch
//   queries      ground questions at a point (area, ground effect, shade, height), the current area
//   world_point  the facade for questions about a place (height, area, room, indoors, liquid)
//   art_scope    ArtScopePlugin: eviction of cached art that has left the focus for a while
//   clutter      ClutterPlugin: ground clutter scattered by texture layer near the focus
//   wdl          WdlPlugin: the ring of low-detail horizon tiles from the map's WDL heights
//   world_art    WorldArtPlugin, WorldMapPlugin: the installation's art, the map catalog, map changes
//   switches     the environment's say in streaming, parsed once per process
//
// Chain of systems, in order:
//   Startup   open_world_assets (AssetSet) → load_world_map (WorldMapLoad) → setup_wdl;
//             configure_art_scope; setup_clutter after AssetSet
//   Update    release_world (after Net, before Stream, when the world was left), release_wdl_ring;
//             Stream stage while live: finish_colliders → stream_terrain → furnish_tile_cells →
//             spawn_loaded_placements → flush_hull_welds → flush_static_merge → sync_interior_volumes;
//             furnish_model_forms in the Stream stage before the spawner, live or not;
//             stream_wdl while live;
//             clutter: remesh_on_cutout_change → stream_chunk_clutter → evict_clutter_geometry →
//             scope_clutter_geometry; rescatter_clutter;
//             art: track_art_scope, scope_placement_art, evict_world_art, scope_world_art,
//             announce_map_change; log_blob_vis (when traced);
//             update_current_area (AreaAuthoritySet, after the portal flood)
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_world::terrain {

inline const engine::SetLabel AreaAuthoritySet = engine::declare_set("quarnel_world::terrain::AreaAuthoritySet");

// Turns the due weld accumulators into colliders owned by their tile or WMO placement.
void flush_hull_welds(engine::World& w);

struct TerrainPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::terrain_stream::TerrainPlugin"; }
    void build(engine::App& app) override;
};


}  // namespace quarnel_world::terrain
