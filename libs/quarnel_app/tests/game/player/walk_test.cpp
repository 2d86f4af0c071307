/*
 * Checks that walk::update flips a player's walking flag when the toggle fires, refuses it while
 * the player is dead, rooted or on a server ride, and returns the resulting state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quarnel_app/game/player/walk.hpp"

namespace game_player_walk_test_file {

namespace {

using namespace quarnel_app::player;

TEST(Walk, ToggleRunIsRefusedWhileDeadRootedOrOnAServerRide) {
    struct Case {
        const char* name;
        bool fired, dead, rooted, server_ride;
        bool walking_after;
    };
    const std::vector<Case> cases = {
        {"toggles", true, false, false, false, true},
        {"not fired", false, false, false, false, false},
        {"dead", true, true, false, false, false},
        {"rooted", true, false, true, false, false},
        {"server ride", true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Player per case starts out running, so a refused toggle shows as false.
        Player p;
        p.rooted = c.rooted;
        p.server_ride = c.server_ride;
        EXPECT_EQ(walk::update(p, c.fired, c.dead), c.walking_after);
        EXPECT_EQ(p.walking, c.walking_after);
    }
    // One Player across both calls, since the second must start from walking.
    Player p;
    walk::update(p, true, false);
    walk::update(p, true, false);
    EXPECT_FALSE(p.walking) << "a second toggle runs again";
}

}  // namespace
}  // namespace game_player_walk_test_file
