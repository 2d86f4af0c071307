// The social lists' state: friend-status results edit the lists one at a time, and the end of a
// session keeps only the who sort order the player chose.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/ui_social/state.hpp"

namespace quarnel_app::ui_social {
namespace {

using quarnel_protocol::messages::social::FriendOnline;

// Drives SocialState through its apply functions and checks the lists, change flags, selections
// and queue of pending results that they leave behind. List packets replace or fill the state
// first, then single friend-status results edit it by code and GUID. Both friend and ignore
// results go through apply_friend_status, so the tests also check that one list's edits leave the
// other alone. The last tests cover the session reset and the name count of message keys.
constexpr uint64_t kAnn = 0x11, kBo = 0x12, kCy = 0x13;

FriendStatus result(uint8_t code, uint64_t guid, std::optional<FriendOnline> online = std::nullopt) {
    return FriendStatus{code, guid, online};
}

// Loading the list may raise friends_changed, so it is lowered here; a raised flag later in a test
// then comes from the status result under test.
SocialState with_friends(std::vector<FriendEntry> friends) {
    SocialState s;
    s.apply_friend_list(std::move(friends));
    s.friends_changed = false;
    return s;
}

TEST(SocialState, FriendResultsEditTheListAndAreAllQueuedForTheirLines) {
    const FriendOnline at_the_docks{2, 40, 52, 8};
    struct Case {
        const char* what;
        FriendStatus status;
        std::vector<FriendEntry> expected;
    };
    // Each case starts from a fresh copy of this list, so no case depends on the one before it.
    const std::vector<FriendEntry> start{{kAnn, 1, 12, 60, 1}, {kBo, 0, 0, 0, 0}};
    const std::vector<Case> cases = {
        {"online takes where the friend is", result(2, kBo, at_the_docks), {{kAnn, 1, 12, 60, 1}, {kBo, 2, 40, 52, 8}}},
        {"online for a stranger changes nothing", result(2, kCy, at_the_docks), start},
        {"offline clears all but the GUID", result(3, kAnn), {{kAnn, 0, 0, 0, 0}, {kBo, 0, 0, 0, 0}}},
        {"removed", result(5, kAnn), {{kBo, 0, 0, 0, 0}}},
        {"added online", result(6, kCy, at_the_docks), {{kAnn, 1, 12, 60, 1}, {kBo, 0, 0, 0, 0}, {kCy, 2, 40, 52, 8}}},
        {"added offline", result(7, kCy), {{kAnn, 1, 12, 60, 1}, {kBo, 0, 0, 0, 0}, {kCy, 0, 0, 0, 0}}},
        {"added twice stays one entry", result(7, kBo), start},
    };
    for (const Case& c : cases) {
        SocialState s = with_friends(start);
        s.apply_friend_status(c.status);
        ASSERT_EQ(s.friends.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(s.friends[i].guid, c.expected[i].guid) << c.what;
            EXPECT_EQ(s.friends[i].status, c.expected[i].status) << c.what;
            EXPECT_EQ(s.friends[i].area, c.expected[i].area) << c.what;
            EXPECT_EQ(s.friends[i].level, c.expected[i].level) << c.what;
            EXPECT_EQ(s.friends[i].class_, c.expected[i].class_) << c.what;
        }
        // The flag is expected even where the entries stay the same, as with the stranger coming
        // online or the friend added twice.
        EXPECT_TRUE(s.friends_changed) << c.what;
        EXPECT_FALSE(s.ignores_changed) << c.what;
        ASSERT_EQ(s.pending_results.size(), 1u) << c.what;
        EXPECT_EQ(s.pending_results[0].guid, c.status.guid) << c.what;
    }
}

TEST(SocialState, ResultsWithoutAListChangeRaiseNoFlagButStillWaitForTheirLines) {
    SocialState s = with_friends({{kAnn, 1, 12, 60, 1}});
    // Ann is on the list, yet none of these codes touches her entry; the five results only pile up
    // in the queue.
    for (const uint8_t code : {uint8_t(0), uint8_t(4), uint8_t(8), uint8_t(9), uint8_t(20)}) s.apply_friend_status(result(code, kAnn));
    EXPECT_FALSE(s.friends_changed);
    EXPECT_FALSE(s.ignores_changed);
    EXPECT_EQ(s.pending_results.size(), 5u);
    EXPECT_EQ(s.friends.size(), 1u);
}

TEST(SocialState, RemovingTheSelectedFriendOrIgnoreClearsTheSelectionAndOnlyThen) {
    SocialState s = with_friends({{kAnn, 1, 12, 60, 1}, {kBo, 0, 0, 0, 0}});
    s.apply_ignore_list({kAnn, kBo});
    s.selected_friend = kAnn;
    s.selected_ignore = kBo;
    // The first two removals cross over: Bo leaves the friends while selected as an ignore, and
    // Ann leaves the ignores while selected as a friend. Both selections must survive, since each
    // belongs to its own list.
    s.apply_friend_status(result(5, kBo));
    s.apply_friend_status(result(16, kAnn));
    EXPECT_EQ(s.selected_friend, kAnn);
    EXPECT_EQ(s.selected_ignore, kBo);
    s.apply_friend_status(result(5, kAnn));
    s.apply_friend_status(result(16, kBo));
    EXPECT_EQ(s.selected_friend, 0u);
    EXPECT_EQ(s.selected_ignore, 0u);
    EXPECT_TRUE(s.friends.empty());
    EXPECT_TRUE(s.ignores.empty());
}

TEST(SocialState, IgnoreResultsAddOnceAndRemoveEveryCopy) {
    SocialState s;
    // A received list is kept as it came, duplicates included. Adding Bo again leaves three
    // entries, adding Cy makes four, and removing Ann drops both of hers, leaving Bo and Cy.
    s.apply_ignore_list({kAnn, kBo, kAnn});
    s.ignores_changed = false;
    s.apply_friend_status(result(15, kBo));
    EXPECT_EQ(s.ignores, (std::vector<uint64_t>{kAnn, kBo, kAnn}));
    EXPECT_TRUE(s.ignores_changed);
    s.apply_friend_status(result(15, kCy));
    s.apply_friend_status(result(16, kAnn));
    EXPECT_EQ(s.ignores, (std::vector<uint64_t>{kBo, kCy}));
    EXPECT_FALSE(s.friends_changed);
}

// Zero is also the value of an empty selection, so a lookup of it must fail even when a list holds
// it.
TEST(SocialState, GuidZeroIsNeitherFriendNorIgnoredEvenWhenListed) {
    SocialState s = with_friends({{0, 1, 0, 0, 0}, {kAnn, 0, 0, 0, 0}});
    s.apply_ignore_list({0, kBo});
    EXPECT_FALSE(s.is_friend(0));
    EXPECT_FALSE(s.is_ignored(0));
    EXPECT_TRUE(s.is_friend(kAnn));
    EXPECT_FALSE(s.is_friend(kBo));
    EXPECT_TRUE(s.is_ignored(kBo));
    EXPECT_FALSE(s.is_ignored(kAnn));
}

TEST(SocialState, TheSessionEndKeepsOnlyTheWhoSortOrder) {
    SocialState s = with_friends({{kAnn, 1, 12, 60, 1}});
    s.apply_ignore_list({kBo});
    s.apply_who({{{"Ann", "", 60, 1, 1, 12}}, 1, 7});
    s.apply_friend_status(result(9, kAnn));
    s.friend_order = {kAnn};
    s.ignore_order = {kBo};
    s.selected_friend = kAnn;
    s.selected_ignore = kBo;
    s.who_to_ui = true;
    s.show_friends = true;
    // Promoting a column moves the chain away from its default. Without that, the final
    // comparisons could not tell a kept order from a reset one.
    s.who_sort.promote("level");
    const auto chosen = s.who_sort;
    s.clear_session();
    EXPECT_TRUE(s.friends.empty() && s.ignores.empty() && s.who.empty() && s.pending_results.empty());
    EXPECT_TRUE(s.friend_order.empty() && s.ignore_order.empty());
    EXPECT_EQ(s.selected_friend, 0u);
    EXPECT_EQ(s.selected_ignore, 0u);
    EXPECT_EQ(s.who_total, 0u);
    EXPECT_FALSE(s.who_to_ui || s.show_friends || s.friends_changed || s.ignores_changed || s.who_changed);
    EXPECT_EQ(s.who_sort, chosen);
    EXPECT_NE(s.who_sort, quarnel_ui::script::who_sort::WhoSortChain{});
}

// The count comes from the key's ending, underscore included: "_SS" gives 2 and "_S" gives 1.
// "ERR_FRIEND_SELF" contains "_S" but does not end with it, so it gives 0, as does a bare "SS".
TEST(SocialState, NamePushesCountThePlayerNamesOfAKey) {
    EXPECT_EQ(name_pushes("ERR_FRIEND_ONLINE_SS"), 2);
    EXPECT_EQ(name_pushes("ERR_FRIEND_ADDED_S"), 1);
    EXPECT_EQ(name_pushes("ERR_FRIEND_SELF"), 0);
    EXPECT_EQ(name_pushes("_S"), 1);
    EXPECT_EQ(name_pushes("SS"), 0);
}

}  // namespace
}  // namespace quarnel_app::ui_social
