/*
 * Stores raid target GUIDs by icon index; a whole list goes through the single update, so both
 * share its bounds check.
 */
#include "quarnel_app/interface/ui_party/raid_targets.hpp"

#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_app::ui_party {

namespace group = quarnel_protocol::messages::group;

void apply_raid_target(GroupState& g, const group::RaidTargetSet& one) {
    if (one.icon < g.raid_targets.size()) g.raid_targets[one.icon] = one.guid;
}

void apply_raid_targets(GroupState& g, const group::RaidTargetList& list) {
    // Without this, icons missing from the list would keep their old GUIDs.
    g.raid_targets.fill(0);
    for (const auto& t : list.targets) apply_raid_target(g, t);
}

}  // namespace quarnel_app::ui_party
