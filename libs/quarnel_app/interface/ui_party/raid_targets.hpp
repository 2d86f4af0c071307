// The raid target icons as the server's raid-target messages set them: which unit each of the
// eight icons marks. The party plug-in's handlers apply them to the group state.
#pragma once

#include "quarnel_protocol/messages/group.hpp"

namespace quarnel_app::ui_party {

struct GroupState;

// A whole list replaces every icon; a single update sets one (GUID 0 clears it). Icons past 7 are
// dropped.
void apply_raid_targets(GroupState& group, const quarnel_protocol::messages::group::RaidTargetList& list);
void apply_raid_target(GroupState& group, const quarnel_protocol::messages::group::RaidTargetSet& one);

}  // namespace quarnel_app::ui_party
