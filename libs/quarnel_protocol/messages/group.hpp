// The party and raid: the group list, command results, member statistics with their update mask,
// invitations, pings, ready checks, raid target icons and saved raid instances. Also the two
// operations the party feed uses outside message reading: a statistics snapshot built from the
// update fields of a member in view, and the patching of a stored aura list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::group {

struct GroupInvite { std::string name; };
struct GroupMemberEntry { std::string name; uint64_t guid = 0; uint8_t online = 0; uint8_t flags = 0; };
struct LootSettings { uint8_t method = 0; uint64_t master = 0; uint8_t threshold = 0; };
struct GroupList {
    std::vector<GroupMemberEntry> members;
    uint64_t leader = 0;
    uint8_t group_type = 0;
    uint8_t second_byte = 0;
    std::optional<LootSettings> loot;  // only when the group has members
};

// One aura slot of a member; spell 0 means the slot was emptied.
struct PartyAura {
    uint8_t slot = 0;
    uint16_t spell = 0;
    bool operator==(const PartyAura&) const = default;
};
using AuraList = std::vector<PartyAura>;

// Bits of the member-statistics update mask; the bits above the last carry nothing.
namespace stat_bit {
inline constexpr uint32_t Status = 0x1, Health = 0x2, MaxHealth = 0x4, PowerType = 0x8, Power = 0x10, MaxPower = 0x20,
                          Level = 0x40, Zone = 0x80, Position = 0x100, Auras = 0x200, NegativeAuras = 0x400,
                          PetGuid = 0x800, PetName = 0x1000, PetModel = 0x2000, PetHealth = 0x4000,
                          PetMaxHealth = 0x8000, PetPowerType = 0x10000, PetPower = 0x20000, PetMaxPower = 0x40000,
                          PetAuras = 0x80000, PetNegativeAuras = 0x100000;
inline constexpr unsigned kCount = 21;
}  // namespace stat_bit

// A member's statistics; every member is absent until a message or a snapshot sets it.
struct PartyMemberStatsInfo {
    std::optional<uint8_t> status;  // 1 online, 2 PvP, 4 dead, 8 ghost, 0x10 free-for-all PvP
    std::optional<uint16_t> health, max_health;
    std::optional<uint8_t> power_type;
    std::optional<uint16_t> power, max_power, level, zone;
    std::optional<std::pair<uint16_t, uint16_t>> position;
    std::optional<AuraList> auras, negative_auras;
    std::optional<uint64_t> pet_guid;
    std::optional<std::string> pet_name;
    std::optional<uint16_t> pet_model, pet_health, pet_max_health;
    std::optional<uint8_t> pet_power_type;
    std::optional<uint16_t> pet_power, pet_max_power;
    std::optional<AuraList> pet_auras, pet_negative_auras;

    // Fills the record from the update fields of a member in view (and of its pet when known).
    // Zone and position are left as they are; without the pet's fields every pet member goes.
    void snapshot_descriptor(const update_object::fields::ObjectFields& member,
                             const update_object::fields::ObjectFields* pet, const std::string* pet_name);
};
struct PartyMemberStats { uint64_t guid = 0; PartyMemberStatsInfo info; bool full = false; };

struct PartyCommandResult { uint32_t operation = 0; std::string name; uint32_t result = 0; };
struct MinimapPing { uint64_t unit = 0; float x = 0, y = 0; };
struct RaidInstanceEntry { uint32_t map = 0, reset_time = 0, instance = 0; };
struct RaidInstanceInfo { std::vector<RaidInstanceEntry> instances; };
struct RaidTarget { uint8_t icon = 0; uint64_t guid = 0; };
struct RaidTargetList { std::vector<RaidTarget> targets; };
using RaidTargetSet = RaidTarget;
struct ReadyCheckRequest {};
struct ReadyCheckAnswer { uint64_t guid = 0; uint8_t answer = 0; };

ParseResult<AuraList> read_aura_slots(wire::ReadCursor& c, uint32_t mask, uint8_t first_slot, uint8_t count);
// Applies changes to a list kept sorted by slot: a spell replaces or inserts, 0 removes.
void patch_auras(std::optional<AuraList>& stored, const AuraList& changes);

ParseResult<GroupInvite> read_group_invite(wire::ReadCursor& c);
ParseResult<GroupList> read_group_list(wire::ReadCursor& c);
ParseResult<PartyMemberStats> read_party_member_stats(wire::ReadCursor& c);
ParseResult<PartyCommandResult> read_party_command_result(wire::ReadCursor& c);
ParseResult<MinimapPing> read_minimap_ping(wire::ReadCursor& c);
ParseResult<RaidInstanceInfo> read_raid_instance_info(wire::ReadCursor& c);
// A list byte of 0 is one assignment; otherwise (icon, GUID) pairs fill the body, none cut short.
ParseResult<std::variant<RaidTargetSet, RaidTargetList>> read_raid_target_update(wire::ReadCursor& c);
// An empty body is the request; anything else is one answer.
ParseResult<std::variant<ReadyCheckRequest, ReadyCheckAnswer>> read_ready_check(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::group
