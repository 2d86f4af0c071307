// The guild readers and roster verbs through a full host: the snapshot the readers answer from, the
// rows hidden behind num_members that still answer, the selection and offline filter written at
// once, the unit's guild behind GetGuildInfo, and no event of the guild's own from any function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/guild/guild.hpp"
#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/tests/guild/guild_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using guild::GuildRequest;
namespace request = guild::request;

// Looks at the globals alone, with no guild snapshot stored, so it covers registration and nothing
// about behaviour. A function added to the guild module belongs in this list too.
TEST(GuildRoster, InstallSetsEveryGuildFunction) {
    GuildHost t;
    const char* names[] = {
        "IsInGuild", "IsGuildLeader", "GetGuildInfo", "GetNumGuildMembers", "GetGuildRosterInfo",
        "GetGuildRosterLastOnline", "GetGuildRosterMOTD", "GetGuildInfoText", "GetGuildRosterSelection",
        "SetGuildRosterSelection", "GetGuildRosterShowOffline", "SetGuildRosterShowOffline", "SortGuildRoster",
        "CloseGuildRoster", "GuildRoster", "GuildInfo", "AcceptGuild", "DeclineGuild", "GuildLeave", "GuildDisband",
        "GuildInviteByName", "GuildUninviteByName", "GuildPromoteByName", "GuildDemoteByName",
        "GuildSetLeaderByName", "GuildSetMOTD", "SetGuildInfoText", "GuildRosterSetPublicNote",
        "GuildRosterSetOfficerNote", "CanGuildPromote", "CanGuildDemote", "CanGuildInvite", "CanGuildRemove",
        "CanEditMOTD", "CanEditPublicNote", "CanViewOfficerNote", "CanEditOfficerNote", "CanEditGuildInfo",
        "GuildControlGetNumRanks", "GuildControlGetRankName", "GuildControlSetRank", "GuildControlGetRankFlags",
        "GuildControlSetRankFlag", "GuildControlSaveRank", "GuildControlAddRank", "GuildControlDelRank",
    };
    // The count pins the list itself: a name dropped or added by accident fails here even when
    // every name left still resolves to a function.
    EXPECT_EQ(std::size(names), 46u);
    // A global that was not installed reads as nil, so type() answers "nil" and the message gives
    // the name.
    for (const char* name : names) EXPECT_EQ(t.eval(std::string("return type(") + name + ")"), "function") << name;
}

TEST(GuildRoster, ReadersAnswerTheFixedDefaultsBeforeAnySnapshot) {
    GuildHost t;
    // The readers keep their number of results when there is nothing to read: a missing row is ten
    // nils, the last-online reader four, the rank flags thirteen. Counts and the selection answer
    // 0, and texts answer the empty string instead of nil.
    const AnswerCase cases[] = {
        {"IsInGuild()", "nil"},
        {"IsGuildLeader()", "nil"},
        {"GetNumGuildMembers()", "0"},
        {"GetGuildRosterInfo(1)", "nil,nil,nil,nil,nil,nil,nil,nil,nil,nil"},
        {"GetGuildRosterLastOnline(1)", "nil,nil,nil,nil"},
        {"GetGuildRosterMOTD()", ""},
        {"GetGuildInfoText()", ""},
        {"GetGuildRosterSelection()", "0"},
        {"GetGuildRosterShowOffline()", "nil"},
        {"GuildControlGetNumRanks()", "0"},
        {"GuildControlGetRankName(1)", ""},
        {"GuildControlGetRankFlags()", "nil,nil,nil,nil,nil,nil,nil,nil,nil,nil,nil,nil,nil"},
        {"CanGuildInvite()", "nil"},
        {"CanEditGuildInfo()", "nil"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

TEST(GuildRoster, RowsAreCheckedAgainstTheWholeRosterNotTheShownRows) {
    GuildHost t;
    // 30 members, 12 online, offline members hidden: 12 rows shown, all 30 readable.
    guild::GuildState state = guild_of(numbered_names(30), 12);
    // members[19] is row 20 to a script, since rows count from 1. It lies past the 12 online
    // members, so guild_of made it offline and gave it days = 19. With the years, months and hours
    // set below, GetGuildRosterLastOnline(20) reads 1,2,19,4.
    state.members[19].note = "crafter";
    state.members[19].officer_note = "alt of M3";
    state.members[19].years = 1;
    state.members[19].months = 2;
    state.members[19].hours = 4;
    state.members[0].status = "<AFK>";
    state.motd = "Raid at eight";
    state.info_text = "Founded long ago";
    state.ranks = ranks_of({0, 0, 0});
    // Replaces the "R2" that ranks_of made up, so that GuildControlGetRankName(3) must show the
    // stored name. The member rows still say "R1", because they carry a rank name of their own.
    state.ranks[2].name = "Initiate";
    state.is_leader = true;
    t.host.set_guild(state);
    // The two rank numbers count differently: a roster row gives rank_index as stored, from 0,
    // while GuildControlGetRankName counts from 1. So M1 shows "R1,1", yet rank name 1 is "R0". In
    // the rows, online is 1 or nil, and an unset note or status is an empty field; row 20
    // therefore ends in "nil,". A numeric string such as '30' works as a row number.
    const AnswerCase cases[] = {
        {"IsInGuild()", "1"},
        {"IsGuildLeader()", "1"},
        {"GetNumGuildMembers()", "12"},
        {"GetGuildRosterInfo(1)", "M1,R1,1,10,Mage,Harbour,,,1,<AFK>"},
        {"GetGuildRosterInfo(20)", "M20,R1,1,29,Mage,Harbour,crafter,alt of M3,nil,"},
        {"GetGuildRosterInfo('30')", "M30,R1,1,39,Mage,Harbour,,,nil,"},
        {"GetGuildRosterInfo(31)", "nil,nil,nil,nil,nil,nil,nil,nil,nil,nil"},
        {"GetGuildRosterInfo(0)", "nil,nil,nil,nil,nil,nil,nil,nil,nil,nil"},
        {"GetGuildRosterInfo(-1)", "nil,nil,nil,nil,nil,nil,nil,nil,nil,nil"},
        {"GetGuildRosterLastOnline(20)", "1,2,19,4"},
        {"GetGuildRosterLastOnline(1)", "0,0,0,0"},
        {"GetGuildRosterLastOnline(31)", "nil,nil,nil,nil"},
        {"GetGuildRosterMOTD()", "Raid at eight"},
        {"GetGuildInfoText()", "Founded long ago"},
        {"GuildControlGetNumRanks()", "3"},
        {"GuildControlGetRankName(1)", "R0"},
        {"GuildControlGetRankName(3)", "Initiate"},
        {"GuildControlGetRankName(4)", ""},
        {"GuildControlGetRankName(0)", ""},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // Text that is no number raises an error, unlike a number outside the roster, which answers
    // nils.
    EXPECT_EQ(t.answer("GetGuildRosterInfo('first')"),
              "error: runtime error: bad argument #1 (number expected, got string)");
    // A missing number is reported as "got nil", where the functions that take a string say "got
    // no value".
    EXPECT_EQ(t.answer("GetGuildRosterLastOnline()"),
              "error: runtime error: bad argument #1 (number expected, got nil)");
}

TEST(GuildRoster, CapabilitiesNeedTheGuildAndTheirOwnBit) {
    // Each function is paired with the single bit of rank_rights that grants it; no two share a
    // bit.
    const struct {
        const char* function;
        uint32_t bit;
    } cases[] = {
        {"CanGuildPromote", 0x80},     {"CanGuildDemote", 0x100},      {"CanGuildInvite", 0x10},
        {"CanGuildRemove", 0x20},      {"CanEditMOTD", 0x1000},        {"CanEditPublicNote", 0x2000},
        {"CanViewOfficerNote", 0x4000}, {"CanEditOfficerNote", 0x8000}, {"CanEditGuildInfo", 0x10000},
    };
    GuildHost t;
    // A Lua expression that calls all nine capability functions and counts those that answer true.
    const std::string each_alone = std::string("(function() local n = 0 for _, f in ipairs({") +
                                   "CanGuildPromote, CanGuildDemote, CanGuildInvite, CanGuildRemove, CanEditMOTD, "
                                   "CanEditPublicNote, CanViewOfficerNote, CanEditOfficerNote, CanEditGuildInfo}) do "
                                   "if f() then n = n + 1 end end return n end)()";
    for (const auto& c : cases) {
        // A fresh state for each case, so the bit under test is the only right set. It is stored
        // first with in_guild left unset, to show that the bit alone grants nothing.
        guild::GuildState state;
        state.rank_rights = c.bit;
        t.host.set_guild(state);
        EXPECT_EQ(t.answer(std::string(c.function) + "()"), "nil") << c.function << " outside a guild";
        state.in_guild = true;
        t.host.set_guild(state);
        EXPECT_EQ(t.answer(std::string(c.function) + "()"), "1") << c.function;
        // Together with the check above this settles both directions: the named function answers
        // 1, and a count of 1 means the other eight stayed nil.
        EXPECT_EQ(t.answer(each_alone), "1") << c.function << ": no other function tests its bit";
    }
    // The rank editor's bits 1 to 4 are no capability.
    guild::GuildState low;
    // in_guild is set so that the 0 below can come only from the bits. The lowest capability bit
    // is 0x10, and 0xF lies wholly beneath it.
    low.in_guild = true;
    low.rank_rights = 0xF;
    t.host.set_guild(low);
    EXPECT_EQ(t.answer(each_alone), "0");
}

// No guild snapshot is stored in this test: the answers come from the guild held by each unit, not
// from the roster.
TEST(GuildRoster, GetGuildInfoReadsTheUnitsOwnGuild) {
    GuildHost t;
    unit::UnitState player;
    player.exists = true;
    player.guid = 1;
    player.guild = guild::UnitGuild{"Iron Wake", "Officer", 2};
    t.host.set_unit("player", player);
    unit::UnitState stranger;
    stranger.exists = true;
    stranger.guid = 7;
    stranger.guild = guild::UnitGuild{"Salt Road", "Leader", 0};
    // Stored under its GUID only, with no unit name of its own, so a script can reach it only by
    // following targets.
    t.host.set_unit_by_guid(7, stranger);
    unit::UnitState loner;
    // The unit exists but its guild stays unset, which must answer the same as no unit at all.
    loner.exists = true;
    t.host.set_unit("party1", loner);
    unit::UnitGuids guids;
    guids.player = 1;
    // The chain behind 'targettarget': the player targets 9, 9 targets 7, and 7 is the stranger
    // stored above. No unit is stored for 9 itself; its entry in targets is enough.
    guids.target = 9;
    guids.targets[9] = 7;
    t.host.set_unit_guids(guids);

    // Without a guild the third value is 0, not nil. A missing, nil or empty unit name answers the
    // same way, and only a word that is no unit name raises an error.
    const AnswerCase cases[] = {
        {"GetGuildInfo('player')", "Iron Wake,Officer,2"},
        {"GetGuildInfo('targettarget')", "Salt Road,Leader,0"},  // found through its GUID
        {"GetGuildInfo('party1')", "nil,nil,0"},           // a unit in no guild
        {"GetGuildInfo('party2')", "nil,nil,0"},           // no unit there
        {"GetGuildInfo()", "nil,nil,0"},
        {"GetGuildInfo(nil)", "nil,nil,0"},
        {"GetGuildInfo('')", "nil,nil,0"},
        {"GetGuildInfo('bogus')", "error: runtime error: Unknown unit name: bogus"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

TEST(GuildRoster, SelectionAndOfflineFilterShowAtOnceAndQueue) {
    GuildHost t;
    t.host.set_guild(guild_of(numbered_names(30), 12));
    // Rows are clamped, not refused: -3 becomes 0, which is no selection, and 999 becomes 30, the
    // size of the roster.
    const struct {
        const char* call;
        uint32_t row;
    } selections[] = {{"SetGuildRosterSelection(-3)", 0}, {"SetGuildRosterSelection(999)", 30},
                      {"SetGuildRosterSelection('7')", 7}, {"SetGuildRosterSelection(0)", 0},
                      {"SetGuildRosterSelection(20)", 20}};  // beyond the 12 shown rows: the whole roster caps
    for (const auto& c : selections) {
        EXPECT_EQ(t.answer(c.call), "") << c.call;
        EXPECT_EQ(t.answer("GetGuildRosterSelection()"), std::to_string(c.row)) << c.call;
        // The request carries the clamped row, not the number the script gave. Taking it also
        // empties the queue, so each case sees its own request alone.
        EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SetSelection{c.row}}})) << c.call;
    }

    // No argument at all means true, while an explicit nil means false. GuildControlSetRankFlag
    // differs here: it takes a missing value as false. The number 0 is false but the text '0' is
    // true, NaN is true, and a second argument is ignored.
    const struct {
        const char* call;
        bool show;
    } filters[] = {
        {"SetGuildRosterShowOffline()", true}, {"SetGuildRosterShowOffline(0)", false},
        {"SetGuildRosterShowOffline('x')", true}, {"SetGuildRosterShowOffline(nil)", false},
        {"SetGuildRosterShowOffline(0/0)", true}, {"SetGuildRosterShowOffline(false)", false},
        {"SetGuildRosterShowOffline('0')", true}, {"SetGuildRosterShowOffline({})", true},
        {"SetGuildRosterShowOffline(nil, 1)", false},
    };
    for (const auto& c : filters) {
        EXPECT_EQ(t.answer(c.call), "") << c.call;
        EXPECT_EQ(t.answer("GetGuildRosterShowOffline()"), c.show ? "1" : "nil") << c.call;
        EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::SetShowOffline{c.show}}})) << c.call;
    }

    // The game side's next snapshot has the last word on both.
    t.host.set_guild(guild_of(numbered_names(30), 12));
    // The last selection was 20. guild_of leaves the selection at its default, so the new snapshot
    // resets it to 0.
    EXPECT_EQ(t.answer("GetGuildRosterSelection()"), "0");
    EXPECT_EQ(t.answer("GetGuildRosterShowOffline()"), "nil");
    EXPECT_EQ(t.answer("SetGuildRosterSelection('x')"),
              "error: runtime error: bad argument #1 (number expected, got string)");
    // The failed call changed nothing: the selection stands, and the check below finds no request
    // queued.
    EXPECT_EQ(t.answer("GetGuildRosterSelection()"), "0");
    EXPECT_TRUE(t.take().empty());
}

TEST(GuildRoster, SortKeysReachTheGameSideAsTyped) {
    GuildHost t;
    // The order itself, ties included, is the game side's: the key is passed on without folding
    // case or checking it, so "name" and "NAME" stay two requests.
    ASSERT_TRUE(t.host.run("SortGuildRoster('name') SortGuildRoster('NAME') SortGuildRoster('') "
                           "SortGuildRoster(' rank ') SortGuildRoster(3) CloseGuildRoster('ignored')"));
    // Six calls leave five requests, because CloseGuildRoster queues nothing. The empty key is
    // passed on like any other, and the number 3 arrives as the text "3".
    EXPECT_EQ(t.take(), (std::vector<GuildRequest>{{request::Sort{"name"}},
                                                   {request::Sort{"NAME"}},
                                                   {request::Sort{""}},
                                                   {request::Sort{" rank "}},
                                                   {request::Sort{"3"}}}));
    EXPECT_EQ(t.answer("SortGuildRoster()"), "error: runtime error: bad argument #1 (string expected, got no value)");
    EXPECT_TRUE(t.take().empty());
}

TEST(GuildRoster, NoFunctionFiresAGuildEvent) {
    GuildHost t;
    guild::GuildState state = guild_of(numbered_names(3), 3);
    state.motd = "old";
    state.info_text = "old info";
    // Six ranks let both rank calls below through: adding needs fewer than ten ranks and deleting
    // more than five. With another count the total of 13 at the end would not hold.
    state.ranks = ranks_of({0, 0, 0, 0, 0, 0});
    // The frame listens before the snapshot is stored, so an event fired by set_guild itself would
    // be caught as well. `seen` is a global so that a later eval can read it.
    ASSERT_TRUE(t.host.run(R"(
        seen = {}
        local f = CreateFrame("Frame")
        for _, e in ipairs({"GUILD_ROSTER_UPDATE", "GUILD_MOTD", "PLAYER_GUILD_UPDATE", "GUILD_INVITE_REQUEST"}) do
            f:RegisterEvent(e)
        end
        f:SetScript("OnEvent", function() table.insert(seen, event) end)
    )"));
    t.host.set_guild(state);
    // Rank 2 has to be chosen before the save, since a save with no rank chosen queues nothing.
    ASSERT_TRUE(t.host.run(R"(
        GuildSetMOTD("new") SetGuildInfoText("new info") GuildRoster() GuildInfo()
        SetGuildRosterSelection(2) SetGuildRosterShowOffline(1) SortGuildRoster("level")
        GuildRosterSetPublicNote(1, "n") GuildInviteByName("Newcomer") AcceptGuild()
        GuildControlSetRank(2) GuildControlSaveRank("Veteran") GuildControlAddRank("Extra") GuildControlDelRank()
    )"));
    // One frame passes, so an event put off until the next tick would show up in `seen` too.
    t.host.tick(0.01f);
    EXPECT_EQ(t.eval("return table.concat(seen, ',')"), "");
    // The texts change only when the game side stores its next snapshot.
    EXPECT_EQ(t.answer("GetGuildRosterMOTD()"), "old");
    EXPECT_EQ(t.answer("GetGuildInfoText()"), "old info");
    EXPECT_EQ(t.take().size(), 13u);  // all but GuildControlSetRank queue
}

}  // namespace
}  // namespace quarnel_ui::script::testing
