/*
 * Builds a table from GUID to squared distance and friendliness for the units the interface's
 * tokens name, and hands it to the script host whole. The player's own transform and fields are
 * found first, since both values of an entry are worked out against them. Each held GUID is then
 * resolved to an entity, whose transform is required and whose fields are optional. Nothing is
 * kept between frames, so a unit that can no longer be located has no entry in the next table.
 */
#include "quarnel_app/interface/ui_unit/reach.hpp"

#include <utility>

#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_unit {

// An offset of (3, 4, 12) gives 9 + 144 + 16 = 169. No root is taken, so a threshold compared with
// the result must be squared too.
double squared_distance(const glm::vec3& a, const glm::vec3& b) {
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    return (dx * dx + dz * dz) + dy * dy;
}

void feed_unit_reach(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, UnitTokens tokens,
                     ReachPlayer player, ReachTransforms transforms,
                     engine::Option<engine::Res<target::relations::Factions>> factions,
                     engine::Option<engine::Res<net::Reputations>> reputations) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    std::map<uint64_t, UnitReach> reach;
    const engine::Transform* my_transform = nullptr;
    const net::ObjectStore* my_store = nullptr;
    for (auto [transform, store] : player) {
        my_transform = &transform;
        my_store = &store;
        break;
    }
    if (!my_transform) {
        // The empty table is still stored, so distances of an earlier frame do not outlast the
        // player.
        ui.set_unit_reach(std::move(reach));
        return;
    }
    static const net::Reputations kNoReputations;
    const net::Reputations& standings = reputations ? **reputations : kNoReputations;
    const target::relations::Factions* catalog = factions ? &**factions : nullptr;

    for (const uint64_t guid : ui.held_unit_guids()) {
        const auto held = tokens.held(guid);
        if (!held) continue;
        const auto transform = transforms.get(held->first);
        if (!transform) continue;
        const auto store = tokens.stores.get(held->first);
        const net::ObjectFields* fields = store ? &std::get<0>(*store).fields : nullptr;
        // A player whose fields are unknown cannot be attacked, so counts as friendly.
        const bool friendly_player =
            is_player_guid(guid) && !target::relations::can_attack(fields, catalog, standings, &my_store->fields);
        reach.insert_or_assign(guid, UnitReach{squared_distance(std::get<0>(*transform).translation,
                                                                my_transform->translation),
                                               friendly_player});
    }
    ui.set_unit_reach(std::move(reach));
}

}  // namespace quarnel_app::ui_unit
