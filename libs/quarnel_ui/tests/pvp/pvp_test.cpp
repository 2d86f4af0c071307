// PvP and honour: statistics with and without snapshots, rank titles and their keys, the PvP
// name, and the toggles and inspect requests counted for the game side.
#include "quarnel_ui/script/pvp/pvp.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"

#include "../reputation/sheet_fixture.hpp"

namespace {

using namespace quarnel_ui::script::pvp;
using quarnel_ui::script::testing::PanelSheetHost;
using quarnel_ui::script::item_stats::PlayerReqState;
using quarnel_ui::script::unit::UnitState;

// Builds an existing level 60 player; the tests then change single fields. Both numbers end up in
// the title's key: side 1 and rank 6 look up PVP_RANK_6_1.
UnitState player_unit(std::string name, uint8_t side, uint8_t rank) {
    UnitState unit;
    unit.exists = true;
    unit.is_player = true;
    unit.name = std::move(name);
    unit.faction_side = side;
    unit.pvp_rank = rank;
    unit.level = 60;
    return unit;
}

TEST(PvpApi, StatisticsAreZeroWithoutSnapshots) {
    PanelSheetHost h;
    EXPECT_EQ(h.all("GetPVPSessionStats()"), "0,0");
    EXPECT_EQ(h.all("GetPVPYesterdayStats()"), "0,0,0");
    EXPECT_EQ(h.all("GetPVPThisWeekStats()"), "0,0");
    EXPECT_EQ(h.all("GetPVPLastWeekStats()"), "0,0,0,0");
    EXPECT_EQ(h.all("GetPVPLifetimeStats()"), "0,0,0");
    EXPECT_EQ(h.all("GetPVPRankProgress(), GetInspectPVPRankProgress()"), "0,0");
    // The flag is nil and not 0 because Lua treats 0 as true, so a script's plain "if" would take
    // 0 for stored data.
    EXPECT_EQ(h.all("HasInspectHonorData()"), "nil");
    EXPECT_EQ(h.all("GetInspectHonorData()"), "0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST(PvpApi, StatisticsReportTheSnapshots) {
    PanelSheetHost h;
    // The counts differ from each other, so a swapped or skipped field shows in the results.
    // 4000000000 lies above 2147483647 and would turn negative if it passed through a signed
    // 32-bit integer. The last two values are the highest rank, 4, and the rank bar, 255.
    HonorStats honor{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 4000000000u, 13, 4, 255};
    h.host.set_honor(honor);
    EXPECT_EQ(h.all("GetPVPSessionStats()"), "1,2");
    EXPECT_EQ(h.all("GetPVPYesterdayStats()"), "3,4,5");
    EXPECT_EQ(h.all("GetPVPThisWeekStats()"), "6,7");
    EXPECT_EQ(h.all("GetPVPLastWeekStats()"), "8,9,10,11");
    EXPECT_EQ(h.all("GetPVPLifetimeStats()"), "4000000000,13,0");  // a best rank below 5 reads 0
    // 1/255 in single precision, scaled in double: 255 is just above 1.
    EXPECT_EQ(h.eval("string.format('%.17g', GetPVPRankProgress())"), "1.0000000591389835");
    // 5 is the lowest best rank reported as it is, one above the 4 that read 0 before.
    honor.lifetime_highest_rank = 5;
    honor.rank_bar = 0;
    h.host.set_honor(honor);
    EXPECT_EQ(h.all("Nth(3, GetPVPLifetimeStats()), GetPVPRankProgress()"), "5,0");
    // The comparison is exact. The factor is 1/255 rounded to single precision, giving about
    // 0.50196081, while 128 / 255 in double gives about 0.50196078 and would fail.
    EXPECT_EQ(rank_progress(128), 128.0 * 0.003921568859368563);
    // Taking the snapshot away brings back the zeros of a host that never had one.
    h.host.set_honor(std::nullopt);
    EXPECT_EQ(h.all("GetPVPLifetimeStats()"), "0,0,0");

    // Thirteen values go in and GetInspectHonorData returns the first twelve; the bar, 255, is
    // read only through GetInspectPVPRankProgress.
    h.host.set_inspect_honor(InspectHonorStats{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 4, 255});
    EXPECT_EQ(h.all("HasInspectHonorData()"), "1");
    EXPECT_EQ(h.all("GetInspectHonorData()"), "1,2,3,4,5,6,7,8,9,10,11,4");  // no lower bound here
    EXPECT_EQ(h.eval("string.format('%.17g', GetInspectPVPRankProgress())"), "1.0000000591389835");
}

TEST(PvpApi, RankInfoLooksUpThePlainTitleOfRankAndTeam) {
    PanelSheetHost h;
    // Keys are PVP_RANK_, the rank, an underscore and the team. The one for team -1 is set through
    // _G because a minus sign cannot stand in a Lua identifier.
    ASSERT_TRUE(h.host.run("PVP_RANK_3_0 = 'Scout' PVP_RANK_18_1 = 'Grand Marshal' PVP_RANK_5_0 = 'Grunt' "
                           "PVP_RANK_5_1 = 'Corporal' _G['PVP_RANK_5_-1'] = 'Nobody' PVP_RANK_6_0 = 'Sergeant' "
                           "PVP_RANK_6_0_FEMALE = 'Sergeante' PVP_RANK_7_0 = ''"));
    // The creature has side 1 but is_player stays unset. If its side were used, the 'target' row
    // below would give Corporal and not Grunt.
    UnitState creature;
    creature.exists = true;
    creature.faction_side = 1;
    h.host.set_unit("target", creature);
    struct Case {
        const char* call;
        const char* want;
    };
    // The second result is not one fixed shift: 5, 6 and 18 give 1, 2 and 14, which is the rank
    // minus 4, but 3 gives -2. Fractions are cut off, so 5.7 reads as 5 and '1.9' as team 1.
    // Numeric strings count as numbers; nil and 'five' raise the usage error. A rank without a
    // title gives nil and 0, not an error.
    const Case cases[] = {
        {"GetPVPRankInfo(3)", "Scout,-2"},
        {"GetPVPRankInfo(18, 1)", "Grand Marshal,14"},
        {"GetPVPRankInfo(19)", "nil,0"},
        {"GetPVPRankInfo(0)", "nil,0"},
        {"GetPVPRankInfo(-3)", "nil,0"},
        {"GetPVPRankInfo(5.7)", "Grunt,1"},
        {"GetPVPRankInfo('5', '1.9')", "Corporal,1"},
        {"GetPVPRankInfo(5, -1)", "Nobody,1"},
        {"GetPVPRankInfo(5, 'target')", "Grunt,1"},  // a creature's team is 0
        {"GetPVPRankInfo(5, {})", "Grunt,1"},        // no player unit: team 0
        {"GetPVPRankInfo(6)", "Sergeant,2"},         // never the female title
        {"GetPVPRankInfo(7)", "nil,0"},              // an empty title is none
        {"GetPVPRankInfo(4, 1)", "nil,0"},
        {"GetPVPRankInfo(nil)", "error: runtime error: Usage: GetPVPRankInfo(rank [, unit])"},
        {"GetPVPRankInfo('five')", "error: runtime error: Usage: GetPVPRankInfo(rank [, unit])"},
        {"GetPVPRankInfo(5, 'bogus')", "error: runtime error: Unknown unit name: bogus"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.all(c.call), c.want) << c.call;
    // A player target gives its team; without a second argument the player's own (no player test).
    h.host.set_unit("target", player_unit("Anna", 1, 0));
    UnitState self = player_unit("Me", 1, 0);
    // With is_player cleared, Corporal for the call without a second argument shows that the
    // player's side is used directly, while the creature above fell back to team 0.
    self.is_player = false;
    h.host.set_unit("player", self);
    EXPECT_EQ(h.all("GetPVPRankInfo(5, 'target')"), "Corporal,1");
    EXPECT_EQ(h.all("GetPVPRankInfo(5)"), "Corporal,1");
}

TEST(PvpApi, UnitRankAndNameFollowTheUnitSnapshot) {
    PanelSheetHost h;
    ASSERT_TRUE(h.host.run("UNIT_PVP_NAME = '%s %s' PVP_RANK_6_1 = 'Sergeant' PVP_RANK_6_1_FEMALE = 'Sergeante' "
                           "PVP_MEDAL2 = 'Medal of Honor' PVP_RANK_CIVILIAN = 'Civilian'"));
    UnitState anna = player_unit("Anna", 1, 6);
    // Sex 3 selects the _FEMALE key. Once that global is nil, the same snapshot falls back to the
    // plain title, so titles are looked up at each call.
    anna.sex = 3;
    h.host.set_unit("player", anna);
    EXPECT_EQ(h.all("UnitPVPRank('player'), UnitPVPName('player')"), "6,Sergeante Anna");
    ASSERT_TRUE(h.host.run("PVP_RANK_6_1_FEMALE = nil"));
    EXPECT_EQ(h.all("UnitPVPName('player')"), "Sergeant Anna");
    // Medal 2 picks PVP_MEDAL2. It goes on a new line after the filled template, so changing the
    // template below leaves it last.
    anna.pvp_medal = 2;
    h.host.set_unit("player", anna);
    EXPECT_EQ(h.all("UnitPVPName('player')"), "Sergeant Anna\nMedal of Honor");
    // The template's own percent forms; a third %s takes nothing.
    ASSERT_TRUE(h.host.run("UNIT_PVP_NAME = '<%s|%d|%%|%s|%s>%'"));
    // The first %s takes the title and the second the name, %% becomes one percent sign, the third
    // %s becomes empty, and %d and the lone % at the end stay as written.
    EXPECT_EQ(h.all("UnitPVPName('player')"), "<Sergeant|%d|%|Anna|>%\nMedal of Honor");
    ASSERT_TRUE(h.host.run("UNIT_PVP_NAME = nil"));
    // Without a template the bare name comes back, and title and medal line are both left out.
    EXPECT_EQ(h.all("UnitPVPName('player')"), "Anna");
    // Unknown units, units without names, players without rank.
    EXPECT_EQ(h.all("UnitPVPRank('target'), UnitPVPName('target')"), "0,nil");
    UnitState nameless = player_unit("x", 1, 6);
    // A unit without a name gives nil even though its rank has a title.
    nameless.name.reset();
    h.host.set_unit("target", nameless);
    EXPECT_EQ(h.all("UnitPVPName('target')"), "nil");
    h.host.set_unit("target", player_unit("Bob", 0, 0));
    EXPECT_EQ(h.all("UnitPVPName('target')"), "Bob");
    struct Error {
        const char* call;
        const char* want;
    };
    // A missing or non-string argument raises the usage error and an unrecognised unit word its
    // own message. A valid word with no unit behind it is no error, as 'target' showed above with
    // 0 and nil.
    const Error errors[] = {
        {"UnitPVPRank()", "error: runtime error: Usage: UnitPVPRank(\"unit\")"},
        {"UnitPVPName({})", "error: runtime error: Usage: UnitPVPName(\"unit\")"},
        {"UnitPVPName('nobody')", "error: runtime error: Unknown unit name: nobody"},
    };
    for (const Error& e : errors) EXPECT_EQ(h.all(e.call), e.want) << e.call;
}

// The civilian title needs four things at once: the civilian flag, the pvp flag, a hostile
// reaction (1 and 2 count here, 4 does not) and a level more than 12 below the player's.
TEST(PvpApi, CiviliansFarBelowThePlayerAreTitled) {
    struct Case {
        uint32_t level;
        uint8_t reaction;
        bool civilian;
        bool pvp;
        const char* want;
    };
    // The last three rows each change one condition of the first row, so each condition is shown
    // to block the title alone.
    const Case cases[] = {
        {40, 1, true, true, "Civilian Peon"},
        {47, 2, true, true, "Civilian Peon"},  // 60 - 47 = 13 > 12
        {48, 2, true, true, "Peon"},           // 12 is not greater than 12
        {50, 1, true, true, "Peon"},
        {40, 4, true, true, "Peon"},           // not hostile
        {40, 1, false, true, "Peon"},
        {40, 1, true, false, "Peon"},
    };
    PanelSheetHost h;
    ASSERT_TRUE(h.host.run("PVP_RANK_CIVILIAN = 'Civilian'"));
    // The player's level comes from the requirement data, not from the player's unit snapshot.
    UnitState me = player_unit("Me", 1, 0);
    // If this level were used, no peon in the table would be below the player and the first two
    // rows would lose their title. The 60 set below is what makes 60 - 40 = 20 count.
    me.level = 1;
    h.host.set_unit("player", me);
    PlayerReqState req;
    req.level = 60;
    h.host.set_player_req_state(req);
    for (const Case& c : cases) {
        // Each case starts from a fresh unit, so no flag carries over from the row before.
        UnitState peon = player_unit("Peon", 0, 0);
        peon.is_player = false;
        peon.level = c.level;
        peon.reaction = c.reaction;
        peon.civilian = c.civilian;
        peon.pvp = c.pvp;
        h.host.set_unit("target", peon);
        EXPECT_EQ(h.all("UnitPVPName('target')"), c.want) << c.level << " " << int(c.reaction);
    }
}

TEST(PvpApi, TogglesAndInspectRequestsAreCountedUntilTaken) {
    PanelSheetHost h;
    // Every call counts, with or without an argument. The three here and the one queued by the
    // host make 4, and taking them resets the count.
    ASSERT_TRUE(h.host.run("TogglePVP() TogglePVP('x') TogglePVP()"));
    h.host.queue_pvp_toggle();
    EXPECT_EQ(h.host.take_pvp_toggles(), 4u);
    EXPECT_EQ(h.host.take_pvp_toggles(), 0u);
    // One request until an answer is stored, present or absent.
    ASSERT_TRUE(h.host.run("RequestInspectHonorData() RequestInspectHonorData()"));
    EXPECT_EQ(h.host.take_inspect_honor_requests(), 1u);
    // Taking the request does not allow another one; only a stored answer does, and std::nullopt
    // below counts as an answer.
    ASSERT_TRUE(h.host.run("RequestInspectHonorData()"));
    EXPECT_EQ(h.host.take_inspect_honor_requests(), 0u);
    h.host.set_inspect_honor(std::nullopt);
    ASSERT_TRUE(h.host.run("RequestInspectHonorData()"));
    EXPECT_EQ(h.host.take_inspect_honor_requests(), 1u);
    // While an answer is stored nothing is asked.
    h.host.set_inspect_honor(InspectHonorStats{});
    // Stats that are all default still count as a stored answer, so presence decides and not the
    // values.
    ASSERT_TRUE(h.host.run("RequestInspectHonorData()"));
    EXPECT_EQ(h.host.take_inspect_honor_requests(), 0u);
}

TEST(PvpApi, ChatRankTitlePrefersTheFemaleForm) {
    PanelSheetHost h;
    // The number 7 is a title too and comes back as the text "7". Team 255 is looked up as 255,
    // and since that key has no _FEMALE form, asking for the female title gives the plain one.
    ASSERT_TRUE(h.host.run("PVP_RANK_10_0 = 'Stone Guard' PVP_RANK_10_0_FEMALE = 'Stone Guardess' PVP_RANK_3_255 = 7"));
    EXPECT_EQ(h.host.pvp_rank_title(10, 0, true), "Stone Guardess");
    EXPECT_EQ(h.host.pvp_rank_title(10, 0, false), "Stone Guard");
    EXPECT_EQ(h.host.pvp_rank_title(3, 255, true), "7");
    EXPECT_EQ(h.host.pvp_rank_title(4, 0, false), std::nullopt);
}

}  // namespace
