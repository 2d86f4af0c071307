// The party and raid members as units: the views of "party1"-"party4" and "raid1"-"raid40" (in view,
// the member's snapshot; out of view, a view made from its last statistics), which member stands
// behind each token, and the presence edges "PARTY_MEMBER_ENABLE" and "PARTY_MEMBER_DISABLE" of the
// party slots. The raid rows are read by other features too (the aura feed).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

namespace quarnel_app::ui_party {
struct FeedPass;
}

namespace quarnel_app::ui_party::members {

using ui_unit::ObjectFields;
using ui_unit::UnitState;

// Whether a party slot's member was in view when the slot was last fed.
struct SlotPresence {
    uint64_t guid = 0;
    bool present = false;
    bool operator==(const SlotPresence&) const = default;
};

// What the party and raid tokens were last fed with.
struct FedMembers {
    std::array<std::optional<UnitState>, 4> party;
    std::array<SlotPresence, 4> presence;
    std::vector<std::optional<UnitState>> raid;  // grown to 40 on first use
};

// The view of one roster member; `fields` are the member's own when it is in view, and
// `faction_group` is the player's (none while the player's object is unknown).
UnitState member_unit_state(const MemberEntry& entry, const MemberStats* stats, const ObjectFields* fields,
                            const GroupState& group, const std::optional<std::string>& faction_group,
                            const ui_unit::ChrClasses* classes, const ui_unit::CreatureTypeSources& creature_types);

// The player's own raid row: the player's snapshot with the cached name; the roster status does
// not apply to it.
UnitState player_row_state(const ObjectFields& fields, uint64_t guid, std::optional<std::string> name,
                           const GroupState& group, const std::optional<std::string>& faction_group,
                           const ui_unit::ChrClasses* classes, const ui_unit::CreatureTypeSources& creature_types);

// The GUIDs of the raid rows: in a raid, the player first while known, then every roster member in
// roster order; outside a raid none.
std::vector<uint64_t> raid_row_guids(const GroupState& group, bool player_known, uint64_t player);
// The GUID of raid row `row` (from 1); none for 0, past the end and outside a raid.
std::optional<uint64_t> raid_row_guid(const GroupState& group, bool player_known, uint64_t player, uint32_t row);

// "party1"-"party4" for the party slots in order, with each slot's presence edge.
void feed_party_tokens(const FeedPass& pass, const std::vector<const MemberEntry*>& slots, FedMembers& fed);
// "raid1"-"raid40" for the raid rows in order.
void feed_raid_tokens(const FeedPass& pass, const std::vector<uint64_t>& rows, FedMembers& fed);

}  // namespace quarnel_app::ui_party::members
