// The group as the script model keeps it: the snapshot the game side hands over whole, the saved
// raid instances, the group requests scripts queue for the game side, and the running ready check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarnel_ui::script::party {

// One member of the player's party (the player is never one of them).
struct PartyMemberInfo {
    std::string name;
    uint64_t guid = 0;

    bool operator==(const PartyMemberInfo&) const = default;
};

// One row of the raid roster.
struct RaidMemberInfo {
    std::string name;  // empty while the name is not known
    std::optional<std::string> class_name;  // localised ("Warrior")
    std::optional<std::string> class_file;  // the class token ("WARRIOR")
    std::optional<std::string> zone;
    uint64_t guid = 0;
    uint32_t rank = 0;      // 2 leader, 1 assistant, 0 member
    uint32_t subgroup = 0;  // counted from 0
    uint32_t level = 0;
    bool online = false;
    bool dead = false;

    bool operator==(const RaidMemberInfo&) const = default;
};

// Who is in the player's party and raid. The game side builds it from its group state and stores
// it whole; the group functions and the unit functions asking about membership read it.
struct PartyState {
    std::vector<PartyMemberInfo> members;  // party1 .. party4 order
    std::vector<RaidMemberInfo> raid;      // raid1 .. raidN order
    std::string loot_method;               // empty reads as "freeforall"
    std::optional<uint32_t> master_looter;  // party index: 0 the player, 1-4 party1-party4
    uint64_t leader_guid = 0;  // 0: no leader
    uint64_t own_guid = 0;     // 0 while not known
    uint32_t leader_index = 0;  // party index of the leader; 0 also when no member leads
    uint32_t loot_threshold = 0;  // an item quality number

    bool operator==(const PartyState&) const = default;
};

// One saved raid instance (lockout).
struct SavedInstanceInfo {
    std::string name;  // the instance's map name
    uint32_t instance_id = 0;
    uint32_t reset = 0;  // the reset time as the server reports it

    bool operator==(const SavedInstanceInfo&) const = default;
};

// ---- group requests for the game side ---------------------------------------------------------
// Text payloads are the script's texts as given; the game side resolves names and unit tokens.

struct AcceptGroup {
    bool operator==(const AcceptGroup&) const = default;
};
struct DeclineGroup {
    bool operator==(const DeclineGroup&) const = default;
};
struct LeaveParty {
    bool operator==(const LeaveParty&) const = default;
};
struct InviteByName {
    std::string name;
    bool operator==(const InviteByName&) const = default;
};
struct InviteToParty {
    std::string name;
    bool operator==(const InviteToParty&) const = default;
};
struct UninviteFromParty {
    std::string name;
    bool operator==(const UninviteFromParty&) const = default;
};
struct PromoteToPartyLeader {
    std::string name;
    bool operator==(const PromoteToPartyLeader&) const = default;
};
struct SetLootMethod {
    std::string method;
    std::optional<std::string> second;
    std::optional<uint32_t> third;
    bool operator==(const SetLootMethod&) const = default;
};
struct SetLootThreshold {
    uint32_t threshold = 0;
    bool operator==(const SetLootThreshold&) const = default;
};
struct SetRaidTarget {
    std::string unit;
    uint8_t icon = 0;
    bool operator==(const SetRaidTarget&) const = default;
};
struct ConvertToRaid {
    bool operator==(const ConvertToRaid&) const = default;
};
struct SetRaidSubgroup {
    uint32_t index = 0;
    uint32_t group = 0;
    bool operator==(const SetRaidSubgroup&) const = default;
};
struct SwapRaidSubgroup {
    uint32_t index1 = 0;
    uint32_t index2 = 0;
    bool operator==(const SwapRaidSubgroup&) const = default;
};
struct PromoteByName {
    std::string name;
    bool operator==(const PromoteByName&) const = default;
};
struct SetAssistant {
    std::string name;
    bool promote = false;
    bool operator==(const SetAssistant&) const = default;
};
struct UninviteFromRaid {
    uint32_t index = 0;  // the raid index as the script gave it (from 1)
    bool operator==(const UninviteFromRaid&) const = default;
};
struct DoReadyCheck {
    bool operator==(const DoReadyCheck&) const = default;
};
struct ConfirmReadyCheck {
    bool ready = false;
    bool operator==(const ConfirmReadyCheck&) const = default;
};
struct RequestRaidInfo {
    bool operator==(const RequestRaidInfo&) const = default;
};

// One request, queued by the group functions in call order.
struct PartyRequest {
    using Kind = std::variant<AcceptGroup, DeclineGroup, LeaveParty, InviteByName, InviteToParty,
                              UninviteFromParty, PromoteToPartyLeader, SetLootMethod, SetLootThreshold,
                              SetRaidTarget, ConvertToRaid, SetRaidSubgroup, SwapRaidSubgroup, PromoteByName,
                              SetAssistant, UninviteFromRaid, DoReadyCheck, ConfirmReadyCheck, RequestRaidInfo>;
    Kind kind;

    bool operator==(const PartyRequest&) const = default;
};

// ---- the ready check --------------------------------------------------------------------------

// How long members have to answer, in seconds of the script clock.
inline constexpr double ready_check_window = 30.0;

struct ReadyCheckState {
    std::optional<double> deadline;  // script-clock seconds; absent while no check runs
    std::vector<uint64_t> pending;   // members yet to answer, in roster order
    std::vector<std::string> lines;  // chat lines for the game side, oldest first
};

}  // namespace quarnel_ui::script::party
