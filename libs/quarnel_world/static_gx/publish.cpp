/*
 * Copies the store's draw maps and visibility lists into the render-facing GxWorld, writing just
 * what differs, and reports whether any of the five members changed.
 */
#include "quarnel_world/static_gx/publish.hpp"

namespace quarnel_world::static_gx {

namespace {

template <class T>
bool mirror_list(const std::vector<T>& from, std::vector<T>& to) {
    if (from == to) return false;
    // Cut a longer target first, then overwrite unequal elements, then append the tail; the loop
    // and the insert both rely on the size left here.
    if (to.size() > from.size()) to.resize(from.size());
    for (size_t i = 0; i < to.size(); ++i)
        if (!(to[i] == from[i])) to[i] = from[i];
    to.insert(to.end(), from.begin() + ptrdiff_t(to.size()), from.end());
    return true;
}

template <class Map>
bool mirror_map(const Map& from, Map& to) {
    if (same_arcs(from, to)) return false;
    to = from;  // copies the references, not the records
    return true;
}

}  // namespace

bool publish_gx_world(const StaticGx& gx, GxWorld& out) {
    auto guard = gx_perf_guard(2);
    bool changed = mirror_map(gx.grid_draws, out.grid_draws);
    changed |= mirror_list(gx.doodad_vis, out.doodad_vis);
    changed |= mirror_map(gx.wmo_draws, out.wmo_draws);
    changed |= mirror_map(gx.prop_draws, out.prop_draws);
    changed |= mirror_list(gx.wmo_sels, out.wmo_sels);
    return changed;
}

}  // namespace quarnel_world::static_gx
