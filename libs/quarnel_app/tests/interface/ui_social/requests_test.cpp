// The interface's social requests as the server is asked: rows by the position the interface shows
// them at, names by the cached names without regard to ASCII case, the who query parsed, and the
// game-side bookkeeping of selections, sort chain and who-to-frame wish.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/interface/ui_social/social_app.hpp"
#include "quarnel_app/interface/ui_social/requests.hpp"

namespace quarnel_app::ui_social {
namespace {

using namespace social_app;
using K = ev::SessionEventKind;
using Kind = qnet::ClientCommandKind;

// Bob first on the server's list, Alice first as the interface shows it.
void two_friends(SocialApp& t) {
    // Both friends' names are cached before the list arrives, whereas Cyril's name comes after the
    // ignore list that holds him.
    t.name(kBob, "Bob");
    t.name(kAnn, "Alice");
    t.send(K::FriendList, msg::FriendList{{{kBob, 0, 0, 0, 0}, {kAnn, 0, 0, 0, 0}}});
    t.send(K::IgnoreList, msg::IgnoreList{{kCy}});
    t.name(kCy, "Cyril");
    // One frame takes the lists and names to the interface. Emptying the channel afterwards leaves
    // the tests with just the commands their own script causes.
    t.frame();
    t.sent();
}

// The expected text comes from the same make and debug calls as the received one, so the two can
// be compared as strings.
std::string del_friend(uint64_t guid) {
    return qnet::ClientCommand::make<Kind::DelFriend>(guid).debug();
}

TEST(SocialRequests, FriendRemovalsFindTheRowAsShownOrTheCachedName) {
    struct Case {
        const char* lua;
        std::vector<std::string> sent;
    };
    // Position 1 is Alice although the server listed Bob first, so a position must be looked up in
    // the shown order. Position 3 is past the end of two rows and sends nothing, as does a name
    // that matches only in part.
    const std::vector<Case> cases = {
        {"RemoveFriend(1)", {del_friend(kAnn)}},
        {"RemoveFriend(2)", {del_friend(kBob)}},
        {"RemoveFriend(3)", {}},
        {"RemoveFriend('aLICE')", {del_friend(kAnn)}},
        {"RemoveFriend('Alic')", {}},
        {"RemoveFriend('Cyril')", {}},  // ignored, not a friend
    };
    for (const Case& c : cases) {
        // A new app for each row keeps one removal from changing the lists that the next row
        // starts from.
        SocialApp t;
        two_friends(t);
        t.run(c.lua);
        t.frame();
        EXPECT_EQ(t.sent(), c.sent) << c.lua;
    }
}

TEST(SocialRequests, ANameNotCachedYetFindsNothingAndAsksNothing) {
    SocialApp t;
    // Dee is on the friend list, but no name was cached for her guid, so the list alone cannot tie
    // the typed name to a row.
    t.send(K::FriendList, msg::FriendList{{{kDee, 0, 0, 0, 0}}});
    t.frame();
    // The channel is read directly because sent() leaves out name queries. Here they count: those
    // caused by the list are drained first, and the removal must not add another.
    while (t.channel.second.try_recv()) {
    }
    t.run("RemoveFriend('Dee')");
    t.frame();
    EXPECT_FALSE(t.channel.second.try_recv().has_value());
}

TEST(SocialRequests, IgnoreRequestsRemoveTheListedAndAddAnyoneElseAsTyped) {
    struct Case {
        const char* lua;
        std::vector<std::string> sent;
    };
    // An addition carries the typed name and a removal carries a guid. That is why someone with no
    // cached name can be added, while a removal needs a row that is already listed.
    const auto add = [](std::string name) { return qnet::ClientCommand::make<Kind::AddIgnore>(name).debug(); };
    const auto del = [](uint64_t guid) { return qnet::ClientCommand::make<Kind::DelIgnore>(guid).debug(); };
    // AddOrDelIgnore looks at the ignore list alone: Alice is a friend but not ignored, so she is
    // added. AddIgnore does no such check and sends Cyril's name even though he is listed.
    // DelIgnore sends nothing for a name that is not on the list.
    const std::vector<Case> cases = {
        {"AddOrDelIgnore('cyril')", {del(kCy)}},
        {"AddOrDelIgnore('Alice')", {add("Alice")}},
        {"AddOrDelIgnore('sOmEoNe')", {add("sOmEoNe")}},
        {"DelIgnore('CYRIL')", {del(kCy)}},
        {"DelIgnore('Alice')", {}},
        {"AddIgnore('Cyril')", {add("Cyril")}},
    };
    for (const Case& c : cases) {
        SocialApp t;
        two_friends(t);
        t.run(c.lua);
        t.frame();
        EXPECT_EQ(t.sent(), c.sent) << c.lua;
    }
}

TEST(SocialRequests, AddingAFriendWritesItsTutorialEventFirst) {
    SocialApp t;
    // No list or cached name is set up for Zoe; the typed name is enough to send the command.
    t.run("AddFriend('Zoe')");
    t.frame();
    EXPECT_EQ(t.sent(), (std::vector<std::string>{qnet::ClientCommand::make<Kind::AddFriend>(std::string("Zoe")).debug()}));
    // The tutorial event is a message in the world and not a network command, so it is read from
    // its own recording.
    EXPECT_EQ(t.tutorials.take(t.w), (std::vector<tutorial::TutorialEvent>{tutorial::TutorialEvent::trigger(1, 21)}));
}

TEST(SocialRequests, SelectionsNameTheRowAsShownAndZeroClears) {
    SocialApp t;
    two_friends(t);
    t.run("SetSelectedFriend(1) SetSelectedIgnore(1)");
    t.frame();
    // The game side keeps the guid and not the position, so a selection stays with the player if
    // the rows are reordered.
    EXPECT_EQ(t.state().selected_friend, kAnn);
    EXPECT_EQ(t.state().selected_ignore, kCy);
    // After a further frame the interface's own copy is read. It holds positions counted from 1,
    // so Alice's guid comes back as 1.
    t.frame();
    EXPECT_EQ(t.shown().selected_friend, 1u);
    EXPECT_EQ(t.shown().selected_ignore, 1u);
    t.run("SetSelectedFriend(2)");
    t.frame();
    EXPECT_EQ(t.state().selected_friend, kBob);
    t.run("SetSelectedFriend(0) SetSelectedIgnore(0)");
    t.frame();
    // Guid 0 stands for no selection.
    EXPECT_EQ(t.state().selected_friend, 0u);
    EXPECT_EQ(t.state().selected_ignore, 0u);
    // Selecting is local to the client, so none of these calls may reach the server.
    EXPECT_TRUE(t.sent().empty());
}

TEST(SocialRequests, SendWhoSendsTheParsedQuery) {
    SocialApp t;
    // The zone word is resolved through the area table that SocialApp puts in the world, giving
    // 14. The reversed range gives 55 to 55, and mage sets 1 << 8 = 0x100.
    t.run("SendWho('n-Smith z-durotar 55-50 c-Mage')");
    t.frame();
    // The commands themselves are taken here, since the checks below need the request's fields and
    // not its debug text.
    const auto sent = t.sent_commands();
    ASSERT_EQ(sent.size(), 1u);
    const auto* who = sent[0].get<Kind::Who>();
    ASSERT_NE(who, nullptr);
    const auto& r = std::get<0>(*who);
    EXPECT_EQ(r.player_name, "Smith");
    EXPECT_EQ(r.zones, (std::vector<uint32_t>{kDurotar}));
    EXPECT_EQ(r.level_min, 55u);
    EXPECT_EQ(r.level_max, 55u);
    EXPECT_EQ(r.class_mask, 0x100u);
    EXPECT_EQ(r.race_mask, 0xFFFFFFFFu);
}

TEST(SocialRequests, SortingByTheLeadingKeyTwiceLeavesItsDirection) {
    SocialApp t;
    t.run("SortWho('level')");
    t.frame();
    // The state with level leading is kept for comparison. Two more calls reverse the direction
    // twice and must restore it exactly, and the capital spelling has to count as the same key.
    const auto once = t.state().who_sort;
    t.run("SortWho('level') SortWho('LEVEL')");
    t.frame();
    EXPECT_EQ(t.state().who_sort, once);
    // An odd number of repeats leaves the direction reversed, which here means descending.
    t.run("SortWho('level')");
    t.frame();
    EXPECT_NE(t.state().who_sort, once);
    EXPECT_TRUE(t.state().who_sort.pairs()[0].descending);
}

TEST(SocialRequests, SetWhoToUiSendsTheNextShortAnswerToTheWhoFrame) {
    SocialApp t;
    t.frame();
    t.run("SetWhoToUI(1)");
    t.frame();
    // Lines written so far are thrown away, so the last check sees only what the who answer
    // causes.
    t.chat_lines();
    // A single result out of a total of one is short enough that the wish decides where it is
    // shown: the list event fires once and no chat line is written.
    t.send(K::WhoResults, msg::WhoResults{{{"Ann", "", 60, 8, 5, kDurotar}}, 1, 1});
    EXPECT_EQ(ui_unit::unit_app::only(t.frame(), {"WHO_LIST_UPDATE"}), (std::vector<std::string>{"WHO_LIST_UPDATE"}));
    EXPECT_TRUE(t.chat_lines().empty());
}

TEST(SocialRequests, LookingForGroupGoesOutUnchanged) {
    SocialApp t;
    SocialState s;
    // The request goes straight to the handler, without a script. Only the command sink is set, so
    // this request must get by without the other three. The pointer refers to a resource in t's
    // world and is valid only while that resource stays in place.
    const feed::RequestSinks sinks{nullptr, &*t.w.res_mut<qnet::NetCommands>(), nullptr, nullptr};
    feed::handle_request(s, {quarnel_ui::script::social::SocialRequest::SetLookingForGroup{"need tank", {1, 2, 3}}},
                         sinks);
    // The request holds the text before the slots, while the command takes the slots first.
    const std::array<uint32_t, 3> slots{1, 2, 3};
    EXPECT_EQ(t.sent(), (std::vector<std::string>{
                            qnet::ClientCommand::make<Kind::SetLookingForGroup>(slots, std::string("need tank")).debug()}));
}

}  // namespace
}  // namespace quarnel_app::ui_social
