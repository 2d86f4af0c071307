// Progression, death, mirror-timer and world-state messages: a table of cases through the dispatch and
// the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// The fixture adds no setup or state, so a case depends only on its own row: a name, an opcode, a
// body and, for accepted bodies, an optional check on the parsed record. Coverage for another
// message body is another row in the table below, while a check that spans several calls needs its
// own TEST, as at the end.
class ProgressionFamily : public testing::TestWithParam<Case> {};
TEST_P(ProgressionFamily, Reads) { run_case(GetParam()); }

// Bodies are built field by field, so their sizes can be added up by hand. The refused world-state
// row announces 0xFFFF pairs, 524,280 bytes, but carries one pair of 8, so the count has to be
// held against the bytes left. The two defense rows both announce 10 bytes of text: with all 10
// present the text ends at the first zero, with 6 present the body is refused with the quoted
// message. GoogleTest needs the names from the last argument to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressionFamily,
    testing::Values(
        bad("xp_12_bytes", 0x1D0, out().u64(1).u32(2).bytes),
        ok("xp_not_a_kill", 0x1D0, out().u64(1).u32(200).u8(1).bytes, PK::LogXpGain, EK::XpGain,
           [](const ServerPacket& p) {
               // The byte after the amount decides the length. Here it is 1 and the body ends at 8
               // + 4 + 1 = 13 bytes; the same 13 bytes with a 0 there are refused below, because a
               // kill carries two more 32-bit values.
               auto& r = rec<progression::XpGain>(p);
               EXPECT_FALSE(r.kill);
               // No separate base figure is sent in this form, so the base takes the total, 200.
               EXPECT_EQ(r.base_experience, 200u);
           }),
        bad("xp_kill_13_bytes", 0x1D0, out().u64(1).u32(200).u8(0).bytes),
        ok("xp_kill", 0x1D0, out().u64(1).u32(200).u8(0).u32(150).u32(0).bytes, PK::LogXpGain, EK::XpGain,
           [](const ServerPacket& p) {
               EXPECT_TRUE(rec<progression::XpGain>(p).kill);
               // The base is the 150 sent after the flag byte, not the total of 200 before it.
               EXPECT_EQ(rec<progression::XpGain>(p).base_experience, 150u);
           }),
        ok("level_up_48_bytes", 0x1D4, Bytes(48, 1), PK::LevelUpInfo, EK::LevelUp),
        ok("exploration", 0x1F8, out().u32(1).u32(2).bytes, PK::ExplorationExperience, EK::ExplorationXp),
        ok("talent_wipe", 0x2AA, out().u64(1).u32(2).bytes, PK::TalentWipeConfirm, EK::TalentWipeConfirm),
        ok("resurrect", 0x15B, out().u64(1).u32(4).cstring("Ann").u8(0).u8(2).bytes, PK::ResurrectRequest,
           EK::ResurrectRequest,
           [](const ServerPacket& p) {
               // The 4 sent before the text matches "Ann" plus its terminating zero; the stored
               // name leaves that zero out.
               EXPECT_EQ(rec<progression::ResurrectRequest>(p).name, "Ann");
               // The two closing bytes are 0 and 2, so this fails if they are swapped or if only
               // the value 1 counts as true.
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
               // A pause byte of 2 must read as paused, just as 1 would.
               EXPECT_TRUE(rec<progression::MirrorTimerStart>(p).paused);
               // The wire holds 4294967286, which has to come back as a signed value to give -10.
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

// Both world-state opcodes decode to the same event type, so the presence of map_zone is what
// tells a single update from a full list.
TEST(ProgressionDecode, WorldStateUpdateIsOnePairWithoutMap) {
    auto p = parse::parse_server(0x2C3, out().u32(2264).u32(1).bytes);
    // Stops the test before *p is dereferenced. The packet is then moved into the decoder, so p
    // must not be inspected after that call.
    ASSERT_TRUE(p);
    auto e = events::decode::decode(std::move(*p));
    ASSERT_EQ(e.size(), 1u);
    auto* w = e[0].get<events::WorldStates>();
    ASSERT_TRUE(w);
    // The outer parentheses keep the commas in the template arguments and braces from splitting
    // the macro's arguments.
    EXPECT_EQ(w->states, (std::vector<std::pair<uint32_t, uint32_t>>{{2264, 1}}));
    EXPECT_FALSE(w->map_zone);
    // The full list puts map 30 and zone 2597 ahead of a 16-bit count and the single pair 5, 6.
    auto q = parse::parse_server(0x2C2, out().u32(30).u32(2597).u16(1).u32(5).u32(6).bytes);
    ASSERT_TRUE(q);
    auto f = events::decode::decode(std::move(*q));
    // at(0) throws on an empty event list, which GoogleTest reports as a failure, so no size check
    // comes first.
    EXPECT_EQ(f.at(0).get<events::WorldStates>()->map_zone, (std::pair<uint32_t, uint32_t>{30, 2597}));
}

}  // namespace
}  // namespace quarnel_protocol::messages
