// The player's party or raid as the server last described it: the roster with its leader and loot
// settings, the merged statistics of every member, the pending invitation, the raid target icons,
// the saved raid instances and the ready check. The operations that stand for a server message
// also say which interface lines that message announces; the caller posts them in the order given.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_app/session/ui_action/ui_error.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/group.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_party {

using MemberEntry = quarnel_protocol::messages::group::GroupMemberEntry;
using MemberStats = quarnel_protocol::messages::group::PartyMemberStatsInfo;
using RaidInstance = quarnel_protocol::messages::group::RaidInstanceEntry;
using UnitFields = quarnel_protocol::messages::update_object::fields::ObjectFields;
using ui_action::UiError;

struct LootRule {
    uint64_t master = 0;
    uint8_t method = 0;
    uint8_t threshold = 0;
    bool operator==(const LootRule&) const = default;
};

// What applying a group list announces: the lines to post, and whether the player's party gained a
// member (the accept sound).
struct ListOutcome {
    std::vector<UiError> lines;
    bool accept_sound = false;
};

struct GroupState {
    std::optional<LootRule> loot;  // absent when the last list had no members
    // The members of the last group list in server order, the player not among them; each member's
    // `flags` byte carries its sub-group in bits 0-6 and the assistant bit 7.
    std::vector<MemberEntry> roster;
    std::vector<RaidInstance> instances;
    std::vector<std::pair<uint64_t, bool>> ready_answers;  // since the last request, in arrival order
    std::optional<std::string> invite_from;
    std::unordered_map<uint64_t, MemberStats> member_stats;
    uint64_t leader = 0;
    // The unit each raid target icon 1-8 marks (element 0 is icon 1); 0 where the icon is not set.
    std::array<uint64_t, 8> raid_targets{};
    // Wrapping counters the party feed compares with the values it last saw.
    uint32_t list_seq = 0;
    uint32_t raid_roster_seq = 0;
    uint32_t instances_seq = 0;
    uint32_t ready_check_seq = 0;
    uint32_t ready_check_reset_seq = 0;
    bool in_group = false;
    bool departed = false;   // the next group list announces no individual leavers
    bool synthetic = false;  // made up locally by the party test instrument
    uint8_t group_type = 0;  // 0 party, 1 raid
    uint8_t own_flags = 0;   // the player's sub-group in bits 0-6, bit 7 raid assistant

    // The first four roster entries in the player's own sub-group, in roster order.
    [[nodiscard]] std::vector<const MemberEntry*> party_slots() const;

    // Takes a group list. `names_awaiting` holds back the raid roster counter while some member's
    // name is not yet known.
    ListOutcome apply_list_awaiting(uint8_t type, uint8_t own, std::vector<MemberEntry> members, uint64_t new_leader,
                                    std::optional<LootRule> loot_rule, std::optional<uint64_t> self,
                                    bool names_awaiting);
    ListOutcome apply_list(uint8_t type, uint8_t own, std::vector<MemberEntry> members, uint64_t new_leader,
                           std::optional<LootRule> loot_rule, std::optional<uint64_t> self) {
        return apply_list_awaiting(type, own, std::move(members), new_leader, loot_rule, self, false);
    }
    // Merges a member's statistics; `full` starts the member over from an empty record.
    void apply_stats(uint64_t member, bool full, const MemberStats& info);

    void leave_group();
    void clear_session() { *this = GroupState{}; }

    std::vector<UiError> apply_invited(const std::string& inviter);
    std::vector<UiError> apply_declined(const std::string& decliner);
    std::vector<UiError> apply_destroyed();
    std::vector<UiError> apply_uninvited();
    // Operation 0 is an invitation, 2 leaving the group.
    std::optional<UiError> apply_command_result(uint32_t operation, const std::string& name, uint32_t result);
    std::vector<UiError> apply_leader_changed(const std::string& new_leader,
                                              const std::optional<std::string>& own_name);
    void apply_raid_instance_info(std::vector<RaidInstance> list);
    std::vector<UiError> apply_ready_check_request(bool player_is_leader);
    void apply_ready_check_answer(uint64_t member, bool ready) { ready_answers.emplace_back(member, ready); }

    // The icon 1-8 that marks the unit, the lowest when several do; 0 for none.
    [[nodiscard]] uint8_t raid_target_index(uint64_t guid) const;

    // A member's pet: from its update fields when it is in view, else from its statistics.
    [[nodiscard]] std::optional<uint64_t> pet_guid_of(uint64_t member, const UnitFields* fields,
                                                      bool require_online) const;
    [[nodiscard]] std::optional<uint64_t> party_pet_guid(uint64_t member, const UnitFields* fields) const {
        return pet_guid_of(member, fields, true);
    }
    [[nodiscard]] std::optional<uint64_t> pet_edge_guid(uint64_t member, const UnitFields* fields) const {
        return pet_guid_of(member, fields, false);
    }
    // The statistics of the online member whose pet this is.
    [[nodiscard]] const MemberStats* pet_record(uint64_t pet) const;
    [[nodiscard]] bool roster_names_pet(uint64_t member, bool in_view) const;
    // The auras of a roster member (online only) or of a member's pet, slots 0-31 then 32-47.
    [[nodiscard]] std::vector<std::pair<uint8_t, uint32_t>> roster_aura_slots(uint64_t guid) const;
};

// The party frames keep the members' last view while their objects go (a worldport): each member
// still in view has its statistics snapshot taken from its object now.
void roster_deactivated(engine::World& world);

}  // namespace quarnel_app::ui_party
