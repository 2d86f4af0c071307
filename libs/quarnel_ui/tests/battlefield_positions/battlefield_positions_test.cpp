// The battleground position functions through a full host: team-mates and the flag as stored, the
// one answer shape for known and out-of-range positions, the icon scale and the refresh count.
#include "quarnel_ui/script/battlefield_positions/battlefield_positions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using battlefield_positions::BattlefieldPositionView;

TEST(BattlefieldPositionsApi, NothingIsPlacedBeforeTheGameSideStoresMarkers) {
    SheetHost t;
    const AnswerCase cases[] = {
        {"GetNumBattlefieldPositions()", "0"},
        {"GetBattlefieldPosition(1)", "0,0,nil"},
        {"GetNumBattlefieldFlagPositions()", "0"},
        {"GetBattlefieldFlagPosition(1)", "0,0,nil"},
        {"GetBattlefieldMapIconScale()", "1"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

TEST(BattlefieldPositionsApi, MarkersAnswerAsStoredInOneShape) {
    SheetHost t;
    // The second team-mate's name is not known yet; the third could not be placed on this zone.
    t.host.set_battlefield_positions({{"Aldren", 0.25f, 0.75f}, {std::nullopt, 0.5f, 1.5f}, {"Brisa", 0.0f, 0.0f}},
                                     BattlefieldPositionView{"AllianceFlag", -0.125f, 0.375f}, 0.625f);
    const AnswerCase cases[] = {
        {"GetNumBattlefieldPositions()", "3"},
        {"GetBattlefieldPosition(1)", "0.25,0.75,Aldren"},
        {"GetBattlefieldPosition('2')", "0.5,1.5,nil"},  // not clamped to the zone
        {"GetBattlefieldPosition(3)", "0,0,Brisa"},
        {"GetBattlefieldPosition(0)", "0,0,nil"},
        {"GetBattlefieldPosition(4)", "0,0,nil"},
        {"GetNumBattlefieldFlagPositions()", "1"},
        {"GetBattlefieldFlagPosition(1)", "-0.125,0.375,AllianceFlag"},
        {"GetBattlefieldFlagPosition(1.5)", "-0.125,0.375,AllianceFlag"},
        {"GetBattlefieldFlagPosition(2)", "0,0,nil"},
        {"GetBattlefieldFlagPosition(0)", "0,0,nil"},
        {"GetBattlefieldMapIconScale()", "0.625"},
        {"GetBattlefieldPosition()", "error: runtime error: Usage: GetBattlefieldPosition(index)"},
        {"GetBattlefieldPosition('north')", "error: runtime error: Usage: GetBattlefieldPosition(index)"},
        {"GetBattlefieldFlagPosition({})", "error: runtime error: Usage: GetBattlefieldFlagPosition(index)"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // Leaving the battleground stores an empty list and no flag, replacing all three together.
    t.host.set_battlefield_positions({}, std::nullopt, 1.0f);
    EXPECT_EQ(t.answer("GetNumBattlefieldPositions()"), "0");
    EXPECT_EQ(t.answer("GetBattlefieldPosition(1)"), "0,0,nil");
    EXPECT_EQ(t.answer("GetNumBattlefieldFlagPositions()"), "0");
    EXPECT_EQ(t.answer("GetBattlefieldFlagPosition(1)"), "0,0,nil");
    EXPECT_EQ(t.answer("GetBattlefieldMapIconScale()"), "1");
}

TEST(BattlefieldPositionsApi, RefreshRequestsAreCountedUntilTaken) {
    SheetHost t;
    ASSERT_EQ(t.eval("RequestBattlefieldPositions() RequestBattlefieldPositions(1) RequestBattlefieldPositions()"), "");
    EXPECT_EQ(t.host.take_battlefield_position_requests(), 3u);
    EXPECT_EQ(t.host.take_battlefield_position_requests(), 0u);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
