// Spell, spellbook, cooldown and action-button messages: a table of cases through the dispatch and the
// decoder.
#include <gtest/gtest.h>

#include <array>

#include "quarnel_protocol/messages/spells.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// A spell-go body with cast flags `cast_flags`, the given misses and a target block.
Bytes spell_go(uint16_t cast_flags, std::vector<std::pair<uint64_t, uint8_t>> misses, const Bytes& targets,
               bool ammo = false) {
    auto o = out();
    // The second GUID is written as 0, the spell is 133, and there is one hit, 0x66. The miss
    // count is a single byte, so a caller can pass at most 255 misses.
    o.packed_guid(0x55).packed_guid(0).u32(133).u16(cast_flags).u8(1).u64(0x66).u8(uint8_t(misses.size()));
    for (auto [g, reason] : misses) {
        o.u64(g).u8(reason);
        // Reason 11 is followed by one extra byte. The reader has to take it too, or the misses
        // after it and the target block would be read one byte off.
        if (reason == 11) o.u8(0);
    }
    // The target block has no length in front. It starts with its own 16-bit mask, which tells the
    // reader what follows.
    o.raw(targets);
    // The ammo words are not tied to cast_flags here: a caller that wants them read has to pass
    // 0x20 in the flags as well as true.
    if (ammo) o.u32(5000).u32(0);
    return o.bytes;
}

// Builds n words that are zero except for the given pairs of index and value. An index must be
// below n, since the vector's subscript does not check it.
Bytes words(size_t n, std::vector<std::pair<size_t, uint32_t>> set) {
    std::vector<uint32_t> w(n, 0);
    for (auto [i, v] : set) w[i] = v;
    auto o = out();
    for (uint32_t v : w) o.u32(v);
    return o.bytes;
}

Bytes cast_result(uint8_t status, size_t tail) {
    auto o = out();
    o.u32(116).u8(status);
    // The tail bytes count up from 1, so a value shows which bytes it came from: the first is the
    // reason, and the next four, 2 3 4 5, read as the little-endian word 0x05040302.
    for (size_t i = 0; i < tail; ++i) o.u8(uint8_t(i + 1));
    return o.bytes;
}

class SpellsFamily : public testing::TestWithParam<Case> {};
TEST_P(SpellsFamily, Reads) { run_case(GetParam()); }

// Several rows mark the edges of a length. A cast failure needs its reason byte, while the extra
// word may be missing. Action buttons may be an empty body, but 5 bytes is not a whole number of
// words and fails. The shortest spellbook is 1 + 2 + 2 = 5 bytes, a byte and two zero counts. A
// spell count of 0xFFFF with a single 16-bit value behind it must fail. The learned spell
// 0x00010005 keeps only its low 16 bits, 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpellsFamily,
    testing::Values(
        ok("go_unit_target_and_misses", 0x132, spell_go(0, {{7, 11}, {8, 2}}, out().u16(0x0002).packed_guid(0x99).bytes),
           PK::SpellGo, EK::SpellGo,
           [](const ServerPacket& p) {
               auto& r = rec<spells::SpellGo>(p);
               EXPECT_EQ(r.targets.unit, 0x99u);
               EXPECT_FALSE(r.targets.game_object);
               ASSERT_EQ(r.misses.size(), 2u);
               // The first miss has reason 11 and so an extra byte; GUID 8 comes out right only if
               // that byte was skipped.
               EXPECT_EQ(r.misses[1].guid, 8u);
               EXPECT_EQ(r.hits, (std::vector<uint64_t>{0x66}));
           }),
        ok("go_object_target", 0x132, spell_go(0, {}, out().u16(0x0800).packed_guid(0x98).bytes), PK::SpellGo,
           EK::SpellGo, [](const ServerPacket& p) { EXPECT_EQ(rec<spells::SpellGo>(p).targets.game_object, 0x98u); }),
        ok("go_unit_wins_over_object", 0x132, spell_go(0, {}, out().u16(0x0802).packed_guid(0x98).bytes), PK::SpellGo,
           EK::SpellGo,
           [](const ServerPacket& p) {
               // The mask 0x0802 sets both the unit bit 0x0002 and the object bit 0x0800, yet only
               // one GUID is on the wire. It goes to the unit, and the object stays empty.
               EXPECT_EQ(rec<spells::SpellGo>(p).targets.unit, 0x98u);
               EXPECT_FALSE(rec<spells::SpellGo>(p).targets.game_object);
           }),
        ok("go_guid_kept_nowhere", 0x132, spell_go(0, {}, out().u16(0x8000).packed_guid(0x98).bytes), PK::SpellGo,
           EK::SpellGo,
           [](const ServerPacket& p) {
               // With the mask 0x8000 a packed GUID follows, but neither field may receive it.
               EXPECT_FALSE(rec<spells::SpellGo>(p).targets.unit);
               EXPECT_FALSE(rec<spells::SpellGo>(p).targets.game_object);
           }),
        ok("go_source_then_destination", 0x132, spell_go(0x20, {}, out().u16(0x0060).vec3(9, 9, 9).vec3(1, 2, 3).bytes, true),
           PK::SpellGo, EK::SpellGo,
           [](const ServerPacket& p) {
               auto& r = rec<spells::SpellGo>(p);
               // The mask 0x0060 announces two positions, the source first. The source is (9, 9,
               // 9), so mixing up the two would show here.
               EXPECT_EQ(r.targets.destination, (Vector3d{1, 2, 3}));
               // The ammo follows the target block, so 5000 also shows that both positions were
               // consumed in full.
               EXPECT_EQ(r.ammo, 5000u);
           }),
        bad("go_ammo_cut", 0x132, [] {
            Bytes b = spell_go(0x20, {}, out().u16(0).bytes, true);
            // Takes away the second ammo word and leaves the first, 5000, in place. Half of the
            // pair is not enough for a body with flag 0x20.
            b.resize(b.size() - 4);
            return b;
        }()),
        ok("start", 0x131, out().packed_guid(1).packed_guid(2).u32(3).u16(0).u32(1500).u16(0x0002).packed_guid(9).bytes,
           PK::SpellStart, EK::SpellStart,
           [](const ServerPacket& p) { EXPECT_EQ(rec<spells::SpellStart>(p).cast_time_ms, 1500u); }),
        ok("cast_success", 0x130, cast_result(0, 0), PK::CastResult, EK::CastResult,
           [](const ServerPacket& p) { EXPECT_TRUE(rec<spells::CastResult>(p).success); }, 0, false),
        bad("cast_failure_without_reason", 0x130, cast_result(2, 0)),
        ok("cast_failure_without_extra", 0x130, cast_result(2, 1), PK::CastResult, EK::CastResult,
           [](const ServerPacket& p) {
               auto& r = rec<spells::CastResult>(p);
               EXPECT_FALSE(r.success);
               // The tail is one byte, the reason 1, and the body ends there, so the extra word is
               // absent rather than zero.
               EXPECT_EQ(r.reason, 1);
               EXPECT_FALSE(r.extra);
           }),
        ok("cast_failure_with_extra", 0x130, cast_result(2, 5), PK::CastResult, EK::CastResult,
           [](const ServerPacket& p) { EXPECT_EQ(rec<spells::CastResult>(p).extra, 0x05040302u); }, 0, false),
        ok("cast_failure_consumes_all", 0x130, cast_result(2, 9), PK::CastResult, EK::CastResult, {}, 0, false),
        ok("learned_low_16_bits", 0x12B, out().u32(0x00010005).bytes, PK::LearnedSpell, EK::SpellLearned,
           [](const ServerPacket& p) { EXPECT_EQ(rec<spells::LearnedSpell>(p).spell, 5); }),
        ok("removed", 0x203, out().u16(9).bytes, PK::RemovedSpell, EK::SpellRemoved),
        ok("superceded", 0x12C, out().u16(1).u16(2).bytes, PK::SupercededSpell, EK::SpellSuperceded),
        ok("action_buttons_one_filled", 0x129, words(120, {{3, 0x40000085}}), PK::ActionButtons, EK::ActionButtons,
           [](const ServerPacket& p) {
               auto& r = rec<spells::ActionButtons>(p);
               // Of the 120 words only the one at index 3 is not zero, and zero words give no
               // button.
               ASSERT_EQ(r.buttons.size(), 1u);
               EXPECT_EQ(r.buttons[0].slot, 3);
               // The top byte of the word is the type and the rest is the action: 0x40000085
               // splits into 0x40 and 0x85. The slot is the index of the word, not part of its
               // value.
               EXPECT_EQ(r.buttons[0].type, 0x40);
               EXPECT_EQ(r.buttons[0].action, 0x85u);
           }),
        // every word from index 255 on goes to slot 255, in index order
        ok("action_buttons_past_255_on_the_last_slot", 0x129,
           words(300, {{254, 0x01000007}, {255, 0x01000001}, {256, 0x01000002}, {299, 0x02000003}}), PK::ActionButtons,
           EK::ActionButtons,
           [](const ServerPacket& p) {
               auto& r = rec<spells::ActionButtons>(p);
               ASSERT_EQ(r.buttons.size(), 4u);
               // Slot, type and action for the words at 254, 255, 256 and 299. The last three
               // share slot 255 and are all kept, none replacing another.
               const std::vector<std::array<uint32_t, 3>> want = {{254, 1, 7}, {255, 1, 1}, {255, 1, 2}, {255, 2, 3}};
               for (size_t i = 0; i < want.size(); ++i)
                   EXPECT_EQ((std::array<uint32_t, 3>{r.buttons[i].slot, r.buttons[i].type, r.buttons[i].action}), want[i])
                       << i;
           }),
        ok("action_buttons_empty", 0x129, {}, PK::ActionButtons, EK::ActionButtons),
        bad("action_buttons_ragged", 0x129, Bytes{1, 2, 3, 4, 5}),
        ok("initial_spells_empty_is_5_bytes", 0x12A, out().u8(0).u16(0).u16(0).bytes, PK::InitialSpells, EK::SpellBook),
        ok("initial_spells", 0x12A, out().u8(0).u16(2).u16(10).u16(0).u16(11).u16(0).u16(1).u16(10).u16(0).u16(3).u32(1000).u32(0).bytes,
           PK::InitialSpells, EK::SpellBook,
           [](const ServerPacket& p) {
               auto& r = rec<spells::InitialSpells>(p);
               // A spell takes two 16-bit values, the id and one more that is 0 here. Without
               // stepping over the second, the list would read 10, 0.
               EXPECT_EQ(r.spells, (std::vector<uint16_t>{10, 11}));
               ASSERT_EQ(r.cooldowns.size(), 1u);
               // The cooldown entry ends in two 32-bit words, 1000 and 0; this is the first of
               // them.
               EXPECT_EQ(r.cooldowns[0].cooldown_ms, 1000u);
           }),
        bad("initial_spells_hostile_count", 0x12A, out().u8(0).u16(0xFFFF).u16(10).bytes),
        ok("spell_cooldown_pairs", 0x134, out().u64(1).u32(5).u32(100).u32(6).u32(200).bytes, PK::SpellCooldowns,
           EK::SpellCooldowns,
           [](const ServerPacket& p) { EXPECT_EQ(rec<spells::SpellCooldowns>(p).cooldowns.size(), 2u); }),
        ok("item_cooldown", 0x0B0, out().u64(1).u32(2).bytes, PK::ItemCooldown, EK::ItemCooldown),
        ok("cooldown_event", 0x135, out().u32(1).u64(2).bytes, PK::CooldownEvent, EK::CooldownEvent),
        ok("aura_duration", 0x137, out().u8(3).u32(2000).bytes, PK::UpdateAuraDuration, EK::AuraDuration),
        ok("channel_start", 0x139, out().u32(1).u32(2).bytes, PK::ChannelStart, EK::ChannelStart),
        ok("channel_update", 0x13A, out().u32(1).bytes, PK::ChannelUpdate, EK::ChannelUpdate),
        ok("cooldown_cheat", 0x1E1, out().u64(1).bytes, PK::CooldownCheat, EK::CooldownCheat),
        ok("spell_delayed", 0x1E2, out().u64(1).u32(2).bytes, PK::SpellDelayed, EK::SpellDelayed),
        ok("flat_modifier", 0x266, out().u8(1).u8(2).u32(uint32_t(-5)).bytes, PK::SetSpellModifier, EK::SpellModifier,
           [](const ServerPacket& p) {
               // The value travels as the unsigned word 0xFFFFFFFB and must come back signed, as
               // -5.
               EXPECT_EQ(rec<spells::SpellModifier>(p).value, -5);
               // The flat and percent bodies have the same layout and give the same packet kind,
               // so the opcode alone tells them apart: 0x266 is flat, 0x267 percent. The packet's
               // name keeps that difference too.
               EXPECT_FALSE(rec<spells::SpellModifier>(p).percent);
               EXPECT_EQ(p.name(), "SMSG_SET_FLAT_SPELL_MODIFIER");
           }),
        ok("pct_modifier", 0x267, out().u8(1).u8(2).u32(5).bytes, PK::SetSpellModifier, EK::SpellModifier,
           [](const ServerPacket& p) { EXPECT_EQ(p.name(), "SMSG_SET_PCT_SPELL_MODIFIER"); }),
        ok("chain_targets", 0x330, out().u64(1).u32(2).u32(2).u64(3).u64(4).bytes, PK::SpellUpdateChainTargets,
           EK::SpellChainTargets)),
    case_name);

// Checks the step after parsing, where the two leading GUIDs of a spell-go become the caster and
// the source item of the event.
TEST(SpellsDecode, SpellGoCasterFallsBackToTheFirstGuid) {
    auto p = parse::parse_server(0x132, spell_go(0, {}, out().u16(0).bytes));
    ASSERT_TRUE(p);
    // The packet is moved into the decoder, so p must not be used after this line.
    auto e = events::decode::decode(std::move(*p));
    ASSERT_EQ(e.size(), 1u);
    auto* go = e[0].get<events::SpellGo>();
    ASSERT_TRUE(go);
    // spell_go writes 0 as the second GUID, so the caster is taken from the first, 0x55, and no
    // source item is reported.
    EXPECT_EQ(go->caster, 0x55u);
    EXPECT_FALSE(go->source_item);
    // a distinct second GUID makes the first the source item
    auto b = out().packed_guid(0x55).packed_guid(0x77).u32(1).u16(0).u8(0).u8(0).u16(0).bytes;
    // This body is written by hand because spell_go cannot set the second GUID. It also has no
    // hits, no misses and an empty target mask.
    auto q = parse::parse_server(0x132, b);
    ASSERT_TRUE(q);
    auto f = events::decode::decode(std::move(*q));
    EXPECT_EQ(f.at(0).get<events::SpellGo>()->caster, 0x77u);
    EXPECT_EQ(f.at(0).get<events::SpellGo>()->source_item, 0x55u);
}

}  // namespace
}  // namespace quarnel_protocol::messages
