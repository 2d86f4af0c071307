// The stand state and the sheath toggle: the SitOrStand toggle, standing up on movement, the refusals
// while dead, turning or moving, the server's stand states, and the next sheath state from what the
// body wields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/posture.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"

namespace player_posture_test {
namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::posture;
using quarnel_app::bindings::BindingsState;
using quarnel_app::bindings::Input;
using player_test::names;
using player_test::Recorder;

// Only `inputs_fired` is filled, so each update sees these keys as pressed and no others. Where a
// test passes `{}` in this place, no key is pressed in that update.
BindingsState fired(std::vector<Input> f) {
    BindingsState b;
    b.inputs_fired = std::move(f);
    return b;
}

// Everything but the stand state keeps its default, so a test changes just the fact it is about,
// such as `dead` or `sheath`.
BodyFacts body(uint8_t stand = 0) {
    BodyFacts b;
    b.server_stand_state = stand;
    return b;
}

TEST(Posture, StandStateDecisions) {
    struct Case {
        const char* what;
        uint8_t server;
        std::vector<Input> fired;
        std::vector<StandStateRequest> requests;
        // The two flags say that the body is moving or turning, and either one makes a seated
        // player stand up. The third member is a set of movement bits: 0x1, 0x10 or 0x200000 in it
        // refuses a change away from standing.
        Frame frame;
        bool dead;
        // Empty means that no command may go out. That differs from 0, which is a real command to
        // stand up.
        std::optional<uint8_t> sent;
        uint8_t result;
    };
    // A refused row keeps the server's state as its result: the dead body stays at 1, the moving
    // one at 0. Two requests in one update collapse into one command, so {3} then {1} sends 1 and
    // never 3.
    const Case cases[] = {
        {"SitOrStand while standing sits", 0, {Input::SitOrStand}, {}, {}, false, 1, 1},
        {"SitOrStand while seated stands", 1, {Input::SitOrStand}, {}, {}, false, 0, 0},
        {"SitOrStand while moving is refused", 0, {Input::SitOrStand}, {}, {false, false, 0x1}, false, {}, 0},
        {"SitOrStand while swimming is refused", 0, {Input::SitOrStand}, {}, {false, false, 0x200000}, false, {}, 0},
        {"dead refuses", 1, {Input::SitOrStand}, {}, {}, true, {}, 1},
        {"moving while seated stands up", 1, {}, {}, {true, false, 0}, false, 0, 0},
        {"turning while seated stands up", 1, {}, {}, {false, true, 0}, false, 0, 0},
        {"jump while seated stands up", 1, {Input::Jump}, {}, {}, false, 0, 0},
        {"a request for 3 while turning is refused", 0, {}, {{3}}, {false, false, 0x10}, false, {}, 0},
        {"a request for 3 standing still", 0, {}, {{3}}, {}, false, 3, 3},
        {"the last request wins", 0, {}, {{3}, {1}}, {}, false, 1, 1},
        {"a request for the current state sends nothing", 1, {}, {{1}}, {}, false, {}, 1},
        {"standing still and standing: nothing", 0, {}, {}, {}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new player for each row, since a pending stand state left by one row would change the
        // result of the next.
        Player p;
        Recorder rec;
        std::vector<SheathRequest> sheaths;
        BodyFacts b = body(c.server);
        b.dead = c.dead;
        const uint8_t got = update(p, b, fired(c.fired), rec.commands, sheaths, {}, c.requests, c.frame);
        EXPECT_EQ(got, c.result);
        const auto sent = rec.take();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            const auto* args = sent[0].get<quarnel_app::net::ClientCommandKind::StandStateChange>();
            ASSERT_NE(args, nullptr);
            EXPECT_EQ(std::get<0>(*args), *c.sent);
        } else {
            EXPECT_TRUE(sent.empty()) << names(sent).size();
        }
    }
}

TEST(Posture, PendingStateHoldsUntilTheServerAgrees) {
    Player p;
    Recorder rec;
    std::vector<SheathRequest> sheaths;
    // The body still reports 0, yet the result is 1: the state asked for counts before the server
    // has confirmed it.
    EXPECT_EQ(update(p, body(0), fired({Input::SitOrStand}), rec.commands, sheaths, {}, {}, {}), 1);
    EXPECT_EQ(p.pending_stand_state, 1);
    // The server has not answered: a second press stands up again from the pending state.
    EXPECT_EQ(update(p, body(0), fired({Input::SitOrStand}), rec.commands, sheaths, {}, {}, {}), 0);
    // `take` also drains the channel, so the emptiness check at the end of this test covers only
    // the updates after this point.
    EXPECT_EQ(rec.take().size(), 2u);
    // The server confirms: the pending state is dropped.
    p.pending_stand_state = 1;
    // The body now reports the same 1 that is pending, so the result stays 1 while its source
    // changes from the pending state to the body.
    EXPECT_EQ(update(p, body(1), {}, rec.commands, sheaths, {}, {}, {}), 1);
    EXPECT_FALSE(p.pending_stand_state);
    // A stand state the server sets is taken at once, and sitting sheathes drawn weapons.
    BodyFacts drawn = body(0);
    drawn.sheath = 1;
    const ServerStandState from_server[] = {{1}};
    EXPECT_EQ(update(p, drawn, {}, rec.commands, sheaths, from_server, {}, {}), 1);
    // The vector is shared by every update above, so a size of 1 also shows that the earlier sit,
    // with no weapon drawn, asked for no sheathing.
    ASSERT_EQ(sheaths.size(), 1u);
    EXPECT_EQ(sheaths[0].state, 0);
    // Sitting puts the weapon away without the ceremony that the toggle asks for.
    EXPECT_FALSE(sheaths[0].ceremony);
    EXPECT_TRUE(rec.take().empty()) << "the server's own state is not sent back";
}

// The server's stand state is traced with the state it replaced, whether that was the body's or
// one still asked of the server.
TEST(Posture, TheServersStateIsTracedFromTheStateItReplaced) {
    const quarnel_app::testing::TraceFile trace;
    move_trace::reset_for_tests();
    struct Case {
        uint8_t body_state;
        std::optional<uint8_t> pending;
        uint8_t server;
    };
    // In the third case the body says 0 but 3 is pending, so the trace must read from=3: the
    // pending state takes precedence over the body's.
    for (const Case& c : {Case{0, std::nullopt, 1}, Case{1, std::nullopt, 0}, Case{0, 3, 1}}) {
        Player p;
        p.pending_stand_state = c.pending;
        Recorder rec;
        std::vector<SheathRequest> sheaths;
        const ServerStandState from_server[] = {{c.server}};
        update(p, body(c.body_state), {}, rec.commands, sheaths, from_server, {}, {});
    }
    // The trailing space ends the number, so that from=1 cannot match a longer value such as
    // from=12.
    for (const char* want : {"server state=1 from=0 ", "server state=0 from=1 ", "server state=1 from=3 "})
        EXPECT_EQ(trace.count("sit", want), 1u) << want << "\n" << trace.text();
}

TEST(Posture, SheathToggle) {
    struct Case {
        const char* what;
        std::optional<uint8_t> sheath;
        bool melee, ranged;
        // Empty means that the toggle makes no request, while 0 is a request to sheathe.
        std::optional<uint8_t> next;
    };
    // With both weapons the toggle runs 0, 1, 2 and back to 0. A missing weapon is skipped: from 1
    // without a ranged weapon it goes straight to 0.
    const Case cases[] = {
        {"unknown counts as sheathed", {}, true, true, 1},
        {"sheathed to melee", 0, true, true, 1},
        {"sheathed to ranged without melee", 0, false, true, 2},
        {"sheathed with nothing", 0, false, false, {}},
        {"melee to ranged", 1, true, true, 2},
        {"melee to sheathed", 1, true, false, 0},
        {"ranged to sheathed", 2, true, true, 0},
        {"an unknown state changes nothing", 5, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        Recorder rec;
        std::vector<SheathRequest> sheaths;
        BodyFacts b = body();
        b.sheath = c.sheath;
        b.melee_in_hand = c.melee;
        b.ranged_carried = c.ranged;
        update(p, b, fired({Input::ToggleSheath}), rec.commands, sheaths, {}, {}, {});
        if (c.next) {
            ASSERT_EQ(sheaths.size(), 1u);
            EXPECT_EQ(sheaths[0].state, *c.next);
            EXPECT_TRUE(sheaths[0].ceremony);
        } else {
            EXPECT_TRUE(sheaths.empty());
        }
    }
    struct Refusal {
        const char* what;
        BodyFacts body;
    };
    // Each entry starts as an unblocked standing body and gets exactly one blocking fact below.
    // The count must cover the highest index assigned, so a new refusal needs a larger count too.
    std::vector<Refusal> refusals(5, {"", body()});
    refusals[0].what = "dead", refusals[0].body.dead = true;
    refusals[1].what = "mounted", refusals[1].body.mounted = true;
    refusals[2].what = "engaged", refusals[2].body.engaged = true;
    refusals[3].what = "seated", refusals[3].body.server_stand_state = 1;
    refusals[4].what = "mid-ceremony", refusals[4].body.mid_ceremony = true;
    for (auto& r : refusals) {
        Player p;
        Recorder rec;
        std::vector<SheathRequest> sheaths;
        // With no weapon at all a sheathed body makes no request anyway, and the empty result
        // would then prove nothing about the refusal.
        r.body.melee_in_hand = true;
        update(p, r.body, fired({Input::ToggleSheath}), rec.commands, sheaths, {}, {}, {});
        EXPECT_TRUE(sheaths.empty()) << r.what;
    }
}

}  // namespace
}  // namespace player_posture_test
