/*
 * Decides from plain facts whether a part is offered to the static-geometry pass, and names the
 * reason when it is not. The tests run in a fixed order and the first that applies gives the
 * label, so moving one changes what is reported for parts that fail several. A separate helper
 * marks ids that occur more than once.
 */
#include "quarnel_world/placements/lanes.hpp"

#include <map>

namespace quarnel_world::placements {

std::optional<const char*> lane_label(const PartFacts& p, const GxSite& site, bool gx_on, bool fade_lane_on,
                                      bool* prop_fader) {
    // Cleared before any return, so the caller never reads a stale value.
    if (prop_fader) *prop_fader = false;
    if (site.kind == GxSite::kNone || !gx_on) return "gx-off";
    if (p.shared) return "shared-geometry";
    if (site.kind == GxSite::kDoodad) {
        if (p.wmo_model) return "doodad-site-wmo";
        if (p.animated) return "no-merge-anim";
        if (!p.opaque) return "no-merge-transparent";
        if (p.probe_slot) return "interior-prop";
        if (!p.big && !fade_lane_on) return "fader-lane-off";
        return std::nullopt;
    }
    if (site.kind == GxSite::kWmo) {
        if (!p.wmo_model) return "wmo-site-m2";
        if (p.animated) return "wmo-no-merge-anim";
        if (!p.opaque) return "wmo-no-merge-transparent";
        if (p.index >= site.part_groups.size()) return "wmo-no-group";
        return std::nullopt;
    }
    if (p.wmo_model) return "prop-site-wmo";
    if (p.animated) return "prop-no-merge-anim";
    if (!p.opaque) return "prop-no-merge-transparent";
    if (!p.big && !p.pinned) {
        if (prop_fader) *prop_fader = true;
        return "exterior-fader-prop";
    }
    return std::nullopt;
}

std::vector<bool> shared_geometry(std::span<const std::optional<uint16_t>> ids) {
    std::map<uint16_t, size_t> count;
    for (const auto& id : ids)
        if (id) count[*id] += 1;
    std::vector<bool> out;
    out.reserve(ids.size());
    // A missing id is never shared: {5, none, 5, 7} gives true, false, true, false.
    for (const auto& id : ids) out.push_back(id && count[*id] >= 2);
    return out;
}

}  // namespace quarnel_world::placements
