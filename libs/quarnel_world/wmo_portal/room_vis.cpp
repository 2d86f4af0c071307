#include "quarnel_world/wmo_portal/room_vis.hpp"

namespace quarnel_world::wmo_portal::room_vis {

bool room_pvs_visible(const std::optional<WmoRoom>& room, const engine::World& instances,
                      const engine::Assets<WmoModel>* models) {
    return room_pvs_visible(
        room, [&](engine::Entity e) { return instances.get<WmoPortalInstance>(e); }, models);
}

bool room_pvs_visible(const std::optional<WmoRoom>& room, const InstanceOf& instances,
                      const engine::Assets<WmoModel>* models) {
    if (!room) return true;
    const auto* inst = instances(room->instance);
    if (!inst) return true;
    const WmoModel* model = models ? models->get(inst->model) : nullptr;
    if (!model) return true;
    const size_t g = room->group;
    if (g >= inst->visible.size() || inst->visible[g]) return true;
    if (g >= model->groups.size()) return true;
    const auto& nav = model->groups[g];
    const size_t first = nav.portal_start, end = first + nav.portal_count;
    // A group table pointing past the reference table is a broken file; do not hide what it names.
    if (end > model->portal_refs.size()) return true;
    for (size_t r = first; r < end; ++r) {
        const size_t other = model->portal_refs[r].group_index;  // 0xFFFF (no group) lands past the list
        if (other >= inst->visible.size() || inst->visible[other]) return true;
    }
    return false;
}

}  // namespace quarnel_world::wmo_portal::room_vis
