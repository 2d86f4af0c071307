// Guild, charter and tabard messages: a table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// Feeds hand-built message bodies to run_case, one table row per message form. An ok row gives the
// opcode, the body and the packet and event kinds expected from it; the bad row gives just a name,
// an opcode and a body. Where the kinds alone would not show a misplaced field, a row adds a
// lambda that takes the typed record out with rec and compares its values. Rows share no state, so
// their order does not matter.
class GuildFamily : public testing::TestWithParam<Case> {};
TEST_P(GuildFamily, Reads) { run_case(GetParam()); }

// gtest names the tests through case_name and needs names that are unique and made of letters,
// digits and underscores. Sizes in names are body lengths: the empty roster is 4 + 1 + 1 + 4 = 10,
// the empty signature list 8 + 8 + 4 + 1 = 21. The hostile roster announces 0xFFFFFFFF members
// with nine bytes behind the rank count.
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
               auto& r = rec<guild::GuildRoster>(p);
               // Has to end the check on failure, since the lines below index both members.
               ASSERT_EQ(r.members.size(), 2u);
               EXPECT_EQ(r.members[0].public_note, "pub");  // online: no days-offline field
               // Ann's record goes from the word 12 straight to her notes, so the field stays
               // zero. Taking four bytes for it would also spoil public_note.
               EXPECT_EQ(r.members[0].days_offline, 0.0f);
               // Bob's status byte is 0, so his record has 3.5 between the word 14 and his two
               // empty notes.
               EXPECT_EQ(r.members[1].days_offline, 3.5f);
               EXPECT_EQ(r.rank_rights, (std::vector<uint32_t>{0xFF, 0x43}));
           }),
        bad("roster_hostile_count", 0x08A, out().u32(0xFFFFFFFF).cstring("").cstring("").u32(0).u64(1).u8(1).bytes),
        ok("event_online_carries_guid", 0x092, out().u8(12).u8(1).cstring("Ann").u64(5).bytes, PK::GuildEvent,
           EK::GuildEvent, [](const ServerPacket& p) { EXPECT_EQ(rec<guild::GuildEventNotice>(p).player, 5u); }),
        ok("event_other_has_no_guid", 0x092, out().u8(11).u8(1).cstring("Ann").bytes, PK::GuildEvent, EK::GuildEvent,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<guild::GuildEventNotice>(p).player); }),
        ok("query_empty_ranks", 0x055, [] {
               auto o = out();
               o.u32(7).cstring("Guild");
               // Ten names are written even when empty, each a lone zero byte; one fewer would
               // shift the five words that follow.
               for (int i = 0; i < 10; ++i) o.cstring("");
               o.u32(1).u32(2).u32(3).u32(4).u32(5);
               return o.bytes;
           }(), PK::GuildQueryResponse, EK::GuildQueryResponse,
           [](const ServerPacket& p) {
               auto& r = rec<guild::GuildQueryResponse>(p);
               // The tenth name still has its place, so empty names are kept rather than skipped.
               EXPECT_EQ(r.ranks[9], "");
               // Last of the words 1 to 5, which all differ so that a swap or a shift shows.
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

}  // namespace
}  // namespace quarnel_protocol::messages
