// Combat and combat-log messages: a table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// Checks how hand-built combat bodies are read: each row pairs an opcode and a body with the
// record, event and fields expected, or with the error text that a refused body must give. The
// rows go through one parameterised test into run_case, where a check lambda sees the parsed
// record before the packet is moved into the decoder. Good bodies are then usually retried one
// byte short. This helper builds the body that several rows share, so that they differ just in the
// damage, parts, state and blocked amount under test.
Bytes attacker_state(uint32_t damage, std::vector<std::array<uint32_t, 3>> parts, uint32_t state, uint32_t blocked) {
    auto o = out();
    // The part count travels as one byte and has to match the loop below. A list of 256 parts
    // would write 0 here, and the parts would then be read as the fields that follow them.
    o.u32(0x22).packed_guid(0x10).packed_guid(0x20).u32(damage).u8(uint8_t(parts.size()));
    // Each part repeats the whole damage, not a share of it: two parts with damage 9 carry 9 and
    // 9. The rows that use parts look at the school and at the absorbed and resisted sums, so this
    // does not disturb them.
    for (auto [school, absorbed, resisted] : parts) o.u32(school).f32(1.0f).u32(damage).u32(absorbed).u32(resisted);
    // The 77 comes back as spell_id in the first row. The blocked amount is last, so the
    // one-byte-short retry cuts into it.
    o.u32(state).u32(0).u32(77).u32(blocked);
    return o.bytes;
}

class CombatFamily : public testing::TestWithParam<Case> {};
// A fatal assertion that fails inside a check lambda leaves just that lambda; run_case still goes
// on to the decoder and the short body.
TEST_P(CombatFamily, Reads) { run_case(GetParam()); }

// The row name becomes the gtest parameter name, so it must be unique and use just letters, digits
// and underscores. The dispel_failed row turns the short retry off: its list has no count, so the
// ids run to the end of the body, and the two odd bytes after 10, 11 and 12 must still count as
// read. The miss row with count 0xFFFFFFFF holds a single entry and must end in the out-of-bytes
// error.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombatFamily,
    testing::Values(
        ok("blocked_blow_is_victim_state_5", 0x14A, attacker_state(0, {}, 1, 30), PK::AttackerStateUpdate,
             EK::AttackerState,
             [](const ServerPacket& p) {
                 auto& r = rec<combat::AttackerState>(p);
                 // The body says state 1, but damage 0 with 30 blocked turns it into 5. The next
                 // two rows change one input each, damage 7 or blocked 0, and state 1 stays, so
                 // both conditions are needed.
                 EXPECT_EQ(r.victim_state, 5u);
                 EXPECT_EQ(r.attacker, 0x10u);
                 EXPECT_EQ(r.victim, 0x20u);
                 EXPECT_EQ(r.spell_id, 77u);
             }),
        ok("damage_keeps_victim_state", 0x14A, attacker_state(7, {}, 1, 30), PK::AttackerStateUpdate,
             EK::AttackerState, [](const ServerPacket& p) { EXPECT_EQ(rec<combat::AttackerState>(p).victim_state, 1u); }),
        ok("unblocked_keeps_victim_state", 0x14A, attacker_state(0, {}, 1, 0), PK::AttackerStateUpdate,
             EK::AttackerState, [](const ServerPacket& p) { EXPECT_EQ(rec<combat::AttackerState>(p).victim_state, 1u); }),
        ok("damage_parts_sum", 0x14A, attacker_state(9, {{4, 5, 1}, {2, 7, 2}}, 1, 0), PK::AttackerStateUpdate,
             EK::AttackerState,
             [](const ServerPacket& p) {
                 auto& r = rec<combat::AttackerState>(p);
                 // Absorbed and resisted are totals over the parts: 5 + 7 = 12 and 1 + 2 = 3.
                 EXPECT_EQ(r.absorbed, 12u);
                 EXPECT_EQ(r.resisted, 3u);
                 // The school is taken from the first part, 4, and is not merged with the 2 of the
                 // second. A value too wide for a byte, as in the row for 300, reads as 0 and not
                 // as the truncated 44.
                 EXPECT_EQ(r.school, 4);
             }),
        ok("school_300_is_0", 0x14A, attacker_state(9, {{300, 0, 0}}, 1, 0), PK::AttackerStateUpdate,
             EK::AttackerState, [](const ServerPacket& p) { EXPECT_EQ(rec<combat::AttackerState>(p).school, 0); }),
        ok("ai_reaction", 0x13C, out().u64(5).u32(2).bytes, PK::AiReaction, EK::AiReaction,
             [](const ServerPacket& p) { EXPECT_EQ(rec<combat::AiReaction>(p).reaction, 2u); }),
        ok("attack_start", 0x143, out().u64(1).u64(2).bytes, PK::AttackStart, EK::AttackStart),
        ok("attack_stop", 0x144, out().packed_guid(1).packed_guid(0x300).u32(0).bytes, PK::AttackStop, EK::AttackStop,
             [](const ServerPacket& p) { EXPECT_EQ(rec<combat::AttackStop>(p).victim, 0x300u); }),
        ok("heal_log", 0x150, out().packed_guid(1).packed_guid(2).u32(3).u32(400).u8(2).bytes, PK::SpellHealLog,
             EK::SpellHealLog, [](const ServerPacket& p) { EXPECT_TRUE(rec<combat::SpellHealLog>(p).critical); }),
        ok("energize_log", 0x151, out().packed_guid(1).packed_guid(2).u32(3).u32(0).u32(50).bytes,
             PK::SpellEnergizeLog, EK::SpellEnergizeLog),
        ok("enchantment_log", 0x1D7, out().u64(1).u64(2).u32(3).u32(4).u8(2).bytes, PK::EnchantmentLog,
             EK::EnchantmentLog, [](const ServerPacket& p) { EXPECT_EQ(rec<combat::EnchantmentLog>(p).flag, 2u); }),
        ok("party_kill_log", 0x1F5, out().u64(1).u64(2).bytes, PK::PartyKillLog, EK::PartyKillLog),
        ok("environmental_21_bytes", 0x1FC, out().u64(1).u8(2).u32(3).u32(4).u32(5).bytes,
             PK::EnvironmentalDamageLog, EK::EnvironmentalDamageLog),
        ok("miss_plain_entries", 0x24B, out().u32(9).u64(1).u8(0).u32(2).u64(3).u8(1).u64(4).u8(2).bytes,
             PK::SpellLogMiss, EK::SpellLogMiss,
             [](const ServerPacket& p) {
                 auto& r = rec<combat::SpellLogMiss>(p);
                 ASSERT_EQ(r.misses.size(), 2u);
                 // The second entry shows that the stride is right. With the flag byte 0 an entry
                 // is a GUID and a kind, 9 bytes; with flag 1, as in the next row, 8 more bytes
                 // follow each kind and must be skipped to reach target 4.
                 EXPECT_EQ(r.misses[1].target, 4u);
                 EXPECT_EQ(r.misses[1].miss_kind, 2);
             }),
        ok("miss_extended_entries", 0x24B,
             out().u32(9).u64(1).u8(1).u32(2).u64(3).u8(1).u64(0).u64(4).u8(2).u64(0).bytes, PK::SpellLogMiss,
             EK::SpellLogMiss,
             [](const ServerPacket& p) { EXPECT_EQ(rec<combat::SpellLogMiss>(p).misses.at(1).target, 4u); }),
        bad("miss_hostile_count", 0x24B, out().u32(9).u64(1).u8(0).u32(0xFFFFFFFF).u64(3).u8(1).bytes),
        ok("periodic_damage_tick", 0x24E, out().packed_guid(1).packed_guid(2).u32(3).u32(1).u32(89).u32(10).u32(2).u32(1).u32(0).bytes,
             PK::PeriodicAuraLog, EK::PeriodicAuraLog,
             [](const ServerPacket& p) {
                 auto& r = rec<combat::PeriodicAuraLog>(p);
                 ASSERT_EQ(r.ticks.size(), 1u);
                 // Aura type 89 has to select the Damage alternative; std::get throws on another
                 // one, which fails the test. The row after this shows that type 25 is refused by
                 // name.
                 EXPECT_EQ(std::get<combat::tick::Damage>(r.ticks[0]).amount, 10u);
             }),
        bad("periodic_unknown_aura", 0x24E, out().packed_guid(1).packed_guid(2).u32(3).u32(1).u32(25).u32(10).bytes, "unknown aura type 25"),
        ok("execute_unknown_effect_without_targets", 0x24C, out().packed_guid(1).u32(5).u32(1).u32(2).u32(0).bytes,
             PK::SpellLogExecute, EK::SpellLogExecute,
             [](const ServerPacket& p) {
                 auto& r = rec<combat::SpellLogExecute>(p);
                 ASSERT_EQ(r.effects.size(), 1u);
                 // Effect 2 has no known entry layout, yet with 0 targets there is nothing to lay
                 // out, so it is accepted and kept. With one target, as in the next row, the
                 // reader cannot tell the entry's size and the body is refused.
                 EXPECT_TRUE(r.effects[0].entries.empty());
             }),
        bad("execute_unknown_effect_with_target", 0x24C, out().packed_guid(1).u32(5).u32(1).u32(2).u32(1).u64(9).bytes, "unknown effect 2"),
        ok("execute_target_only", 0x24C, out().packed_guid(1).u32(5).u32(2).u32(88).u32(1).u64(9).u32(8).u32(1).u64(7).u32(3).u32(1).f32(0.5f).bytes,
             PK::SpellLogExecute, EK::SpellLogExecute,
             [](const ServerPacket& p) {
                 auto& r = rec<combat::SpellLogExecute>(p);
                 ASSERT_EQ(r.effects.size(), 2u);
                 // The entry type follows the effect number: 88 carries a bare GUID, while 8
                 // carries a GUID, two integers and a float. The second effect is found just if
                 // the first consumed exactly its 8 bytes.
                 EXPECT_EQ(std::get<combat::exec::TargetOnly>(r.effects[0].entries.at(0)).target, 9u);
                 EXPECT_EQ(std::get<combat::exec::PowerDrain>(r.effects[1].entries.at(0)).power_type, 1u);
             }),
        ok("damage_shield", 0x24F, out().u64(1).u64(2).u32(3).u32(4).bytes, PK::SpellDamageShield, EK::DamageShield),
        ok("spell_damage_28_bytes", 0x250,
             out().packed_guid(1).packed_guid(2).u32(3).u32(4).u8(5).u32(6).u32(7).u8(1).u8(0).u32(8).u32(9).u8(0).bytes,
             PK::SpellNonMeleeDamageLog, EK::SpellDamageLog,
             [](const ServerPacket& p) {
                 auto& r = rec<combat::SpellDamageLog>(p);
                 // The 28 bytes in the row name are those after the two packed GUIDs. Blocked and
                 // hit_info sit next to each other with the distinct values 8 and 9, so swapping
                 // them would show.
                 EXPECT_EQ(r.blocked, 8u);
                 EXPECT_EQ(r.hit_info, 9u);
                 // Of the last three single bytes in the body the first is 1 and the others are 0,
                 // so a flag read from either of those would come out false.
                 EXPECT_TRUE(r.flag);
             }),
        ok("proc_resist", 0x260, out().u64(1).u64(2).u32(3).u8(4).bytes, PK::ProcResist, EK::ProcResist),
        ok("immune", 0x263, out().u64(1).u64(2).u32(3).u8(4).bytes, PK::SpellOrDamageImmune, EK::SpellOrDamageImmune),
        ok("dispel_failed_consumes_tail", 0x262, out().u64(1).u64(2).u32(10).u32(11).u32(12).u16(0).bytes,
             PK::DispelFailed, EK::DispelFailed,
             [](const ServerPacket& p) { EXPECT_EQ(rec<combat::DispelFailed>(p).spells, (std::vector<uint32_t>{10, 11, 12})); },
             0, false),
        ok("dispel_log", 0x27B, out().packed_guid(1).packed_guid(2).u32(2).u32(10).u32(11).bytes, PK::SpellDispelLog,
             EK::SpellDispelLog),
        ok("insta_kill", 0x32F, out().u64(1).u32(2).bytes, PK::SpellInstaKillLog, EK::SpellInstaKillLog)),
    case_name);

}  // namespace
}  // namespace quarnel_protocol::messages
