// The script operations: the binding-command listing (its categories, when it is redone, when it is
// sent), the event tap following the attachment and the filter, the chat lines handed to the chat
// input, and the "lua" replies, with and without a script host.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/tools/webbridge/ops.hpp"
#include "quarnel_app/tools/webbridge/sink.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::webbridge {
namespace {

using V = PlainValue;
using Events = std::vector<std::pair<std::string, std::string>>;  // (name, debug form)

quarnel_ui::script::UiScript make_host() {
    auto host = quarnel_ui::script::UiScript::create();
    EXPECT_TRUE(host) << host.error().message;
    return std::move(*host);
}

// A host whose binding list is the given names, in order.
void give_bindings(quarnel_ui::script::UiScript& host, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += "'" + n + "', ";
    // GetBinding gives the name first and a key after it. 'KEY' appears in no expected list, so
    // only the first result counts as a listing entry.
    const auto step = host.run("local names = {" + list + "} GetNumBindings = function() return #names end " +
                               "GetBinding = function(i) return names[i], 'KEY' end");
    EXPECT_TRUE(step) << "bindings stand-in";
}

// The state that a series of calls shares. A host is passed to each call instead, so a test can
// swap it or leave it out.
struct Bridge {
    BridgeConfig config;
    BridgeInput input;
    BridgeMemo memo;
    BridgeOutbox outbox;

    // One round of the script operations. The outbox is emptied on the way out, so each call
    // returns only the events it caused. Values are turned into text, which makes a failed
    // comparison readable.
    Events serve(quarnel_ui::script::UiScript* host) {
        serve_vm_ops(host, config, input, memo, outbox);
        Events out;
        for (auto& [name, value] : std::exchange(outbox.events, {})) out.emplace_back(name, sink::debug_form(value));
        return out;
    }
};

// A header sets the category for the commands after it until the next header. HEADER_A, X,
// HEADER_B, Y gives X under A and Y under B. The prefix is taken off once only, so HEADER_HEADER_X
// opens the category HEADER_X.
TEST(BridgeListing, HeadersOpenCategoriesAndOnlyTextsCount) {
    struct Case {
        const char* name;
        // What the script returned, which may be of any kind; a number, nil, a boolean or a list
        // in between neither counts as a command nor closes the category.
        std::vector<V> results;
        CommandList want;
    };
    const Case cases[] = {
        {"two headers", {V("HEADER_A"), V("X"), V("HEADER_B"), V("Y")}, {{"X", "A"}, {"Y", "B"}}},
        {"a command before any header", {V("FIRST"), V("HEADER_MOVE"), V("FORWARD")}, {{"FIRST", ""}, {"FORWARD", "MOVE"}}},
        {"a bare header opens the empty category", {V("HEADER_A"), V("X"), V("HEADER_"), V("Y")}, {{"X", "A"}, {"Y", ""}}},
        {"values that are no text are skipped", {V("HEADER_A"), V(1.0), V{}, V(true), V(V::List{V("Z")}), V("X")}, {{"X", "A"}}},
        {"the prefix is case-sensitive", {V("header_A"), V("HEADER_B"), V("HEADER_")}, {{"header_A", ""}}},
        {"a header holding a header", {V("HEADER_HEADER_X"), V("Y")}, {{"Y", "HEADER_X"}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(commands_from_listing(c.results), c.want) << c.name;
    // The form that is sent: a list of maps, name before category, with an empty category written
    // out and not left away.
    EXPECT_EQ(sink::debug_form(commands_value({{"X", "A"}, {"Y", ""}})),
              "List([Map([(\"name\", Str(\"X\")), (\"category\", Str(\"A\"))]), "
              "Map([(\"name\", Str(\"Y\")), (\"category\", Str(\"\"))])])");
}

TEST(BridgeLua, RequestsAreAnsweredInOrderWithTheirIdsAndAFailureDoesNotStopTheRest) {
    auto host = make_host();
    Bridge b;
    // In turn: two values, a chunk that does not compile, an error raised while running, no values
    // at all, and a table followed by nil. Both kinds of failure must become replies, and the
    // requests behind them must still run.
    b.input.lua = {{7, "return 1, 'a'"}, {8, "return ("}, {9, "error('boom')"}, {10, "return"}, {11, "return {1, 2}, nil"}};
    const Events events = b.serve(&host);
    ASSERT_EQ(events.size(), 5u);
    for (const auto& [name, form] : events) EXPECT_EQ(name, "lua");
    EXPECT_EQ(events[0].second, "Map([(\"id\", Num(7.0)), (\"ok\", Bool(true)), (\"values\", List([Num(1.0), Str(\"a\")]))])");
    // Only the start is compared, since the rest of the message is worded by the script engine.
    EXPECT_TRUE(events[1].second.starts_with("Map([(\"id\", Num(8.0)), (\"ok\", Bool(false)), (\"error\", Str(\"")) << events[1].second;
    EXPECT_TRUE(events[2].second.starts_with("Map([(\"id\", Num(9.0)), (\"ok\", Bool(false)), (\"error\", Str(\"")) << events[2].second;
    EXPECT_NE(events[2].second.find("boom"), std::string::npos) << events[2].second;
    EXPECT_EQ(events[3].second, "Map([(\"id\", Num(10.0)), (\"ok\", Bool(true)), (\"values\", List([]))])");
    // The nil at the end is kept as Null, so the caller gets two values for two returned.
    EXPECT_EQ(events[4].second,
              "Map([(\"id\", Num(11.0)), (\"ok\", Bool(true)), (\"values\", List([List([Num(1.0), Num(2.0)]), Null]))])");
    EXPECT_TRUE(b.input.lua.empty());
    EXPECT_TRUE(b.serve(&host).empty()) << "each request is answered once";

    // The id becomes a floating-point number in the reply. The largest 32-bit id still comes
    // through exactly, as a double holds every integer of that size.
    EXPECT_EQ(sink::debug_form(lua_result(4294967295u, std::unexpected(std::string("e")))),
              "Map([(\"id\", Num(4294967295.0)), (\"ok\", Bool(false)), (\"error\", Str(\"e\"))])");
}

TEST(BridgeLua, WithoutAScriptHostRequestsAreRefusedAtOnceAndChatIsDropped) {
    Bridge b;
    // The memo is filled as if a host with session 3 had been listed and tapped while attached; a
    // call without a host must not disturb any of it.
    b.memo.commands = {{"X", "A"}};
    b.memo.listed_for = 3;
    b.memo.commands_listed = true;
    b.memo.tap_for = 3;
    b.memo.tap_on = true;
    b.memo.attached = true;
    // The ids run backwards on purpose: the replies follow the queue, 2 and then 1, and are not
    // sorted.
    b.input.lua = {{2, "return 1"}, {1, "return 2"}};
    b.input.chat = {"/say hi"};
    const Events events = b.serve(nullptr);
    const Events want = {
        {"lua", "Map([(\"id\", Num(2.0)), (\"ok\", Bool(false)), (\"error\", Str(\"no VM in this state\"))])"},
        {"lua", "Map([(\"id\", Num(1.0)), (\"ok\", Bool(false)), (\"error\", Str(\"no VM in this state\"))])"},
    };
    EXPECT_EQ(events, want);
    EXPECT_TRUE(b.input.lua.empty() && b.input.chat.empty());
    EXPECT_EQ(b.memo.commands, (CommandList{{"X", "A"}})) << "the listing is left as it was";
    EXPECT_TRUE(b.memo.commands_listed && b.memo.listed_for == 3 && b.memo.tap_for == 3 && b.memo.tap_on);

    // An interface that comes later does not see the dropped lines or requests.
    auto host = make_host();
    // The new host has another session, so it is listed afresh. While attached that would send a
    // "commands" event and the check for no events would fail.
    b.memo.attached = false;
    EXPECT_TRUE(b.serve(&host).empty());
    EXPECT_TRUE(host.take_chat_input().empty());
}

TEST(BridgeChat, QueuedLinesGoToTheChatInputInOrder) {
    auto host = make_host();
    Bridge b;
    // Lines go through as they are: a slash command is not interpreted on the way and an empty
    // line is not dropped.
    b.input.chat = {"/say one", "two", ""};
    (void)b.serve(&host);
    EXPECT_EQ(host.take_chat_input(), (std::vector<std::string>{"/say one", "two", ""}));
    EXPECT_TRUE(b.input.chat.empty());
}

TEST(BridgeListing, IsRedoneOnlyForANewHostOrChangedBindingsAndSentOnlyWhileAttached) {
    auto host = make_host();
    // The bare HEADER_ ends the MOVE group, so JUMP is listed without a category.
    give_bindings(host, {"HEADER_MOVE", "FORWARD", "BACK", "HEADER_", "JUMP"});
    Bridge b;
    const CommandList listed = {{"FORWARD", "MOVE"}, {"BACK", "MOVE"}, {"JUMP", ""}};
    const std::string payload = sink::debug_form(commands_value(listed));

    EXPECT_TRUE(b.serve(&host).empty()) << "detached: listed but not sent";
    EXPECT_EQ(b.memo.commands, listed);
    EXPECT_EQ(b.memo.listed_for, host.session());

    b.memo.attached = true;
    EXPECT_TRUE(b.serve(&host).empty()) << "attaching after the listing sends nothing";

    // The names stay the same, yet the list is sent again with the same payload: a change of the
    // bindings triggers the sending, not a difference between the lists.
    ASSERT_TRUE(host.run("SetBinding('W', 'FORWARD')"));
    EXPECT_EQ(b.serve(&host), (Events{{"commands", payload}})) << "the bindings changed";
    EXPECT_TRUE(b.serve(&host).empty());

    // A second host alive beside the first. Its session differs from the one in listed_for, which
    // is what makes the list stale.
    auto next = make_host();
    give_bindings(next, {"ONLY"});
    EXPECT_EQ(b.serve(&next), (Events{{"commands", sink::debug_form(commands_value({{"ONLY", ""}}))}})) << "a new host";
    EXPECT_EQ(b.memo.listed_for, next.session());
    b.memo.attached = false;
    EXPECT_EQ(b.memo.commands, (CommandList{{"ONLY", ""}})) << "detaching keeps the list";
}

TEST(BridgeListing, AFailingListingWarnsListsNothingAndWaitsForTheBindingsToChange) {
    auto host = make_host();
    // The listing fails at its first call, before it has read a single name.
    ASSERT_TRUE(host.run("GetNumBindings = function() error('no binding store') end"));
    Bridge b;
    b.memo.attached = true;
    // An earlier list, to show that a failure empties it and does not leave old names standing.
    b.memo.commands = {{"OLD", ""}};
    // Drops lines logged by earlier tests, so a warning found below was logged by this one.
    engine::log::clear_recent();
    // The empty list is sent like any other, so the page does not go on showing the old commands.
    EXPECT_EQ(b.serve(&host), (Events{{"commands", "List([])"}}));
    EXPECT_TRUE(b.memo.commands.empty());
    bool warned = false;
    for (const std::string& line : engine::log::recent())
        warned |= line.find("WARN") != std::string::npos &&
                  line.find("webbridge: listing the binding commands: ") != std::string::npos &&
                  line.find("no binding store") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_TRUE(b.serve(&host).empty()) << "no retry while the bindings stay as they are";

    // Putting working functions in place is followed by SetBinding, since it is a change of the
    // bindings that makes the listing run again.
    give_bindings(host, {"X"});
    ASSERT_TRUE(host.run("SetBinding('W', 'X')"));
    EXPECT_EQ(b.serve(&host), (Events{{"commands", sink::debug_form(commands_value({{"X", ""}}))}}));
}

// Whether the host's tap copies an event fired now.
bool tap_copies(quarnel_ui::script::UiScript& host) {
    host.fire_event("BRIDGE_TAP_PROBE", {});
    return !host.take_tapped_events().empty();
}

TEST(BridgeEventTap, FollowsTheAttachmentAndTheFilter) {
    auto host = make_host();
    Bridge b;
    struct Step {
        const char* name;
        bool attached;
        EventFilter::Kind filter;
        bool tap;
    };
    // The steps run in order on one host and one bridge, so they test the switching on, off and on
    // again as well as the single states. The tap is on only when attached and the filter is not
    // Off.
    const Step steps[] = {
        {"detached, filter off", false, EventFilter::Kind::Off, false},
        {"detached, every event", false, EventFilter::Kind::All, false},
        {"attached, every event", true, EventFilter::Kind::All, true},
        {"attached, named events", true, EventFilter::Kind::Named, true},
        {"attached, filter switched off", true, EventFilter::Kind::Off, false},
        {"attached, filter back on", true, EventFilter::Kind::All, true},
        {"detached again", false, EventFilter::Kind::All, false},
    };
    for (const Step& s : steps) {
        b.memo.attached = s.attached;
        // With Named the probe is still copied, though this test puts no names in the filter: the
        // switch looks at the kind alone.
        b.config.event_filter.kind = s.filter;
        (void)b.serve(&host);
        EXPECT_EQ(b.memo.tap_on, s.tap) << s.name;
        EXPECT_EQ(tap_copies(host), s.tap) << s.name;
    }

    // A new host starts with its tap off; it is switched on only when wanted.
    b.memo.attached = true;
    (void)b.serve(&host);
    // The memo still says the tap is on, but that was for the old host. Comparing tap_for with the
    // new session is what gets the new host's tap switched on too.
    auto next = make_host();
    (void)b.serve(&next);
    EXPECT_EQ(b.memo.tap_for, next.session());
    EXPECT_TRUE(b.memo.tap_on);
    EXPECT_TRUE(tap_copies(next));
    b.config.event_filter.kind = EventFilter::Kind::Off;
    // The opposite change: the memo says on, the filter says Off and the host is new, so the memo
    // has to be corrected while the host's tap simply stays off.
    auto third = make_host();
    (void)b.serve(&third);
    EXPECT_FALSE(b.memo.tap_on);
    EXPECT_FALSE(tap_copies(third));
}

}  // namespace
}  // namespace quarnel_app::webbridge
