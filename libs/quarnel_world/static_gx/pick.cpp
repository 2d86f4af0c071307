/*
 * Gathers the items that the last culling left visible, sorts them by the distance at which the
 * ray meets their boxes, and then tests their triangles in that order. It reads the visibility
 * lists in the store, so its answer is only as recent as the last cull. Hits are appended to the
 * caller's list in test order, not sorted by hit distance.
 */
#include "quarnel_world/static_gx/pick.hpp"

#include <algorithm>
#include <limits>

namespace quarnel_world::static_gx {

namespace pk = wmo_portal::pick;

void cast_static(const StaticGx& gx, const pk::Ray& ray, bool all, PickHits& hits) {
    struct Candidate {
        float distance;
        const GxItem* item;
    };
    std::vector<Candidate> list;
    auto test = [&](const GxItem& item) {
        if (!item.geometry) return;
        // An item without a box cannot be ruled out early, so distance 0 puts it at the front and
        // its triangles are tested.
        if (!item.part_box) {
            list.push_back({0.0f, &item});
            return;
        }
        if (auto d = pk::ray_mesh_bounds(ray.origin, ray.direction, *item.part_box, item.transform.matrix()))
            list.push_back({*d, &item});
    };
    for (const auto& vis : gx.doodad_vis) {
        if (const auto* p = std::get_if<GxPropVis>(&vis)) {
            auto it = gx.prop_cells.find(p->owner);
            if (it == gx.prop_cells.end()) continue;
            // A region beyond the end of visible_groups counts as hidden.
            for (const auto& item : it->second.items)
                if (item.prop && item.prop->region < p->visible_groups.size() && p->visible_groups[item.prop->region] == 1)
                    test(item);
        } else {
            auto it = gx.cells.find(std::get<GxGridVis>(vis).key);
            if (it == gx.cells.end()) continue;
            const GxCell& cell = it->second;
            for (const auto& item : cell.items) {
                if (item.fader_uid) {
                    // A feathering fader is drawn and picked as entities; a gone one is not drawn.
                    auto f = cell.faders.find(*item.fader_uid);
                    if (f == cell.faders.end() || !std::holds_alternative<GxSteady>(f->second.state)) continue;
                }
                test(item);
            }
        }
    }
    for (const auto& [e, sel] : gx.wmo_sels) {
        auto it = gx.wmo_cells.find(e);
        if (it == gx.wmo_cells.end()) continue;
        for (const auto& item : it->second.items)
            if (item.wmo && item.wmo->group < sel.visible_groups.size() && sel.visible_groups[item.wmo->group] == 1)
                test(item);
    }
    // The stable sort keeps items at equal distance in the order they were gathered.
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    float best = std::numeric_limits<float>::infinity();
    for (const auto& c : list) {
        // With a best hit at 12, a box at 15 ends the search, but one at 10 is still tested
        // because its surface may be hit at 11. Several hits can therefore be returned even when
        // all is false.
        if (!all && c.distance > best) break;
        auto hit = pk::ray_submesh(*c.item->geometry, c.item->transform.matrix(), ray.origin, ray.direction, false);
        if (!hit) continue;
        hits.push_back({c.item->world_object, *hit});
        best = std::min(best, hit->distance);
    }
}

}  // namespace quarnel_world::static_gx
