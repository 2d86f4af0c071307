// The guild commands through a full host: the plain commands, the member commands' blank-name gate,
// the texts queued as given, the notes tied to the member their row held at the call, and the queue
// the game side takes in call order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/tests/guild/guild_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using guild::GuildRequest;
namespace request = guild::request;

TEST(GuildCommands, PlainCommandsQueueOneRequestEachAndIgnoreArguments) {
    GuildHost t;
    ASSERT_TRUE(t.host.run("GuildRoster(1) GuildInfo('x') AcceptGuild({}) DeclineGuild() GuildLeave(nil, 2) "
                           "GuildDisband() GuildRoster()"));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::Roster{}},
                                                   {request::Info{}},
                                                   {request::Accept{}},
                                                   {request::Decline{}},
                                                   {request::Leave{}},
                                                   {request::Disband{}},
                                                   {request::Roster{}}}));
    EXPECT_TRUE(t.take().empty());
}

TEST(GuildCommands, MemberCommandsRefuseOnlyBlankNames) {
    struct Case {
        const char* lua_name;
        std::optional<std::string> queued;
    };
    const Case cases[] = {
        {"''", std::nullopt},
        {"'   '", std::nullopt},
        {"'\\t\\n'", std::nullopt},
        {"'\\227\\128\\128'", std::nullopt},  // an ideographic space: white space too
        {"' Brisa '", " Brisa "},            // tested trimmed, queued untrimmed
        {"'brisa'", "brisa"},
        {"42", "42"},
    };
    for (const Case& c : cases) {
        GuildHost t;
        for (const char* f : {"GuildInviteByName", "GuildUninviteByName", "GuildPromoteByName", "GuildDemoteByName",
                              "GuildSetLeaderByName"})
            ASSERT_EQ(t.answer(std::string(f) + "(" + c.lua_name + ")"), "") << f << c.lua_name;
        std::vector<GuildRequest> want;
        if (c.queued)
            want = {{request::Invite{*c.queued}},
                    {request::Uninvite{*c.queued}},
                    {request::Promote{*c.queued}},
                    {request::Demote{*c.queued}},
                    {request::SetLeader{*c.queued}}};
        EXPECT_EQ(t.take(), want) << c.lua_name;
    }
    GuildHost t;
    EXPECT_EQ(t.answer("GuildInviteByName()"), "error: runtime error: bad argument #1 (string expected, got no value)");
    EXPECT_EQ(t.answer("GuildPromoteByName({})"), "error: runtime error: bad argument #1 (string expected, got table)");
    EXPECT_TRUE(t.take().empty());
}

TEST(GuildCommands, TextsAreQueuedAsGivenTheEmptyTextToo) {
    GuildHost t;
    ASSERT_TRUE(t.host.run("GuildSetMOTD('') SetGuildInfoText('  two\\nlines ') GuildSetMOTD(7) SetGuildInfoText('')"));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SetMotd{""}},
                                                   {request::SetInfoText{"  two\nlines "}},
                                                   {request::SetMotd{"7"}},
                                                   {request::SetInfoText{""}}}));
    EXPECT_EQ(t.answer("GuildSetMOTD(nil)"), "error: runtime error: bad argument #1 (string expected, got nil)");
    EXPECT_TRUE(t.take().empty());
}

// A note names the member the row held when the script asked: a roster sorted or refreshed before
// the game side takes the request must not move the note onto whoever sits in that row then.
TEST(GuildCommands, NotesNameTheMemberTheirRowHeldAtTheCall) {
    GuildHost t;
    // Three shown, two hidden offline members behind them.
    t.host.set_guild(guild_of({"Aldren", "Brisa", "Corvin", "Dagny", "Edda"}, 3));
    ASSERT_TRUE(t.host.run("GuildRosterSetPublicNote(2, 'healer') GuildRosterSetOfficerNote('5', 'alt')"));
    // The roster comes back sorted the other way before the game side gets to the requests.
    t.host.set_guild(guild_of({"Edda", "Dagny", "Corvin", "Brisa", "Aldren"}, 3));
    ASSERT_TRUE(t.host.run("GuildRosterSetPublicNote(2, '')"));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SetPublicNote{2, "healer", "Brisa"}},
                                                   {request::SetOfficerNote{5, "alt", "Edda"}},
                                                   {request::SetPublicNote{2, "", "Dagny"}}}));

    // Rows past the roster the script sees still go out, naming nobody; rows outside 1 to
    // 4294967295 go nowhere.
    const struct {
        const char* call;
        std::vector<GuildRequest> want;
    } cases[] = {
        {"GuildRosterSetPublicNote(500, 'x')", {{request::SetPublicNote{500, "x", std::nullopt}}}},
        {"GuildRosterSetOfficerNote(6, 'x')", {{request::SetOfficerNote{6, "x", std::nullopt}}}},
        {"GuildRosterSetPublicNote(4294967295, 'x')", {{request::SetPublicNote{4294967295u, "x", std::nullopt}}}},
        {"GuildRosterSetPublicNote(0, 'x')", {}},
        {"GuildRosterSetOfficerNote(-1, 'x')", {}},
        {"GuildRosterSetPublicNote(4294967296, 'x')", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.answer(c.call), "") << c.call;
        EXPECT_EQ(t.take(), c.want) << c.call;
    }
    EXPECT_EQ(t.answer("GuildRosterSetPublicNote(1)"),
              "error: runtime error: bad argument #2 (string expected, got no value)");
    EXPECT_EQ(t.answer("GuildRosterSetOfficerNote('one', 'x')"),
              "error: runtime error: bad argument #1 (number expected, got string)");
    EXPECT_TRUE(t.take().empty());
}

TEST(GuildCommands, TheGameSideTakesRequestsInCallOrder) {
    GuildHost t;
    ASSERT_TRUE(t.host.run("GuildInviteByName('Aldren') GuildRoster()"));
    t.host.queue_guild_request({request::Info{}});
    ASSERT_TRUE(t.host.run("SortGuildRoster('level')"));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::Invite{"Aldren"}},
                                                   {request::Roster{}},
                                                   {request::Info{}},
                                                   {request::Sort{"level"}}}));
    EXPECT_TRUE(t.take().empty());
    // Requests made without any snapshot are kept, and a snapshot stored meanwhile leaves them be.
    ASSERT_TRUE(t.host.run("GuildLeave()"));
    t.host.set_guild(guild_of({"Aldren"}, 1));
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::Leave{}}}));
}

}  // namespace
}  // namespace quarnel_ui::script::testing
