// The interface's LearnTalent calls as learn requests: the rank asked for is the one after the known
// rank, every call is sent in call order, and calls out of range, for a talent at its top or without
// the tables or the player are dropped.
#include "quarnel_app/interface/ui_talent/learn.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_talent/talent_world.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_talent {
namespace {

using namespace talent_tables;
using Sent = std::vector<std::string>;

struct LearnWorld : TalentWorld {
    void drain() { systems.run<&drain_talent_learns>("drain_talent_learns"); }
};

TEST(TalentLearn, EachCallAsksForTheRankAfterTheKnownOneInCallOrder) {
    const quarnel_fixtures::DebugLines log;
    LearnWorld t;
    t.know({1012, 1002});
    // Arcane Focus twice (rank 2 known), Arcane Subtlety at its top, the first Fire talent, then a
    // talent past the page, a page past the trees and page 0.
    t.eval("LearnTalent(1, 2) LearnTalent(1, 2) LearnTalent(1, 1) LearnTalent(2, 1) "
           "LearnTalent(1, 6) LearnTalent(3, 1) LearnTalent(0, 1) LearnTalent(1, 0)");
    t.drain();
    EXPECT_EQ(t.sent(), (Sent{"LearnTalent { talent_id: 2, rank: 2 }", "LearnTalent { talent_id: 2, rank: 2 }",
                              "LearnTalent { talent_id: 10, rank: 0 }"}))
        << "the rank is read from the known spells, which only the server's answer changes";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_talent: learn talent 2 rank 2"), 2u);
    t.drain();
    EXPECT_EQ(t.sent(), Sent{}) << "the calls were taken";
}

TEST(TalentLearn, CallsWithoutTheTablesOrThePlayerAreDropped) {
    struct Case {
        const char* what;
        std::function<void(LearnWorld&)> take_away, bring_back;
    };
    const Case cases[] = {
        {"the talent tables", [](LearnWorld& t) { t.w.remove_resource<Talents>(); },
         [](LearnWorld& t) { t.w.insert_resource(Talents{catalog()}); }},
        {"the player", [](LearnWorld& t) { t.w.despawn(t.me); }, [](LearnWorld& t) { t.me = t.spawn_player(3, 2); }},
        {"the session", [](LearnWorld& t) { t.w.remove_resource<qnet::NetCommands>(); },
         [](LearnWorld& t) { t.w.insert_resource(qnet::NetCommands{t.channel.first}); }},
    };
    for (const Case& c : cases) {
        LearnWorld t;
        c.take_away(t);
        t.eval("LearnTalent(1, 2)");
        t.drain();
        c.bring_back(t);
        t.drain();
        EXPECT_EQ(t.sent(), Sent{}) << c.what;
        t.eval("LearnTalent(1, 2)");
        t.drain();
        EXPECT_EQ(t.sent(), (Sent{"LearnTalent { talent_id: 2, rank: 0 }"})) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_talent
