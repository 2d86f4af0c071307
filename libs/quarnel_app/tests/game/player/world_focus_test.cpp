// The viewer and the streaming focus the player publishes, and the end of the post-teleport hold:
// by readiness, by quiet progress, by its 30-second bound (warned once, the worldport then
// acknowledged), and never without progress.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/player/world_focus.hpp"
#include "quarnel_app/tests/game/player/player_harness.hpp"
#include "quarnel_wdt/wdt.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "quarnel_app/tests/game/char_select/roster_rows.hpp"

namespace game_player_world_focus_test_file {

namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::world_focus;
using namespace player_test;
using Names = std::vector<std::string>;

// A player held since t = 0 at engine (0, 0, 0), whose worldport waits for the hold to end.
Player held_player() {
    Player p;
    p.inactive = false;
    p.hold_start = 0.0;
    p.snap_hold = true;
    // The hold starts at 0, so this is its first deadline; while `settle_pending` is set,
    // release_hold moves it on.
    p.hold_deadline = kSettleSeconds;
    p.settle_pending = true;
    // Makes the release send WorldportAck. The release clears the flag, which is why the ack goes
    // out once.
    p.worldport_ack_deferred = true;
    return p;
}

// Progress on the player's own tile.
WorldLoadProgress progress_here(uint64_t done, uint64_t total, bool ready) {
    WorldLoadProgress w;
    // The player stands at the engine origin, which is also the served origin, so the tile can be
    // looked up without converting coordinates.
    const auto [tx, ty] = quarnel_wdt::world_to_tile(0.0f, 0.0f);
    // Must be the player's own tile: progress reported for another tile ends a hold neither by
    // readiness nor by quiet.
    w.focus_tile = std::pair{int32_t(tx), int32_t(ty)};
    w.done = done;
    w.total = total;
    w.near_ready = ready;
    return w;
}

// Plays each case in half-second frames until the hold ends, then checks the reason, the time, the
// state left on the player and the commands sent.
TEST(PostSnapHold, EndsByReadinessOrQuietAndAcksTheWorldportOnce) {
    struct Case {
        const char* what;
        WorldLoadProgress progress;
        double changes_until;  // the counters move every frame up to this time
        HoldEnd end;
        double ended_at;
    };
    WorldLoadProgress elsewhere = progress_here(1, 4, false);
    // Three tiles away from the player, so the counters standing still are not taken as quiet and
    // the hold runs to the bound.
    elsewhere.focus_tile->first += 3;
    WorldLoadProgress busy = progress_here(4, 4, true);
    // near_ready alone does not end the hold while colliders are pending. The counters do not
    // move, so it ends by quiet six seconds in.
    busy.colliders_pending = 2;
    // In the second case the counter last changes at t = 2.0, and six quiet seconds later gives
    // 8.0. In the last case near_ready is true but the total is 0, which counts neither as ready
    // nor as quiet.
    const std::vector<Case> cases = {
        {"ready on the player's tile", progress_here(4, 4, true), 0.0, HoldEnd::Ready, 0.0},
        {"never ready: six quiet seconds after the last change", progress_here(1, 4, false), 2.0, HoldEnd::Quiet,
         8.0},
        {"ready but colliders pending: quiet end", busy, 0.0, HoldEnd::Quiet, 6.0},
        {"a target tile never reached: the 30-second bound", elsewhere, 0.0, HoldEnd::Limit, 30.0},
        {"a target tile with nothing to load: the 30-second bound", progress_here(0, 0, true), 0.0, HoldEnd::Limit,
         30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p = held_player();
        HoldMemo memo;
        Recorder rec;
        // The log keeps lines from earlier cases, so the check compares the count before and
        // after.
        const auto warned = quarnel_fixtures::log_lines_with("hold released after 30 s");
        HoldEnd end = HoldEnd::Held;
        double t = 0;
        WorldLoadProgress progress = c.progress;
        // The limit of 40 lies beyond the 30-second bound, so a hold that fails to end stops the
        // loop and shows up as Held.
        for (; t <= 40.0 && end == HoldEnd::Held; t += 0.5) {
            // Flips `done` between 0 and 1 on every frame, which counts as a change each time. At
            // t = 0 it also sets the 4 of 4 cases to 0 of 4, and the first one is still released
            // as ready: near_ready decides, not the counters.
            if (t <= c.changes_until) progress.done = uint64_t(t * 2) % 2;
            // `memo` has to be the same object on every call of a case, since it carries what the
            // hold remembers from frame to frame.
            end = release_hold(p, progress, t, false, memo, &rec.commands);
            if (end == HoldEnd::Held) {
                EXPECT_TRUE(rec.take().empty()) << "no ack while held, t=" << t;
            }
        }
        EXPECT_EQ(end, c.end);
        // The loop adds its step once more after the frame that ended the hold, hence the 0.5
        // taken off.
        EXPECT_DOUBLE_EQ(t - 0.5, c.ended_at);
        EXPECT_FALSE(p.hold_start);
        EXPECT_FALSE(p.snap_hold) << "the mover moves the body again";
        EXPECT_FALSE(p.settle_pending) << "a released hold leaves the world settled";
        EXPECT_EQ(names(rec.take()), (Names{"WorldportAck"}));
        EXPECT_FALSE(p.worldport_ack_deferred);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("hold released after 30 s") - warned,
                  c.end == HoldEnd::Limit ? 1u : 0u);
        // Later frames neither hold nor send again.
        EXPECT_EQ(release_hold(p, progress, t + 1, false, memo, &rec.commands), HoldEnd::Held);
        // After the release hold_start is empty, so Held here means that there was nothing to
        // release.
        EXPECT_TRUE(rec.take().empty());
    }
}

// Uses a stream that reports nothing to load, so neither readiness nor quiet can end the hold and
// only the bound is left.
TEST(PostSnapHold, SettlePendingKeepsPushingTheDeadlineUntilTheBound) {
    Player p = held_player();
    HoldMemo memo;
    Recorder rec;
    const WorldLoadProgress nothing = progress_here(0, 0, false);
    // Stops just short of 30 seconds; every frame up to there must keep the hold.
    for (double t = 0; t < 29.9; t += 0.1) ASSERT_EQ(release_hold(p, nothing, t, false, memo, &rec.commands), HoldEnd::Held);
    EXPECT_GT(p.hold_deadline, 29.0) << "the deadline follows the clock while the settle flag is set";
    EXPECT_TRUE(rec.take().empty());

    // A cinematic's hold lasts as long as the cinematic.
    EXPECT_EQ(release_hold(p, nothing, 31.0, true, memo, &rec.commands), HoldEnd::Held);
    // Same clock and same progress as the call before. Only the cinematic flag differs, so it
    // alone kept the hold past the bound.
    EXPECT_EQ(release_hold(p, nothing, 31.0, false, memo, &rec.commands), HoldEnd::Limit);
}

TEST(PostSnapHold, SystemWaitsForProgressToExist) {
    engine::World w;
    double t = 0;
    // The clock reads the test's `t` by reference, so the loop below moves the system's time by
    // changing its own counter.
    w.insert_resource(PlayerClock{[&t] { return t; }});
    w.insert_resource(held_player());
    Recorder rec;
    w.insert_resource(std::move(rec.commands));
    const auto id = w.register_system("release", &release_post_snap_hold);
    // No WorldLoadProgress is in the world yet. The loop goes well past the 30-second bound to
    // show that the bound does not run without it.
    for (t = 0; t < 40; t += 1) ASSERT_TRUE(w.run_system(id));
    EXPECT_TRUE(w.res<Player>()->hold_start) << "no progress: neither released nor timed out";
    EXPECT_TRUE(rec.take().empty());

    // The clock has already reached 40 here, and the first run that finds progress releases the
    // hold.
    w.insert_resource(progress_here(3, 3, true));
    ASSERT_TRUE(w.run_system(id));
    EXPECT_FALSE(w.res<Player>()->hold_start);
    EXPECT_EQ(names(rec.take()), (Names{"WorldportAck"}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("worldport: ack sent at settle release") > 0, true);
}

// viewer_of is a plain function of its arguments, so no world is needed: the player, drunkenness
// with the ghost flag, the self-fade and the loading flag.
TEST(Viewer, PublishesThePlayerOnlyWhileItDrivesABody) {
    Player p;
    p.inactive = false;
    p.position = {1, 2, 3};
    // The player's own flags count, not the ones last told to the server.
    p.move_flags = 0x1;
    // Differs from move_flags on purpose, so that a value read from the wrong set of flags shows.
    p.sent.flags = 0x100;
    // The speed leaves out y, the height axis: √(3² + 4²) = 5, whatever the fall of -9.
    p.velocity = {3, -9, 4};
    p.collision_height = 2.5f;
    // Drunkenness is divided by 100 and capped, so 150 gives 1.0, while the 50 further down gives
    // 0.5.
    Viewer v = viewer_of(&p, {150, true}, 1.0f, true);
    EXPECT_EQ(v.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(v.movement_flags, 0x1u);
    EXPECT_FLOAT_EQ(v.horizontal_speed, 5.0f) << "the horizontal part only";
    EXPECT_FLOAT_EQ(v.control_value, 2.5f);
    EXPECT_FLOAT_EQ(v.self_fade, 1.0f);
    EXPECT_FLOAT_EQ(v.intoxication, 1.0f) << "drunk is capped at 100";
    EXPECT_TRUE(v.ghost && v.loading);

    p.move_flags = 0x100;  // walk mode, no direction
    p.sent.flags = 0x1;
    // The velocity is still {3, -9, 4}. Without a direction flag the published speed is 0 all the
    // same.
    EXPECT_EQ(viewer_of(&p, {50, false}, 1.0f, false).horizontal_speed, 0.0f);
    EXPECT_FLOAT_EQ(viewer_of(&p, {50, false}, 1.0f, false).intoxication, 0.5f);
    // Two ways of not driving a body: an inactive player, and an active one in free flight. Both
    // must publish an empty viewer.
    for (const bool free_fly : {false, true}) {
        Player q = p;
        q.inactive = !free_fly;
        q.free_fly = free_fly;
        v = viewer_of(&q, {}, 1.0f, false);
        EXPECT_FALSE(v.position);
        EXPECT_EQ(v.movement_flags, 0u);
        EXPECT_EQ(v.control_value, 0.0f);
    }
}

TEST(ViewFocus, FollowsTheActivePlayerAndHoldsItOncePerCinematic) {
    Player p;
    EXPECT_FALSE(focus_of(&p, false).player) << "not placed yet";
    // Without a player there is nothing to wait for, so the focus counts as settled.
    EXPECT_TRUE(focus_of(nullptr, false).settled);
    p.inactive = false;
    p.position = {1, 2, 3};
    ViewFocus f = focus_of(&p, false);
    ASSERT_TRUE(f.player);
    // Served coordinates are (-z, -x, y) of the engine position, so (1, 2, 3) becomes (-3, -1, 2).
    EXPECT_EQ(*f.player, glm::vec3(-3, -1, 2)) << "served coordinates";
    EXPECT_TRUE(f.follow_player && f.settled);

    CinematicHoldMemo memo;
    const auto logged = quarnel_fixtures::log_lines_with("cinematic: body held");
    EXPECT_TRUE(cinematic_hold(&p, true, memo, 4.0));
    EXPECT_FALSE(cinematic_hold(&p, true, memo, 5.0)) << "once per cinematic";
    // Still 4.0: the refused call at 5.0 must not move the start of the hold.
    EXPECT_EQ(p.hold_start, std::optional<double>(4.0));
    EXPECT_TRUE(p.snap_hold);
    EXPECT_TRUE(p.settle_pending);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("cinematic: body held") - logged, 1u);
    f = focus_of(&p, true);
    EXPECT_FALSE(f.follow_player) << "the stream follows the camera";
    EXPECT_FALSE(f.settled);
    // The frame without a cinematic re-arms the memo. Without it the call at 7.0 would count as
    // the same cinematic.
    EXPECT_FALSE(cinematic_hold(&p, false, memo, 6.0));
    EXPECT_TRUE(cinematic_hold(&p, true, memo, 7.0)) << "the next cinematic holds again";

    // Takes the hold away first, so that free flight is the only reason left for not following the
    // player.
    p.hold_start.reset();
    p.settle_pending = false;
    p.free_fly = true;
    EXPECT_FALSE(focus_of(&p, false).follow_player);
}

// Before entering, the world focuses on the picked character of the roster, where the character
// list puts it; once the player is active only the player is the focus.
TEST(ViewFocus, FocusesOnThePickedRosterCharacterUntilThePlayerIsActive) {
    using quarnel_app::char_select::Roster;
    // The pick is 7, the second row. Its map 1 and its position differ from those of the first
    // row, so taking the first entry would fail.
    const Roster roster = roster_rows::roster_of(7, {{5, 0, {1, 2, 3}}, {7, 1, {-8949.95f, -132.49f, 83.53f}}});
    Player p;
    ViewFocus f = focus_of(&p, false, &roster);
    EXPECT_FALSE(f.player);
    ASSERT_TRUE(f.roster) << "the picked character";
    EXPECT_EQ(f.roster->first, 1u);
    EXPECT_EQ(f.roster->second, glm::vec3(-8949.95f, -132.49f, 83.53f)) << "as the roster stores it";
    EXPECT_TRUE(focus_of(nullptr, false, &roster).roster) << "no player yet";

    EXPECT_FALSE(focus_of(&p, false, nullptr).roster) << "no roster";
    // The lambda's unique_ptr is a temporary that lives until the end of the full expression, so
    // the raw pointer stays valid during focus_of but not after this statement.
    EXPECT_FALSE(focus_of(&p, false, [&] { Roster r = roster; r.pending = 9; return std::make_unique<Roster>(r); }().get()).roster)
        << "the pick is not in the list";
    EXPECT_FALSE(focus_of(&p, false, [&] { Roster r = roster; r.pending.reset(); return std::make_unique<Roster>(r); }().get()).roster)
        << "nothing picked";

    p.inactive = false;
    // The roster is passed in as before; the active player alone makes the difference.
    f = focus_of(&p, false, &roster);
    EXPECT_TRUE(f.player);
    EXPECT_FALSE(f.roster) << "the active player, not the roster";
}

// The systems: the viewer carries the camera control's self-fade (1 without a control), and the focus
// reads the roster resource.
TEST(ViewFocus, SystemsReadTheCameraFactorAndTheRoster) {
    engine::World w;
    w.insert_resource(Viewer{});
    w.insert_resource(ViewFocus{});
    w.insert_resource(Player{});
    const auto viewer = w.register_system("viewer", &publish_viewer);
    const auto focus = w.register_system("focus", &publish_view_focus);
    // Runs before any CameraControl exists, which covers the fallback of 1.
    ASSERT_TRUE(w.run_system(viewer));
    EXPECT_FLOAT_EQ(w.res<Viewer>()->self_fade, 1.0f) << "no camera control";
    camera::CameraControl cc;
    EXPECT_FLOAT_EQ(cc.self_fade, 1.0f) << "the control starts at 1";
    cc.self_fade = 0.4f;
    // The control arrives after the system was registered and has run once: it is looked up on
    // each run, not held from the start.
    w.insert_resource(std::move(cc));
    ASSERT_TRUE(w.run_system(viewer));
    EXPECT_FLOAT_EQ(w.res<Viewer>()->self_fade, 0.4f) << "the camera's fade of the player's own model";

    ASSERT_TRUE(w.run_system(focus));
    EXPECT_FALSE(w.res<ViewFocus>()->roster) << "no roster";
    w.insert_resource(roster_rows::roster_of(7, {{7, 1, {10, 20, 30}}}));
    ASSERT_TRUE(w.run_system(focus));
    const auto& f = *w.res<ViewFocus>();
    ASSERT_TRUE(f.roster);
    EXPECT_EQ(*f.roster, (std::pair<uint32_t, glm::vec3>{1, {10, 20, 30}}));
}

// The ghost-probe switch replaces the self player's ghost flag in the published viewer, also when
// there is no self player.
TEST(Viewer, TheGhostProbeOverridesTheGhostFlag) {
    namespace net = quarnel_app::net;
    // One setting of the probe against one state of the self player. `want` follows the probe when
    // it is set and the player's own flag otherwise.
    struct Case {
        const char* probe;  // nullptr: unset
        std::optional<bool> ghost;  // the self player's flag; none: no self player
        bool want;
    };
    const Case cases[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"1", false, true},
        {"0", true, false},    {"1", std::nullopt, true}, {"0", std::nullopt, false},
    };
    for (const Case& c : cases) {
        engine::env::ScopedEnv env{{"QUARNEL_GHOST_PROBE", c.probe ? c.probe : ""}};
        engine::World w;
        w.insert_resource(Viewer{});
        w.insert_resource(Player{});
        if (c.ghost) {
            net::ObjectStore store;
            // The ghost flag is bit 0x10 of field 190.
            store.fields = net::ObjectFields::from_pairs({{190, *c.ghost ? 0x10u : 0u}});
            w.spawn(store, net::SelfPlayer{});
        }
        if (!c.want) w.res_mut<Viewer>()->ghost = true;  // a change must be published either way
        const auto viewer = w.register_system("viewer", &publish_viewer);
        ASSERT_TRUE(w.run_system(viewer));
        EXPECT_EQ(w.res<Viewer>()->ghost, c.want) << (c.probe ? c.probe : "unset") << " "
                                                  << (c.ghost ? (*c.ghost ? "ghost" : "alive") : "no self player");
    }
}

}  // namespace
}  // namespace game_player_world_focus_test_file
