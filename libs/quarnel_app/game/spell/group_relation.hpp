// The player's group as the cast target rules read it: the members of his own party and, in a raid,
// everybody; and the player who controls a unit (the unit itself, or its owner).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}

namespace quarnel_app::spell::group_relation {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

struct GroupRoster {
    std::vector<uint64_t> party;  // the player's own subgroup, at most four
    std::vector<uint64_t> raid;   // in a raid: the player, then every member
    bool operator==(const GroupRoster&) const = default;

    // `other` is the player himself (with include_self), or in the party or the raid.
    [[nodiscard]] bool in_group(bool include_self, std::optional<uint64_t> me, std::optional<uint64_t> other) const;
    // The same over the party alone.
    [[nodiscard]] bool in_party(bool include_self, std::optional<uint64_t> me, std::optional<uint64_t> other) const;
};

// Who controls a unit: its owner (charmer, else creator) when it has one, else the unit itself.
struct Controller {
    bool is_player = false;
    uint64_t guid = 0;
    bool operator==(const Controller&) const = default;
};
// Nothing when the unit has an owner whose store is not given.
std::optional<Controller> controller(const ObjectFields& unit, uint64_t guid, const ObjectFields* owner);

// The roster a group state gives: the party is the first four members of the player's sub-group;
// in a raid the raid list is the player, then every member.
GroupRoster roster_of(const ui_party::GroupState& group, std::optional<uint64_t> self);

// Replaces `GroupRoster` (marking it changed) only when a list differs; runs only when the group
// state or the player's GUID changed, and does nothing without a group state.
void publish_group_roster(engine::Option<engine::Res<ui_party::GroupState>> group, engine::Res<quarnel_app::net::SelfGuid> self,
                          engine::ResMut<GroupRoster> roster);

}  // namespace quarnel_app::spell::group_relation
