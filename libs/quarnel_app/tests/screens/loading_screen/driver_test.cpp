// The cover's rules over scripted frames: why it rises, what it waits for, when it drops, the
// blackout while the client leaves the world, and the frames EntryCover counts.
#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "quarnel_app/tests/screens/loading_screen/cover_app.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "quarnel_app/tests/game/char_select/roster_rows.hpp"

namespace screens_loading_screen_driver_test_file {

namespace {

using namespace quarnel_app::loading_screen;
using namespace quarnel_app::loading_screen::testing;
namespace net = quarnel_app::net;
using quarnel_fixtures::log_lines_with;

// Scripts the cover frame by frame: a test sets client state, load progress and resources, sends a
// message, runs a frame and reads LoadingScreen back. What is put in before a frame takes effect
// within it. An ordinary cover first waits for the server to place the player, if awaiting_snap is
// set, and then for three ready frames in a row. A blackout skips both and ends when the client
// state leaves InWorld. worldport() fills in the map and leaves the other fields at their
// defaults.
net::WorldportMessage worldport(uint32_t map) {
    net::WorldportMessage m;
    m.map = map;
    return m;
}

TEST(LoadingCover, WorldEntryWaitsForTheSnapThenDropsOnTheThirdReadyFrame) {
    CoverApp c;
    // The picked character is 7, on map 1. Character 5 stands first in the list on map 0, so
    // taking the first row would give the wrong map.
    c.w.insert_resource(roster_rows::roster_of(7, {{5, 0}, {7, 1}}));
    // The ground is ready from the start, which leaves the snap as the thing being waited for.
    c.world(true);
    c.send(net::EnteredWorldMessage{});
    c.frame();
    ASSERT_TRUE(c.cover().up);
    EXPECT_TRUE(c.cover().awaiting_snap);
    EXPECT_EQ(c.cover().map, 1u) << "the picked character's map";
    EXPECT_EQ(c.cover().transition, false);
    c.in_world(true);
    // Five frames are more than the three a ready world needs, so it is the missing snap that
    // keeps the count at 0.
    for (int i = 0; i < 5; ++i) c.frame();
    EXPECT_TRUE(c.cover().up) << "every tile resident, but the server has not placed the player";
    EXPECT_EQ(c.cover().ready_frames, 0u);

    // The frame that reads the teleport already counts as ready frame 1, so the next one makes 2.
    c.send(net::TeleportMessage{});
    c.frame();
    EXPECT_FALSE(c.cover().awaiting_snap);
    c.frame();
    EXPECT_EQ(c.cover().ready_frames, 2u);
    c.world(false);
    c.frame();
    EXPECT_EQ(c.cover().ready_frames, 0u) << "one unready frame restarts the count";
    c.world(true);
    c.frame();
    c.frame();
    EXPECT_TRUE(c.cover().up) << "two ready frames are not enough";
    // The count runs 1, 2, 3 from the restart, and the cover drops within the third frame.
    c.frame();
    EXPECT_FALSE(c.cover().up);
    // The flag was false after the rise and is true after the drop.
    EXPECT_EQ(c.cover().transition, true);
}

TEST(LoadingCover, EachHolderKeepsAReadyWorldCovered) {
    struct Case {
        const char* name;
        std::function<void(CoverApp&)> hold;
    };
    const Case cases[] = {
        {"the player settles after the snap",
         [](CoverApp& c) {
             quarnel_app::player::Player p;
             // The hold starts at clock time 0 and the six frames take 0.6 s, which is not enough
             // for the player to settle.
             p.hold_start = 0.0;
             c.w.insert_resource(p);
         }},
        {"the warm-up holds the cover", [](CoverApp& c) { c.w.insert_resource(quarnel_app::pipe_warm::WarmPass{}); }},
        {"the entry interface load is pending",
         [](CoverApp& c) { c.w.insert_resource(quarnel_app::ui_script::lifecycle::PendingEntryUiLoad{1, 2}); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CoverApp c;
        c.in_world(true);
        c.world(true);
        k.hold(c);
        // A worldport raises the cover without waiting for a snap, so in a ready world the row's
        // holder is all that can keep it up.
        c.send(worldport(1));
        for (int i = 0; i < 6; ++i) c.frame();
        EXPECT_TRUE(c.cover().up);
        // A holder stops the counting itself, not just the drop, so three full frames are still
        // due once it lets go.
        EXPECT_EQ(c.cover().ready_frames, 0u);
    }
}

TEST(LoadingCover, NearTeleportRaisesOnlyForALongJumpIntoAnUnreadyWorld) {
    struct Case {
        const char* name;
        bool known_before;
        float yards;
        bool presentable;
        bool raised;
    };
    // The limit is inclusive: 99 yards stays uncovered and 100 raises. With no earlier position
    // there is no distance to measure, so even 1 yard raises.
    const Case cases[] = {
        {"99 yards", true, 99, false, false},
        {"100 yards into a presentable world", true, 100, true, false},
        {"100 yards into an unready world", true, 100, false, true},
        {"from an unknown position", false, 1, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CoverApp c;
        c.in_world(true);
        // world() also marks the focus ready, which keeps the focus rule from raising the cover in
        // place of the jump.
        c.world(k.presentable);
        c.w.insert_resource(quarnel_world::terrain::CurrentMap{3});
        if (k.known_before) c.w.insert_resource(quarnel_app::player::Player{});
        // Lets the cover note where the player stands; the jump is measured from there.
        c.frame();
        quarnel_app::player::Player moved;
        moved.position = {0, k.yards, 0};
        c.w.insert_resource(moved);
        c.send(net::TeleportMessage{});
        c.frame();
        EXPECT_EQ(c.cover().up, k.raised);
        if (k.raised) {
            EXPECT_EQ(c.cover().map, 3u);
            // The teleport is itself the placement, so there is nothing left to wait for.
            EXPECT_FALSE(c.cover().awaiting_snap);
        }
    }
}

TEST(LoadingCover, TransferAnnouncementsRaiseOrReleaseTheCover) {
    using Transfer = net::PendingTransfer::Transfer;
    CoverApp c;
    // The second field names the transport. The same map 9 without one raises the cover below.
    c.w.insert_resource(net::PendingTransfer{Transfer{9, 4}});
    c.frame();
    EXPECT_FALSE(c.cover().up) << "a transport carries the player over";

    c.w.insert_resource(net::PendingTransfer{Transfer{9, std::nullopt}});
    c.frame();
    ASSERT_TRUE(c.cover().up);
    EXPECT_TRUE(c.cover().awaiting_snap);
    EXPECT_EQ(c.cover().map, 9u);
    c.frame();
    EXPECT_TRUE(c.cover().awaiting_snap) << "an unchanged announcement is not read again";

    // An empty announcement ends the wait for the snap but does not drop the cover, which still
    // has to collect its ready frames.
    c.w.insert_resource(net::PendingTransfer{});
    c.frame();
    EXPECT_FALSE(c.cover().awaiting_snap) << "the transfer was aborted";
    EXPECT_TRUE(c.cover().up);
}

TEST(LoadingCover, WorldportRaisesWhenDownAndOnlyReleasesTheSnapWhenUp) {
    CoverApp c;
    c.send(worldport(2));
    c.frame();
    ASSERT_TRUE(c.cover().up);
    EXPECT_EQ(c.cover().map, 2u);
    // The worldport that raised the cover is also the server's placement.
    EXPECT_FALSE(c.cover().awaiting_snap);

    engine::log::clear_recent();
    // Stands for a cover raised earlier for map 0 and still waiting. Map 0 is a real map, distinct
    // from no map.
    c.edit_cover().raise("test", true, 0, 0);
    c.send(worldport(1));
    c.frame();
    EXPECT_FALSE(c.cover().awaiting_snap);
    EXPECT_EQ(c.cover().map, 0u) << "the art holds";
    EXPECT_EQ(log_lines_with("loading screen: snap landed on map 1 — raised for map 0, art holds"), 1u);
}

TEST(LoadingCover, FocusNotResidentUnderThePlayerRaisesTheCover) {
    CoverApp c;
    c.in_world(true);
    c.world(false);
    // Has to follow world(), which resets the progress and sets focus_ready to true.
    c.w.res_mut<quarnel_world::terrain::WorldLoadProgress>()->focus_ready = false;
    c.w.insert_resource(quarnel_world::terrain::ViewFocus{glm::vec3(1), std::nullopt, false, false});
    c.frame();
    EXPECT_FALSE(c.cover().up) << "a focus that does not follow the player";
    c.w.res_mut<quarnel_world::terrain::ViewFocus>()->follow_player = true;
    c.frame();
    EXPECT_TRUE(c.cover().up);
    // No CurrentMap was inserted, so the cover rises without a map to find art for.
    EXPECT_EQ(c.cover().map, std::nullopt) << "no current map";
}

// Without world data (no game installation) no ground will ever load: neither the focus nor a jump
// raises the cover, and a cover raised for another reason drops on its third frame.
TEST(LoadingCover, WithoutWorldDataNothingWaitsOnGround) {
    engine::log::clear_recent();
    CoverApp c;
    c.w.insert_resource(quarnel_world::terrain::NoWorldData{});
    c.in_world(true);
    c.world(false, 0, 0);
    c.w.res_mut<quarnel_world::terrain::WorldLoadProgress>()->focus_ready = false;
    // Following the player over an unready focus would raise the cover if there were world data;
    // the teleport below tests the jump rule in the same run.
    c.w.insert_resource(quarnel_world::terrain::ViewFocus{glm::vec3(1), std::nullopt, true, false});
    c.send(net::TeleportMessage{});
    for (int i = 0; i < 5; ++i) c.frame(1.0);
    EXPECT_FALSE(c.cover().up);
    c.send(worldport(1));
    // This frame raises the cover and is its first ready one, so two more bring it down.
    c.frame();
    EXPECT_TRUE(c.cover().up);
    c.frame();
    c.frame();
    EXPECT_FALSE(c.cover().up) << "dropped on its third frame, nothing resident";
    EXPECT_EQ(log_lines_with("loading screen: waiting "), 0u);
}

TEST(LoadingCover, LeavingTheWorldBlacksOutUntilTheClientIsOut) {
    struct Case {
        const char* name;
        std::function<void(CoverApp&)> send;
        const char* reason;  // none: no blackout
    };
    const Case cases[] = {
        {"logout", [](CoverApp& c) { c.send(net::LoggedOutMessage{}); }, "logout"},
        {"session lost", [](CoverApp& c) { c.send(net::DisconnectedMessage{"gone", true, true}); }, "session lost"},
        {"a quiet disconnection", [](CoverApp& c) { c.send(net::DisconnectedMessage{"gone", false, false}); }, nullptr},
        {"login refused", [](CoverApp& c) { c.send(net::CharacterLoginFailedMessage{}); }, "character login refused"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CoverApp c;
        c.in_world(true);
        // One frame in the world before the message, so that the client is already inside when it
        // is told to leave.
        c.frame();
        engine::log::clear_recent();
        k.send(c);
        c.frame();
        if (!k.reason) {
            EXPECT_FALSE(c.cover().up);
            continue;
        }
        // The blackout sets both flags, so code that reads only up sees it as a raised cover.
        EXPECT_TRUE(c.cover().up && c.cover().blackout);
        EXPECT_EQ(log_lines_with(fmt::format("loading screen: blackout ({})", k.reason)), 1u);
        c.frame();
        EXPECT_TRUE(c.cover().blackout) << "still in the world";
        c.in_world(false);
        c.frame();
        // A single frame outside the world ends it, with no run of three ready frames.
        EXPECT_FALSE(c.cover().up || c.cover().blackout);
        EXPECT_EQ(c.cover().transition, true);
    }
}

TEST(LoadingCover, EntryCoverCountsFramesOfTheCoverInTheWorld) {
    CoverApp c;
    c.send(worldport(0));
    c.frame();
    c.frame();
    EXPECT_EQ(c.entry_cover(), 0u) << "up, but outside the world";
    c.in_world(true);
    // The first frame that is both covered and in the world gives 1. Losing either condition puts
    // the count back to 0.
    std::vector<uint32_t> counts;
    for (int i = 0; i < 3; ++i) {
        c.frame();
        counts.push_back(c.entry_cover());
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{1, 2, 3}));
    c.in_world(false);
    c.frame();
    EXPECT_EQ(c.entry_cover(), 0u);
    c.in_world(true);
    // Clears the flag directly, so the client is in the world and only the cover is missing.
    c.edit_cover().up = false;
    c.frame();
    EXPECT_EQ(c.entry_cover(), 0u) << "down";
}

TEST(LoadingCover, WaitingLineComesAfterThreeSecondsAndEveryTwo) {
    CoverApp c;
    engine::log::clear_recent();
    c.send(worldport(0));
    // The cover rises in the first frame, at 0.1 s, so the run ends 6.9 s later. Lines fall due
    // after 3 s and 5 s, and the third, at 7 s, is just not reached.
    for (int i = 0; i < 70; ++i) c.frame(0.1);  // 7 s
    EXPECT_EQ(log_lines_with("loading screen: waiting "), 2u) << "after 3 s, then 2 s later";
    // The worldport left no snap to wait for, and warm is true because no WarmPass is in the
    // world.
    EXPECT_EQ(log_lines_with("s — 0/0 resident, 0 placements pending, 0 colliders pending, 0 merges pending, "
                             "awaiting_snap=false, settling=false, warm=true, ui_pending=false"),
              2u);
}

}  // namespace
}  // namespace screens_loading_screen_driver_test_file
