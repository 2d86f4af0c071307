// The talent feed over a real script host: the first push with its event and what the interface's
// talent functions read from it, the quiet frames after it, a learned point moving the points, a
// reloaded interface told everything again, and nothing pushed while a source is missing.
#include "quarnel_app/interface/ui_talent/feed.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_talent/talent_world.hpp"

namespace quarnel_app::ui_talent {
namespace {

using namespace talent_tables;
using Events = std::vector<std::string>;

struct FeedWorld : TalentWorld {
    void feed() { systems.run<&feed_talents>("feed_talents"); }
};

TEST(TalentFeed, TheFirstPushAnnouncesUnmovedPointsAndTheInterfaceReadsThePages) {
    FeedWorld t;
    t.know({1002, 1012});
    t.feed();
    EXPECT_EQ(t.events(), (Events{"CHARACTER_POINTS_CHANGED 0 0"}));
    EXPECT_EQ(t.eval_text("return GetNumTalentTabs() .. ' ' .. GetNumTalents(1) .. ' ' .. GetNumTalents(2)"), "2 5 3");
    EXPECT_EQ(t.eval_text("local n, icon, spent, art = GetTalentTabInfo(1) "
                          "return n .. ' ' .. tostring(icon) .. ' ' .. spent .. ' ' .. art"),
              "Arcane nil 4 MageArcane");
    EXPECT_EQ(t.eval_text("local r = {GetTalentInfo(1, 3)} r[8] = tostring(r[8]) return table.concat(r, '|')"),
              "Improved Missiles|" + icon_of(1021) + "|2|1|0|5|0|true");
    EXPECT_EQ(t.eval_text("local a, b, met = GetTalentPrereqs(1, 3) return a .. ' ' .. b .. ' ' .. tostring(met)"),
              "1 2 false");
    EXPECT_EQ(t.eval_text("return table.concat({UnitCharacterPoints('player')}, ' ')"), "3 2");
    for (int frame = 0; frame < 3; ++frame) t.feed();
    EXPECT_EQ(t.events(), Events{}) << "frame after frame";
}

TEST(TalentFeed, ALearnedPointAndAProfessionMoveThePoints) {
    FeedWorld t;
    t.know({1012});
    t.feed();
    t.events();
    // The server's answer to a learn: one point fewer and the next rank's spell known.
    t.points(2, 2);
    t.know({1013});
    t.feed();
    EXPECT_EQ(t.events(), (Events{"CHARACTER_POINTS_CHANGED -1 0"}));
    EXPECT_EQ(t.eval_text("local _, _, _, _, rank = GetTalentInfo(1, 2) return rank"), "3");
    t.points(2, 1);
    t.feed();
    EXPECT_EQ(t.events(), (Events{"CHARACTER_POINTS_CHANGED 0 -1"}));
    t.know({9999});
    t.feed();
    EXPECT_EQ(t.events(), Events{}) << "a spell of no talent changes no page";
}

TEST(TalentFeed, AReloadedInterfaceIsToldEverythingAgain) {
    FeedWorld t;
    t.feed();
    t.points(1, 2);
    t.feed();
    t.reload();
    t.feed();
    EXPECT_EQ(t.events(), (Events{"CHARACTER_POINTS_CHANGED 0 0"}));
    EXPECT_EQ(t.eval_text("return GetNumTalentTabs() .. ' ' .. UnitCharacterPoints('player')"), "2 1");
}

// While a source is missing nothing is pushed; its arrival opens the gate by itself.
TEST(TalentFeed, NothingIsPushedUntilTheTablesAndThePlayerAreThere) {
    struct Case {
        const char* what;
        std::function<void(FeedWorld&)> take_away, bring_back;
    };
    const Case cases[] = {
        {"the talent tables", [](FeedWorld& t) { t.w.remove_resource<Talents>(); },
         [](FeedWorld& t) { t.w.insert_resource(Talents{catalog()}); }},
        {"the spell table", [](FeedWorld& t) { t.w.remove_resource<ui_action::Spells>(); },
         [](FeedWorld& t) { t.w.insert_resource(spells()); }},
        {"the player", [](FeedWorld& t) { t.w.despawn(t.me); }, [](FeedWorld& t) { t.me = t.spawn_player(3, 2); }},
    };
    for (const Case& c : cases) {
        FeedWorld t;
        c.take_away(t);
        t.feed();
        t.feed();
        EXPECT_EQ(t.events(), Events{}) << c.what;
        EXPECT_EQ(t.eval_text("return GetNumTalentTabs()"), "0") << c.what;
        c.bring_back(t);
        t.feed();
        EXPECT_EQ(t.events(), (Events{"CHARACTER_POINTS_CHANGED 0 0"})) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_talent
