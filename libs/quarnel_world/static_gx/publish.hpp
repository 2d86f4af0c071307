// Hands the pass's result to the render world: the published draws by shared reference and the
// view's lists by value, marked changed only when something differs.
#pragma once

#include "quarnel_world/static_gx/store.hpp"

namespace quarnel_world::static_gx {

struct GxWorld {
    std::vector<GxDoodadVis> doodad_vis;
    std::vector<std::pair<engine::Entity, GxSel>> wmo_sels;
    GridDraws grid_draws;
    EntityDraws wmo_draws;
    EntityDraws prop_draws;
};

// Marks the camera the pass draws for.
struct StaticGxView {};

// Same size and every key of `a` maps in `b` to the very same record.
template <class Map>
bool same_arcs(const Map& a, const Map& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end() || it->second != v) return false;
    }
    return true;
}

// Mirrors the store into `out`; true when anything changed.
bool publish_gx_world(const StaticGx& gx, GxWorld& out);

}  // namespace quarnel_world::static_gx
