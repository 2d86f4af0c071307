/*
 * Turns a WMO's data and one placement's transform into placed props, a group's liquid kind and
 * the groups that a light belongs to. The functions share no state beyond one constant empty group
 * list, and short or missing side lists in the model give defaults. Model loads start only through
 * the callback handed to resolve_wmo_doodads.
 */
#include "quarnel_world/placements/wmo.hpp"

#include <algorithm>

#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/paths.hpp"

namespace quarnel_world::placements {

std::vector<terrain::PlacementProp> resolve_wmo_doodads(
    const quarnel_assets::wmo::WmoModel& wmo, const terrain::PlacementTransform& placement, uint16_t doodad_set,
    const std::function<engine::UntypedHandle(const std::string& url)>& load) {
    // Props without a group list share this one, so prop.groups is never null for a reader.
    static const auto empty_groups = std::make_shared<const std::vector<uint16_t>>();
    std::vector<size_t> sets;
    if (!wmo.doodad_sets.empty()) sets.push_back(0);
    if (doodad_set != 0 && doodad_set < wmo.doodad_sets.size()) sets.push_back(doodad_set);
    const PlacementFrame frame{placement.rotation, placement.translation, placement.scale};
    std::vector<terrain::PlacementProp> out;
    for (size_t set : sets) {
        const auto [start, count] = wmo.doodad_sets[set];
        if (start >= wmo.doodads.size()) continue;
        // Subtracting before adding keeps the end inside the list: with 100 doodads, start 90 and
        // count 20 give 90 + min(20, 10) = 100.
        const size_t end = start + std::min<size_t>(count, wmo.doodads.size() - start);
        for (size_t k = start; k < end; ++k) {
            const auto& d = wmo.doodads[k];
            if (d.name.empty()) continue;
            const auto local = quarnel_assets::coords::wmo_doodad_local(d.position, d.rotation, d.scale);
            terrain::PlacementProp prop;
            if (k < wmo.doodad_bases.size() && wmo.doodad_bases[k].lights) {
                const auto& base = wmo.doodad_bases[k];
                prop.light.lit = true;
                prop.light.lobes = lobe_lights(*base.lights, wmo.lights, frame);
                prop.light.ambient = glm::vec3(base.capped_colour[0], base.capped_colour[1], base.capped_colour[2]);
                prop.light.diffuse = glm::vec3(base.raised_colour[0], base.raised_colour[1], base.raised_colour[2]);
            }
            prop.url = quarnel_assets::m2_url(d.name);
            // An empty callback leaves the model handle at its default; the url is set either way.
            if (load) prop.model = load(prop.url);
            prop.transform.rotation = placement.rotation * local.rotation;
            // The local offset is scaled, then rotated, then moved, so it follows the WMO's own
            // size and heading.
            prop.transform.translation = placement.translation + placement.rotation * (placement.scale * local.translation);
            prop.transform.scale = placement.scale * local.scale;
            prop.groups = k < wmo.doodad_groups.size() && wmo.doodad_groups[k] ? wmo.doodad_groups[k] : empty_groups;
            out.push_back(std::move(prop));
        }
    }
    return out;
}

std::optional<uint8_t> group_liquid_kind(uint32_t code) {
    // Still, Ocean, Magma, Slime, Still, none, Magma, Slime, Rapids, then none.
    constexpr int8_t kinds[16] = {0, 2, 3, 4, 0, -1, 3, 4, 1, -1, -1, -1, -1, -1, -1, -1};
    // Higher bits are ignored: 0x18 masks to 8 and gives 1 (Rapids), while 5 maps to -1 and gives
    // none.
    const int8_t k = kinds[code & 0xF];
    return k < 0 ? std::nullopt : std::optional<uint8_t>(uint8_t(k));
}

std::vector<uint16_t> light_rooms(const quarnel_assets::wmo::WmoModel& wmo, size_t light) {
    std::vector<uint16_t> out;
    // The bound on g keeps the uint16_t cast from wrapping to a wrong group.
    for (size_t g = 0; g < wmo.group_lights.size() && g <= 0xFFFF; ++g)
        if (std::find(wmo.group_lights[g].begin(), wmo.group_lights[g].end(), light) != wmo.group_lights[g].end())
            out.push_back(uint16_t(g));
    return out;
}

bool has_portal_lists(const quarnel_assets::wmo::WmoModel& wmo) { return !wmo.portals.empty() && !wmo.portal_refs.empty(); }

}  // namespace quarnel_world::placements
