// The steps of the stream pass, each callable on its own: the pass's gathering (preconditions,
// resources, clock, focus), the map and its switch, the WDT gate, the focus window, the skip test,
// the window record, the wanted tiles, the drops, the requests, making tiles resident with the
// retirement of stalled placements, and the settled state with the load progress. stream_terrain
// calls them in this order.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/window.hpp"

namespace quarnel_world::terrain::stream_steps {

// What every step of one pass shares, gathered once at its start.
struct StreamPass {
    std::function<std::chrono::nanoseconds()> clock;
    std::chrono::nanoseconds start{0};
    std::shared_ptr<StreamIo> io;
    ViewFocus focus;
    TerrainStreamer* streamer = nullptr;
    StreamActivity* activity = nullptr;
};

// 1. Preconditions: a shared light and a map catalog (and an asset server or a stream io); makes
// the stream resources when missing and takes the start time. None: the pass does nothing.
std::optional<StreamPass> begin_pass(engine::World& w);

// 2. Map: the shown map's directory (the roster's map while there is no player, else CurrentMap's);
// a map the catalog does not know gives none, silently.
std::optional<std::string> map_directory(const engine::World& w, const ViewFocus& focus);

// 3. Map switch: another directory releases the whole streamed world and requests its WDT.
void switch_map(engine::World& w, TerrainStreamer& s, StreamIo& io, const std::string& dir);

// 4. WDT gate: open until the WDT has loaded (then only the tiles it lists stream); a map whose WDT
// names a global WMO registers it once; a failed WDT is noted once and streams ungated.
struct WdtGate {
    bool open = true;
    const quarnel_assets::wdt::WdtIndex* wdt = nullptr;
};
WdtGate wdt_gate(engine::World& w, TerrainStreamer& s, const StreamIo& io, const std::string& dir);

// 5-6. Focus and window: the focus point, the far clip and the window around it.
struct FocusWindow {
    glm::vec3 focus{0.0f};
    float far_clip = 350.0f;
    StreamWindow window;
    TileKey focus_tile{0, 0};
    std::pair<int32_t, int32_t> key{0, 0};  // (view_chunks, radius), as TerrainStreamer::window keeps it
};
FocusWindow focus_window(engine::World& w, const ViewFocus& focus);

// 7. Skip test: true when the pass ends here (nothing moved, everything settled and the load
// progress complete, its undrawn count refreshed; or no progress to report to).
bool skip_steady_pass(engine::World& w, const TerrainStreamer& s, const ViewFocus& focus, const FocusWindow& fw,
                      const WdtGate& gate);

// 8. Window record: the focus tile, and the window (noted when it changed).
void record_window(TerrainStreamer& s, const FocusWindow& fw);

// 9. Wanted tiles: the window's tiles, only those the WDT lists once the gate has closed; a focus
// off the map's tile grid is warned about once per tile.
std::vector<TileKey> wanted_tiles(TerrainStreamer& s, const FocusWindow& fw, const WdtGate& gate);

// 10. Drops: the tiles the window no longer keeps (none while QUARNEL_NO_TILE_DROP is set), the
// farthest first and cut to the render configuration's budget when over it (0: no limit)...
std::vector<TileKey> choose_drops(const engine::World& w, const TerrainStreamer& s, const FocusWindow& fw);
// ... and their release: owned entities, placement references, straddlers handed over, and what the
// static-geometry store holds for the tile.
void drop_tiles(engine::World& w, TerrainStreamer& s, StreamActivity& activity, const std::vector<TileKey>& drops);

// 11. Requests: the wanted tiles without an entry (none while the WDT is still loading); once the
// focus is settled only the nearest one is asked for a pass...
std::vector<TileKey> tiles_to_request(const TerrainStreamer& s, const std::vector<TileKey>& wanted, const WdtGate& gate,
                                      bool focus_settled, TileKey focus_tile);
// ... each loaded and entered as a new tile.
void request_tiles(TerrainStreamer& s, StreamActivity& activity, StreamIo& io, const std::string& dir,
                   const std::vector<TileKey>& tiles);

// 12. Make resident: tiles whose ADT has loaded, in key order, until the 4 ms budget has run out
// after one (a failed ADT stands as an empty tile that is done)...
void make_tiles_resident(engine::World& w, TerrainStreamer& s, const StreamIo& io, const std::string& dir,
                         const std::function<std::chrono::nanoseconds()>& clock);
// One tile whose ADT is loaded: its material, colliders, root, placements, liquids and clutter.
void make_resident(engine::World& w, TileKey key, TileState& tile, const quarnel_assets::adt::AdtTile& adt);

// 13. Settled and progress: settled when nothing was missing or dropped and every tile stands
// furnished; the focus's settled flag is remembered, and the load progress updated.
void settle_and_report(engine::World& w, TerrainStreamer& s, const ViewFocus& focus, const FocusWindow& fw,
                       const std::vector<TileKey>& wanted, const WdtGate& gate, bool missing_any, bool dropped);

// 14. Time: the pass's milliseconds added to the stream counters.
void note_pass_time(StreamActivity& activity, std::chrono::nanoseconds elapsed);

}  // namespace quarnel_world::terrain::stream_steps
