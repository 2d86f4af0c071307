/*
 * Builds the lists of the player's group from the group state and answers membership questions
 * over them. publish_group_roster stores what roster_of returns, and the lookups search those
 * lists linearly; controller is independent of them and maps a unit to whoever commands it.
 */
#include "quarnel_app/game/spell/group_relation.hpp"

#include <algorithm>

#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::spell::group_relation {

namespace detail {
bool listed(const std::vector<uint64_t>& list, uint64_t guid) { return std::ranges::find(list, guid) != list.end(); }
}  // namespace detail

bool GroupRoster::in_group(bool include_self, std::optional<uint64_t> me, std::optional<uint64_t> other) const {
    if (!other) return false;
    // Tested before the lists, so the player counts as in his own group even when both are empty.
    if (include_self && me && *other == *me) return true;
    return detail::listed(party, *other) || detail::listed(raid, *other);
}

bool GroupRoster::in_party(bool include_self, std::optional<uint64_t> me, std::optional<uint64_t> other) const {
    if (!other) return false;
    if (include_self && me && *other == *me) return true;
    return detail::listed(party, *other);
}

std::optional<Controller> controller(const ObjectFields& unit, uint64_t guid, const ObjectFields* owner) {
    const auto owner_guid = unit.unit_owner(false);
    if (!owner_guid) return Controller{quarnel_app::net::is_player_guid(guid), guid};
    // The owner's store is only tested for presence; the answer itself comes from the GUIDs.
    if (!owner) return std::nullopt;
    return Controller{quarnel_app::net::is_player_guid(*owner_guid), *owner_guid};
}

GroupRoster roster_of(const ui_party::GroupState& group, std::optional<uint64_t> self) {
    GroupRoster r;
    // After leaving the group the party is empty until the next group list.
    if (!group.departed)
        for (const auto* m : group.party_slots()) r.party.push_back(m->guid);
    // The departed flag does not clear this list; the group type alone decides. The lookups only
    // ask whether a GUID is present, so a repeated one would do no harm.
    if (group.group_type == 1) {
        if (self) r.raid.push_back(*self);
        for (const auto& m : group.roster) r.raid.push_back(m.guid);
    }
    return r;
}

void publish_group_roster(engine::Option<engine::Res<ui_party::GroupState>> group, engine::Res<quarnel_app::net::SelfGuid> self,
                          engine::ResMut<GroupRoster> roster) {
    // Without a group state the last published roster stays in place.
    if (!group) return;
    if (!(*group).is_changed() && !self.is_changed()) return;
    roster.set_if_neq(roster_of(**group, self->guid));
}

}  // namespace quarnel_app::spell::group_relation
