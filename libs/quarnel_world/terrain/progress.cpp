/*
 * Measures how much of the wanted world is loaded and decides when it counts as ready.
 * update_progress counts tiles and nearby placements into WorldLoadProgress and latches complete,
 * after which the counts rest until focus readiness or settling is lost.
 */
#include "quarnel_world/terrain/progress.hpp"

#include <algorithm>

namespace quarnel_world::terrain {

// An empty total gives 0 rather than a division by zero.
float WorldLoadProgress::fraction() const {
    if (total == 0) return 0.0f;
    return std::min(float(done) / float(total), 1.0f);
}

// Props must be done too; a placement without props passes that test.
bool Placement::ready() const {
    if (!done && !retired) return false;
    return std::all_of(props.begin(), props.end(), [](const PlacementProp& p) { return p.done; });
}

bool tile_done(const TerrainStreamer& s, TileKey t) {
    auto it = s.tiles.find(t);
    return it != s.tiles.end() && it->second.furnished;
}

// Returns true when regions remain undrawn although the surroundings are ready, no colliders or
// merges are pending and the view has not settled.
bool update_progress(WorldLoadProgress& p, const ProgressInputs& in) {
    const auto& wanted = *in.wanted;
    const auto& s = *in.streamer;
    const auto& by_uid = in.placements->by_uid;
    const bool focus_wanted = std::find(wanted.begin(), wanted.end(), in.focus_tile) != wanted.end();
    const auto global = by_uid.find(kGlobalWmoUid);
    // The focus waits only for the map's building itself; its props are counted as work (step 4).
    const bool global_done = global != by_uid.end() && global->second.done;
    const bool global_ready = global != by_uid.end() && global->second.ready();

    p.focus_tile = in.focus_tile;
    // A focus tile that is not wanted has nothing to wait for.
    p.focus_ready = !focus_wanted || tile_done(s, in.focus_tile);
    if (in.wdt_loading) p.focus_ready = false;
    if (in.wmo_world && !global_done) p.focus_ready = false;

    if (!p.focus_ready || (in.was_settled && !in.settled)) p.complete = false;
    if (!p.complete) {
        p.total = wanted.size();
        p.done = uint64_t(std::count_if(wanted.begin(), wanted.end(), [&](TileKey t) { return tile_done(s, t); }));
        p.placements_pending = 0;
        bool ring_pending = false;
        // Only the 3 by 3 tiles around the focus contribute placements.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const TileKey t{in.focus_tile.first + dx, in.focus_tile.second + dy};
                if (std::find(wanted.begin(), wanted.end(), t) == wanted.end()) continue;
                auto it = s.tiles.find(t);
                if (it == s.tiles.end() || !it->second.furnished) {
                    ring_pending = true;
                    continue;
                }
                for (uint32_t uid : it->second.uids) {
                    auto pl = by_uid.find(uid);
                    if (pl == by_uid.end()) continue;
                    // A placement listed by two tiles counts twice, in total and in done or
                    // pending alike, so the sums still agree. Nine finished tiles with 3 of 4
                    // placements ready give 12 of 13.
                    p.total += 1;
                    if (pl->second.ready()) p.done += 1;
                    else p.placements_pending += 1;
                }
            }
        p.near_ready = !ring_pending && p.focus_ready && p.placements_pending == 0;
        if (in.wmo_world) {
            p.total += 1;
            if (global_ready) p.done += 1;
            p.near_ready = p.near_ready && global_ready;
        }
        // Requiring a total of at least 1 keeps an empty window from counting as complete.
        p.complete = p.near_ready && p.total >= 1 && p.done >= p.total;
    }
    p.undrawn_regions = in.undrawn_regions.value_or(0);
    return in.undrawn_regions && *in.undrawn_regions > 0 && !in.settled && p.near_ready && p.colliders_pending == 0 &&
           p.merges_pending == 0;
}

}  // namespace quarnel_world::terrain
