// The server message families, one table of cases each: hand-built bodies through the dispatch and
// the decoder. Every good body is also tried one byte short, which must fail unless the case says the
// reader stops quietly.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/group.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/spells.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_protocol::messages {
namespace {

namespace fx = quarnel_fixtures::world;
using events::SessionEventKind;
using fx::Bytes;
using packet::PacketKind;
using packet::ServerPacket;
using EK = SessionEventKind;
using PK = PacketKind;

// One row of a family table. The `kind` field selects the path in run_case: when it is set the
// body must parse and go on through the decoder, when it is absent only the failure text matters
// and `event`, `check`, `unread` and `short_fails` are not looked at.
struct Case {
    // Becomes the last part of the generated test name through case_name, so it must be unique
    // within its table and hold just letters, digits and underscores, or GoogleTest rejects the
    // suite.
    std::string name;
    // Travels beside the body, not inside it. The same bytes can mean different things under two
    // opcodes, as the flat and percent modifier cases show.
    uint16_t opcode = 0;
    // The payload alone, without any opcode or size header. Cases build it with fx::Out, or as raw
    // bytes where the values do not matter.
    Bytes body;
    // Absent: the body must fail, with `error` in its text.
    std::optional<PacketKind> kind;
    std::optional<SessionEventKind> event;  // the first event; absent: no event at all
    // Looks into the parsed record and may be empty. Setting it also makes run_case demand that
    // the first event carries a payload.
    std::function<void(const ServerPacket&)> check;
    // How many bytes the reader is expected to leave at the end of the body. Zero means the whole
    // body was consumed, which is how a case proves that skipped fields were really read past.
    uint64_t unread = 0;
    // Searched for as a substring of the error text, so a case may give just the telling part. The
    // default is the text expected when a body ends before a field or a counted list is complete.
    std::string error = "failed to fill whole buffer";
    // Set to false for bodies whose shorter form is also legal, for example when the length
    // decides whether a trailing field exists.
    bool short_fails = true;
};

// Builds a row that must parse. `kind` is a plain value here, so the row cannot slip into the
// failure path by accident. `unread` comes before `short_fails`, so a row that turns off the short
// check has to spell out its unread count too, usually as `{}, 0, false`.
Case ok(std::string name, uint16_t opcode, Bytes body, PacketKind kind, std::optional<SessionEventKind> event,
        std::function<void(const ServerPacket&)> check = {}, uint64_t unread = 0, bool short_fails = true) {
    Case c;
    c.name = std::move(name);
    c.opcode = opcode;
    c.body = std::move(body);
    c.kind = kind;
    c.event = event;
    c.check = std::move(check);
    c.unread = unread;
    c.short_fails = short_fails;
    return c;
}
// Builds a row that must be refused. It leaves `kind` unset, which is the switch run_case tests.
// The default error suits truncated bodies and counts far larger than the bytes that follow;
// readers with their own message, such as an unknown type, need the text passed in.
Case bad(std::string name, uint16_t opcode, Bytes body, std::string error = "failed to fill whole buffer") {
    Case c;
    c.name = std::move(name);
    c.opcode = opcode;
    c.body = std::move(body);
    c.error = std::move(error);
    return c;
}

// GoogleTest prints the parameter when a case fails. With this overload it shows the case name;
// without it the struct would be dumped as raw bytes. It has to stay in the namespace of Case to
// be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Fetches the typed record out of a packet for a check. On a type mismatch it records a failure
// and hands back a default-built record, so the check can go on reading fields without following a
// null pointer. T must therefore be default-constructible.
template <class T>
const T& rec(const ServerPacket& p) {
    // Static because a reference to it is returned; a local object would be gone by the time the
    // caller reads it.
    static const T none{};
    const T* r = p.get<T>();
    // This has to be EXPECT and not ASSERT: the fatal form returns without a value, which does not
    // compile in a function that returns a reference.
    EXPECT_NE(r, nullptr) << "record of the wrong type";
    return r ? *r : none;
}

// The single test body behind each family. It parses, compares kind and unread count, runs the
// case's own check, decodes, and finally retries with one byte removed. It returns void, which the
// fatal ASSERT macros need in order to leave early.
void run_case(const Case& c) {
    // The variant with the tail yields a pair: the packet, and the number of bytes the reader did
    // not consume.
    auto r = parse::parse_server_with_tail(c.opcode, c.body);
    if (!c.kind) {
        // A body that parsed unexpectedly has no error to inspect, so this must stop the case
        // before the error text is read. The streamed kind name is evaluated only on that failure,
        // when `r` does hold a value.
        ASSERT_FALSE(r) << "parsed as " << packet::kind_name(r->first.kind());
        EXPECT_NE(r.error().text.find(c.error), std::string::npos) << r.error().text;
        return;
    }
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_EQ(r->first.kind(), *c.kind) << packet::kind_name(r->first.kind());
    EXPECT_EQ(r->second, c.unread);
    // Must run before the decode step, which takes the packet by move and leaves nothing
    // dependable to check. A fatal assertion inside the check leaves just the check; the rest of
    // this function still runs.
    if (c.check) c.check(r->first);
    auto events = events::decode::decode(std::move(r->first));
    // The first event is compared by kind and later ones are not looked at. Tests that need the
    // exact number of events, such as SpellGoCasterFallsBackToTheFirstGuid, call the decoder
    // themselves.
    if (c.event) {
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().kind(), *c.event) << events::to_string(events.front().kind());
        // A row with a check has fields worth carrying, so its event must have a payload. A row
        // without one passes here either way, which lets payload-free notices share the table.
        EXPECT_TRUE(events.front().has_payload() || !c.check);
    } else {
        // Some packets are read but deliberately produce nothing: the inventory result with code
        // 0, the inspect reply and the hidden taxi map are listed with no event.
        EXPECT_TRUE(events.empty());
    }
    // The empty test guards the iterator arithmetic below: `end() - 1` on an empty body would be
    // undefined. Rows with empty bodies, such as the ready check request, therefore get no short
    // run.
    if (c.short_fails && !c.body.empty()) {
        Bytes cut(c.body.begin(), c.body.end() - 1);
        // Here only failure matters, not the wording, so the plain parser is enough. The cut
        // removes a byte from the last field, so a reader that never touches that field would
        // still parse and be caught.
        auto s = parse::parse_server(c.opcode, cut);
        EXPECT_FALSE(s) << "one byte short still parsed";
    }
}

// Gives each generated test a readable name in place of its index, so one row can be picked with a
// test filter.
std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Starts an empty body. The writer calls chain, and the finished buffer is taken from `.bytes` at
// the end of the chain.
fx::Out out() { return fx::Out{}; }

// ---- combat and the combat log ----

Bytes attacker_state(uint32_t damage, std::vector<std::array<uint32_t, 3>> parts, uint32_t state, uint32_t blocked) {
    // Builds a melee blow with the given sub-damage parts. Attacker 0x10, victim 0x20 and spell 77
    // are fixed, so the checks can name them. The part count is written as one byte and taken from
    // the vector, so count and parts agree here.
    auto o = out();
    o.u32(0x22).packed_guid(0x10).packed_guid(0x20).u32(damage).u8(uint8_t(parts.size()));
    // The full damage is repeated in each part instead of being split up. The cases sum only the
    // absorbed and resisted words, so the repeated amount does not disturb them.
    for (auto [school, absorbed, resisted] : parts) o.u32(school).f32(1.0f).u32(damage).u32(absorbed).u32(resisted);
    // The spell id sits between the state and the blocked amount, with a zero word before it.
    // Reading 77 back shows that the parts before it were consumed at the right width.
    o.u32(state).u32(0).u32(77).u32(blocked);
    return o.bytes;
}

// Each family has its own empty fixture so that its table runs under its own suite name and can be
// filtered separately. The parameter is a whole Case.
class CombatFamily : public testing::TestWithParam<Case> {};
// One test body serves the whole table; adding coverage means adding a row, not another test.
TEST_P(CombatFamily, Reads) { run_case(GetParam()); }

// Helpers called in these rows run while the parameter list is built, before the cases themselves
// run, so they must not depend on state set up by a test.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombatFamily,
    testing::Values(
        ok("blocked_blow_is_victim_state_5", 0x14A, attacker_state(0, {}, 1, 30), PK::AttackerStateUpdate,
             EK::AttackerState,
             [](const ServerPacket& p) {
                 // The wire says state 1, yet with zero damage and 30 blocked the reader reports
                 // 5. The next two rows change one input each, damage 7 or blocked 0, and the
                 // state stays 1, so both conditions are needed for the rewrite.
                 auto& r = rec<combat::AttackerState>(p);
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
                 // Two parts, {4, 5, 1} and {2, 7, 2} as school, absorbed and resisted. Absorbed
                 // becomes 5 + 7 = 12 and resisted 1 + 2 = 3.
                 auto& r = rec<combat::AttackerState>(p);
                 EXPECT_EQ(r.absorbed, 12u);
                 EXPECT_EQ(r.resisted, 3u);
                 // The school is not summed or merged: the first part's 4 is kept and the second
                 // part's 2 is ignored. In the row after this one a school of 300, too large for
                 // one byte, is reported as 0 and not cut down to 44.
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
        ok("enchantment_log", 0x1D7, out().u64(1).u64(2).u32(3).u32(4).u8(1).bytes, PK::EnchantmentLog,
             EK::EnchantmentLog),
        ok("party_kill_log", 0x1F5, out().u64(1).u64(2).bytes, PK::PartyKillLog, EK::PartyKillLog),
        ok("environmental_21_bytes", 0x1FC, out().u64(1).u8(2).u32(3).u32(4).u32(5).bytes,
             PK::EnvironmentalDamageLog, EK::EnvironmentalDamageLog),
        ok("miss_plain_entries", 0x24B, out().u32(9).u64(1).u8(0).u32(2).u64(3).u8(1).u64(4).u8(2).bytes,
             PK::SpellLogMiss, EK::SpellLogMiss,
             [](const ServerPacket& p) {
                 // The byte before the count is 0 here, so an entry is a GUID and a reason, 9
                 // bytes. In the extended row below it is 1 and each entry has 8 bytes more.
                 // Checking the second entry catches a wrong entry size, which the first entry
                 // would hide.
                 auto& r = rec<combat::SpellLogMiss>(p);
                 // Fatal, so that the indexed reads below cannot run past a list that came out too
                 // short.
                 ASSERT_EQ(r.misses.size(), 2u);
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
                 // After the two GUIDs and the spell come a tick count of 1 and the aura type 89,
                 // which picks the layout of the words that follow. Type 25 in the next row has no
                 // layout and is refused by name.
                 auto& r = rec<combat::PeriodicAuraLog>(p);
                 ASSERT_EQ(r.ticks.size(), 1u);
                 // The tick is a variant. `std::get` throws if another alternative was stored, and
                 // GoogleTest reports that as a failure, so the line checks the type as well as
                 // the amount.
                 EXPECT_EQ(std::get<combat::tick::Damage>(r.ticks[0]).amount, 10u);
             }),
        bad("periodic_unknown_aura", 0x24E, out().packed_guid(1).packed_guid(2).u32(3).u32(1).u32(25).u32(10).bytes, "unknown aura type 25"),
        ok("execute_unknown_effect_without_targets", 0x24C, out().packed_guid(1).u32(5).u32(1).u32(2).u32(0).bytes,
             PK::SpellLogExecute, EK::SpellLogExecute,
             [](const ServerPacket& p) {
                 // Effect 2 has no known entry layout, but with zero targets there is nothing to
                 // read, so the packet is accepted. The next row gives the same effect one target
                 // and must fail with the effect number in the text.
                 auto& r = rec<combat::SpellLogExecute>(p);
                 ASSERT_EQ(r.effects.size(), 1u);
                 EXPECT_TRUE(r.effects[0].entries.empty());
             }),
        bad("execute_unknown_effect_with_target", 0x24C, out().packed_guid(1).u32(5).u32(1).u32(2).u32(1).u64(9).bytes, "unknown effect 2"),
        ok("execute_target_only", 0x24C, out().packed_guid(1).u32(5).u32(2).u32(88).u32(1).u64(9).u32(8).u32(1).u64(7).u32(3).u32(1).f32(0.5f).bytes,
             PK::SpellLogExecute, EK::SpellLogExecute,
             [](const ServerPacket& p) {
                 // Two effects of different shape in one packet: 88 stores a bare target, 8 stores
                 // a target, an amount of 3, a power type of 1 and a float. If the first entry
                 // were read at the wrong size, the second effect would not line up.
                 auto& r = rec<combat::SpellLogExecute>(p);
                 ASSERT_EQ(r.effects.size(), 2u);
                 EXPECT_EQ(std::get<combat::exec::TargetOnly>(r.effects[0].entries.at(0)).target, 9u);
                 EXPECT_EQ(std::get<combat::exec::PowerDrain>(r.effects[1].entries.at(0)).power_type, 1u);
             }),
        ok("damage_shield", 0x24F, out().u64(1).u64(2).u32(3).u32(4).bytes, PK::SpellDamageShield, EK::DamageShield),
        ok("spell_damage_28_bytes", 0x250,
             out().packed_guid(1).packed_guid(2).u32(3).u32(4).u8(5).u32(6).u32(7).u8(1).u8(0).u32(8).u32(9).u8(0).bytes,
             PK::SpellNonMeleeDamageLog, EK::SpellDamageLog,
             [](const ServerPacket& p) {
                 // The 28 in the name is the part after the two packed GUIDs: 4 + 4 + 1 + 4 + 4 +
                 // 1 + 1 + 4 + 4 + 1. The values 8 and 9 are distinct neighbours, so swapping the
                 // blocked amount and the hit info would show.
                 auto& r = rec<combat::SpellDamageLog>(p);
                 EXPECT_EQ(r.blocked, 8u);
                 EXPECT_EQ(r.hit_info, 9u);
                 // Of the three single bytes in the second half of the body only the first is 1,
                 // so a reader that took the flag from one of the others would see false.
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

// ---- spells, spellbook, cooldowns and the action bar ----

// A spell-go body with cast flags `cast_flags`, the given misses and a target block.
Bytes spell_go(uint16_t cast_flags, std::vector<std::pair<uint64_t, uint8_t>> misses, const Bytes& targets,
               bool ammo = false) {
    // Writes the first GUID as 0x55 and the second as 0, then spell 133, the flags, one hit on
    // 0x66 and the misses. Cases that need two real GUIDs cannot use this helper and build the
    // body by hand.
    auto o = out();
    o.packed_guid(0x55).packed_guid(0).u32(133).u16(cast_flags).u8(1).u64(0x66).u8(uint8_t(misses.size()));
    for (auto [g, reason] : misses) {
        o.u64(g).u8(reason);
        // Reason 11 is followed by one more byte and other reasons are not. The misses {7, 11} and
        // {8, 2} rely on this: the second GUID reads as 8 only if the reader consumes that extra
        // byte.
        if (reason == 11) o.u8(0);
    }
    o.raw(targets);
    // The ammo pair goes after the target block. Nothing here links it to the flags, so a caller
    // that asks for ammo must also pass 0x20 in `cast_flags`, as the rows below do.
    if (ammo) o.u32(5000).u32(0);
    return o.bytes;
}

// Makes a body of `n` little words, zero except for the given (index, value) pairs. Indexes are
// not checked, so each must be below `n`; a repeated index keeps the last value.
Bytes words(size_t n, std::vector<std::pair<size_t, uint32_t>> set) {
    std::vector<uint32_t> w(n, 0);
    for (auto [i, v] : set) w[i] = v;
    auto o = out();
    for (uint32_t v : w) o.u32(v);
    return o.bytes;
}

// A cast result for spell 116 with `tail` bytes after the status. The tail counts up from 1, so
// the value read back shows which bytes were used: a tail of 5 is 01 02 03 04 05, giving reason 1
// and the extra word 0x05040302.
Bytes cast_result(uint8_t status, size_t tail) {
    auto o = out();
    o.u32(116).u8(status);
    for (size_t i = 0; i < tail; ++i) o.u8(uint8_t(i + 1));
    return o.bytes;
}

class SpellsFamily : public testing::TestWithParam<Case> {};
// Shares run_case with the other families, so each accepted spell body also passes through the
// decoder and, unless its row opts out, the one-byte-short attempt.
TEST_P(SpellsFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SpellsFamily,
    testing::Values(
        ok("go_unit_target_and_misses", 0x132, spell_go(0, {{7, 11}, {8, 2}}, out().u16(0x0002).packed_guid(0x99).bytes),
           PK::SpellGo, EK::SpellGo,
           [](const ServerPacket& p) {
               // The target block starts with a 16-bit mask, and 0x0002 followed by a packed GUID
               // stands for a unit target. The GUID must land in `unit` while `game_object` stays
               // unset.
               auto& r = rec<spells::SpellGo>(p);
               EXPECT_EQ(r.targets.unit, 0x99u);
               EXPECT_FALSE(r.targets.game_object);
               // Both misses must survive even though the first is one byte longer on the wire
               // than the second.
               ASSERT_EQ(r.misses.size(), 2u);
               EXPECT_EQ(r.misses[1].guid, 8u);
               // The hit list is written before the misses, so 0x66 here shows that hits and
               // misses are kept apart.
               EXPECT_EQ(r.hits, (std::vector<uint64_t>{0x66}));
           }),
        ok("go_object_target", 0x132, spell_go(0, {}, out().u16(0x0800).packed_guid(0x98).bytes), PK::SpellGo,
           EK::SpellGo, [](const ServerPacket& p) { EXPECT_EQ(rec<spells::SpellGo>(p).targets.game_object, 0x98u); }),
        ok("go_unit_wins_over_object", 0x132, spell_go(0, {}, out().u16(0x0802).packed_guid(0x98).bytes), PK::SpellGo,
           EK::SpellGo,
           [](const ServerPacket& p) {
               // The mask 0x0802 sets both the unit bit and the object bit, but the body holds
               // just one GUID. It goes to the unit. Reading one GUID per bit would run off the
               // end of the body.
               EXPECT_EQ(rec<spells::SpellGo>(p).targets.unit, 0x98u);
               EXPECT_FALSE(rec<spells::SpellGo>(p).targets.game_object);
           }),
        ok("go_guid_kept_nowhere", 0x132, spell_go(0, {}, out().u16(0x8000).packed_guid(0x98).bytes), PK::SpellGo,
           EK::SpellGo,
           [](const ServerPacket& p) {
               // Mask 0x8000 also announces a GUID, but no field keeps it. The row expects zero
               // unread bytes, so the GUID must still be read past; leaving it would put any later
               // field out of step.
               EXPECT_FALSE(rec<spells::SpellGo>(p).targets.unit);
               EXPECT_FALSE(rec<spells::SpellGo>(p).targets.game_object);
           }),
        ok("go_source_then_destination", 0x132, spell_go(0x20, {}, out().u16(0x0060).vec3(9, 9, 9).vec3(1, 2, 3).bytes, true),
           PK::SpellGo, EK::SpellGo,
           [](const ServerPacket& p) {
               // Mask 0x0060 carries two positions, source first. The source is written as 9, 9, 9
               // and the destination as 1, 2, 3, so reading them in the wrong order or taking the
               // first as the destination fails here.
               auto& r = rec<spells::SpellGo>(p);
               EXPECT_EQ(r.targets.destination, (Vector3d{1, 2, 3}));
               // Cast flag 0x20 brings in the ammo words after the targets. Reading 5000 also
               // confirms that both 12-byte positions were consumed.
               EXPECT_EQ(r.ammo, 5000u);
           }),
        bad("go_ammo_cut", 0x132, [] {
            // Drops the second ammo word and keeps the first. The flag promises both, so a reader
            // content with the first word alone would wrongly accept this body.
            Bytes b = spell_go(0x20, {}, out().u16(0).bytes, true);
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
               // With a failure status a reason byte is required, as the row before this shows,
               // while the extra word is optional. One tail byte therefore gives reason 1 and no
               // extra.
               auto& r = rec<spells::CastResult>(p);
               EXPECT_FALSE(r.success);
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
               // Word 3 is 0x40000085: the top byte 0x40 is the type and the low 24 bits, 0x85,
               // are the action. The other 119 words are zero and are dropped, which is why one
               // button remains and its slot number must be stored with it.
               auto& r = rec<spells::ActionButtons>(p);
               ASSERT_EQ(r.buttons.size(), 1u);
               EXPECT_EQ(r.buttons[0].slot, 3);
               EXPECT_EQ(r.buttons[0].type, 0x40);
               EXPECT_EQ(r.buttons[0].action, 0x85u);
           }),
        // words past slot 255 are reported as unread, not folded onto slot 255
        ok("action_buttons_past_255_unread", 0x129, words(300, {{255, 0x01000001}, {256, 0x01000002}, {299, 0x01000003}}),
           PK::ActionButtons, EK::ActionButtons,
           [](const ServerPacket& p) {
               // Of 300 words, indexes 0 to 255 are read. Word 255 is kept, while 256 and 299 stay
               // in the tail, which gives 44 words or 176 bytes unread. A slot number narrowed to
               // one byte would otherwise make word 256 look like slot 0.
               auto& r = rec<spells::ActionButtons>(p);
               ASSERT_EQ(r.buttons.size(), 1u);
               EXPECT_EQ(r.buttons[0].slot, 255);
               EXPECT_EQ(r.buttons[0].action, 1u);
           },
           44 * 4),
        ok("action_buttons_empty", 0x129, {}, PK::ActionButtons, EK::ActionButtons),
        bad("action_buttons_ragged", 0x129, Bytes{1, 2, 3, 4, 5}),
        ok("initial_spells_empty_is_5_bytes", 0x12A, out().u8(0).u16(0).u16(0).bytes, PK::InitialSpells, EK::SpellBook),
        ok("initial_spells", 0x12A, out().u8(0).u16(2).u16(10).u16(0).u16(11).u16(0).u16(1).u16(10).u16(0).u16(3).u32(1000).u32(0).bytes,
           PK::InitialSpells, EK::SpellBook,
           [](const ServerPacket& p) {
               // Each spell is an id followed by a second 16-bit word that is not kept, so the ids
               // 10 and 11 come out without the zeros between them. The cooldown count follows
               // directly after the spells.
               auto& r = rec<spells::InitialSpells>(p);
               EXPECT_EQ(r.spells, (std::vector<uint16_t>{10, 11}));
               ASSERT_EQ(r.cooldowns.size(), 1u);
               // The cooldown entry holds three 16-bit words and then two 32-bit ones, 1000 and 0.
               // Picking up 1000 shows that the first of the two is used.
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
               // The value is signed: -5 is written as its unsigned 32-bit pattern and must come
               // back negative.
               EXPECT_EQ(rec<spells::SpellModifier>(p).value, -5);
               // Opcodes 0x266 and 0x267 share one packet kind and one record. The difference is
               // kept in `percent` and in the packet name, so a consumer that looks at the kind
               // alone cannot tell the two apart.
               EXPECT_FALSE(rec<spells::SpellModifier>(p).percent);
               EXPECT_EQ(p.name(), "SMSG_SET_FLAT_SPELL_MODIFIER");
           }),
        ok("pct_modifier", 0x267, out().u8(1).u8(2).u32(5).bytes, PK::SetSpellModifier, EK::SpellModifier,
           [](const ServerPacket& p) { EXPECT_EQ(p.name(), "SMSG_SET_PCT_SPELL_MODIFIER"); }),
        ok("chain_targets", 0x330, out().u64(1).u32(2).u32(2).u64(3).u64(4).bytes, PK::SpellUpdateChainTargets,
           EK::SpellChainTargets)),
    case_name);

// The caster and the source item depend on both GUIDs at the head of the packet, and the choice is
// made on the way to the event, so this test inspects the decoded event and not the record.
TEST(SpellsDecode, SpellGoCasterFallsBackToTheFirstGuid) {
    auto p = parse::parse_server(0x132, spell_go(0, {}, out().u16(0).bytes));
    ASSERT_TRUE(p);
    // The packet is moved into the decoder, so `p` must not be read after this line.
    auto e = events::decode::decode(std::move(*p));
    // Also pins the number of events to one, which the family tables do not do.
    ASSERT_EQ(e.size(), 1u);
    auto* go = e[0].get<events::SpellGo>();
    ASSERT_TRUE(go);
    // The second GUID is 0 in a body from spell_go, so the first, 0x55, is reported as the caster
    // and no source item is given.
    EXPECT_EQ(go->caster, 0x55u);
    EXPECT_FALSE(go->source_item);
    // a distinct second GUID makes the first the source item
    auto b = out().packed_guid(0x55).packed_guid(0x77).u32(1).u16(0).u8(0).u8(0).u16(0).bytes;
    // The hit and miss counts are both zero in this body, so it also covers a cast that touched
    // nobody.
    auto q = parse::parse_server(0x132, b);
    ASSERT_TRUE(q);
    auto f = events::decode::decode(std::move(*q));
    // With 0x55 and 0x77 both present and different, the second GUID is the caster. The first then
    // moves over to the source item, checked on the next line.
    EXPECT_EQ(f.at(0).get<events::SpellGo>()->caster, 0x77u);
    EXPECT_EQ(f.at(0).get<events::SpellGo>()->source_item, 0x55u);
}

// ---- pets, stable, duels, honour and battlegrounds ----

// A pet-spells body with one spell and a cooldown block of `count` entries of `entry` bytes each,
// after `pad` extra bytes.
Bytes pet_spells(uint8_t count, size_t entry, size_t pad) {
    // The layout is not marked in the body; a reader has to work it out from the count and the
    // bytes left after it. That is why both the entry size and the padding are parameters.
    auto o = out();
    o.u64(0x42).u32(1).u32(2);
    // Ten action bar words whose low bits equal their position, so a check can tell from the value
    // which word it got.
    for (uint32_t i = 0; i < 10; ++i) o.u32(0x01000000 | i);
    o.u8(1).u32(0xC1000085).u8(count);
    // The filler is 0xEE so that a pad byte mistaken for part of an entry would give a plainly
    // wrong spell id.
    for (size_t i = 0; i < pad; ++i) o.u8(0xEE);
    for (uint8_t i = 0; i < count; ++i) {
        // The two layouts differ in the width of the spell id. A wide entry is 4 + 2 + 4 + 4 = 14
        // bytes and a narrow one 2 + 2 + 4 + 4 = 12. Any `entry` other than 14 writes the narrow
        // form.
        if (entry == 14) o.u32(100 + i);
        else o.u16(uint16_t(100 + i));
        o.u16(7).u32(1000).u32(2000);
    }
    return o.bytes;
}

// Builds the queue status in its different lengths. Up to the status word it is 4 + 4 + 1 + 4 + 4
// = 17 bytes, and each extra word adds 4, which gives the 17, 21 and 25 bytes in the case names.
Bytes bf_status(uint32_t map, uint32_t status, size_t extra_words) {
    auto o = out();
    o.u32(1).u32(map);
    // A zero map means there is nothing more to say, so the packet ends after 8 bytes and the
    // remaining parameters are ignored.
    if (map == 0) return o.bytes;
    o.u8(2).u32(3).u32(status);
    // Extra words count up from 10, so the join time in the ready case reads as 10, the first word
    // after the status.
    for (size_t i = 0; i < extra_words; ++i) o.u32(uint32_t(10 + i));
    return o.bytes;
}

class PvpFamily : public testing::TestWithParam<Case> {};
// The pet and battleground rows vary in length more than other families do, so several of them
// switch off the one-byte-short attempt.
TEST_P(PvpFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PvpFamily,
    testing::Values(
        ok("pet_spells_guid_only", 0x179, out().u64(0x42).bytes, PK::PetSpells, EK::PetSpells,
           [](const ServerPacket& p) {
               // A body of just the GUID is a complete packet with everything else empty. The next
               // row adds one byte and must fail: past the GUID the full layout is required.
               auto& r = rec<pvp::PetSpells>(p);
               EXPECT_EQ(r.pet, 0x42u);
               EXPECT_TRUE(r.spells.empty());
           },
           0, false),
        bad("pet_spells_9_bytes", 0x179, out().u64(0x42).u8(0).bytes),
        ok("pet_cooldowns_wide_layout", 0x179, pet_spells(2, 14, 1), PK::PetSpells, EK::PetSpells,
           [](const ServerPacket& p) {
               // After the count come one pad byte and two 14-byte entries, 29 bytes in all. Both
               // entries must be found and nothing left unread.
               auto& r = rec<pvp::PetSpells>(p);
               ASSERT_EQ(r.cooldowns.size(), 2u);
               // The second entry is checked because it was written as 100 + 1. With a wrong entry
               // size or a missed pad byte the first might look right by luck, but this one would
               // not.
               EXPECT_EQ(r.cooldowns[1].spell, 101u);
               EXPECT_EQ(r.cooldowns[1].category, 7);
               // The raw word 0xC1000085 still counts as a spell although its two highest bits are
               // set.
               EXPECT_TRUE(r.spells.at(0).is_spell());
               // Slot 9 holds 0x01000009. The action is what remains once the top byte is taken
               // off.
               EXPECT_EQ(r.action_bar[9].action(), 9u);
           },
           // one byte less no longer fits the wide layout and reads as narrow entries
           0, false),
        ok("pet_cooldowns_narrow_layout", 0x179, pet_spells(2, 12, 0), PK::PetSpells, EK::PetSpells,
           [](const ServerPacket& p) {
               // Two 12-byte entries take up exactly the 24 bytes after the count, so the reader
               // must choose the narrow form. The expected values are the same as for the wide
               // form, because only the id width differs.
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
               // The three pets are written with wire slots 0, 1 and 3 and must come out as 0, 0
               // and 2: one is taken off, but 0 stays 0 and does not wrap round to 255.
               auto& r = rec<pvp::ListStabledPets>(p);
               ASSERT_EQ(r.pets.size(), 3u);
               EXPECT_EQ(r.pets[0].slot, 0);
               EXPECT_EQ(r.pets[1].slot, 0);
               EXPECT_EQ(r.pets[2].slot, 2);
               // The names differ in length from nothing else in the entry, so finding "c" third
               // confirms that each terminator was consumed.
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
               // The size adds up as 8 + 1 + 4 + 6 * 2 + 6 * 4 + 1 = 50. The closing 9 is the
               // value the check looks for, since it is reached only if both runs of six have the
               // right width.
               auto o = out();
               o.u64(1).u8(2).u32(3);
               for (int i = 0; i < 6; ++i) o.u16(uint16_t(i));
               for (int i = 0; i < 6; ++i) o.u32(uint32_t(i));
               o.u8(9);
               return o.bytes;
           }(), PK::InspectHonorStats, EK::InspectHonorStats,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::InspectHonorStats>(p).last_byte, 9); }),
        ok("pvp_log_stores_8_statistics", 0x2E0, [] {
               // One finished match with a single row. The row holds a GUID, five words, a
               // statistics count of 10 and then ten values, more than the record will keep.
               auto o = out();
               o.u8(1).u8(0).u32(1).u64(7).u32(1).u32(2).u32(3).u32(4).u32(5).u32(10);
               for (uint32_t i = 0; i < 10; ++i) o.u32(i);
               return o.bytes;
           }(), PK::PvpLogData, EK::PvpLogData,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::PvpLogData>(p);
               // Zero is a real winner value here, so it has to be told apart from a match without
               // a winner.
               EXPECT_EQ(r.winner, 0);
               ASSERT_EQ(r.rows.size(), 1u);
               // Eight of the ten statistics are stored. The row expects no unread bytes, so the
               // last two must be read and dropped; stopping after eight would break any row that
               // follows.
               EXPECT_EQ(r.rows[0].statistics.size(), 8u);
           }),
        bad("pvp_log_hostile_count", 0x2E0, out().u8(0).u32(0xFFFFFFFF).u64(7).bytes),
        ok("bf_list", 0x23D, out().u64(1).u32(489).u8(0).u32(2).u32(7).u32(8).bytes, PK::BattlefieldList,
           EK::BattlefieldList),
        ok("bg_positions_store_40", 0x2E9, [] {
               // Writes 45 positions, five more than the record stores, and then the byte that
               // says whether a carrier follows.
               auto o = out();
               o.u32(45);
               for (uint32_t i = 0; i < 45; ++i) o.u64(i).f32(1).f32(2);
               o.u8(0);
               return o.bytes;
           }(), PK::BattlegroundPlayerPositions, EK::BattlefieldPositions,
           [](const ServerPacket& p) {
               auto& r = rec<pvp::BattlefieldPositions>(p);
               // Storage stops at 40, but all 45 entries must be consumed. If reading stopped at
               // 40, the carrier byte would be taken from the middle of entry 41.
               EXPECT_EQ(r.positions.size(), 40u);
               EXPECT_FALSE(r.carrier);
           }),
        ok("bg_positions_carrier", 0x2E9, out().u32(0).u8(1).u64(9).f32(1).f32(2).bytes,
           PK::BattlegroundPlayerPositions, EK::BattlefieldPositions,
           [](const ServerPacket& p) { EXPECT_EQ(rec<pvp::BattlefieldPositions>(p).carrier->guid, 9u); })),
    case_name);

// Checks the type test by itself, without a packet. The raw word is handed straight to the record.
TEST(PvpRecords, PetActionIsSpellByTheTypeBits) {
    // Four of the five words share the low part 0x85, so the top byte alone decides: 0x01 and 0xC5
    // are spells, 0x00, 0x07 and 0x40 are not. The first element names `std::pair` so that the
    // braced ones after it take the same type.
    for (auto [raw, spell] : {std::pair{0x01000085u, true}, {0xC5000085u, true}, {0x07000002u, false},
                              {0x00000085u, false}, {0x40000085u, false}})
        EXPECT_EQ(pvp::PetActionEntry{raw}.is_spell(), spell) << std::hex << raw;
}

// ---- party and raid ----

class GroupFamily : public testing::TestWithParam<Case> {};
// Covers the member statistics, whose layout depends on a mask, besides the plain party and raid
// notices.
TEST_P(GroupFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupFamily,
    testing::Values(
        ok("stats_health_and_auras", 0x07E, out().packed_guid(7).u32(0x202).u16(500).u32(0x80000001).u16(11).u16(22).bytes,
           PK::PartyMemberStats, EK::PartyMemberStats,
           [](const ServerPacket& p) {
               // The mask 0x202 has bits 1 and 9 set, so just the health and the aura block
               // follow. Fields are optional in the record: one whose bit is clear must stay
               // unset, which is different from being zero.
               auto& r = rec<group::PartyMemberStats>(p);
               EXPECT_EQ(r.guid, 7u);
               EXPECT_EQ(r.info.health, 500);
               // The aura block has its own 32-bit mask. 0x80000001 names slots 0 and 31, and the
               // two ids follow in slot order. Using the highest bit guards against a signed shift
               // or a loop that ends one slot early.
               EXPECT_EQ(r.info.auras, (group::AuraList{{0, 11}, {31, 22}}));
               EXPECT_FALSE(r.info.status);
               EXPECT_FALSE(r.info.max_health);
               // The partial and full packets share a kind and a record. `full` and the packet
               // name are what separate them.
               EXPECT_FALSE(r.full);
               EXPECT_EQ(p.name(), "SMSG_PARTY_MEMBER_STATS");
           }),
        ok("stats_full_negative_auras", 0x2F2, out().packed_guid(7).u32(0x400).u16(0x0003).u16(5).u16(6).bytes,
           PK::PartyMemberStats, EK::PartyMemberStats,
           [](const ServerPacket& p) {
               // Mask 0x400 is bit 10, the negative auras. Their own mask is just 16 bits wide and
               // its bit 0 means slot 32, so bits 0 and 1 give slots 32 and 33.
               auto& r = rec<group::PartyMemberStats>(p);
               EXPECT_EQ(r.info.negative_auras, (group::AuraList{{32, 5}, {33, 6}}));
               EXPECT_TRUE(r.full);
               EXPECT_EQ(p.name(), "SMSG_PARTY_MEMBER_STATS_FULL");
           }),
        // every one of the 21 mask bits, in order
        ok("stats_all_21_bits", 0x07E,
           out().packed_guid(7).u32(0x1FFFFF).u8(1).u16(2).u16(3).u8(4).u16(5).u16(6).u16(7).u16(8).u16(9).u16(10)
               .u32(0).u16(0).u64(0x99).cstring("Wolf").u16(11).u16(12).u16(13).u8(14).u16(15).u16(16).u32(1).u16(17)
               .u16(1).u16(18).bytes,
           PK::PartyMemberStats, EK::PartyMemberStats,
           [](const ServerPacket& p) {
               // The values rise from field to field, so two swapped fields or one wrong width
               // shows in a later check. Bit 8 covers two words, 9 and 10, and that is why the
               // numbers run ahead of the bit positions.
               auto& s = rec<group::PartyMemberStats>(p).info;
               EXPECT_EQ(s.position, (std::pair<uint16_t, uint16_t>{9, 10}));
               // The aura bit is set but its slot mask is zero. The result is a list that is
               // present and empty, meaning no auras, and not an unset field, which would mean no
               // news.
               EXPECT_EQ(s.auras, group::AuraList{});
               EXPECT_EQ(s.pet_guid, 0x99u);
               EXPECT_EQ(s.pet_name, "Wolf");
               EXPECT_EQ(s.pet_max_power, 16);
               EXPECT_EQ(s.pet_auras, (group::AuraList{{0, 17}}));
               // The pet's negative auras use the same slot numbering as the member's: bit 0 of
               // the 16-bit mask is slot 32.
               EXPECT_EQ(s.pet_negative_auras, (group::AuraList{{32, 18}}));
           }),
        ok("stats_bit_21_reads_nothing", 0x07E, out().packed_guid(7).u32(0x200000).bytes, PK::PartyMemberStats,
           EK::PartyMemberStats, {}, 0, false),
        ok("group_list_empty", 0x07D, out().u8(0).u8(0).u32(0).u64(5).bytes, PK::GroupList, EK::GroupList,
           [](const ServerPacket& p) {
               // With no members the packet ends after the leader's GUID. The loot settings are
               // not sent, so `loot` must be unset and not filled with zeros.
               EXPECT_EQ(rec<group::GroupList>(p).leader, 5u);
               EXPECT_FALSE(rec<group::GroupList>(p).loot);
           }),
        ok("group_list_one_member", 0x07D, out().u8(1).u8(0).u32(1).cstring("Ann").u64(2).u8(1).u8(0x10).u64(2).u8(3).u64(2).u8(2).u8(0).bytes,
           PK::GroupList, EK::GroupList,
           [](const ServerPacket& p) {
               // The leader's GUID comes after the member entries, and the loot settings follow
               // it. The method 3 is read correctly only if the member entry, with its name and
               // flag bytes, had the right length.
               auto& r = rec<group::GroupList>(p);
               ASSERT_EQ(r.members.size(), 1u);
               EXPECT_EQ(r.members[0].name, "Ann");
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
    // The pairs are field index and raw value. Aura ids start at index 47, one per slot. The two
    // 9s fit eight 4-bit entries per word from index 95: slot 2 is bits 8 to 11 of the first word,
    // and slot 40 is the lowest entry of the word 40 / 8 = 5 places on.
    return ObjectFields::from_pairs({{22, health}, {24, 300}, {30, 1000}, {28, 900}, {34, 60},
                                     {36, uint32_t(power_type) << 24}, {47 + 2, 0x10064}, {47 + 40, 77},
                                     {95, 9u << 8}, {100, 9u}, {190, 0x10}});
}

// Fills the member record from object fields instead of from a packet, so the result must look the
// same as if the server had sent it, including the 16-bit widths.
TEST(GroupSnapshot, BuildsStatusVitalsAndAuras) {
    group::PartyMemberStatsInfo s;
    // The zone is set beforehand because the descriptor does not supply it; the last check on this
    // record makes sure that the snapshot does not wipe it.
    s.zone = 12;
    // The two null pointers stand for no pet fields and no pet name.
    s.snapshot_descriptor(member_fields(70000, 1), nullptr, nullptr);
    EXPECT_EQ(s.status, 1 | 8);
    EXPECT_EQ(s.health, 4464);  // the low 16 bits
    // The power type sits in the top byte of field 36. Type 1 leads to field 24 for the current
    // value and field 30 for the maximum, hence 300 and 1000.
    EXPECT_EQ(s.power, 300);
    EXPECT_EQ(s.max_power, 1000);
    EXPECT_EQ(s.level, 60);
    // The raw value is 0x10064 and the list holds 16-bit ids, so 0x64 is what remains.
    EXPECT_EQ(s.auras, (group::AuraList{{2, 0x64}}));
    // Slot 40 lies at or above 32, so it goes to the negative list, and it keeps its full slot
    // number there.
    EXPECT_EQ(s.negative_auras, (group::AuraList{{40, 77}}));
    EXPECT_EQ(s.zone, 12);  // left as it was
    group::PartyMemberStatsInfo dead;
    // Only the health field is given, and it is zero. The status becomes 5, the bits 1 and 4,
    // while the living member above has 1 and 8. Missing fields must not make the snapshot fail.
    dead.snapshot_descriptor(ObjectFields::from_pairs({{22, 0}}), nullptr, nullptr);
    EXPECT_EQ(dead.status, 5);
    group::PartyMemberStatsInfo odd_power;
    // Power type 6 has no matching field, so both power values must be 0. The fields for type 1
    // are still filled with 300 and 1000, and neither they nor any neighbouring field may be
    // picked up instead.
    odd_power.snapshot_descriptor(member_fields(10, 6), nullptr, nullptr);
    EXPECT_EQ(odd_power.power, 0);
    EXPECT_EQ(odd_power.max_power, 0);
}

// Takes two snapshots into the same record, because the part that can go wrong is what the second
// one leaves behind from the first.
TEST(GroupSnapshot, PetComesAndGoes) {
    ObjectFields member = member_fields(10, 0);
    // The GUID is split over two fields, low word first, so 0x1234 with a zero high word makes the
    // whole value 0x1234.
    member.insert(8, 0x1234);  // summon GUID, low word
    member.insert(9, 0);
    // The pet uses the same indexes as a member for health, 22, and maximum health, 28; index 131
    // gives the model.
    ObjectFields pet = ObjectFields::from_pairs({{22, 50}, {28, 60}, {131, 900}});
    const std::string name = "Wolf";
    group::PartyMemberStatsInfo s;
    // The pet and its name are passed by pointer and may both be null. They are used together with
    // the GUID found in the member's own fields.
    s.snapshot_descriptor(member, &pet, &name);
    EXPECT_EQ(s.pet_guid, 0x1234u);
    EXPECT_EQ(s.pet_name, "Wolf");
    EXPECT_EQ(s.pet_model, 900);
    EXPECT_EQ(s.pet_health, 50);
    // A pet without auras gives an empty list. Compare the end of the test, where no pet at all
    // leaves the field unset.
    EXPECT_EQ(s.pet_auras, group::AuraList{});
    // The new fields have no summon GUID. The earlier pet must be cleared in full; keeping its
    // name or auras would show a pet that is gone.
    s.snapshot_descriptor(member_fields(10, 0), nullptr, nullptr);
    EXPECT_FALSE(s.pet_guid);
    EXPECT_FALSE(s.pet_name);
    EXPECT_FALSE(s.pet_auras);
}

// A patch holds (slot, id) pairs, where id 0 removes the slot and any other id adds or replaces
// it. The stored list stays sorted by slot whatever order the patch has.
TEST(GroupAuras, PatchKeepsSlotOrder) {
    std::optional<group::AuraList> stored;
    // The list does not exist yet, so the patch has to create it. Slot 2 is removed without ever
    // having been there, which is harmless, and slots 5 and 1 come out as 1 and 5.
    group::patch_auras(stored, {{5, 10}, {2, 0}, {1, 7}});
    EXPECT_EQ(stored, (group::AuraList{{1, 7}, {5, 10}}));
    // One removal and one replacement: slot 5 goes, and slot 1 changes from 7 to 8 without a
    // second entry for it.
    group::patch_auras(stored, {{5, 0}, {1, 8}});
    EXPECT_EQ(stored, (group::AuraList{{1, 8}}));
}

// ---- progression, death and world states ----

class ProgressionFamily : public testing::TestWithParam<Case> {};
// Several rows here have two legal lengths under one opcode, chosen by a byte inside the body; the
// rows on either side of the limit come in pairs.
TEST_P(ProgressionFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressionFamily,
    testing::Values(
        bad("xp_12_bytes", 0x1D0, out().u64(1).u32(2).bytes),
        ok("xp_not_a_kill", 0x1D0, out().u64(1).u32(200).u8(1).bytes, PK::LogXpGain, EK::XpGain,
           [](const ServerPacket& p) {
               // Type byte 1 ends the packet after 13 bytes, so there is no separate base value
               // and the total of 200 serves as the base. The same 13 bytes with type 0 are
               // refused in the next row, because a kill needs two more words.
               auto& r = rec<progression::XpGain>(p);
               EXPECT_FALSE(r.kill);
               EXPECT_EQ(r.base_experience, 200u);
           }),
        bad("xp_kill_13_bytes", 0x1D0, out().u64(1).u32(200).u8(0).bytes),
        ok("xp_kill", 0x1D0, out().u64(1).u32(200).u8(0).u32(150).u32(0).bytes, PK::LogXpGain, EK::XpGain,
           [](const ServerPacket& p) {
               EXPECT_TRUE(rec<progression::XpGain>(p).kill);
               // For a kill the base is sent separately: 150 out of a total of 200. Reusing the
               // total, as in the other branch, would be wrong here.
               EXPECT_EQ(rec<progression::XpGain>(p).base_experience, 150u);
           }),
        ok("level_up_48_bytes", 0x1D4, Bytes(48, 1), PK::LevelUpInfo, EK::LevelUp),
        ok("exploration", 0x1F8, out().u32(1).u32(2).bytes, PK::ExplorationExperience, EK::ExplorationXp),
        ok("talent_wipe", 0x2AA, out().u64(1).u32(2).bytes, PK::TalentWipeConfirm, EK::TalentWipeConfirm),
        ok("resurrect", 0x15B, out().u64(1).u32(4).cstring("Ann").u8(0).u8(2).bytes, PK::ResurrectRequest,
           EK::ResurrectRequest,
           [](const ServerPacket& p) {
               // The length word is 4 for "Ann", so it counts the terminator.
               EXPECT_EQ(rec<progression::ResurrectRequest>(p).name, "Ann");
               // The wire byte is 2, not 1. Anything other than zero must read as true, so the
               // reader may not compare with 1.
               EXPECT_TRUE(rec<progression::ResurrectRequest>(p).second);
           }),
        ok("corpse_reclaim", 0x269, out().u32(30000).bytes, PK::CorpseReclaimDelay, EK::CorpseReclaimDelay),
        ok("corpse_none", 0x216, out().u8(0).bytes, PK::CorpseQuery, EK::CorpseQuery,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<progression::CorpseQuery>(p).corpse); }),
        ok("corpse_found", 0x216, out().u8(1).u32(1).vec3(1, 2, 3).u32(0).bytes, PK::CorpseQuery, EK::CorpseQuery,
           [](const ServerPacket& p) { EXPECT_EQ(rec<progression::CorpseQuery>(p).corpse->position.z, 3.0f); }),
        ok("spirit_healer", 0x222, out().u64(1).bytes, PK::SpiritHealerConfirm, EK::SpiritHealerConfirm),
        ok("mirror_start_paused_2", 0x1D9, out().u32(1).u32(2).u32(3).u32(uint32_t(-10)).u8(2).u32(0).bytes,
           PK::StartMirrorTimer, EK::MirrorTimerStart,
           [](const ServerPacket& p) {
               // The paused byte is 2, which again must count as true.
               EXPECT_TRUE(rec<progression::MirrorTimerStart>(p).paused);
               // The scale is signed. Read as unsigned, -10 would become 4294967286 and the timer
               // would run the wrong way.
               EXPECT_EQ(rec<progression::MirrorTimerStart>(p).scale, -10);
           }),
        ok("mirror_pause", 0x1DA, out().u32(1).u8(1).bytes, PK::PauseMirrorTimer, EK::MirrorTimerPause),
        ok("mirror_stop", 0x1DB, out().u32(1).bytes, PK::StopMirrorTimer, EK::MirrorTimerStop),
        ok("world_states_empty_10_bytes", 0x2C2, out().u32(1).u32(2).u16(0).bytes, PK::InitWorldStates, EK::WorldStates),
        ok("world_states", 0x2C2, out().u32(1).u32(2).u16(2).u32(10).u32(1).u32(11).u32(0).bytes, PK::InitWorldStates,
           EK::WorldStates,
           [](const ServerPacket& p) { EXPECT_EQ(rec<progression::InitWorldStates>(p).states.size(), 2u); }),
        bad("world_states_hostile_count", 0x2C2, out().u32(1).u32(2).u16(0xFFFF).u32(10).u32(1).bytes),
        ok("world_state_update", 0x2C3, out().u32(2264).u32(1).bytes, PK::UpdateWorldState, EK::WorldStates),
        ok("summon", 0x2AB, out().u64(1).u32(2).u32(3).bytes, PK::SummonRequest, EK::SummonRequest),
        ok("area_trigger", 0x2B8, out().u32(5).cstring("Hi").bytes, PK::AreaTriggerMessage, EK::AreaTriggerMessage,
           [](const ServerPacket& p) { EXPECT_EQ(rec<progression::AreaTriggerMessage>(p).text, "Hi"); }),
        ok("raid_group_only", 0x286, out().u32(1).u32(2).bytes, PK::RaidGroupOnly, EK::RaidGroupOnly),
        ok("raid_instance_message", 0x2FA, out().u32(1).u32(2).u32(3).bytes, PK::RaidInstanceMessage,
           EK::RaidInstanceMessage),
        ok("player_bound", 0x158, out().u64(1).u32(2).bytes, PK::PlayerBound, EK::PlayerBound),
        ok("stand_state", 0x29D, out().u8(1).bytes, PK::StandstateUpdate, EK::StandStateUpdate),
        ok("tutorial_flags_32", 0x0FD, Bytes(32, 0xFF), PK::TutorialFlags, EK::TutorialFlags,
           [](const ServerPacket& p) { EXPECT_EQ(rec<progression::TutorialFlags>(p).bytes.size(), 32u); }, 0, false),
        ok("tutorial_flags_empty", 0x0FD, {}, PK::TutorialFlags, EK::TutorialFlags),
        ok("server_message", 0x291, out().u32(3).cstring("Restart").bytes, PK::ServerMessage, EK::ServerMessage),
        ok("defense_text_stops_at_nul", 0x33B, out().u32(1).u32(10).raw({'A', 'b', 'c', 0, 0, 0, 0, 0, 0, 0}).bytes,
           PK::DefenseMessage, EK::DefenseMessage,
           [](const ServerPacket& p) { EXPECT_EQ(rec<progression::DefenseMessage>(p).text, "Abc"); }),
        bad("defense_overrun", 0x33B, out().u32(1).u32(10).raw({'A', 'b', 'c', 0, 0, 0}).bytes,
            "length 10 overruns the 6 body bytes left")),
    case_name);

// Opcodes 0x2C3 and 0x2C2 end in the same event kind. A single update knows neither map nor zone,
// and the event has to say so instead of giving zeros.
TEST(ProgressionDecode, WorldStateUpdateIsOnePairWithoutMap) {
    auto p = parse::parse_server(0x2C3, out().u32(2264).u32(1).bytes);
    ASSERT_TRUE(p);
    auto e = events::decode::decode(std::move(*p));
    ASSERT_EQ(e.size(), 1u);
    auto* w = e[0].get<events::WorldStates>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->states, (std::vector<std::pair<uint32_t, uint32_t>>{{2264, 1}}));
    // Unset means that the states belong to whatever place is already known; the full packet below
    // supplies 30 and 2597 as the pair.
    EXPECT_FALSE(w->map_zone);
    auto q = parse::parse_server(0x2C2, out().u32(30).u32(2597).u16(1).u32(5).u32(6).bytes);
    ASSERT_TRUE(q);
    auto f = events::decode::decode(std::move(*q));
    // The body has a count of 1, so this also covers the step from a 16-bit count to the list that
    // the decoder passes on.
    EXPECT_EQ(f.at(0).get<events::WorldStates>()->map_zone, (std::pair<uint32_t, uint32_t>{30, 2597}));
}

// ---- items ----

struct ItemBody {
    // Written as word 5 of the twenty that follow the names. The default 4 is an ordinary type;
    // one case uses 25, which counts as consumable without any spell.
    uint32_t inventory_type = 4;
    // Kept as pairs so that a case can place an empty pair between two filled ones and test that
    // gaps are skipped.
    std::vector<std::pair<uint32_t, int32_t>> stats;             // up to ten pairs, the rest zero
    std::vector<std::array<float, 2>> damages;                  // min, max; school = index
    std::vector<std::array<int32_t, 3>> spells;                 // id, trigger, charges
};
// Builds a complete item answer. Each list in ItemBody is padded with zero entries up to its fixed
// wire length, so a default ItemBody gives the shortest legal template. Entries past the fixed
// length are ignored.
Bytes item_query(uint32_t entry, const ItemBody& b) {
    auto o = out();
    o.u32(entry).u32(2).u32(7).cstring("Blade").cstring("").cstring("").cstring("");
    // The other nineteen words hold 100 plus their position, so a field read from the wrong place
    // shows a recognisable number.
    for (int i = 0; i < 20; ++i) o.u32(i == 5 ? b.inventory_type : uint32_t(100 + i));
    for (size_t i = 0; i < 10; ++i) {
        auto [t, v] = i < b.stats.size() ? b.stats[i] : std::pair<uint32_t, int32_t>{0, 0};
        o.u32(t).u32(uint32_t(v));
    }
    for (size_t i = 0; i < 5; ++i) {
        auto d = i < b.damages.size() ? b.damages[i] : std::array<float, 2>{0, 0};
        // The damage type is written as the position plus one, so the first of the five entries
        // has type 1.
        o.f32(d[0]).f32(d[1]).u32(uint32_t(i + 1));
    }
    o.u32(50);
    for (int i = 0; i < 6; ++i) o.u32(uint32_t(i));
    o.u32(2600).u32(0).f32(0);
    for (size_t i = 0; i < 5; ++i) {
        auto s = i < b.spells.size() ? b.spells[i] : std::array<int32_t, 3>{0, 0, 0};
        // Each spell slot is six words: id, trigger, charges, then 1000, 0 and 0. Negative charges
        // go out as their unsigned pattern.
        o.u32(uint32_t(s[0])).u32(uint32_t(s[1])).u32(uint32_t(s[2])).u32(1000).u32(0).u32(0);
    }
    o.u32(1).cstring("Sharp");
    // Fourteen closing words numbered from 0. The last one, 13, is what the first case expects as
    // the bag family.
    for (int i = 0; i < 14; ++i) o.u32(uint32_t(i));
    return o.bytes;
}
// Shortens the checks that need the template itself. If the answer carried no template it records
// a failure and returns an empty one, so the following field reads report mismatches instead of
// using an empty optional.
const items::ItemInfo& item_info(const ServerPacket& p) {
    static const items::ItemInfo none;
    auto& r = rec<items::ItemQueryResponse>(p);
    EXPECT_TRUE(r.info);
    return r.info ? *r.info : none;
}

class ItemsFamily : public testing::TestWithParam<Case> {};
TEST_P(ItemsFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemsFamily,
    testing::Values(
        ok("template_shortest_is_457_bytes", 0x058, item_query(5, {}), PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) {
               // The 457 bytes add up as 16 for the head and four empty names, 80 for the words,
               // 80 for stats, 60 for damages, 40 for the next ten words, 120 for spells, 5 for a
               // word and an empty text and 56 for the last words. "Blade" and "Sharp" add 10.
               auto& i = item_info(p);
               EXPECT_EQ(i.name, "Blade");
               EXPECT_EQ(i.description, "Sharp");
               EXPECT_EQ(i.bag_family, 13u);
               // The ten wire pairs are all zero, and empty pairs are not stored.
               EXPECT_TRUE(i.stats.empty());
               EXPECT_FALSE(i.use_spell);
               EXPECT_EQ(item_query(5, {}).size(), 457u + 10);  // with "Blade" and "Sharp"
           }),
        ok("template_not_found", 0x058, out().u32(0x80000005).u32(1).bytes, PK::ItemQuerySingleResponse,
           EK::ItemTemplate,
           [](const ServerPacket& p) {
               // The top bit of the entry word marks an unknown item, so 0x80000005 is entry 5
               // without a template. Nothing after that word is read, which is why the trailing 4
               // bytes are expected as unread.
               EXPECT_EQ(rec<items::ItemQueryResponse>(p).entry, 5u);
               EXPECT_FALSE(rec<items::ItemQueryResponse>(p).info);
           },
           4, false),
        ok("template_stats_and_first_damage", 0x058, item_query(5, {4, {{0, 3}, {0, 0}, {7, -2}}, {{2.0f, 0.0f}, {1.0f, 5.0f}}, {}}),
           PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) {
               auto& i = item_info(p);
               // The pair {0, 3} stays although its type is 0, because it has a value; {0, 0} is
               // dropped. A test on the type alone would lose the first stat.
               EXPECT_EQ(i.stats, (std::vector<std::pair<uint32_t, int32_t>>{{0, 3}, {7, -2}}));
               // The first damage entry is 2.0 to 0.0 and is not listed, since it has no maximum.
               // The second, 1.0 to 5.0, is the one stored.
               ASSERT_EQ(i.damages.size(), 1u);
               EXPECT_EQ(i.damages[0].max, 5.0f);
               // These single values come from the first wire entry even though the list above
               // dropped it, so they must be taken before the filter is applied.
               EXPECT_EQ(i.dmg_min, 2.0f);
               EXPECT_EQ(i.dmg_type, 1u);
           }),
        ok("template_spell_gaps_and_use_spell", 0x058, item_query(5, {4, {}, {}, {{0, 0, 9}, {10, 1, 0}, {11, 0, -1}, {12, 0, 0}}}),
           PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) {
               // The slots are {0, 0, 9}, {10, 1, 0}, {11, 0, -1}, {12, 0, 0} and an empty fifth.
               // Slots without a spell id are dropped, which leaves 10, 11 and 12.
               auto& i = item_info(p);
               ASSERT_EQ(i.spells.size(), 3u);
               // The stored index is the place on the wire, not the place in the filtered list:
               // spell 10 comes first in the list but has index 1.
               EXPECT_EQ(i.spells[0].index, 1);
               // Taken from wire slot 0 although that slot has no spell and is not in the list.
               EXPECT_EQ(i.spell_charges_0, 9);
               // The use spell is the first one with trigger 0. Spell 10 has trigger 1 and is
               // passed over, so 11 is chosen before 12, and its index is the wire slot 2.
               EXPECT_EQ(i.use_spell->spell_id, 11u);
               EXPECT_EQ(i.use_spell_index(), 2);
               // The use spell has -1 charges, which makes the item consumable. A later row gives
               // the same spell 0 charges and expects the opposite.
               EXPECT_TRUE(i.is_consumable());
           }),
        ok("template_thrown_is_consumable", 0x058, item_query(5, {25, {}, {}, {}}), PK::ItemQuerySingleResponse,
           EK::ItemTemplate, [](const ServerPacket& p) { EXPECT_TRUE(item_info(p).is_consumable()); }),
        ok("template_zero_charges_not_consumable", 0x058, item_query(5, {4, {}, {}, {{11, 0, 0}}}),
           PK::ItemQuerySingleResponse, EK::ItemTemplate,
           [](const ServerPacket& p) { EXPECT_FALSE(item_info(p).is_consumable()); }),
        ok("inventory_success_gives_no_event", 0x112, out().u8(0).bytes, PK::InventoryChangeFailure, std::nullopt),
        ok("inventory_level_22_bytes", 0x112, out().u8(1).u32(40).u64(7).u64(8).u8(0).bytes, PK::InventoryChangeFailure,
           EK::InventoryFailure,
           [](const ServerPacket& p) {
               // Code 1 adds the level word in front of the two GUIDs: 1 + 4 + 8 + 8 + 1 = 22
               // bytes. Code 3 in the next row lacks it and takes 18, and code 0 ends after the
               // single byte.
               EXPECT_EQ(rec<items::InventoryChangeFailure>(p).required_level, 40u);
               EXPECT_EQ(rec<items::InventoryChangeFailure>(p).item, 7u);
           }),
        ok("inventory_other_18_bytes", 0x112, out().u8(3).u64(7).u64(8).u8(0).bytes, PK::InventoryChangeFailure,
           EK::InventoryFailure),
        ok("inspect_gives_no_event", 0x115, out().u64(1).bytes, PK::Inspect, std::nullopt),
        bad("push_result_40_bytes", 0x166, Bytes(40, 0)),
        ok("push_result_41_bytes", 0x166, out().u64(1).u32(0).u32(1).u32(7).u8(255).u32(3).u32(4).u32(5).u32(6).u32(2).bytes,
           PK::ItemPushResult, EK::ItemPushResult,
           [](const ServerPacket& p) {
               // The size is 8 + 3 * 4 + 1 + 5 * 4 = 41 bytes, and 40 are refused in the row
               // above. The three flags are full words; the chat flag is 7 here, so anything but
               // zero must count as set.
               auto& r = rec<items::ItemPushResult>(p);
               EXPECT_FALSE(r.from_creature);
               EXPECT_TRUE(r.created);
               EXPECT_TRUE(r.show_in_chat);
               // The count is the last word. The four before it hold 3 to 6, so an offset error of
               // one word would be visible.
               EXPECT_EQ(r.count, 2u);
           }),
        ok("item_time", 0x1EA, out().u64(1).u32(2).bytes, PK::ItemTimeUpdate, EK::ItemTime),
        ok("enchant_time", 0x1EB, out().u64(1).u32(2).u32(3).u32(9).bytes, PK::ItemEnchantTimeUpdate,
           EK::ItemEnchantTime, {}, 4, false)),
    case_name);

// ---- loot, vendors, trade and the bank ----

// The extended trade window: seven wire slots with the given (slot number, item entry) pairs.
Bytes trade_extended(std::vector<std::pair<uint8_t, uint32_t>> slots) {
    auto o = out();
    // The first byte says whose window it is, and 500 in the fourth field is the money. This head
    // is 1 + 4 * 4 = 17 bytes.
    o.u8(1).u32(7).u32(7).u32(500).u32(0);
    for (size_t i = 0; i < 7; ++i) {
        // Wire slots without a given pair get their own position as number and item 0. With fewer
        // than seven pairs, these fillers follow the given ones and could overwrite an earlier
        // slot of the same number if the reader treated them carelessly.
        auto [number, entry] = i < slots.size() ? slots[i] : std::pair<uint8_t, uint32_t>{uint8_t(i), 0};
        // A slot is 1 + 4 * 4 + 8 + 4 + 8 + 6 * 4 = 61 bytes whether it is filled or not, so empty
        // ones must be read in full as well.
        o.u8(number).u32(entry).u32(1).u32(2).u32(1).u64(0).u32(0).u64(9).u32(0).u32(0).u32(0).u32(0).u32(50).u32(40);
    }
    return o.bytes;
}

// Builds a vendor's stock of `n` items, each 7 words. The count is one byte, and 200 is used in a
// case because it would turn negative if read as signed.
Bytes vendor_list(uint8_t n) {
    auto o = out();
    o.u64(3).u8(n);
    // An empty list has one extra byte after the count, which makes the 10 bytes in the case name.
    // A list with items has no such byte.
    if (n == 0) o.u8(0);
    for (uint32_t i = 0; i < n; ++i) o.u32(i).u32(100 + i).u32(0).u32(0xFFFFFFFF).u32(10).u32(0).u32(1);
    return o.bytes;
}

class LootFamily : public testing::TestWithParam<Case> {};
// Loot, vendor, bank and trade bodies share this table; the trade ones change shape with their
// status code.
TEST_P(LootFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, LootFamily,
    testing::Values(
        ok("loot_refused", 0x160, out().u64(1).u8(0).u8(5).bytes, PK::LootResponseError, EK::LootError,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::LootError>(p).reason, 5); }),
        ok("loot_empty_window", 0x160, out().u64(1).u8(1).u32(150).u8(0).bytes, PK::LootResponse, EK::LootResponse,
           [](const ServerPacket& p) {
               // The byte after the GUID separates a refusal from a window: 0 is followed by a
               // reason and becomes a different packet kind, any other row here uses 1 and goes on
               // with the money. An open window with no items is still a success.
               EXPECT_EQ(rec<loot::LootResponse>(p).money, 150u);
               EXPECT_TRUE(rec<loot::LootResponse>(p).items.empty());
           }),
        ok("loot_items", 0x160, out().u64(1).u8(1).u32(0).u8(1).u8(0).u32(7).u32(2).u32(3).u32(0).u32(4).u8(0).bytes,
           PK::LootResponse, EK::LootResponse,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::LootResponse>(p).items.at(0).random_property, 4u); }),
        bad("loot_hostile_count", 0x160, out().u64(1).u8(1).u32(0).u8(255).u8(0).bytes),
        ok("loot_release", 0x161, out().u64(1).u8(1).bytes, PK::LootReleaseResponse, EK::LootReleaseResponse),
        ok("loot_money", 0x163, out().u32(12).bytes, PK::LootMoneyNotify, EK::LootMoneyNotify),
        ok("all_passed", 0x29E, out().u64(1).u32(2).u32(3).u32(4).u32(5).bytes, PK::LootAllPassed, EK::LootAllPassed),
        ok("roll_won", 0x29F, out().u64(1).u32(2).u32(3).u32(0).u32(4).u64(9).u8(77).u8(1).bytes, PK::LootRollWon,
           EK::LootRollWon,
           [](const ServerPacket& p) {
               // The winner's GUID stands after the item words, whereas in the plain roll packet
               // it stands before them.
               EXPECT_EQ(rec<loot::LootRollWon>(p).player, 9u);
               // A roll of 77 is a real throw of the dice. In the plain roll row the value is 128,
               // which lies above any possible throw and must not be shown as one.
               EXPECT_TRUE(rec<loot::LootRollWon>(p).is_dice());
           }),
        ok("start_roll", 0x2A1, out().u64(1).u32(2).u32(3).u32(0).u32(4).u32(60000).bytes, PK::LootStartRoll,
           EK::LootStartRoll),
        ok("roll", 0x2A2, out().u64(1).u32(2).u64(9).u32(3).u32(0).u32(4).u8(128).u8(0).bytes, PK::LootRoll, EK::LootRoll,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<loot::LootRoll>(p).is_dice()); }),
        ok("master_list", 0x2A4, out().u8(2).u64(1).u64(2).bytes, PK::LootMasterList, EK::LootMasterList),
        ok("vendor_empty_10_bytes", 0x19F, vendor_list(0), PK::ListInventory, EK::VendorInventory),
        ok("vendor_200_items", 0x19F, vendor_list(200), PK::ListInventory, EK::VendorInventory,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::ListInventory>(p).items.size(), 200u); }),
        ok("sell_item", 0x1A1, out().u64(1).u64(2).u8(2).bytes, PK::SellItem, EK::VendorSellFailed),
        ok("buy_item", 0x1A4, out().u64(1).u32(2).u32(3).u32(4).bytes, PK::BuyItem, EK::VendorBuyResult),
        ok("buy_failed", 0x1A5, out().u64(1).u32(2).u8(2).bytes, PK::BuyFailed, EK::VendorBuyFailed),
        ok("show_bank", 0x1B8, out().u64(1).bytes, PK::ShowBank, EK::ShowBank),
        ok("bank_slot_result", 0x1BA, out().u32(3).bytes, PK::BuyBankSlotResult, EK::BuyBankSlotResult),
        ok("trade_begin", 0x120, out().u32(1).u64(0x42).bytes, PK::TradeStatus, EK::TradeStatus,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::TradeStatus>(p).partner, 0x42u); }),
        ok("trade_close_13_bytes", 0x120, out().u32(12).u32(1).u8(0).u32(2).bytes, PK::TradeStatus, EK::TradeStatus,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::TradeStatus>(p).item_limit_category, 2u); }),
        ok("trade_only_conjured", 0x120, out().u32(22).u8(3).bytes, PK::TradeStatus, EK::TradeStatus),
        ok("trade_unknown_code", 0x120, out().u32(40).bytes, PK::TradeStatus, EK::TradeStatus,
           [](const ServerPacket& p) {
               // Code 40 has no layout of its own. The packet is still accepted and the number is
               // kept, so the consumer can report it; one unknown status does not end the trade.
               EXPECT_TRUE(rec<loot::TradeStatus>(p).is_unknown());
               EXPECT_EQ(rec<loot::TradeStatus>(p).code, 40u);
           }),
        ok("trade_extended_444_bytes", 0x121, trade_extended({{0, 10}, {9, 11}, {6, 0}, {2, 12}, {2, 13}}),
           PK::TradeStatusExtended, EK::TradeStatusExtended,
           [](const ServerPacket& p) {
               // The given pairs are {0, 10}, {9, 11}, {6, 0}, {2, 12} and {2, 13}. Number 9 lies
               // outside the seven slots and has to be ignored without writing past the array.
               auto& r = rec<loot::TradeStatusExtended>(p);
               EXPECT_TRUE(r.their_window);
               EXPECT_EQ(r.money, 500u);
               EXPECT_EQ(r.slots[0]->entry, 10u);
               EXPECT_EQ(r.slots[2]->entry, 13u);  // a later wire slot with the same number wins
               EXPECT_FALSE(r.slots[6]);           // item 0
               EXPECT_EQ(r.slots[0]->durability, 40u);
               // The size is 17 for the head plus 7 * 61 for the slots, which gives 444.
               EXPECT_EQ(trade_extended({}).size(), 444u);
           })),
    case_name);

// ---- mail and the auction house ----

void mail_entry(fx::Out& o, uint8_t type, uint32_t item_entry) {
    // Appends one mail. The sender field depends on the type, and this is what the list cases
    // vary; the remaining fields are the same each time.
    o.u32(7).u8(type);
    // Type 0 is followed by a full GUID and types 2 to 4 by a 32-bit id. Type 1 has neither, so
    // its subject comes directly after the type byte.
    if (type == 0) o.u64(0x99);
    if (type >= 2 && type <= 4) o.u32(3);
    // The item fields are written even when `item_entry` is 0. The entry is thus the single sign
    // that no item is attached.
    o.cstring("Hello").u32(1).u32(0).u32(41).u32(item_entry).u32(5).u32(6).u32(7).u8(2).u32(0).u32(50).u32(40);
    o.u32(100).u32(0).u32(0).f32(29.5f).u32(0);
}
// The count is a single byte, so a list must not hold more than 255 mails.
Bytes mail_list(std::vector<std::pair<uint8_t, uint32_t>> mails) {
    auto o = out();
    o.u8(uint8_t(mails.size()));
    for (auto [type, item] : mails) mail_entry(o, type, item);
    return o.bytes;
}
// The announced count is separate from the number of whole entries, so a case can claim more than
// it sends. `spare` adds bytes that are too few to make another entry.
Bytes auction_list(uint32_t count, size_t whole, size_t spare) {
    auto o = out();
    o.u32(count);
    for (size_t i = 0; i < whole; ++i) {
        // One entry is 7 words, a GUID, 4 words, a GUID and a word: 28 + 8 + 16 + 8 + 4 = 64
        // bytes.
        o.u32(uint32_t(i)).u32(2589).u32(0).u32(0).u32(0).u32(20).u32(0).u64(5).u32(100).u32(5).u32(0).u32(3600000).u64(0).u32(0);
    }
    for (size_t i = 0; i < spare; ++i) o.u8(0xAB);
    return o.bytes;
}

class MailFamily : public testing::TestWithParam<Case> {};
TEST_P(MailFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, MailFamily,
    testing::Values(
        ok("mail_list_empty", 0x23B, mail_list({}), PK::MailListResult, EK::MailList),
        ok("mail_list_senders_and_items", 0x23B, mail_list({{0, 0}, {1, 6948}, {3, 0}}), PK::MailListResult, EK::MailList,
           [](const ServerPacket& p) {
               // Three mails of types 0, 1 and 3 in a row. Because their sender fields are 8, 0
               // and 4 bytes long, each mail is found only if the one before it was measured
               // correctly.
               auto& r = rec<mail::MailListResult>(p);
               ASSERT_EQ(r.mails.size(), 3u);
               EXPECT_EQ(r.mails[0].sender_guid, 0x99u);
               EXPECT_FALSE(r.mails[0].item);  // entry 0 even though the item fields are set
               // A type without a sender field leaves both forms unset, so the consumer is not
               // given a zero GUID that looks like a sender.
               EXPECT_FALSE(r.mails[1].sender_guid);
               EXPECT_FALSE(r.mails[1].sender_id);
               EXPECT_EQ(r.mails[1].subject, "Hello");
               EXPECT_EQ(r.mails[1].item->durability, 40u);
               EXPECT_EQ(r.mails[2].sender_id, 3u);
               // The expiry is a float in days, so half days survive.
               EXPECT_EQ(r.mails[2].expiry_days, 29.5f);
           }),
        bad("mail_list_hostile_count", 0x23B, [] {
            // Takes a valid list of one mail and overwrites the count byte with 255. The first
            // mail reads well and the second runs out of bytes, so the whole packet must fail and
            // no partial list may be returned.
            Bytes b = mail_list({{1, 0}});
            b[0] = 255;
            return b;
        }()),
        ok("send_result_no_tail", 0x239, out().u32(1).u32(2).u32(1).bytes, PK::SendMailResult, EK::SendMailResult,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<mail::SendMailResult>(p).inventory_error); }),
        ok("send_result_inventory_error", 0x239, out().u32(1).u32(0).u32(1).u32(18).bytes, PK::SendMailResult,
           EK::SendMailResult,
           [](const ServerPacket& p) { EXPECT_EQ(rec<mail::SendMailResult>(p).inventory_error, 18u); }),
        ok("send_result_item_taken", 0x239, out().u32(1).u32(2).u32(0).u64(0x1234).bytes, PK::SendMailResult,
           EK::SendMailResult,
           [](const ServerPacket& p) { EXPECT_EQ(rec<mail::SendMailResult>(p).item_taken, 0x1234u); }),
        ok("item_text", 0x244, out().u32(1).cstring("Dear").bytes, PK::ItemTextQueryResponse, EK::MailItemText),
        ok("received_mail", 0x285, out().f32(0).bytes, PK::ReceivedMail, EK::ReceivedMail),
        ok("auction_hello", 0x255, out().u64(1).u32(7).bytes, PK::AuctionHello, EK::AuctionHello),
        // a list cut short stops quietly at its last whole entry
        ok("auction_list_short_stops_quietly", 0x25C, auction_list(50, 3, 2), PK::AuctionListResult,
           EK::AuctionListResult,
           [](const ServerPacket& p) {
               // The body announces 50 auctions but holds 3 entries of 64 bytes and 2 loose bytes.
               // The reader keeps the three and reports the 2 as unread. This differs from most
               // counted lists in these tables, where a count that is too large is an error.
               auto& r = rec<mail::AuctionListResult>(p);
               EXPECT_EQ(r.auctions.size(), 3u);
               // The total normally follows the entries. It is missing here, so the number of
               // auctions read takes its place; the next row has the word and gets 120 although
               // its list is empty.
               EXPECT_EQ(r.total, 3u);
               EXPECT_EQ(r.auctions[2].time_left_ms, 3600000u);
           },
           2, false),
        ok("auction_list_total", 0x25D, out().u32(0).u32(120).bytes, PK::AuctionOwnerListResult,
           EK::AuctionOwnerListResult,
           [](const ServerPacket& p) { EXPECT_EQ(rec<mail::AuctionListResult>(p).total, 120u); }, 0, false),
        ok("auction_bidder_list", 0x265, [] {
               // One whole entry with a matching count. The buffer is then handed to a second
               // writer, which appends the total after the entry.
               Bytes b = auction_list(1, 1, 0);
               fx::Out o{b};
               return o.u32(1).bytes;
           }(), PK::AuctionBidderListResult, EK::AuctionBidderListResult, {}, 0, false),
        ok("command_no_tail", 0x25B, out().u32(1).u32(2).u32(5).bytes, PK::AuctionCommandResult, EK::AuctionCommandResult,
           [](const ServerPacket& p) {
               // The three leading words are the same, 1, 2 and 5, in this row and the next. What
               // decides between no tail and a higher bid is whether bytes follow.
               EXPECT_EQ(rec<mail::AuctionCommandResult>(p).tail, mail::AuctionCommandResult::Tail::None);
           }),
        ok("command_higher_bid", 0x25B, out().u32(1).u32(2).u32(5).u64(9).u32(300).u32(15).bytes,
           PK::AuctionCommandResult, EK::AuctionCommandResult,
           [](const ServerPacket& p) {
               // The longer form adds a GUID and two words, 16 bytes. A body cut inside them must
               // fail and may not fall back to the form without a tail.
               auto& r = rec<mail::AuctionCommandResult>(p);
               EXPECT_EQ(r.tail, mail::AuctionCommandResult::Tail::HigherBid);
               EXPECT_EQ(r.higher_bid, 300u);
               EXPECT_EQ(r.min_outbid, 15u);
           }),
        ok("command_outbid", 0x25B, out().u32(1).u32(2).u32(0).u32(15).bytes, PK::AuctionCommandResult,
           EK::AuctionCommandResult),
        ok("bidder_notice", 0x25E, Bytes(32, 1), PK::AuctionBidderNotification, EK::AuctionBidderNotification),
        ok("owner_notice", 0x25F, Bytes(28, 1), PK::AuctionOwnerNotification, EK::AuctionOwnerNotification),
        ok("removed_notice", 0x28D, Bytes(12, 1), PK::AuctionRemovedNotification, EK::AuctionRemovedNotification)),
    case_name);

// ---- quests ----

Bytes quest_template() {
    // Builds the shortest quest with one filled text. The numbers encode their position: the first
    // block counts from 0 with the id 42 in place of 0, the second from 100 and the objective
    // block from 200.
    auto o = out();
    for (uint32_t i = 0; i < 15; ++i) o.u32(i == 0 ? 42 : i);
    for (uint32_t i = 0; i < 20; ++i) o.u32(100 + i);
    // Two floats stand between two whole words, so this group cannot be read as four integers.
    o.u32(1).f32(2).f32(3).u32(4);
    o.cstring("").cstring("").cstring("").cstring("");
    for (uint32_t i = 0; i < 16; ++i) o.u32(200 + i);
    // The objective texts come after all objective numbers, not beside them, so the reader has to
    // fill the four objectives in two passes.
    o.cstring("").cstring("").cstring("").cstring("Kill");
    return o.bytes;
}

class QuestFamily : public testing::TestWithParam<Case> {};
TEST_P(QuestFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, QuestFamily,
    testing::Values(
        ok("template_shortest_228_bytes", 0x05D, quest_template(), PK::QuestQueryResponse, EK::QuestTemplate,
           [](const ServerPacket& p) {
               // Checks the last element of each block, since an error in an earlier width would
               // shift it.
               auto& q = rec<quest::QuestTemplate>(p);
               EXPECT_EQ(q.id, 42u);
               EXPECT_EQ(q.next_in_chain, 9u);  // after the two dropped words
               // The twenty words hold four reward pairs, 8 words, and then 12 words for the
               // choices. Element 11 is the last of them, 100 + 19.
               EXPECT_EQ(q.choice_items[11], 119u);
               // Each objective takes four words, so the fourth one starts at word 12, which holds
               // 212.
               EXPECT_EQ(q.objectives[3].creature_or_go, 212u);
               EXPECT_EQ(q.objectives[3].text, "Kill");
               // The fixed part is 15 + 20 + 4 + 16 = 55 words or 220 bytes, and the eight empty
               // texts add 8. "Kill" accounts for the other 4.
               EXPECT_EQ(quest_template().size(), 228u + 4);
           }),
        ok("quest_list_empty", 0x185, out().u64(1).cstring("Hi").u32(0).u32(0).u8(0).bytes, PK::QuestGiverQuestList,
           EK::QuestGreeting),
        ok("quest_list", 0x185, out().u64(1).cstring("Hi").u32(0).u32(0).u8(1).u32(5).u32(2).u32(10).cstring("Wolves").bytes,
           PK::QuestGiverQuestList, EK::QuestGreeting,
           [](const ServerPacket& p) { EXPECT_EQ(rec<quest::QuestGiverList>(p).entries.at(0).title, "Wolves"); }),
        ok("details", 0x188,
           out().u64(1).u32(5).cstring("T").cstring("D").cstring("O").u32(1).u32(1).u32(7).u32(1).u32(0).u32(0).u32(30)
               .u32(0).u32(2).u32(0).u32(0).u32(0).u32(0).bytes,
           PK::QuestGiverQuestDetails, EK::QuestDetail,
           [](const ServerPacket& p) {
               // One choice item of three words, no fixed rewards, then 30 as money. An emote
               // count of 2 with two pairs of words closes the body; the row expects them to be
               // consumed.
               auto& r = rec<quest::QuestDetails>(p);
               EXPECT_EQ(r.choice_rewards.size(), 1u);
               EXPECT_TRUE(r.rewards.empty());
               EXPECT_EQ(r.money, 30u);
           }),
        bad("item_block_one_short", 0x188, [] {
            // The count says ten items and nine follow, each complete. Ending exactly between two
            // items is the case a reader might mistake for a proper end of the list.
            auto o = out();
            o.u64(1).u32(5).cstring("T").cstring("D").cstring("O").u32(1).u32(10);
            for (int i = 0; i < 9; ++i) o.u32(1).u32(1).u32(1);
            return o.bytes;
        }()),
        bad("details_hostile_emotes", 0x188,
            out().u64(1).u32(5).cstring("T").cstring("D").cstring("O").u32(1).u32(0).u32(0).u32(0).u32(0).u32(0x40000000).u64(0).bytes),
        ok("request_items_completable", 0x18B,
           out().u64(1).u32(5).cstring("T").cstring("R").u32(0).u32(1).u32(0).u32(0).u32(0).u32(0).u32(3).u32(0).u32(0).bytes,
           PK::QuestGiverRequestItems, EK::QuestProgress,
           [](const ServerPacket& p) { EXPECT_TRUE(rec<quest::QuestRequestItems>(p).completable); }),
        ok("request_items_not_completable", 0x18B,
           out().u64(1).u32(5).cstring("T").cstring("R").u32(0).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).bytes,
           PK::QuestGiverRequestItems, EK::QuestProgress,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<quest::QuestRequestItems>(p).completable); }),
        ok("offer_reward_skips_emotes", 0x18D,
           out().u64(1).u32(5).cstring("T").cstring("O").u32(1).u32(2).u64(0).u64(0).u32(0).u32(1).u32(9).u32(1).u32(2)
               .u32(50).u32(0).u32(0).bytes,
           PK::QuestGiverOfferReward, EK::QuestOffer,
           [](const ServerPacket& p) {
               // Two emotes of 8 bytes each stand between the texts and the items. They are not
               // stored, but they have to be skipped by their count, or the reward 9 would be
               // looked for 16 bytes too early.
               auto& r = rec<quest::QuestOfferReward>(p);
               EXPECT_EQ(r.rewards.at(0).item, 9u);
               EXPECT_EQ(r.money, 50u);
           }),
        ok("invalid", 0x18F, out().u32(13).bytes, PK::QuestGiverQuestInvalid, EK::QuestGiverInvalid),
        ok("complete_no_items", 0x191, out().u32(5).u32(0).u32(100).u32(20).u32(0).bytes, PK::QuestGiverQuestComplete,
           EK::QuestComplete),
        ok("complete_items", 0x191, out().u32(5).u32(0).u32(100).u32(20).u32(1).u32(7).u32(2).bytes,
           PK::QuestGiverQuestComplete, EK::QuestComplete,
           [](const ServerPacket& p) { EXPECT_EQ(rec<quest::QuestComplete>(p).items.size(), 1u); }),
        ok("add_kill", 0x199, out().u32(5).u32(6).u32(1).u32(8).u64(9).bytes, PK::QuestUpdateAddKill,
           EK::QuestObjectiveKill),
        ok("add_item", 0x19A, out().u32(5).u32(6).bytes, PK::QuestUpdateAddItem, EK::QuestObjectiveItem),
        ok("confirm_accept", 0x19C, out().u32(5).cstring("Share").u64(9).bytes, PK::QuestConfirmAccept,
           EK::QuestConfirmAccept),
        ok("push_result", 0x276, out().u64(9).u8(3).bytes, PK::QuestPushResult, EK::QuestPushResult)),
    case_name);

// ---- gossip, trainers, flight masters, game objects and page text ----

Bytes npc_text(size_t blocks) {
    // The packet has no block count, so a reader must expect the fixed number of eight. `blocks`
    // exists so that a case can send seven and see it refused.
    auto o = out();
    o.u32(77);
    for (size_t i = 0; i < blocks; ++i) {
        // Each block has a probability and two texts, of which only the first block's first text
        // is filled. Seven zero words follow in each block.
        o.f32(0.5f).cstring(i == 0 ? "Hello" : "").cstring("");
        for (int k = 0; k < 7; ++k) o.u32(0);
    }
    return o.bytes;
}

class GossipFamily : public testing::TestWithParam<Case> {};
TEST_P(GossipFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, GossipFamily,
    testing::Values(
        ok("menu_empty_20_bytes", 0x17D, out().u64(1).u32(2).u32(0).u32(0).bytes, PK::GossipMessage, EK::GossipMenu),
        ok("menu", 0x17D, out().u64(1).u32(2).u32(1).u32(0).u8(3).u8(1).cstring("Train").u32(1).u32(5).u32(2).u32(10).cstring("Q").bytes,
           PK::GossipMessage, EK::GossipMenu,
           [](const ServerPacket& p) {
               // One option and one quest. The option's second byte, 1, is the coded flag; the
               // quest list starts with its own count after the option text.
               auto& r = rec<gossip::GossipMenu>(p);
               EXPECT_TRUE(r.options.at(0).coded);
               EXPECT_EQ(r.quests.at(0).title, "Q");
           }),
        bad("menu_hostile_count", 0x17D, out().u64(1).u32(2).u32(0xFFFFFFFF).u32(0).u8(3).u8(1).cstring("x").bytes),
        ok("poi", 0x224, out().u32(1).f32(2).f32(3).u32(4).u32(5).cstring("Inn").bytes, PK::GossipPoi, EK::GossipPoi),
        ok("npc_text_eight_blocks", 0x180, npc_text(8), PK::NpcTextUpdate, EK::NpcGreeting,
           [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::NpcText>(p).blocks[0].first, "Hello"); }),
        bad("npc_text_seven_blocks", 0x180, npc_text(7)),
        ok("taxi_hidden_4_bytes", 0x1A9, out().u32(0).bytes, PK::ShowTaxiNodes, std::nullopt),
        ok("taxi_48_bytes", 0x1A9, out().u32(1).u64(2).u32(3).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0x80000000).bytes,
           PK::ShowTaxiNodes, EK::TaxiNodesShown,
           [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::TaxiNodes>(p).mask[7], 0x80000000u); }),
        ok("taxi_status", 0x1AB, out().u64(1).u8(1).bytes, PK::TaxiNodeStatus, EK::TaxiNodeStatus),
        ok("taxi_reply", 0x1AE, out().u32(3).bytes, PK::ActivateTaxiReply, EK::ActivateTaxiReply),
        ok("trainer_empty_then_title", 0x1B1, out().u64(1).u32(0).u32(0).cstring("Hello").bytes, PK::TrainerList,
           EK::TrainerList, [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::TrainerList>(p).title, "Hello"); }),
        ok("trainer_one_spell", 0x1B1,
           out().u64(1).u32(0).u32(1).u32(133).u8(0).u32(100).u32(1).u32(0).u8(4).u32(0).u32(0).u32(0).u32(0).u32(9).cstring("").bytes,
           PK::TrainerList, EK::TrainerList,
           [](const ServerPacket& p) {
               // The words after the cost are 1 and 0 for the two profession flags, set
               // differently so that a swap shows. The level is a single byte between full words,
               // and reading 9 as the last value confirms its width.
               auto& s = rec<gossip::TrainerList>(p).spells.at(0);
               EXPECT_EQ(s.cost, 100u);
               EXPECT_TRUE(s.can_learn_first_profession);
               EXPECT_FALSE(s.first_profession_rank);
               EXPECT_EQ(s.required_level, 4);
               EXPECT_EQ(s.extra, 9u);
           }),
        ok("trainer_bought", 0x1B3, out().u64(1).u32(2).bytes, PK::TrainerBuySucceeded, EK::TrainerBuySucceeded),
        ok("trainer_failed", 0x1B4, out().u64(1).u32(2).u32(3).bytes, PK::TrainerBuyFailed, EK::TrainerBuyFailed),
        ok("object_not_found", 0x05F, out().u32(0x8000002A).bytes, PK::GameobjectQueryResponse, EK::GameObjectInfo,
           [](const ServerPacket& p) {
               // The top bit marks an unknown object, as it does for items: 0x8000002A without it
               // is 0x2A, or 42.
               EXPECT_EQ(rec<gossip::GameObjectQueryResponse>(p).entry, 42u);
               EXPECT_FALSE(rec<gossip::GameObjectQueryResponse>(p).info);
           }),
        ok("object_template", 0x05F, [] {
               // Five texts stand between the head and the 24 data words. The data counts from 0,
               // so element 23 holds 23 only if all five texts, the empty ones included, were
               // consumed.
               auto o = out();
               o.u32(42).u32(3).u32(99).cstring("Chest").cstring("").cstring("").cstring("").cstring("");
               for (uint32_t i = 0; i < 24; ++i) o.u32(i);
               return o.bytes;
           }(), PK::GameobjectQueryResponse, EK::GameObjectInfo,
           [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::GameObjectQueryResponse>(p).info->data[23], 23u); }),
        ok("custom_anim", 0x0B3, out().u64(1).u32(2).bytes, PK::GameobjectCustomAnim, EK::GameObjectCustomAnim),
        ok("despawn_anim", 0x215, out().u64(1).bytes, PK::GameobjectDespawnAnim, EK::GameObjectDespawnAnim),
        ok("page_text", 0x05B, out().u32(1).cstring("Once").u32(2).bytes, PK::PageTextQueryResponse, EK::PageText)),
    case_name);

// Works on the blocks directly and passes the random draw in as a number between 1 and 2, so the
// outcome is fixed. The flag selects the second text of each block.
TEST(GossipGreeting, ChosenByProbability) {
    // The two blocks weigh the same, so the draws 1.75 and 1.25 fall on different sides of the
    // middle. The higher draw belongs to the first block, which is easy to get backwards.
    std::vector<gossip::NpcTextBlock> blocks{{"A", "", 0.5f}, {"B", "b", 0.5f}};
    EXPECT_EQ(gossip::select_greeting(blocks, false, 1.75f), "A");
    EXPECT_EQ(gossip::select_greeting(blocks, false, 1.25f), "B");
    // the female text of the first block is empty: only the second takes part
    EXPECT_EQ(gossip::select_greeting(blocks, true, 1.75f), "b");
    // With all probabilities at zero there is nothing to weigh, so the first block that has a text
    // is used. The very first one is empty and must be skipped.
    std::vector<gossip::NpcTextBlock> zero{{"", "", 0.0f}, {"C", "", 0.0f}, {"D", "", 0.0f}};
    EXPECT_EQ(gossip::select_greeting(zero, false, 1.5f), "C");
    // No blocks means no greeting. The result is unset, not an empty string.
    EXPECT_EQ(gossip::select_greeting({}, false, 1.5f), std::nullopt);
    // A NaN probability fails every ordered comparison, so it needs its own case: the block may
    // not be chosen, and the result must be unset.
    std::vector<gossip::NpcTextBlock> nan{{"A", "", std::numeric_limits<float>::quiet_NaN()}};
    EXPECT_EQ(gossip::select_greeting(nan, false, 1.5f), std::nullopt);
}

// ---- guilds, charters and the tabard designer ----

class GuildFamily : public testing::TestWithParam<Case> {};
// The guild rows include several lists whose count stands well before their entries, so the
// hostile counts are tried here as well.
TEST_P(GuildFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, GuildFamily,
    testing::Values(
        ok("roster_empty_10_bytes", 0x08A, out().u32(0).cstring("").cstring("").u32(0).bytes, PK::GuildRoster,
           EK::GuildRoster),
        ok("roster_members", 0x08A,
           out().u32(2).cstring("Motd").cstring("Info").u32(2).u32(0xFF).u32(0x43)
               .u64(1).u8(1).cstring("Ann").u32(0).u8(60).u8(1).u32(12).cstring("pub").cstring("off")
               .u64(2).u8(0).cstring("Bob").u32(1).u8(20).u8(2).u32(14).f32(3.5f).cstring("").cstring("").bytes,
           PK::GuildRoster, EK::GuildRoster,
           [](const ServerPacket& p) {
               // Both counts come before any member: two members at the start and two rank words
               // after the texts. Ann is online, Bob is offline, and their entries differ in
               // length.
               auto& r = rec<guild::GuildRoster>(p);
               ASSERT_EQ(r.members.size(), 2u);
               EXPECT_EQ(r.members[0].public_note, "pub");  // online: no days-offline field
               EXPECT_EQ(r.members[0].days_offline, 0.0f);
               // The offline time is written just for Bob. Reading it for Ann too would take 4
               // bytes of her notes, which the check on the public note would reveal.
               EXPECT_EQ(r.members[1].days_offline, 3.5f);
               EXPECT_EQ(r.rank_rights, (std::vector<uint32_t>{0xFF, 0x43}));
           }),
        bad("roster_hostile_count", 0x08A, out().u32(0xFFFFFFFF).cstring("").cstring("").u32(0).u64(1).u8(1).bytes),
        ok("event_online_carries_guid", 0x092, out().u8(12).u8(1).cstring("Ann").u64(5).bytes, PK::GuildEvent,
           EK::GuildEvent, [](const ServerPacket& p) { EXPECT_EQ(rec<guild::GuildEventNotice>(p).player, 5u); }),
        ok("event_other_has_no_guid", 0x092, out().u8(11).u8(1).cstring("Ann").bytes, PK::GuildEvent, EK::GuildEvent,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<guild::GuildEventNotice>(p).player); }),
        ok("query_empty_ranks", 0x055, [] {
               // The ten rank names have no count and are sent even when empty, so each one still
               // costs a terminator byte.
               auto o = out();
               o.u32(7).cstring("Guild");
               for (int i = 0; i < 10; ++i) o.cstring("");
               // Five closing words in rising order; the check on the background colour takes the
               // last of them.
               o.u32(1).u32(2).u32(3).u32(4).u32(5);
               return o.bytes;
           }(), PK::GuildQueryResponse, EK::GuildQueryResponse,
           [](const ServerPacket& p) {
               auto& r = rec<guild::GuildQueryResponse>(p);
               EXPECT_EQ(r.ranks[9], "");
               EXPECT_EQ(r.background_color, 5u);
           }),
        ok("command_result", 0x093, out().u32(1).cstring("Bob").u32(4).bytes, PK::GuildCommandResult,
           EK::GuildCommandResult),
        ok("invite", 0x083, out().cstring("Ann").cstring("Guild").bytes, PK::GuildInvite, EK::GuildInvite),
        ok("decline", 0x086, out().cstring("Ann").bytes, PK::GuildDecline, EK::GuildDecline),
        ok("info", 0x088, out().cstring("Guild").u32(1).u32(2).u32(3).u32(4).u32(5).bytes, PK::GuildInfo, EK::GuildInfo),
        ok("charter_list", 0x1BC, out().u64(1).u8(1).u32(1).u32(5863).u32(0).u32(1000).u32(9).bytes,
           PK::PetitionShowList, EK::PetitionShowList),
        ok("signatures_empty_21_bytes", 0x1BF, out().u64(1).u64(2).u32(3).u8(0).bytes, PK::PetitionShowSignatures,
           EK::PetitionShowSignatures),
        ok("sign_results", 0x1C1, out().u64(1).u64(2).u32(3).bytes, PK::PetitionSignResults, EK::PetitionSignResults),
        ok("petition_decline", 0x1C2, out().u64(1).bytes, PK::PetitionDecline, EK::PetitionDeclined),
        ok("petition_query", 0x1C7,
           out().u32(1).u64(2).cstring("G").cstring("B").u32(0).u32(9).u32(9).u32(0).u32(0).u32(0).u32(0).u32(0).u16(0)
               .u32(0).u32(0).u32(1).cstring("Yes").u32(0).bytes,
           PK::PetitionQueryResponse, EK::PetitionQueryResponse,
           [](const ServerPacket& p) { EXPECT_EQ(rec<guild::PetitionQueryResponse>(p).answers.at(0), "Yes"); }),
        ok("petition_rename", 0x2C1, out().u64(1).cstring("New").bytes, PK::PetitionRename, EK::PetitionRenamed),
        ok("save_emblem", 0x1F1, out().u32(0).bytes, PK::SaveGuildEmblem, EK::SaveGuildEmblemResult),
        ok("tabard_vendor", 0x1F2, out().u64(1).bytes, PK::TabardVendorActivate, EK::TabardVendorActivate)),
    case_name);

// ---- social, chat, channels, the meeting stone and the GM ticket ----

fx::Out chat(uint8_t type) { return std::move(out().u8(type).u32(7)); }

class SocialFamily : public testing::TestWithParam<Case> {};
// The chat rows are the most varied here, because the type byte decides which senders and names
// follow.
TEST_P(SocialFamily, Reads) { run_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SocialFamily,
    testing::Values(
        ok("chat_say_two_guids", 0x096, chat(0).u64(1).u64(2).u32(3).cstring("hi").u8(0).bytes, PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               // Type 0 carries two GUIDs before the text. The text length 3 includes the
               // terminator, yet the stored text is "hi" without it.
               auto& m = rec<social::ChatMessage>(p);
               EXPECT_EQ(m.sender, 1u);
               EXPECT_EQ(m.target, 2u);
               EXPECT_EQ(m.text, "hi");
               // Unset, because this type has no name field. The creature row below has the field
               // with length 0 and gets an empty string instead.
               EXPECT_FALSE(m.sender_name);
           }),
        ok("chat_system_sender_only", 0x096, chat(10).u64(1).u32(3).cstring("hi").u8(4).bytes, PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               // Type 10 has a single GUID, so the target keeps its zero default.
               EXPECT_EQ(rec<social::ChatMessage>(p).target, 0u);
               EXPECT_EQ(rec<social::ChatMessage>(p).chat_tag, 4);
           }),
        ok("chat_creature_say_empty_name", 0x096, chat(11).u64(1).u32(0).u64(2).u32(3).cstring("hi").u8(0).bytes,
           PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               // Type 11 puts a name after the sender, and here its length is 0. No terminator
               // follows in that case, so the next 8 bytes are already the target; skipping one
               // byte for it would spoil the GUID.
               EXPECT_EQ(rec<social::ChatMessage>(p).sender_name, "");
               EXPECT_EQ(rec<social::ChatMessage>(p).target, 2u);
           }),
        ok("chat_creature_emote_named", 0x096, chat(13).u32(5).cstring("Wolf").u64(2).u32(3).cstring("hi").u8(0).bytes,
           PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               // Type 13 starts with the name and has no sender GUID at all, so the sender stays 0
               // while the name is filled. The length 5 counts the terminator after "Wolf".
               EXPECT_EQ(rec<social::ChatMessage>(p).sender_name, "Wolf");
               EXPECT_EQ(rec<social::ChatMessage>(p).sender, 0u);
           }),
        bad("chat_creature_name_overrun", 0x096, chat(26).u32(50).cstring("Wolf").bytes,
            "chat text length 50 exceeds remaining 5"),
        ok("chat_channel", 0x096, chat(14).cstring("General").u32(0).u64(1).u32(3).cstring("hi").u8(0).bytes,
           PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::ChatMessage>(p).channel, "General"); }),
        bad("chat_text_overrun", 0x096, chat(10).u64(1).u32(5).raw({'h', 'i', 0, 0}).bytes,
            "chat text length 5 exceeds remaining 4"),
        ok("chat_empty_text", 0x096, chat(10).u64(1).u32(0).u8(2).bytes, PK::MessageChat, EK::Chat),
        bad("chat_empty_text_without_tag", 0x096, chat(10).u64(1).u32(0).bytes),
        ok("channel_mode_change", 0x099, out().u8(12).cstring("Trade").u64(5).u8(1).u8(2).bytes, PK::ChannelNotify,
           EK::ChannelNotify,
           [](const ServerPacket& p) {
               // The notice type picks the alternative of the variant. Type 12 has a GUID and two
               // flag bytes, sent in the order old, new.
               auto& t = std::get<social::notice::ModeChange>(rec<social::ChannelNotify>(p).tail);
               EXPECT_EQ(t.old_flags, 1);
               EXPECT_EQ(t.new_flags, 2);
           }),
        ok("channel_flags", 0x099, out().u8(2).cstring("Trade").u32(0x18).u32(0).bytes, PK::ChannelNotify,
           EK::ChannelNotify,
           [](const ServerPacket& p) {
               // The second word, 0, follows the flags and is consumed without being checked.
               EXPECT_EQ(std::get<social::notice::Flags>(rec<social::ChannelNotify>(p).tail).flags, 0x18u);
           }),
        ok("channel_name_tail", 0x099, out().u8(9).cstring("Trade").cstring("Bob").bytes, PK::ChannelNotify,
           EK::ChannelNotify),
        ok("channel_two_guids", 0x099, out().u8(20).cstring("Trade").u64(1).u64(2).bytes, PK::ChannelNotify,
           EK::ChannelNotify),
        ok("channel_type_31_nothing", 0x099, out().u8(31).cstring("Trade").bytes, PK::ChannelNotify, EK::ChannelNotify,
           [](const ServerPacket& p) {
               // Type 31 is known and has no further data, so it gives the empty alternative.
               // Types 32 and 40 are refused by number instead, so an unknown type is not mistaken
               // for one without data.
               EXPECT_TRUE(std::holds_alternative<social::notice::Nothing>(rec<social::ChannelNotify>(p).tail));
           }),
        bad("channel_type_32_unknown", 0x099, out().u8(32).cstring("Trade").u64(1).bytes, "unknown notice type 0x20"),
        bad("channel_type_40_unknown", 0x099, out().u8(40).cstring("Trade").bytes, "unknown notice type 0x28"),
        ok("channel_list", 0x09B, out().cstring("Trade").u8(1).u32(2).u64(1).u8(0).u64(2).u8(1).bytes, PK::ChannelList,
           EK::ChannelList,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::ChannelList>(p).members.size(), 2u); }),
        bad("channel_list_hostile_count", 0x09B, out().cstring("Trade").u8(1).u32(0xFFFFFFFF).u64(1).u8(0).bytes),
        ok("friends", 0x067, out().u8(2).u64(1).u8(0).u64(2).u8(1).u32(12).u32(60).u32(1).bytes, PK::FriendList,
           EK::FriendList,
           [](const ServerPacket& p) {
               // The first friend is offline and takes 9 bytes; the second is online and has three
               // more words. The missing level of the first must be 0 and not borrowed from the
               // next entry.
               auto& f = rec<social::FriendList>(p).friends;
               ASSERT_EQ(f.size(), 2u);
               EXPECT_EQ(f[0].level, 0u);
               EXPECT_EQ(f[1].level, 60u);
           }),
        ok("friend_online", 0x068, out().u8(2).u64(1).u8(1).u32(12).u32(60).u32(1).bytes, PK::FriendStatus,
           EK::FriendStatus,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::FriendStatus>(p).online->area, 12u); }),
        ok("friend_removed", 0x068, out().u8(5).u64(1).bytes, PK::FriendStatus, EK::FriendStatus),
        ok("ignore_empty", 0x06B, out().u8(0).bytes, PK::IgnoreList, EK::IgnoreList),
        ok("ignore", 0x06B, out().u8(2).u64(1).u64(2).bytes, PK::IgnoreList, EK::IgnoreList),
        ok("who", 0x063, out().u32(1).u32(9).cstring("Ann").cstring("G").u32(60).u32(1).u32(1).u32(12).bytes, PK::Who,
           EK::WhoResults, [](const ServerPacket& p) { EXPECT_EQ(rec<social::WhoResults>(p).matched, 9u); }),
        ok("notification", 0x1CB, out().cstring("Hey").bytes, PK::Notification, EK::Notification),
        ok("played_time", 0x1CD, out().u32(1).u32(2).bytes, PK::PlayedTime, EK::PlayedTime),
        ok("random_roll", 0x1FB, out().u32(1).u32(100).u32(42).u64(5).bytes, PK::RandomRoll, EK::RandomRoll),
        ok("ticket_none", 0x212, out().u32(10).bytes, PK::GmTicketGetTicket, EK::GmTicket,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<social::GmTicketGetTicket>(p).ticket); }),
        ok("ticket", 0x212, out().u32(6).cstring("Stuck").u8(2).f32(1).f32(2).f32(3).u8(0).u8(1).bytes,
           PK::GmTicketGetTicket, EK::GmTicket,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::GmTicketGetTicket>(p).ticket->text, "Stuck"); }),
        ok("ticket_system_status", 0x21B, out().u32(1).bytes, PK::GmTicketSystemStatus, EK::GmTicketSystemStatus),
        ok("stone_set_queue", 0x295, out().u32(1).u8(2).bytes, PK::MeetingStoneSetQueue, EK::MeetingStoneSetQueue),
        ok("stone_member_added", 0x299, out().u64(9).bytes, PK::MeetingStoneNotice, EK::MeetingStoneNotice,
           [](const ServerPacket& p) {
               // Several opcodes share this one record, and `kind` keeps them apart: the value 2
               // does not appear in the body, which is just a GUID, so it has to come from opcode
               // 0x299.
               EXPECT_EQ(rec<MeetingStoneNotice>(p).kind, 2);
               EXPECT_EQ(rec<MeetingStoneNotice>(p).guid, 9u);
           }),
        ok("stone_join_failed", 0x2BB, out().u8(4).bytes, PK::MeetingStoneNotice, EK::MeetingStoneNotice,
           [](const ServerPacket& p) { EXPECT_EQ(rec<MeetingStoneNotice>(p).reason, 4); })),
    case_name);

// Every opcode of the dispatch table has a reader: none of them answers Unparsed, whatever the body.
constexpr uint16_t kTableOpcodes[] = {
    0x03A, 0x03B, 0x03C, 0x03E, 0x03F, 0x040, 0x041, 0x042, 0x04C, 0x04D, 0x04F, 0x051, 0x053, 0x055, 0x058,
    0x05B, 0x05D, 0x05F, 0x061, 0x063, 0x067, 0x068, 0x06B, 0x06F, 0x074, 0x077, 0x079, 0x07C, 0x07D, 0x07E,
    0x07F, 0x083, 0x086, 0x088, 0x08A, 0x092, 0x093, 0x096, 0x099, 0x09B, 0x0A9, 0x0AA, 0x0B0, 0x0B3, 0x0B5,
    0x0B6, 0x0B7, 0x0B8, 0x0B9, 0x0BA, 0x0BB, 0x0BC, 0x0BD, 0x0BE, 0x0BF, 0x0C0, 0x0C1, 0x0C2, 0x0C3, 0x0C5,
    0x0C7, 0x0C9, 0x0CA, 0x0CB, 0x0CD, 0x0CF, 0x0D1, 0x0D3, 0x0D5, 0x0D8, 0x0DA, 0x0DB, 0x0DD, 0x0DE, 0x0DF,
    0x0E2, 0x0E4, 0x0E6, 0x0E8, 0x0EA, 0x0EC, 0x0ED, 0x0EE, 0x0EF, 0x0F1, 0x0F2, 0x0F3, 0x0F4, 0x0F5, 0x0F7,
    0x0FA, 0x0FD, 0x103, 0x105, 0x112, 0x113, 0x115, 0x120, 0x121, 0x122, 0x123, 0x124, 0x127, 0x129, 0x12A,
    0x12B, 0x12C, 0x130, 0x131, 0x132, 0x134, 0x135, 0x137, 0x138, 0x139, 0x13A, 0x13C, 0x143, 0x144, 0x145,
    0x146, 0x148, 0x149, 0x14A, 0x14E, 0x150, 0x151, 0x155, 0x158, 0x159, 0x15B, 0x160, 0x161, 0x162, 0x163,
    0x165, 0x166, 0x167, 0x168, 0x169, 0x16A, 0x16B, 0x16E, 0x16F, 0x172, 0x173, 0x178, 0x179, 0x17A, 0x17D,
    0x17E, 0x180, 0x183, 0x185, 0x188, 0x18B, 0x18D, 0x18F, 0x191, 0x192, 0x195, 0x196, 0x197, 0x198, 0x199,
    0x19A, 0x19C, 0x19F, 0x1A1, 0x1A4, 0x1A5, 0x1A9, 0x1AB, 0x1AE, 0x1AF, 0x1B1, 0x1B3, 0x1B4, 0x1B8, 0x1BA,
    0x1BC, 0x1BF, 0x1C1, 0x1C2, 0x1C5, 0x1C7, 0x1C8, 0x1C9, 0x1CB, 0x1CD, 0x1CF, 0x1D0, 0x1D4, 0x1D5, 0x1D7,
    0x1D9, 0x1DA, 0x1DB, 0x1DD, 0x1DE, 0x1E1, 0x1E2, 0x1EA, 0x1EB, 0x1EC, 0x1EE, 0x1F1, 0x1F2, 0x1F3, 0x1F5,
    0x1F6, 0x1F8, 0x1FB, 0x1FC, 0x203, 0x206, 0x208, 0x212, 0x215, 0x216, 0x218, 0x219, 0x21B, 0x222, 0x224,
    0x236, 0x239, 0x23B, 0x23D, 0x244, 0x24B, 0x24C, 0x24E, 0x24F, 0x250, 0x254, 0x255, 0x25B, 0x25C, 0x25D,
    0x25E, 0x25F, 0x260, 0x262, 0x263, 0x265, 0x266, 0x267, 0x269, 0x26F, 0x273, 0x276, 0x277, 0x278, 0x27B,
    0x284, 0x285, 0x286, 0x28C, 0x28D, 0x291, 0x295, 0x297, 0x298, 0x299, 0x29C, 0x29D, 0x29E, 0x29F, 0x2A1,
    0x2A2, 0x2A4, 0x2A6, 0x2A9, 0x2AA, 0x2AB, 0x2AE, 0x2AF, 0x2B0, 0x2B1, 0x2B4, 0x2B7, 0x2B8, 0x2BB, 0x2BD,
    0x2C1, 0x2C2, 0x2C3, 0x2C6, 0x2CB, 0x2CC, 0x2D2, 0x2D4, 0x2D6, 0x2DA, 0x2DC, 0x2DE, 0x2E0, 0x2E4, 0x2E8,
    0x2E9, 0x2EB, 0x2EC, 0x2ED, 0x2EF, 0x2F1, 0x2F2, 0x2F4, 0x2FA, 0x2FB, 0x2FD, 0x2FE, 0x2FF, 0x300, 0x301,
    0x302, 0x303, 0x304, 0x305, 0x306, 0x307, 0x308, 0x309, 0x30A, 0x30B, 0x30C, 0x30D, 0x30E, 0x319, 0x31A,
    0x31C, 0x31E, 0x31F, 0x320, 0x321, 0x322, 0x324, 0x325, 0x328, 0x32B, 0x32F, 0x330, 0x33B
};

// Guards against a table row without a reader. Random bytes will often fail to parse, and that is
// fine here; what must not happen is a success whose kind is Unparsed.
TEST(DispatchTable, NoRowIsUnparsed) {
    // Fixes the length of the list at compile time, so an entry lost or added by mistake during an
    // edit stops the build.
    static_assert(std::size(kTableOpcodes) == 343);
    // A fixed seed makes the bodies the same on each run, so a failing opcode can be reproduced.
    // The engine's sequence is set by the C++ standard and does not depend on the platform.
    std::mt19937 rng(5);
    for (uint16_t op : kTableOpcodes) {
        // Length 0 reaches readers that accept an empty body, 3 ends inside a first word or GUID,
        // and 64 is enough for many short layouts to parse completely.
        for (size_t len : {size_t(0), size_t(3), size_t(64)}) {
            Bytes body(len);
            for (auto& b : body) b = uint8_t(rng());
            auto r = parse::parse_server(op, body);
            // An error is passed over without comment. Only a successful result has a kind to
            // compare.
            if (r) {
                EXPECT_NE(r->kind(), PK::Unparsed) << std::hex << op;
            }
        }
    }
}

}  // namespace
}  // namespace quarnel_protocol::messages
