// The social feed on a real interpreter: friend and ignore rows in name order with their GUIDs,
// friend-status lines that wait for names, short who answers printed into the chat frame, and the
// list events a new interface hears once.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/interface/ui_social/social_app.hpp"

namespace quarnel_app::ui_social {
namespace {

using namespace social_app;
using ui_unit::unit_app::only;
using K = ev::SessionEventKind;
using quarnel_protocol::messages::social::FriendOnline;
using quarnel_ui::script::social::FriendInfo;

// A frame can fire events of other feeds as well; only() keeps just these, so the comparisons are
// exact.
const std::vector<std::string_view> kListEvents{"FRIENDLIST_UPDATE", "FRIENDLIST_SHOW", "IGNORELIST_UPDATE",
                                                "WHO_LIST_UPDATE"};

// Everything but the name and guild is fixed, so each printed line ends up as 60, Undead, Mage and
// Durotar.
msg::WhoEntry who(std::string name, std::string guild = "") { return {std::move(name), std::move(guild), 60, 8, 5, kDurotar}; }

TEST(SocialFeed, FriendRowsGoInNameOrderWithTheUnnamedLastAndOfflineFriendsBare) {
    SocialApp t;
    t.name(kBob, "bob");
    t.name(kAnn, "Alice");
    t.name(kDee, "\xC3\x89mile");  // É sorts by its lower case, after every ASCII letter
    // Cy is sent first but has no name yet, so that row goes last. An entry holds the GUID,
    // status, area, level and class in that order: status 2 shows as <AFK>, 4 as <DND>, and 0 is
    // offline, which blanks all but the name.
    t.send(K::FriendList, msg::FriendList{{{kCy, 1, kDurotar, 30, 2},
                                           {kBob, 2, kDurotar, 44, 11},
                                           {kDee, 4, 999, 12, 6},
                                           {kAnn, 0, 0, 0, 0}}});
    t.frame();
    const auto rows = t.shown().friends;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (FriendInfo{"Alice", 0, "", "", false, ""}));
    EXPECT_EQ(rows[1], (FriendInfo{"bob", 44, "Druid", "Durotar", true, "<AFK>"}));
    EXPECT_EQ(rows[2], (FriendInfo{"\xC3\x89mile", 12, "", "", true, "<DND>"}));  // no class 6, no area 999
    EXPECT_EQ(rows[3], (FriendInfo{"", 30, "Paladin", "Durotar", true, ""}));
    // This list runs parallel to the rows, so a position in the interface leads back to a GUID.
    // Sorting one without the other would make a click hit the wrong friend.
    EXPECT_EQ(t.state().friend_order, (std::vector<uint64_t>{kAnn, kBob, kDee, kCy}));
}

TEST(SocialFeed, IgnoreRowsAndSelectionsFollowTheNameOrder) {
    SocialApp t;
    t.name(kAnn, "zed");
    t.name(kBob, "Amy");
    t.send(K::IgnoreList, msg::IgnoreList{{kAnn, kCy, kBob}});
    t.send(K::FriendList, msg::FriendList{{{kAnn, 0, 0, 0, 0}, {kBob, 0, 0, 0, 0}}});
    // The selection is kept as a GUID and turned into a position only when the rows are pushed, so
    // sorting cannot shift it to somebody else.
    t.state().selected_ignore = kAnn;
    t.state().selected_friend = kAnn;
    t.frame();
    EXPECT_EQ(t.shown().ignores, (std::vector<std::string>{"Amy", "zed", ""}));
    EXPECT_EQ(t.state().ignore_order, (std::vector<uint64_t>{kBob, kAnn, kCy}));
    // Positions count from 1: Amy is 1 and zed is 2. That leaves 0 free to mean that nothing is
    // selected.
    EXPECT_EQ(t.shown().selected_ignore, 2u);
    EXPECT_EQ(t.shown().selected_friend, 2u);
    // The selected friend removed: the next snapshot selects nothing.
    t.send(K::FriendStatus, msg::FriendStatus{5, kAnn, std::nullopt});
    t.frame();
    EXPECT_EQ(t.shown().selected_friend, 0u);
    EXPECT_EQ(t.shown().friends.size(), 1u);
}

TEST(SocialFeed, FriendStatusLinesWaitForTheNameAndDropWhatHasNoLine) {
    SocialApp t;
    t.frame();
    // Reading the chat lines also removes them, which discards whatever the first frame printed.
    t.chat_lines();
    // Four results arrive in one frame. One prints at once and one is kept until its name is
    // known; the other two leave neither a line nor a pending entry.
    t.send(K::FriendStatus, msg::FriendStatus{2, kAnn, FriendOnline{1, kDurotar, 60, 1}});
    t.send(K::FriendStatus, msg::FriendStatus{20, kBob, std::nullopt});
    t.send(K::FriendStatus, msg::FriendStatus{9, 0, std::nullopt});
    t.send(K::FriendStatus, msg::FriendStatus{6, 0, std::nullopt});
    t.frame();
    // The line without a name shows at once; the online line waits for Ann's name, asked for once.
    EXPECT_EQ(t.chat_lines(), (std::vector<std::string>{"not yourself"}));
    EXPECT_EQ(t.state().pending_results.size(), 1u);
    // A frame without the name must neither print the waiting line nor drop it.
    t.frame();
    EXPECT_TRUE(t.chat_lines().empty());
    t.name(kAnn, "Ann");
    // The name alone releases the line, with no new result from the server, and the pending entry
    // goes with it, so it cannot print twice.
    t.frame();
    EXPECT_EQ(t.chat_lines(), (std::vector<std::string>{"[Ann] Ann is online"}));
    EXPECT_TRUE(t.state().pending_results.empty());
}

TEST(SocialFeed, ShortWhoAnswersArePrintedAndLongerOnesGoToTheWhoFrame) {
    struct Case {
        const char* what;
        std::vector<msg::WhoEntry> entries;
        uint32_t total;
        bool to_ui;
        std::vector<std::string> lines;
        bool event;
    };
    // The number of entries decides, not the total: three entries out of 40 are still printed, and
    // the closing line gives the 40. Four entries go to the frame, and who_to_ui sends even a
    // single one there. A guild adds one more part, in angle brackets, before the area.
    const std::vector<Case> cases = {
        {"none", {}, 0, false, {"0 players total"}, false},
        {"one", {who("Ann")}, 1, false, {"Ann|Ann|60|Undead|Mage|Durotar", "1 player total"}, false},
        {"three of many, one guilded",
         {who("Ann"), who("Bob", "Red Lions"), who("Cy")},
         40,
         false,
         {"Ann|Ann|60|Undead|Mage|Durotar", "Bob|Bob|60|Undead|Mage|<Red Lions>|Durotar", "Cy|Cy|60|Undead|Mage|Durotar",
          "40 players total"},
         false},
        {"four", {who("Ann"), who("Bob"), who("Cy"), who("Dee")}, 4, false, {}, true},
        {"one, to the frame", {who("Ann")}, 1, true, {}, true},
    };
    for (const Case& c : cases) {
        SocialApp t;
        t.frame();
        t.chat_lines();
        // Set before the answer is sent, because the flag is read when the answer is handled.
        t.state().who_to_ui = c.to_ui;
        t.send(K::WhoResults, msg::WhoResults{c.entries, uint32_t(c.entries.size()), c.total});
        const auto events = only(t.frame(), kListEvents);
        EXPECT_EQ(t.chat_lines(), c.lines) << c.what;
        EXPECT_EQ(events, c.event ? std::vector<std::string>{"WHO_LIST_UPDATE"} : std::vector<std::string>{}) << c.what;
        // The rows and the total are stored for the interface even when the answer is printed to
        // chat; only the event is held back.
        EXPECT_EQ(t.shown().who.size(), c.entries.size()) << c.what;
        EXPECT_EQ(t.shown().who_total, c.total) << c.what;
        // Handled once: the next frame says nothing more.
        EXPECT_TRUE(only(t.frame(), kListEvents).empty()) << c.what;
        EXPECT_TRUE(t.chat_lines().empty()) << c.what;
    }
}

TEST(SocialFeed, WhoRowsFollowTheSortChainTheInterfaceChose) {
    SocialApp t;
    t.send(K::WhoResults, msg::WhoResults{{{"Cy", "", 10, 1, 2, kDurotar}, {"ann", "", 30, 1, 2, kDurotar},
                                           {"Bob", "", 20, 1, 2, kDurotar}, {"Dee", "", 5, 1, 2, kDurotar}},
                                          4, 4});
    // The drain runs after the feed: the chain the interface chose shows from the next frame on.
    t.run("SortWho('name')");
    // The first of the two frames takes in the chosen order and the second pushes the rows sorted
    // by it, so checking after one would show the old order.
    t.frame();
    t.frame();
    std::vector<std::string> names;
    for (const auto& row : t.shown().who) names.push_back(row.name);
    // Letter case is ignored: ann comes before Bob, although a plain byte comparison would put the
    // capital letters first.
    EXPECT_EQ(names, (std::vector<std::string>{"ann", "Bob", "Cy", "Dee"}));
    t.run("SortWho('level')");
    t.frame();
    t.frame();
    names.clear();
    for (const auto& row : t.shown().who) names.push_back(row.name);
    // Levels rise from 5 through 10 and 20 to 30, so the new key takes over from the name as the
    // first one compared.
    EXPECT_EQ(names, (std::vector<std::string>{"Dee", "Cy", "Bob", "ann"}));
}

TEST(SocialFeed, ANewInterfaceHearsOfBothListsOnceAndShowFriendsAnswersWithShow) {
    SocialApp t;
    // Both lists are announced on the first frame although they are still empty, so that a new
    // interface draws them once.
    EXPECT_EQ(only(t.frame(), kListEvents), (std::vector<std::string>{"FRIENDLIST_UPDATE", "IGNORELIST_UPDATE"}));
    EXPECT_TRUE(only(t.frame(), kListEvents).empty());
    // A second interface in the same session has heard nothing yet. What the first one was told
    // must not count for it.
    t.install();
    t.strings();
    EXPECT_EQ(only(t.frame(), kListEvents), (std::vector<std::string>{"FRIENDLIST_UPDATE", "IGNORELIST_UPDATE"}));
    EXPECT_TRUE(only(t.frame(), kListEvents).empty());

    t.run("ShowFriends()");
    t.frame();
    EXPECT_EQ(t.sent(), (std::vector<std::string>{"FriendListRequest"}));
    // The wish stays until the list comes.
    EXPECT_TRUE(only(t.frame(), kListEvents).empty());
    t.send(K::FriendList, msg::FriendList{{{kAnn, 0, 0, 0, 0}}});
    // The list that answers ShowFriends() is announced with the show event in place of the plain
    // update, not in addition to it. The wish is used up by this, and the next change is an
    // ordinary update.
    EXPECT_EQ(only(t.frame(), kListEvents), (std::vector<std::string>{"FRIENDLIST_SHOW"}));
    // Two results in one frame give one event for each list, in the fixed order of friends before
    // ignores.
    t.send(K::FriendStatus, msg::FriendStatus{15, kBob, std::nullopt});
    t.send(K::FriendStatus, msg::FriendStatus{3, kAnn, std::nullopt});
    EXPECT_EQ(only(t.frame(), kListEvents), (std::vector<std::string>{"FRIENDLIST_UPDATE", "IGNORELIST_UPDATE"}));
}

// A name that arrives after its list was announced names a row and moves it: the list is announced
// again, so the rows the interface draws are the rows its positions name; then nothing more.
TEST(SocialFeed, ANameArrivingAfterItsListAnnouncesTheListAgainInItsNewOrder) {
    SocialApp t;
    t.name(kAnn, "zed");
    t.send(K::FriendList, msg::FriendList{{{kAnn, 0, 0, 0, 0}, {kBob, 0, 0, 0, 0}}});
    t.send(K::IgnoreList, msg::IgnoreList{{kCy, kDee}});
    t.frame();
    EXPECT_TRUE(only(t.frame(), kListEvents).empty());
    // Bob was sent without a name, so that row is last for now, behind zed.
    EXPECT_EQ(t.state().friend_order, (std::vector<uint64_t>{kAnn, kBob}));

    t.name(kBob, "Amy");
    // No list was sent again; the new name by itself moves Bob to the front. Only the friend list
    // is announced, as no ignored player got a name.
    EXPECT_EQ(only(t.frame(), kListEvents), (std::vector<std::string>{"FRIENDLIST_UPDATE"}));
    EXPECT_EQ(t.state().friend_order, (std::vector<uint64_t>{kBob, kAnn}));
    EXPECT_EQ(t.shown().friends.front().name, "Amy");
    t.name(kDee, "Dee");
    EXPECT_EQ(only(t.frame(), kListEvents), (std::vector<std::string>{"IGNORELIST_UPDATE"}));
    // Dee was sent second but is now the only named entry, so the nameless one drops behind.
    EXPECT_EQ(t.shown().ignores, (std::vector<std::string>{"Dee", ""}));
    EXPECT_TRUE(only(t.frame(), kListEvents).empty());

    // The first row is the one the interface was last told of.
    t.sent();
    // Position 1 is looked up in the current order and must give Bob. With the order from before
    // the name arrived it would have removed Ann.
    t.run("RemoveFriend(1)");
    t.frame();
    EXPECT_EQ(t.sent(), (std::vector<std::string>{qnet::ClientCommand::make<qnet::ClientCommandKind::DelFriend>(kBob).debug()}));
}

TEST(SocialFeed, TheSessionEndEmptiesTheListsTheInterfaceIsShown) {
    SocialApp t;
    t.name(kAnn, "Ann");
    t.send(K::FriendList, msg::FriendList{{{kAnn, 1, kDurotar, 60, 1}}});
    t.send(K::IgnoreList, msg::IgnoreList{{kBob}});
    // Four entries, one more than would be printed to chat, so the answer belongs to the who frame
    // when the session ends.
    t.send(K::WhoResults, msg::WhoResults{{who("Ann"), who("Bob"), who("Cy"), who("Dee")}, 4, 4});
    t.frame();
    ASSERT_EQ(t.shown().friends.size(), 1u);
    t.send(ev::SessionEvent(K::Disconnected));
    // The lists are emptied without an announcement: the model is already bare in this frame, but
    // no list event tells the interface so.
    EXPECT_TRUE(only(t.frame(), kListEvents).empty());
    EXPECT_TRUE(t.shown().friends.empty());
    EXPECT_TRUE(t.shown().ignores.empty());
    EXPECT_TRUE(t.shown().who.empty());
    // The session state forgets the ignore as well, not only the rows shown, so it cannot carry
    // over and silence someone in the next session.
    EXPECT_FALSE(t.w.res<SocialState>()->is_ignored(kBob));
}

}  // namespace
}  // namespace quarnel_app::ui_social
