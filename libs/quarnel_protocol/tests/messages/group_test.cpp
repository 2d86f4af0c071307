// Group and raid messages, the statistics snapshot and aura patching: a table of cases through the
// dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/group.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// Checks group and raid bodies through the shared case table, then calls the group helpers
// directly on values built in the test. Table rows go through run_case to the dispatch and
// decoder. The snapshot tests fill a PartyMemberStatsInfo from object fields, the same record that
// the statistics rows read off the wire, and reuse one record to see what a second snapshot
// clears. The last two tests cover aura lists, which are kept as slot and spell pairs in slot
// order.
class GroupFamily : public testing::TestWithParam<Case> {};
TEST_P(GroupFamily, Reads) { run_case(GetParam()); }

// Some opcodes serve two messages. For 0x322 the length decides: an empty body is the request, 9
// bytes are an answer, and 8 bytes are refused. For 0x321 the first byte decides, 0 for a single
// target and 1 for a list. The bit 21 row turns off the short retry, and its mask of 0x200000 is
// accepted with no field behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupFamily,
    testing::Values(
        ok("stats_health_and_auras", 0x07E, out().packed_guid(7).u32(0x202).u16(500).u32(0x80000001).u16(11).u16(22).bytes,
           PK::PartyMemberStats, EK::PartyMemberStats,
           [](const ServerPacket& p) {
               auto& r = rec<group::PartyMemberStats>(p);
               EXPECT_EQ(r.guid, 7u);
               EXPECT_EQ(r.info.health, 500);
               // Mask 0x202 has bits 1 and 9 set, so just health and auras follow. The aura mask
               // 0x80000001 then names slots 0 and 31, and one spell is read for each set bit,
               // lowest first.
               EXPECT_EQ(r.info.auras, (group::AuraList{{0, 11}, {31, 22}}));
               // Fields whose mask bit is clear stay absent, which a receiver can tell apart from
               // a value of 0.
               EXPECT_FALSE(r.info.status);
               EXPECT_FALSE(r.info.max_health);
               EXPECT_FALSE(r.full);
               EXPECT_EQ(p.name(), "SMSG_PARTY_MEMBER_STATS");
           }),
        ok("stats_full_negative_auras", 0x2F2, out().packed_guid(7).u32(0x400).u16(0x0003).u16(5).u16(6).bytes,
           PK::PartyMemberStats, EK::PartyMemberStats,
           [](const ServerPacket& p) {
               auto& r = rec<group::PartyMemberStats>(p);
               // Negative auras have a 16-bit mask of their own, and their slots are numbered from
               // 32: bits 0 and 1 become 32 and 33.
               EXPECT_EQ(r.info.negative_auras, (group::AuraList{{32, 5}, {33, 6}}));
               EXPECT_TRUE(r.full);
               // Both opcodes give the same packet kind, so the full flag and the name are what
               // still tell 0x2F2 from 0x07E.
               EXPECT_EQ(p.name(), "SMSG_PARTY_MEMBER_STATS_FULL");
           }),
        // every one of the 21 mask bits, in order
        ok("stats_all_21_bits", 0x07E,
           out().packed_guid(7).u32(0x1FFFFF).u8(1).u16(2).u16(3).u8(4).u16(5).u16(6).u16(7).u16(8).u16(9).u16(10)
               .u32(0).u16(0).u64(0x99).cstring("Wolf").u16(11).u16(12).u16(13).u8(14).u16(15).u16(16).u32(1).u16(17)
               .u16(1).u16(18).bytes,
           PK::PartyMemberStats, EK::PartyMemberStats,
           [](const ServerPacket& p) {
               auto& s = rec<group::PartyMemberStats>(p).info;
               // One mask bit covers both coordinates. The body numbers most of its values in wire
               // order, so a field read too early or too late shows up as a neighbour's number.
               EXPECT_EQ(s.position, (std::pair<uint16_t, uint16_t>{9, 10}));
               // The aura bit is set but its slot mask is 0, so the list is present and empty, not
               // absent.
               EXPECT_EQ(s.auras, group::AuraList{});
               EXPECT_EQ(s.pet_guid, 0x99u);
               EXPECT_EQ(s.pet_name, "Wolf");
               EXPECT_EQ(s.pet_max_power, 16);
               EXPECT_EQ(s.pet_auras, (group::AuraList{{0, 17}}));
               EXPECT_EQ(s.pet_negative_auras, (group::AuraList{{32, 18}}));
           }),
        ok("stats_bit_21_reads_nothing", 0x07E, out().packed_guid(7).u32(0x200000).bytes, PK::PartyMemberStats,
           EK::PartyMemberStats, {}, 0, false),
        ok("group_list_empty", 0x07D, out().u8(0).u8(0).u32(0).u64(5).bytes, PK::GroupList, EK::GroupList,
           [](const ServerPacket& p) {
               EXPECT_EQ(rec<group::GroupList>(p).leader, 5u);
               // With no members the body ends after the leader's GUID, and the loot settings stay
               // absent.
               EXPECT_FALSE(rec<group::GroupList>(p).loot);
           }),
        ok("group_list_one_member", 0x07D, out().u8(1).u8(0).u32(1).cstring("Ann").u64(2).u8(1).u8(0x10).u64(2).u8(3).u64(2).u8(2).u8(0).bytes,
           PK::GroupList, EK::GroupList,
           [](const ServerPacket& p) {
               auto& r = rec<group::GroupList>(p);
               ASSERT_EQ(r.members.size(), 1u);
               EXPECT_EQ(r.members[0].name, "Ann");
               // The loot settings come after the members and the leader, so method 3 is reached
               // just if the variable-length name was read correctly.
               EXPECT_EQ(r.loot->method, 3);
           }),
        bad("group_list_hostile_count", 0x07D, out().u8(1).u8(0).u32(0x7FFFFFFF).cstring("Ann").bytes),
        ok("invite", 0x06F, out().cstring("Bob").bytes, PK::GroupInvite, EK::GroupInvite),
        ok("command_result", 0x07F, out().u32(0).cstring("Bob").u32(4).bytes, PK::PartyCommandResult,
           EK::PartyCommandResult),
        ok("minimap_ping", 0x1D5, out().u64(1).f32(0.5f).f32(0.25f).bytes, PK::MinimapPing, EK::MinimapPing),
        ok("raid_instances", 0x2CC, out().u32(1).u32(409).u32(100).u32(7).bytes, PK::RaidInstanceInfo,
           EK::RaidInstanceInfo),
        ok("raid_target_single", 0x321, out().u8(0).u8(3).u64(9).bytes, PK::RaidTargetSet, EK::RaidTargetSet,
           [](const ServerPacket& p) { EXPECT_EQ(rec<group::RaidTargetSet>(p).guid, 9u); }),
        ok("raid_target_list", 0x321, out().u8(1).u8(1).u64(8).u8(2).u64(9).bytes, PK::RaidTargetList,
           EK::RaidTargetList,
           [](const ServerPacket& p) { EXPECT_EQ(rec<group::RaidTargetList>(p).targets.size(), 2u); }),
        ok("ready_check_request", 0x322, {}, PK::ReadyCheckRequest, EK::ReadyCheckRequest),
        ok("ready_check_answer", 0x322, out().u64(1).u8(1).bytes, PK::ReadyCheckAnswer, EK::ReadyCheckAnswer),
        bad("ready_check_8_bytes", 0x322, out().u64(1).bytes)),
    case_name);

using update_object::fields::ObjectFields;

// A member's fields: health, power type 1 with rage, level, and an aura in slots 2 and 40.
ObjectFields member_fields(uint32_t health, uint8_t power_type) {
    // Field 36 keeps the power type in its top byte, hence the shift by 24. Aura slot n is field
    // 47 + n, and the spell 0x10064 is wider than 16 bits on purpose, so that its truncation can
    // be checked.
    return ObjectFields::from_pairs({{22, health}, {24, 300}, {30, 1000}, {28, 900}, {34, 60},
                                     {36, uint32_t(power_type) << 24}, {47 + 2, 0x10064}, {47 + 40, 77},
                                     {95, 9u << 8}, {100, 9u}, {190, 0x10}});
}

TEST(GroupSnapshot, BuildsStatusVitalsAndAuras) {
    group::PartyMemberStatsInfo s;
    s.zone = 12;
    // The two null pointers stand for the pet's fields and the pet's name; a member without a pet
    // is a normal input.
    s.snapshot_descriptor(member_fields(70000, 1), nullptr, nullptr);
    EXPECT_EQ(s.status, 1 | 8);
    EXPECT_EQ(s.health, 4464);  // the low 16 bits
    EXPECT_EQ(s.power, 300);
    EXPECT_EQ(s.max_power, 1000);
    EXPECT_EQ(s.level, 60);
    // Slots 0 to 31 go to the normal list and slots from 32 to the negative one, with the
    // numbering kept, so slot 40 stays 40. Spells are cut to 16 bits: 0x10064 becomes 0x64.
    EXPECT_EQ(s.auras, (group::AuraList{{2, 0x64}}));
    EXPECT_EQ(s.negative_auras, (group::AuraList{{40, 77}}));
    EXPECT_EQ(s.zone, 12);  // left as it was
    group::PartyMemberStatsInfo dead;
    dead.snapshot_descriptor(ObjectFields::from_pairs({{22, 0}}), nullptr, nullptr);
    // Health 0 with no other field gives 1 | 4, and the 8 seen above is gone along with the fields
    // that are missing here.
    EXPECT_EQ(dead.status, 5);
    group::PartyMemberStatsInfo odd_power;
    // Power type 6 gives 0 for both values, although fields 24 and 30 still hold 300 and 1000.
    odd_power.snapshot_descriptor(member_fields(10, 6), nullptr, nullptr);
    EXPECT_EQ(odd_power.power, 0);
    EXPECT_EQ(odd_power.max_power, 0);
}

TEST(GroupSnapshot, PetComesAndGoes) {
    ObjectFields member = member_fields(10, 0);
    member.insert(8, 0x1234);  // summon GUID, low word
    // The GUID is spread over two fields, and with a high word of 0 the result is just the low
    // word, 0x1234.
    member.insert(9, 0);
    ObjectFields pet = ObjectFields::from_pairs({{22, 50}, {28, 60}, {131, 900}});
    const std::string name = "Wolf";
    group::PartyMemberStatsInfo s;
    s.snapshot_descriptor(member, &pet, &name);
    EXPECT_EQ(s.pet_guid, 0x1234u);
    EXPECT_EQ(s.pet_name, "Wolf");
    EXPECT_EQ(s.pet_model, 900);
    EXPECT_EQ(s.pet_health, 50);
    // The pet has no aura fields, yet its list is present and empty. Absent is kept for having no
    // pet, as checked below.
    EXPECT_EQ(s.pet_auras, group::AuraList{});
    // The same record is filled again from a member with no summon, and the pet values of the
    // first snapshot must be cleared, or the old pet would linger.
    s.snapshot_descriptor(member_fields(10, 0), nullptr, nullptr);
    EXPECT_FALSE(s.pet_guid);
    EXPECT_FALSE(s.pet_name);
    EXPECT_FALSE(s.pet_auras);
}

TEST(GroupAuras, PatchKeepsSlotOrder) {
    std::optional<group::AuraList> stored;
    // Patching starts from an absent list, which is created as needed. The pairs are slot and
    // spell: spell 0 means removal, so slot 2 is not stored, and slot 1 is sorted ahead of slot 5
    // despite arriving last.
    group::patch_auras(stored, {{5, 10}, {2, 0}, {1, 7}});
    EXPECT_EQ(stored, (group::AuraList{{1, 7}, {5, 10}}));
    // Spell 0 now removes the stored slot 5, and slot 1 is replaced from 7 to 8, not added twice.
    group::patch_auras(stored, {{5, 0}, {1, 8}});
    EXPECT_EQ(stored, (group::AuraList{{1, 8}}));
}

// Slots come out in ascending order with a spell of 0 kept; a slot count past 32 reads no further
// than the mask's 32 bits.
TEST(AuraSlots, ReadTheMaskedSlotsOnly) {
    const struct {
        const char* what;
        uint32_t mask;
        // The first slot is added to the bit number: bits 1 and 3 with a first slot of 16 give
        // slots 17 and 19.
        uint8_t first, count;
        Bytes body;
        std::vector<std::pair<uint8_t, uint16_t>> slots;
        size_t left;  // bytes the reader leaves
    } cases[] = {
        {"two of four", 0b1010, 16, 4, out().u16(7).u16(0).bytes, {{17, 7}, {19, 0}}, 0},
        {"bit 4 outside a count of 4", 0b10001, 0, 4, out().u16(5).u16(6).bytes, {{0, 5}}, 2},
        {"count 40 with every bit set", 0xFFFFFFFF, 0, 40, Bytes(80, 1), {}, 16},
    };
    for (const auto& c : cases) {
        wire::ReadCursor in(c.body);
        auto got = group::read_aura_slots(in, c.mask, c.first, c.count);
        // This must hold before got is dereferenced below.
        ASSERT_TRUE(got) << c.what;
        // Spells take 2 bytes each, so the bytes left show how many were read. The row with count
        // 40 starts with 80 bytes and reads 32 spells, 64 bytes, which leaves 16.
        EXPECT_EQ(in.remaining(), c.left) << c.what;
        // This row lists no expected slots, so the comparison below would fail on it; its size and
        // last slot are checked instead.
        if (c.count == 40) {
            ASSERT_EQ(got->size(), 32u) << c.what;
            EXPECT_EQ(got->back().slot, 31) << c.what;
            continue;
        }
        // Equal sizes are required first, because the loop indexes both lists by the expected
        // length.
        ASSERT_EQ(got->size(), c.slots.size()) << c.what;
        for (size_t i = 0; i < c.slots.size(); ++i) {
            EXPECT_EQ((*got)[i].slot, c.slots[i].first) << c.what;
            EXPECT_EQ((*got)[i].spell, c.slots[i].second) << c.what;
        }
    }
}

}  // namespace
}  // namespace quarnel_protocol::messages
