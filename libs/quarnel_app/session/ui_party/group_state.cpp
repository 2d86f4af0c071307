/*
 * Turns group messages into changes of the stored party state and into the interface lines that
 * announce them. A new list is compared with the old roster before replacing it, so the join and
 * leave lines, the sound and the raid counter come from both. Statistics arrive separately, are
 * merged per GUID and are cut back to the roster by the next list. Disbanding, removal and leaving
 * only set `departed`; the state itself is cleared once a list with leader 0 arrives. The const
 * queries at the end combine roster, statistics and raid icons.
 */
#include "quarnel_app/session/ui_party/group_state.hpp"

#include <algorithm>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_party {

namespace group = quarnel_protocol::messages::group;

namespace {

// Leaves out bit 7, so an assistant and a plain member of one sub-group compare equal: 0x82 and
// 0x02 both give 2.
constexpr uint8_t kSubGroupBits = 0x7F;
constexpr uint8_t kRaidType = 1;
constexpr size_t kPartySlotCount = 4;

// A member whose status has not been received counts as offline.
bool online(const MemberStats& s) { return s.status && (*s.status & 0x01) != 0; }

bool holds(const std::vector<MemberEntry>& members, uint64_t guid) {
    return std::ranges::any_of(members, [guid](const MemberEntry& m) { return m.guid == guid; });
}

// The first four members sharing the sub-group of `own`, in list order.
std::vector<const MemberEntry*> party_of(const std::vector<MemberEntry>& members, uint8_t own) {
    // The result points into `members` and is good only while that vector is left unchanged.
    std::vector<const MemberEntry*> out;
    for (const MemberEntry& m : members) {
        if (out.size() == kPartySlotCount) break;
        if ((m.flags & kSubGroupBits) == (own & kSubGroupBits)) out.push_back(&m);
    }
    return out;
}

bool holds_guid(const std::vector<const MemberEntry*>& members, uint64_t guid) {
    return std::ranges::any_of(members, [guid](const MemberEntry* m) { return m->guid == guid; });
}

// An absent field means the update did not carry it, so the stored value stays.
template <class T>
void take(std::optional<T>& stored, const std::optional<T>& incoming) {
    if (incoming) stored = incoming;
}

void patch(std::optional<group::AuraList>& stored, const std::optional<group::AuraList>& incoming) {
    if (incoming) group::patch_auras(stored, *incoming);
}

void append_auras(std::vector<std::pair<uint8_t, uint32_t>>& out, const std::optional<group::AuraList>& list) {
    if (!list) return;
    for (const group::PartyAura& a : *list) out.emplace_back(a.slot, uint32_t{a.spell});
}

}  // namespace

// The pointers end with the next group list or leave_group, which replace or clear the roster.
std::vector<const MemberEntry*> GroupState::party_slots() const { return party_of(roster, own_flags); }

ListOutcome GroupState::apply_list_awaiting(uint8_t type, uint8_t own, std::vector<MemberEntry> members,
                                            uint64_t new_leader, std::optional<LootRule> loot_rule,
                                            std::optional<uint64_t> self, bool names_awaiting) {
    ListOutcome out;
    ++list_seq;
    // Both parties point into lists that stay in place until the state is replaced below.
    const std::vector<const MemberEntry*> old_party =
        departed ? std::vector<const MemberEntry*>{} : party_of(roster, own_flags);
    const bool was_raid = group_type == kRaidType;
    // With `departed` set the old party is empty, so a player who has left a party counts as solo.
    // A raid never does, even when nobody else shares the sub-group.
    const bool was_solo = old_party.empty() && !was_raid;
    const std::vector<const MemberEntry*> new_party = party_of(members, own);
    const bool to_raid = type == kRaidType;

    // Join lines.
    if (!new_party.empty() && was_solo) out.accept_sound = true;
    // An already grouped player gets one line per newcomer: a party of A and B receiving A, B, C
    // announces only C. Raid lists are announced from the whole roster further down.
    if (!new_party.empty() && !was_solo && !to_raid) {
        for (const MemberEntry* m : new_party) {
            if (holds_guid(old_party, m->guid)) continue;
            out.lines.push_back(UiError::s("ERR_JOINED_GROUP_S", m->name));
            out.accept_sound = true;
        }
    }
    // The player formed the group: the member who accepted comes last.
    if (was_solo && self && *self == new_leader && !members.empty() && !members.back().name.empty())
        out.lines.push_back(UiError::s("ERR_JOINED_GROUP_S", members.back().name));

    if (!to_raid) {
        // Prints nothing after `departed`, because the old party was then taken as empty.
        for (const MemberEntry* m : old_party)
            if (!holds_guid(new_party, m->guid)) out.lines.push_back(UiError::s("ERR_LEFT_GROUP_S", m->name));
        if (was_raid) {
            out.lines.push_back(UiError{{}, "ERR_RAID_YOU_LEFT"});
            // Moves whatever `names_awaiting` says, since no raid roster remains to wait for.
            ++raid_roster_seq;
        }
    } else {
        if (!was_raid) {
            out.lines.push_back(UiError{{}, "ERR_RAID_YOU_JOINED"});
        } else {
            // Compares whole rosters rather than sub-groups, so a member moved to another
            // sub-group is neither added nor removed.
            for (const MemberEntry& m : members)
                if (!holds(roster, m.guid)) out.lines.push_back(UiError::s("ERR_RAID_MEMBER_ADDED_S", m.name));
            for (const MemberEntry& m : roster)
                if (!holds(members, m.guid)) out.lines.push_back(UiError::s("ERR_RAID_MEMBER_REMOVED_S", m.name));
        }
        if (!names_awaiting) ++raid_roster_seq;
    }

    // Leader 0 ends the group. This has to come after the lines are built, because leave_group
    // clears the roster that `old_party` points into.
    if (new_leader == 0) {
        leave_group();
        return out;
    }
    if (!to_raid && was_raid) raid_targets.fill(0);
    // Drops the statistics of members who are gone. It reads `members`, so it must run before the
    // list is moved into the roster.
    std::erase_if(member_stats, [&members](const auto& entry) { return !holds(members, entry.first); });
    for (const MemberEntry& m : members) {
        const auto it = member_stats.find(m.guid);
        if (it == member_stats.end()) continue;
        // The list decides only the online bit and the other status bits are kept: a stored 0x05
        // becomes 0x04 when the member is listed offline.
        const auto kept = uint8_t(it->second.status.value_or(0) & 0xFE);
        it->second.status = uint8_t(kept | (m.online != 0 ? 0x01 : 0x00));
    }
    in_group = true;
    group_type = type;
    own_flags = own;
    // From here on `old_party` points at destroyed entries and must not be used.
    roster = std::move(members);
    // The mark silences a single list; the next one announces leavers again.
    departed = false;
    leader = new_leader;
    loot = loot_rule;
    synthetic = false;
    return out;
}

void GroupState::apply_stats(uint64_t member, bool full, const MemberStats& info) {
    // Creates the record when there is none, even for a GUID outside the roster; the next group
    // list removes such a record.
    MemberStats& s = member_stats[member];
    // Must precede the merges, so that fields missing from a full update read as unknown instead
    // of stale.
    if (full) s = MemberStats{};
    take(s.status, info.status);
    take(s.health, info.health);
    take(s.max_health, info.max_health);
    take(s.power_type, info.power_type);
    take(s.power, info.power);
    take(s.max_power, info.max_power);
    take(s.level, info.level);
    take(s.zone, info.zone);
    take(s.position, info.position);
    take(s.pet_guid, info.pet_guid);
    take(s.pet_model, info.pet_model);
    take(s.pet_health, info.pet_health);
    take(s.pet_max_health, info.pet_max_health);
    take(s.pet_power_type, info.pet_power_type);
    take(s.pet_power, info.pet_power);
    take(s.pet_max_power, info.pet_max_power);
    take(s.pet_name, info.pet_name);
    patch(s.auras, info.auras);
    patch(s.negative_auras, info.negative_auras);
    patch(s.pet_auras, info.pet_auras);
    patch(s.pet_negative_auras, info.pet_negative_auras);
}

// Keeps the counters, saved instances and ready answers, unlike clear_session. The counters must
// not fall back, as the feed notices changes by comparing them.
void GroupState::leave_group() {
    in_group = false;
    group_type = 0;
    own_flags = 0;
    roster.clear();
    departed = false;
    leader = 0;
    loot.reset();
    member_stats.clear();
    raid_targets.fill(0);
    synthetic = false;
    invite_from.reset();
}

std::vector<UiError> GroupState::apply_invited(const std::string& inviter) {
    invite_from = inviter;
    return {UiError::s("ERR_INVITED_TO_GROUP_S", inviter)};
}

std::vector<UiError> GroupState::apply_declined(const std::string& decliner) {
    return {UiError::s("ERR_DECLINE_GROUP_S", decliner)};
}

// The roster stays until the next list. Setting `departed` keeps that list from adding a line per
// member after the disband line.
std::vector<UiError> GroupState::apply_destroyed() {
    std::vector<UiError> lines;
    if (in_group) lines.push_back(UiError{{}, "ERR_GROUP_DISBANDED"});
    departed = true;
    return lines;
}

std::vector<UiError> GroupState::apply_uninvited() {
    departed = true;
    return {UiError{{}, "ERR_UNINVITE_YOU"}};
}

std::optional<UiError> GroupState::apply_command_result(uint32_t operation, const std::string& name,
                                                        uint32_t result) {
    constexpr uint32_t kInvite = 0, kLeave = 2;
    const auto named = [&name](std::string_view key) { return UiError::s(key, name); };
    const auto plain = [](std::string_view key) { return UiError{{}, key}; };
    // Only result 0 depends on the operation. Keys ending in _S carry the player's name, and an
    // unknown result gives no line.
    switch (result) {
        case 0:
            if (operation == kInvite && !name.empty()) return named("ERR_INVITE_PLAYER_S");
            if (operation == kLeave) {
                departed = true;
                return plain("ERR_LEFT_GROUP_YOU");
            }
            return std::nullopt;
        case 1: return named("ERR_BAD_PLAYER_NAME_S");
        case 2: return named("ERR_TARGET_NOT_IN_GROUP_S");
        case 3: return plain("ERR_GROUP_FULL");
        case 4: return named("ERR_ALREADY_IN_GROUP_S");
        case 5: return plain("ERR_NOT_IN_GROUP");
        case 6: return plain("ERR_NOT_LEADER");
        case 7: return plain("ERR_PLAYER_WRONG_FACTION");
        case 8: return named("ERR_IGNORING_YOU_S");
        default: return std::nullopt;
    }
}

// Only announces: `leader` changes with the next group list. An unknown own name gives the line
// that names the new leader.
std::vector<UiError> GroupState::apply_leader_changed(const std::string& new_leader,
                                                      const std::optional<std::string>& own_name) {
    if (own_name && *own_name == new_leader) return {UiError{{}, "ERR_NEW_LEADER_YOU"}};
    return {UiError::s("ERR_NEW_LEADER_S", new_leader)};
}

void GroupState::apply_raid_instance_info(std::vector<RaidInstance> list) {
    instances = std::move(list);
    ++instances_seq;
}

std::vector<UiError> GroupState::apply_ready_check_request(bool player_is_leader) {
    // The reset reaches the leader too, while the start counter and the line are for the other
    // members.
    ++ready_check_reset_seq;
    ready_answers.clear();
    if (player_is_leader) return {};
    ++ready_check_seq;
    const auto it = std::ranges::find(roster, leader, &MemberEntry::guid);
    return {UiError::s("ERR_RAID_LEADER_READY_CHECK_START_S", it != roster.end() ? it->name : std::string{})};
}

uint8_t GroupState::raid_target_index(uint64_t guid) const {
    // Unset icons hold 0, so without this test GUID 0 would match the first unset icon.
    if (guid == 0) return 0;
    const auto it = std::ranges::find(raid_targets, guid);
    return it == raid_targets.end() ? 0 : uint8_t(it - raid_targets.begin() + 1);
}

std::optional<uint64_t> GroupState::pet_guid_of(uint64_t member, const UnitFields* fields,
                                                bool require_online) const {
    // Fields in view settle the answer alone; the statistics are not asked even when the fields
    // name no pet.
    if (fields != nullptr) return fields->unit_pet_guid();
    const auto it = member_stats.find(member);
    if (it == member_stats.end()) return std::nullopt;
    if (require_online && !online(it->second)) return std::nullopt;
    const auto& pet = it->second.pet_guid;
    if (pet && *pet != 0) return pet;
    return std::nullopt;
}

const MemberStats* GroupState::pet_record(uint64_t pet) const {
    // Members without a pet may have a stored pet GUID of 0, which a search for 0 would match.
    if (pet == 0) return nullptr;
    for (const auto& [guid, s] : member_stats)
        if (s.pet_guid == pet && online(s)) return &s;
    return nullptr;
}

bool GroupState::roster_names_pet(uint64_t member, bool in_view) const {
    if (in_view) return true;
    const auto it = member_stats.find(member);
    return it != member_stats.end() && online(it->second);
}

std::vector<std::pair<uint8_t, uint32_t>> GroupState::roster_aura_slots(uint64_t guid) const {
    std::vector<std::pair<uint8_t, uint32_t>> out;
    // A GUID with its own record is never looked up as a pet, so an offline member gives an empty
    // list.
    if (const auto it = member_stats.find(guid); it != member_stats.end()) {
        if (online(it->second)) {
            append_auras(out, it->second.auras);
            append_auras(out, it->second.negative_auras);
        }
    } else if (const MemberStats* owner = pet_record(guid)) {
        append_auras(out, owner->pet_auras);
        append_auras(out, owner->pet_negative_auras);
    }
    return out;
}

void roster_deactivated(engine::World& world) {
    const auto* group = world.res<GroupState>();
    const auto* index = world.res<quarnel_app::net::GuidIndex>();
    if (!group || !index) return;
    // The GUIDs are copied first because party_snapshot receives the mutable world; no roster
    // iterator is held across those calls.
    std::vector<uint64_t> in_view;
    for (const MemberEntry& m : group->roster)
        if (index->find(m.guid)) in_view.push_back(m.guid);
    for (const uint64_t member : in_view) quarnel_app::net::objects::party_snapshot(world, member);
}

}  // namespace quarnel_app::ui_party
