// Pet, stable, duel, honour and battleground messages: a table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// A pet-spells body with one spell and a cooldown block of `count` entries of `entry` bytes each,
// after `pad` extra bytes.
Bytes pet_spells(uint8_t count, size_t entry, size_t pad) {
    // Everything up to and including the cooldown count takes 8 + 4 + 4 + 40 + 1 + 4 + 1 = 62
    // bytes. Nothing in the body names the entry layout, so the two forms differ only in what
    // follows: for two cooldowns, 1 + 28 = 29 bytes in the wide case and 24 in the narrow one.
    auto o = out();
    o.u64(0x42).u32(1).u32(2);
    // Each slot holds its own index in the low bits, so slot 9 must give back action 9.
    for (uint32_t i = 0; i < 10; ++i) o.u32(0x01000000 | i);
    o.u8(1).u32(0xC1000085).u8(count);
    // The filler is not zero, so a reader that takes it for part of the first entry gets a wrong
    // spell id.
    for (size_t i = 0; i < pad; ++i) o.u8(0xEE);
    for (uint8_t i = 0; i < count; ++i) {
        // Only the width of the spell id changes: 4 + 2 + 4 + 4 = 14 bytes, or 2 + 2 + 4 + 4 = 12.
        // An entry size other than 14 also writes the narrow form.
        if (entry == 14) o.u32(100 + i);
        else o.u16(uint16_t(100 + i));
        o.u16(7).u32(1000).u32(2000);
    }
    return o.bytes;
}

// With a non-zero map the body is 17 bytes plus 4 for each extra word, which gives the 17, 21 and
// 25 in the case names.
Bytes bf_status(uint32_t map, uint32_t status, size_t extra_words) {
    auto o = out();
    o.u32(1).u32(map);
    // A zero map ends the body after 8 bytes, and status and extra_words are then ignored.
    if (map == 0) return o.bytes;
    o.u8(2).u32(3).u32(status);
    // The words count up from 10, so the first one is the 10 that the ready case expects as its
    // join time.
    for (size_t i = 0; i < extra_words; ++i) o.u32(uint32_t(10 + i));
    return o.bytes;
}

// Rows run one by one through run_case, with no state kept in the fixture; the helpers above build
// the bodies that several rows share in different sizes.
class PvpFamily : public testing::TestWithParam<Case> {};
TEST_P(PvpFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PvpFamily,
    testing::Values(
        ok("pet_spells_guid_only", 0x179, out().u64(0x42).bytes, PK::PetSpells, EK::PetSpells,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::PetSpells>(p);
               EXPECT_EQ(r.pet, 0x42u);
               // A body may stop right after the 8-byte guid and leaves the lists empty, but a
               // ninth byte without the rest is refused in the next row.
               EXPECT_TRUE(r.spells.empty());
           },
           0, false),
        bad("pet_spells_9_bytes", 0x179, out().u64(0x42).u8(0).bytes),
        ok("pet_cooldowns_wide_layout", 0x179, pet_spells(2, 14, 1), PK::PetSpells, EK::PetSpells,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::PetSpells>(p);
               // ASSERT rather than EXPECT, because the lines below index into the list.
               ASSERT_EQ(r.cooldowns.size(), 2u);
               // The second entry is the telling one: 101 comes out only if the filler was skipped
               // and the first entry was stepped over by exactly 14 bytes.
               EXPECT_EQ(r.cooldowns[1].spell, 101u);
               EXPECT_EQ(r.cooldowns[1].category, 7);
               EXPECT_TRUE(r.spells.at(0).is_spell());
               EXPECT_EQ(r.action_bar[9].action(), 9u);
           },
           // one byte less no longer fits the wide layout and reads as narrow entries
           0, false),
        ok("pet_cooldowns_narrow_layout", 0x179, pet_spells(2, 12, 0), PK::PetSpells, EK::PetSpells,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::PetSpells>(p);
               ASSERT_EQ(r.cooldowns.size(), 2u);
               EXPECT_EQ(r.cooldowns[0].spell, 100u);
               EXPECT_EQ(r.cooldowns[0].cooldown_ms, 1000u);
           }),
        ok("pet_cast_failed", 0x138, out().u32(5).u8(2).u8(9).bytes, PK::PetCastFailed, EK::PetCastFailed,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::PetCastFailed>(p).reason, 9); }),
        bad("pet_cast_failed_without_reason", 0x138, out().u32(5).u8(2).bytes),
        ok("pet_tame_failure", 0x173, out().u8(3).bytes, PK::PetTameFailure, EK::PetTameFailure),
        ok("pet_dismiss_sound", 0x325, out().u32(1).vec3(1, 2, 3).bytes, PK::PetDismissSound, EK::PetDismissSound),
        ok("stabled_pet_slots", 0x26F,
           out().u64(1).u8(3).u8(2)
               .u32(1).u32(2).u32(3).cstring("a").u32(4).u8(0)
               .u32(1).u32(2).u32(3).cstring("b").u32(4).u8(1)
               .u32(1).u32(2).u32(3).cstring("c").u32(4).u8(3).bytes,
           PK::ListStabledPets, EK::ListStabledPets,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::ListStabledPets>(p);
               ASSERT_EQ(r.pets.size(), 3u);
               EXPECT_EQ(r.pets[0].slot, 0);
               EXPECT_EQ(r.pets[1].slot, 0);
               // Slot bytes 0, 1 and 3 are stored as 0, 0 and 2: one is taken off, and zero stays
               // zero instead of wrapping round.
               EXPECT_EQ(r.pets[2].slot, 2);
               EXPECT_EQ(r.pets[2].name, "c");
           }),
        ok("stable_result", 0x273, out().u8(8).bytes, PK::StableResult, EK::StableResult),
        ok("duel_requested", 0x167, out().u64(1).u64(2).bytes, PK::DuelRequested, EK::DuelRequested),
        ok("duel_complete", 0x16A, out().u8(1).bytes, PK::DuelComplete, EK::DuelComplete),
        ok("duel_winner", 0x16B, out().u8(0).cstring("Ann").cstring("Bob").bytes, PK::DuelWinner, EK::DuelWinner,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::DuelWinner>(p).second, "Bob"); }),
        ok("duel_countdown_whole_seconds", 0x2B7, out().u32(3999).bytes, PK::DuelCountdown, EK::DuelCountdown,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::DuelCountdown>(p).seconds, 3u); }),
        ok("pvp_credit", 0x28C, out().u32(20).u64(5).u32(3).bytes, PK::PvpCredit, EK::PvpCredit,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::PvpCredit>(p).victim, 5u); }),
        ok("bf_status_no_map_8_bytes", 0x2D4, bf_status(0, 0, 0), PK::BattlefieldStatus, EK::BattlefieldStatus,
           {}, 0, false),
        ok("bf_status_ready_21_bytes", 0x2D4, bf_status(489, 2, 1), PK::BattlefieldStatus, EK::BattlefieldStatus,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::BattlefieldStatus>(p).join_time, 10u); }),
        ok("bf_status_queued_25_bytes", 0x2D4, bf_status(489, 1, 2), PK::BattlefieldStatus, EK::BattlefieldStatus,
           [](const ServerPacket& p) { EXPECT_TRUE(rec<pvp::BattlefieldStatus>(p).queued_times); }),
        ok("bf_status_running_25_bytes", 0x2D4, bf_status(489, 3, 2), PK::BattlefieldStatus, EK::BattlefieldStatus),
        ok("bf_status_other_17_bytes", 0x2D4, bf_status(489, 4, 0), PK::BattlefieldStatus, EK::BattlefieldStatus),
        ok("honor_stats_50_bytes", 0x2D6, [] {
               // A lambda called on the spot lets a body with loops sit inside the table. The sum
               // is 8 + 1 + 4, then 6 × 2, 6 × 4 and 1, which makes 50 bytes.
               auto o = out();
               o.u64(1).u8(2).u32(3);
               for (int i = 0; i < 6; ++i) o.u16(uint16_t(i));
               for (int i = 0; i < 6; ++i) o.u32(uint32_t(i));
               // No other field holds 9, so finding it in last_byte shows that the twelve counters
               // before it were read at their right widths.
               o.u8(9);
               return o.bytes;
           }(), PK::InspectHonorStats, EK::InspectHonorStats,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::InspectHonorStats>(p).last_byte, 9); }),
        ok("pvp_log_stores_8_statistics", 0x2E0, [] {
               auto o = out();
               // The first byte is 1 and a winner byte follows it; in the refused row below it is
               // 0 and the row count comes next. The closing 10 is the number of statistics in
               // this row.
               o.u8(1).u8(0).u32(1).u64(7).u32(1).u32(2).u32(3).u32(4).u32(5).u32(10);
               for (uint32_t i = 0; i < 10; ++i) o.u32(i);
               return o.bytes;
           }(), PK::PvpLogData, EK::PvpLogData,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::PvpLogData>(p);
               EXPECT_EQ(r.winner, 0);
               ASSERT_EQ(r.rows.size(), 1u);
               // Ten statistics are sent and the record keeps eight.
               EXPECT_EQ(r.rows[0].statistics.size(), 8u);
           }),
        bad("pvp_log_hostile_count", 0x2E0, out().u8(0).u32(0xFFFFFFFF).u64(7).bytes),
        ok("bf_list", 0x23D, out().u64(1).u32(489).u8(0).u32(2).u32(7).u32(8).bytes, PK::BattlefieldList,
           EK::BattlefieldList),
        ok("bg_positions_store_40", 0x2E9, [] {
               auto o = out();
               // The body holds all 45 entries of 16 bytes, five more than the record keeps. Those
               // five still have to be stepped over, or the carrier flag would be read from the
               // middle of an entry.
               o.u32(45);
               for (uint32_t i = 0; i < 45; ++i) o.u64(i).f32(1).f32(2);
               o.u8(0);
               return o.bytes;
           }(), PK::BattlegroundPlayerPositions, EK::BattlefieldPositions,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::BattlefieldPositions>(p);
               EXPECT_EQ(r.positions.size(), 40u);
               EXPECT_FALSE(r.carrier);
           }),
        ok("bg_positions_carrier", 0x2E9, out().u32(0).u8(1).u64(9).f32(1).f32(2).bytes,
           PK::BattlegroundPlayerPositions, EK::BattlefieldPositions,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::BattlefieldPositions>(p).carrier->guid, 9u); })),
    case_name);

// The 0x00, 0x40 and 0x01 rows share the low bits 0x85 yet give different answers, so the decision
// rests on the top byte. There 0x40 alone does not make a spell, while 0xC5 does.
TEST(PvpRecords, PetActionIsSpellByTheTypeBits) {
    // The first element spells out std::pair so that the list's type can be deduced; the bare
    // braces after it convert to that type.
    for (auto [raw, spell] : {std::pair{0x01000085u, true}, {0xC5000085u, true}, {0x07000002u, false},
                              {0x00000085u, false}, {0x40000085u, false}})
        EXPECT_EQ(pvp::PetActionEntry{raw}.is_spell(), spell) << std::hex << raw;
}

}  // namespace
}  // namespace quarnel_protocol::messages
