// The battleground scoreboard: the display order and faction filter of ScoreBoard::rebuild, and the
// score functions through a full host (rows through that order, statistics, the winner, the filter
// argument and its deferred event, the two request counters).
#include "quarnel_ui/script/battlefield_score/battlefield_score.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using battlefield_score::BattlefieldScoreRow;
using battlefield_score::BattlefieldScores;
using battlefield_score::BattlefieldStatColumn;
using battlefield_score::ScoreBoard;

// A row with the sort keys; `rank` marks the row so that equal rows can be told apart.
BattlefieldScoreRow row(std::string name, uint32_t killing_blows, uint32_t deaths, uint32_t bonus_honor,
                        int32_t faction = 0, int32_t rank = 0) {
    // The fields not set here keep their defaults, which the score functions show as zero counts
    // and statistics and as nil for race and class.
    BattlefieldScoreRow r;
    r.name = std::move(name);
    r.killing_blows = killing_blows;
    r.deaths = deaths;
    r.bonus_honor = bonus_honor;
    r.faction = faction;
    r.rank = rank;
    return r;
}

// The order as "name/rank" labels.
std::vector<std::string> ordered(const ScoreBoard& board) {
    std::vector<std::string> labels;
    // The order holds positions in scores.rows, and the rows themselves stay where they were
    // stored. The walk covers the whole order, so rows past the visible count are listed too.
    for (size_t at : board.order) {
        const BattlefieldScoreRow& r = board.scores.rows[at];
        labels.push_back(r.name + "/" + std::to_string(r.rank));
    }
    return labels;
}

// More killing blows come first, then fewer deaths, then more bonus honour, then the name, and a
// later key is read only when the earlier ones are equal. In the first case C leads with 5 killing
// blows, and both A rows pass B with 1 death against 2, although B has more honour.
TEST(ScoreBoardRebuild, OrdersByKillingBlowsDeathsBonusHonourThenName) {
    struct OrderCase {
        const char* what;
        std::vector<BattlefieldScoreRow> rows;
        std::vector<std::string> want;
    };
    // 4294967295 would be -1 as a signed number and would sort to the other end, so these cases
    // catch a signed comparison. In byte order capitals precede small letters, which puts "Ab"
    // before "a".
    const OrderCase cases[] = {
        {"keys in turn; equal rows keep their stored order",
         {row("B", 3, 2, 10, 0, 1), row("A", 3, 1, 5, 0, 2), row("C", 5, 9, 0, 0, 3), row("A", 3, 1, 5, 0, 4)},
         {"C/3", "A/2", "A/4", "B/1"}},
        {"killing blows compare unsigned", {row("low", 1, 0, 0), row("high", 4294967295u, 0, 0)}, {"high/0", "low/0"}},
        {"deaths compare unsigned, fewer first", {row("many", 0, 4294967295u, 0), row("few", 0, 1, 0)},
         {"few/0", "many/0"}},
        {"bonus honour, more first", {row("a", 2, 2, 1), row("b", 2, 2, 4294967295u)}, {"b/0", "a/0"}},
        {"names in byte order, a prefix first", {row("Ab", 0, 0, 0), row("a", 0, 0, 0), row("A", 0, 0, 0)},
         {"A/0", "Ab/0", "a/0"}},
        {"one row", {row("solo", 1, 1, 1)}, {"solo/0"}},
        {"no rows", {}, {}},
    };
    for (const OrderCase& c : cases) {
        ScoreBoard board;
        board.scores.rows = c.rows;
        board.rebuild();
        EXPECT_EQ(ordered(board), c.want) << c.what;
        // A board whose filter was never set counts all its rows as visible.
        EXPECT_EQ(board.visible, c.rows.size()) << c.what;
    }
}

// The filter does not remove rows. It moves those of its faction to the front and sets visible to
// their number, and each of the two groups is sorted by the usual keys.
TEST(ScoreBoardRebuild, FilterPutsItsFactionFirstAndCountsOnlyIt) {
    ScoreBoard board;
    board.scores.rows = {row("h1", 1, 0, 0, 0, 1), row("a1", 1, 0, 0, 1, 2), row("n1", 9, 0, 0, -1, 3),
                         row("a2", 5, 0, 0, 1, 4), row("h2", 2, 0, 0, 0, 5), row("n2", 0, 0, 0, -1, 6)};
    board.faction_filter = 1;
    // The filter was written straight into the field, so the order and the count have to be
    // rebuilt before they are read.
    board.rebuild();
    EXPECT_EQ(board.visible, 2u);
    // The rows outside the filter follow in key order whatever their faction, so the comparison stays
    // consistent when both the other side and rows of neither faction are present.
    EXPECT_EQ(ordered(board), (std::vector<std::string>{"a2/4", "a1/2", "n1/3", "h2/5", "h1/1", "n2/6"}));

    board.faction_filter = 0;
    board.rebuild();
    EXPECT_EQ(board.visible, 2u);
    EXPECT_EQ(ordered(board), (std::vector<std::string>{"h2/5", "h1/1", "n1/3", "a2/4", "a1/2", "n2/6"}));

    // The previous order is discarded, not refined.
    board.faction_filter = -1;
    // With -1 there is one group again. a1 and h1 tie on the three numbers and are placed by name,
    // although h1 was stored first.
    board.rebuild();
    EXPECT_EQ(board.visible, 6u);
    EXPECT_EQ(ordered(board), (std::vector<std::string>{"n1/3", "a2/4", "h2/5", "a1/2", "h1/1", "n2/6"}));
}

// Four players of factions 0, 1, -1, 1, two statistic columns, the match still running.
BattlefieldScores four_players() {
    // The stored order, Garrek, Liora, Nobody, Bram, differs from the display order, Bram, Garrek,
    // Liora, Nobody. A reader that used the stored position would therefore answer with the wrong
    // player.
    BattlefieldScoreRow horde = row("Garrek", 2, 1, 30, 0, 3);
    horde.honorable_kills = 7;
    horde.race = "Orc";
    horde.class_name = "Warrior";
    // Each statistic equals its place counted from one, so an index that is off by one shows in
    // the answer.
    horde.stats = {1, 2, 3, 4, 5, 6, 7, 8};
    BattlefieldScoreRow ally_low = row("Liora", 1, 0, 10, 1, 5);
    BattlefieldScoreRow stray = row("Nobody", 0, 0, 0, -1, 0);
    // The rank is the largest signed 32-bit value, and the statistic below lies above that range,
    // so both have to reach the script without wrapping or changing sign.
    BattlefieldScoreRow ally_high = row("Bram", 6, 2, 40, 1, 2147483647);
    ally_high.race = "Dwarf";
    ally_high.stats[7] = 4000000000u;
    return BattlefieldScores{.rows = {horde, ally_low, stray, ally_high},
                             .columns = {{"Flags Captured", "Interface\\Flag", "Flags carried home"},
                                         {"Flags Returned", "Interface\\Return", "Flags sent back"}},
                             .has_winner = false,
                             .winner = 0};
}

// Row and statistic indexes count from one. An index outside the list still gives the full shape
// of nine values, three values or a zero, so a caller can unpack it without a check.
TEST(BattlefieldScoreApi, RowsAndStatisticsReadThroughTheDisplayOrder) {
    SheetHost t;
    const AnswerCase empty[] = {
        {"GetNumBattlefieldScores()", "0"},
        {"GetBattlefieldScore(1)", "nil,0,0,0,0,0,0,nil,nil"},
        {"GetNumBattlefieldStats()", "0"},
        {"GetBattlefieldStatInfo(1)", "nil,nil,nil"},
        {"GetBattlefieldStatData(1, 1)", "0"},
        {"GetBattlefieldWinner()", "nil"},
        {"GetBattlefieldInstanceRunTime()", "0"},
    };
    for (const AnswerCase& c : empty) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.host.set_battlefield_scores(four_players());
    // The run time is stored apart from the scores, and the script gets it back in milliseconds.
    t.host.set_battlefield_run_time_ms(754000);
    // The player index of GetBattlefieldStatData goes through the display order as well, so (1, 8)
    // reads the last of Bram's eight statistics. The two columns limit only
    // GetBattlefieldStatInfo: statistic 8 has no column and can still be read.
    const AnswerCase shown[] = {
        {"GetNumBattlefieldScores()", "4"},
        {"GetBattlefieldScore(1)", "Bram,6,0,2,40,1,2147483647,Dwarf,nil"},
        {"GetBattlefieldScore('2')", "Garrek,2,7,1,30,0,3,Orc,Warrior"},
        {"GetBattlefieldScore(4.7)", "Nobody,0,0,0,0,-1,0,nil,nil"},
        {"GetBattlefieldScore(5)", "nil,0,0,0,0,0,0,nil,nil"},
        {"GetBattlefieldScore(0)", "nil,0,0,0,0,0,0,nil,nil"},
        {"GetNumBattlefieldStats()", "2"},
        {"GetBattlefieldStatInfo(2)", "Flags Returned,Interface\\Return,Flags sent back"},
        {"GetBattlefieldStatInfo(3)", "nil,nil,nil"},
        {"GetBattlefieldStatData(1, 8)", "4000000000"},
        {"GetBattlefieldStatData(2, 1)", "1"},
        {"GetBattlefieldStatData(2, 8)", "8"},
        {"GetBattlefieldStatData(1, 9)", "0"},
        {"GetBattlefieldStatData(1, 0)", "0"},
        {"GetBattlefieldStatData(5, 1)", "0"},
        {"GetBattlefieldWinner()", "nil"},
        {"GetBattlefieldInstanceRunTime()", "754000"},
        {"GetBattlefieldScore()", "error: runtime error: Usage: GetBattlefieldScore(index)"},
        {"GetBattlefieldStatInfo('first')", "error: runtime error: Usage: GetBattlefieldStatInfo(index)"},
        {"GetBattlefieldStatData(1)", "error: runtime error: Usage: GetBattlefieldStatData(playerIndex, statIndex)"},
        {"GetBattlefieldStatData(1, 'x')", "error: runtime error: Usage: GetBattlefieldStatData(playerIndex, statIndex)"},
        {"GetBattlefieldStatData({}, 1)", "error: runtime error: Usage: GetBattlefieldStatData(playerIndex, statIndex)"},
    };
    for (const AnswerCase& c : shown) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

TEST(BattlefieldScoreApi, FactionFilterReordersQueuesItsEventAndSurvivesNewScores) {
    SheetHost t;
    t.host.set_battlefield_scores(four_players());
    // The exchange leaves an empty queue behind, so each call counts the events since the one
    // before. It also discards them, so they are never delivered.
    auto queued = [&] { return std::exchange(t.host.model_mut()->queued_events, {}).size(); };
    ASSERT_EQ(queued(), 0u);  // storing scores queues nothing

    ASSERT_EQ(t.answer("SetBattlefieldScoreFaction(1)"), "");
    EXPECT_EQ(queued(), 1u);
    // The count falls to 2, but an index past it still reaches the rows behind the visible ones.
    // Row 3 is therefore Garrek, and his second statistic is 2.
    const AnswerCase filtered[] = {
        {"GetNumBattlefieldScores()", "2"},
        {"GetBattlefieldScore(1)", "Bram,6,0,2,40,1,2147483647,Dwarf,nil"},
        {"GetBattlefieldScore(2)", "Liora,1,0,0,10,1,5,nil,nil"},
        // The other factions' rows are still there after the visible ones.
        {"GetBattlefieldScore(3)", "Garrek,2,7,1,30,0,3,Orc,Warrior"},
        {"GetBattlefieldScore(4)", "Nobody,0,0,0,0,-1,0,nil,nil"},
        {"GetBattlefieldScore(5)", "nil,0,0,0,0,0,0,nil,nil"},
        {"GetBattlefieldStatData(3, 2)", "2"},
    };
    for (const AnswerCase& c : filtered) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // The deferred event reaches the interface on the next tick, not inside the call.
    ASSERT_TRUE(t.host.run("seen = 0 local f = CreateFrame('Frame') f:RegisterEvent('UPDATE_BATTLEFIELD_SCORE') "
                           "f:SetScript('OnEvent', function() seen = seen + 1 end) "
                           "SetBattlefieldScoreFaction(0) SetBattlefieldScoreFaction(0)"));
    // The handler has not run yet, although both calls have returned. The event of the earlier
    // call was discarded with the queue, so the 2 after the tick comes from these two calls alone.
    EXPECT_EQ(t.answer("seen"), "0");
    t.host.tick(0.0);
    EXPECT_EQ(t.answer("seen"), "2");  // also when the filter did not change

    // A new scoreboard is counted and ordered for the filter in force.
    BattlefieldScores next = four_players();
    next.rows.push_back(row("Ulda", 9, 0, 0, 0));
    // Storing scores rebuilds the order with filter 0 still set. Ulda joins Garrek as the second
    // visible row and leads with 9 killing blows against 2, with no new call to
    // SetBattlefieldScoreFaction.
    t.host.set_battlefield_scores(next);
    EXPECT_EQ(t.answer("GetNumBattlefieldScores()"), "2");
    EXPECT_EQ(t.answer("GetBattlefieldScore(1)"), "Ulda,9,0,0,0,0,0,nil,nil");
    EXPECT_EQ(t.answer("GetBattlefieldScore(2)"), "Garrek,2,7,1,30,0,3,Orc,Warrior");
}

// A missing argument, or one that is not a number or decimal text, clears the filter to -1. A
// number is cut toward zero and taken when the result is -1, 0 or 1, so -0.5 becomes 0. Other
// numbers change nothing and queue no event. 4294967297 is 2^32 + 1, so its low 32 bits give 1.
TEST(BattlefieldScoreApi, FactionArgumentsThatAreReadOrIgnored) {
    struct FilterCase {
        const char* argument;
        int32_t filter;  // the filter afterwards, from a start of 0
        bool queued;
    };
    const FilterCase cases[] = {
        {"", -1, true},          {"nil", -1, true},       {"1", 1, true},         {"'1'", 1, true},
        {"' 1\\t'", 1, true},    {"'1.9'", 1, true},      {"-1", -1, true},       {"1.5", 1, true},
        {"-0.5", 0, true},       {"{}", -1, true},        {"'Alliance'", -1, true}, {"true", -1, true},
        {"'0x1'", -1, true},     {"0/0", 0, true},        {"4294967297", 1, true},  // low 32 bits of a whole number
        {"2", 0, false},         {"-2", 0, false},        {"'7'", 0, false},      {"1e300", 0, false},
        {"'-1e300'", 0, false},
    };
    for (const FilterCase& c : cases) {
        SheetHost t;
        t.host.set_battlefield_scores(four_players());
        // Starting from 0 keeps the outcomes apart: an ignored argument leaves 0, while one that
        // clears the filter gives -1. A new host for each case keeps earlier cases out of it.
        ASSERT_EQ(t.answer("SetBattlefieldScoreFaction(0)"), "");
        // The call above queued an event of its own, which must not be counted for the case.
        t.host.model_mut()->queued_events.clear();
        const std::string call = std::string("SetBattlefieldScoreFaction(") + c.argument + ")";
        ASSERT_EQ(t.answer(call), "") << call;
        const model::ModelMut model = t.host.model_mut();
        EXPECT_EQ(model->battlefield_score->board.faction_filter, c.filter) << call;
        EXPECT_EQ(model->queued_events.size(), c.queued ? 1u : 0u) << call;
        // The table is indexed by filter + 1, so -1 reads the 4, 0 reads the 1 and 1 reads the 2.
        const size_t visible[] = {4, 1, 2};  // all, the one Horde row, the two Alliance rows
        EXPECT_EQ(model->battlefield_score->board.visible, visible[c.filter + 1]) << call;
    }
}

TEST(BattlefieldScoreApi, RefreshesAreCountedAndLeavesOnlyOnceTheMatchIsOver) {
    SheetHost t;
    t.host.set_battlefield_scores(four_players());
    // Refresh requests are counted at any time, but LeaveBattlefield does nothing while has_winner
    // is false. The ignored arguments change neither.
    ASSERT_EQ(t.eval("RequestBattlefieldScoreData() RequestBattlefieldScoreData(1) "
                     "LeaveBattlefield() LeaveBattlefield()"),
              "");
    EXPECT_EQ(t.host.take_battlefield_score_requests(), 2u);
    EXPECT_EQ(t.host.take_battlefield_score_requests(), 0u);
    EXPECT_EQ(t.host.take_battlefield_leave_requests(), 0u);  // the match was still running

    BattlefieldScores over = four_players();
    // Only this flag differs from the running match, as the winner was 0 there too. It is what
    // turns the answer from nil to 0 and lets the leave requests through.
    over.has_winner = true;
    over.winner = 0;
    t.host.set_battlefield_scores(over);
    EXPECT_EQ(t.answer("GetBattlefieldWinner()"), "0");  // a winner 0 is a winner, not nil
    ASSERT_EQ(t.eval("LeaveBattlefield() LeaveBattlefield('now')"), "");
    // The two calls made during the match were dropped and not held back, so the count is 2 and
    // not 4.
    EXPECT_EQ(t.host.take_battlefield_leave_requests(), 2u);
    EXPECT_EQ(t.host.take_battlefield_leave_requests(), 0u);

    // The counters wrap instead of saturating.
    t.host.model_mut()->battlefield_score->score_requests = 4294967295u;
    // One more request on top of 4294967295 brings the 32-bit counter round to 0, and that is what
    // the take answers.
    ASSERT_EQ(t.eval("RequestBattlefieldScoreData()"), "");
    EXPECT_EQ(t.host.take_battlefield_score_requests(), 0u);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
