// The interface's chat and addon sends: the rules of one chat send (type, empty text, channel by
// slot number, the away and busy toggles, the end of the away state on speaking, the language) and
// the two drains over a real interpreter's queues, in order, with and without a world connection.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_chat/addon_sends.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_chat_addon_sends_test_file {

namespace {

namespace qnet = quarnel_app::net;
namespace chat = quarnel_app::ui_chat;
using chat::addon_sends::ChatSend;
using chat::addon_sends::ChatSendFacts;
using chat::addon_sends::plan_chat_send;
using chat::away::AfkMirror;
using chat::away::kFlagBusy;
using chat::channels::ChannelState;
using qnet::ChatKind;

// The expected lines use these two constants, while SendDrains::install spells the same sentences
// out again in its Lua script. A change to either text has to be made in both places, or the drain
// tests stop matching.
constexpr const char* kCleared = "You are no longer AFK.";
constexpr const char* kClearedDnd = "You are no longer marked DND.";

// Gives the planning tests the interface's strings without an interpreter. The map is an open
// member so that a test can empty it and see what happens when a string is absent.
struct StringsHost : quarnel_app_test::QuietScriptHost {
    // The transparent comparator std::less<> lets find take the string_view directly, without
    // building a std::string for each lookup.
    std::map<std::string, std::string, std::less<>> strings = {
        {"CLEARED_AFK", kCleared},
        {"DEFAULT_AFK_MESSAGE", "Away from Keyboard"},
        {"MARKED_AFK_MESSAGE", "You are now AFK: %s"},
        {"CLEARED_DND", kClearedDnd},
        {"DEFAULT_DND_MESSAGE", "Do not Disturb"},
        {"MARKED_DND", "You are now DND: %s."},
    };
    // An unknown name gives nullopt, not an empty string, so the caller can tell a missing string
    // from one that is set but empty.
    std::optional<std::string> global_string(std::string_view name) const override {
        auto it = strings.find(name);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
};

// Slot 1 "General" joined, slot 2 "Trade" suspended.
ChannelState two_slots() {
    // The order of the claims fixes the numbers: General takes 1 and Trade takes 2. Swapping them
    // would make "1" name the suspended channel and break the cases that expect General.
    ChannelState channels;
    channels.claim_slot("General");
    channels.claim_slot("Trade");
    channels.suspend_slot("Trade");
    return channels;
}

// A chat command's fields: kind, target, text, language.
using ChatFields = std::tuple<ChatKind, std::optional<std::string>, std::string, std::optional<uint32_t>>;
// Returns nullopt both when there is no command and when the command is not a chat, so a
// comparison with nullopt does not tell the two apart. The fields are returned by value, so a
// caller may pass a plain ClientCommand, which is wrapped in a temporary optional for the length
// of the call.
std::optional<ChatFields> chat_fields(const std::optional<qnet::ClientCommand>& command) {
    if (!command) return std::nullopt;
    const auto* chat = command->get<qnet::ClientCommandKind::Chat>();
    if (!chat) return std::nullopt;
    return *chat;
}

TEST(PlanChatSend, EachSendShowsAndSendsWhatItsTypeAndTheStateCallFor) {
    // The defaults describe a send that shows nothing, sends nothing and leaves a present player
    // present, so a row names just what differs. Designated initializers must follow the order of
    // declaration, so moving a field here means reordering the rows that use it.
    struct Case {
        const char* what;
        // Holds text, type, target and language in that order. The language 7 travels with the say
        // and channel rows, but the AFK row that also gives 7 expects a command without a
        // language.
        ChatSend send;
        // The mirror's value before the send. It must be paired with away_after, whose default of
        // 0 means present: a row that starts away and should stay so has to say 1 there, even when
        // the send is dropped.
        uint32_t away = 0;
        // Busy is taken from these flags and not from the mirror, so the DND rows that test
        // clearing set flags and leave away at 0.
        uint32_t flags = 0;
        // With this off, a say while away goes out alone: no clearing line, no request to end the
        // away state, and the mirror stays at 1.
        bool auto_clear = true;
        std::vector<std::string> lines = {};
        // Asks the caller to send an empty AFK ahead of the command. It is set when speaking ends
        // the away state, but not when an empty AFK send clears it, because there the command
        // itself is the empty AFK.
        bool end_away_first = false;
        std::optional<ChatFields> command = std::nullopt;
        uint32_t away_after = 0;
        bool tutorial = false;
    };
    // The zero byte row passes the length 2 because a std::string built from the bare literal
    // would stop at the zero and merely repeat the empty say row. With both characters kept, it
    // shows that a text starting with a zero byte is dropped like an empty one. "dnd while away"
    // combines two rules: speaking first clears the away state with its own line, then the empty
    // text marks busy with the default message, which gives two lines in that order.
    const std::vector<Case> cases = {
        {.what = "unknown type",
         .send = {"hi", "SHOUT", std::nullopt, std::nullopt},
         .lines = {"Unknown chat type \"SHOUT\"."}},
        {.what = "unknown type while away",
         .send = {"hi", "SHOUT", std::nullopt, std::nullopt},
         .away = 1,
         .lines = {"Unknown chat type \"SHOUT\"."},
         .away_after = 1},
        {.what = "empty say", .send = {"", "SAY", std::nullopt, std::nullopt}},
        {.what = "say beginning with a zero byte", .send = {std::string("\0x", 2), "SAY", std::nullopt, std::nullopt}},
        {.what = "say with a language",
         .send = {"hi", "SAY", std::nullopt, 7u},
         .command = ChatFields{ChatKind::Say, std::nullopt, "hi", 7u}},
        {.what = "whisper",
         .send = {"psst", "WHISPER", "Bob", std::nullopt},
         .command = ChatFields{ChatKind::Whisper, "Bob", "psst", std::nullopt},
         .tutorial = true},
        {.what = "joined channel by number",
         .send = {"wts", "CHANNEL", "1", 7u},
         .command = ChatFields{ChatKind::Channel, "General", "wts", 7u},
         .tutorial = true},
        {.what = "suspended channel", .send = {"wts", "CHANNEL", "2", std::nullopt}},
        {.what = "channel by name", .send = {"wts", "CHANNEL", "General", std::nullopt}},
        {.what = "channel without target", .send = {"wts", "CHANNEL", std::nullopt, std::nullopt}},
        {.what = "channel past the slots", .send = {"wts", "CHANNEL", "3", std::nullopt}},
        {.what = "afk with an empty text",
         .send = {"", "AFK", std::nullopt, 7u},
         .lines = {"You are now AFK: Away from Keyboard"},
         .command = ChatFields{ChatKind::Afk, std::nullopt, "Away from Keyboard", std::nullopt},
         .away_after = 1,
         .tutorial = true},
        {.what = "afk again with an empty text",
         .send = {"", "AFK", std::nullopt, std::nullopt},
         .away = 1,
         .lines = {kCleared},
         .command = ChatFields{ChatKind::Afk, std::nullopt, "", std::nullopt},
         .tutorial = true},
        {.what = "afk with a text while away",
         .send = {"lunch", "AFK", std::nullopt, std::nullopt},
         .away = 1,
         .command = ChatFields{ChatKind::Afk, std::nullopt, "lunch", std::nullopt},
         .away_after = 1,
         .tutorial = true},
        {.what = "dnd with an empty text",
         .send = {"", "DND", std::nullopt, std::nullopt},
         .lines = {"You are now DND: Do not Disturb."},
         .command = ChatFields{ChatKind::Dnd, std::nullopt, "Do not Disturb", std::nullopt},
         .tutorial = true},
        {.what = "dnd with an empty text while busy",
         .send = {"", "DND", std::nullopt, std::nullopt},
         .flags = kFlagBusy,
         .lines = {kClearedDnd},
         .command = ChatFields{ChatKind::Dnd, std::nullopt, "", std::nullopt},
         .tutorial = true},
        {.what = "say while away",
         .send = {"back", "SAY", std::nullopt, std::nullopt},
         .away = 1,
         .lines = {kCleared},
         .end_away_first = true,
         .command = ChatFields{ChatKind::Say, std::nullopt, "back", std::nullopt}},
        {.what = "say while away, clearing off",
         .send = {"back", "SAY", std::nullopt, std::nullopt},
         .away = 1,
         .auto_clear = false,
         .command = ChatFields{ChatKind::Say, std::nullopt, "back", std::nullopt},
         .away_after = 1},
        {.what = "dnd while away",
         .send = {"", "DND", std::nullopt, std::nullopt},
         .away = 1,
         .lines = {kCleared, "You are now DND: Do not Disturb."},
         .end_away_first = true,
         .command = ChatFields{ChatKind::Dnd, std::nullopt, "Do not Disturb", std::nullopt},
         .tutorial = true},
        {.what = "empty say while away", .send = {"", "SAY", std::nullopt, std::nullopt}, .away = 1, .away_after = 1},
        {.what = "unjoined channel while away",
         .send = {"wts", "CHANNEL", "2", std::nullopt},
         .away = 1,
         .away_after = 1},
    };
    // The host and the channels are inputs that planning does not change, so one const copy of
    // each serves all the rows. The mirror is written by the call and is therefore made anew for
    // each row.
    const StringsHost host;
    const ChannelState channels = two_slots();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AfkMirror mirror{c.away};
        // Planning changes the mirror at once but merely describes the lines and the command. That
        // is why the mirror is compared after this call although nothing has been shown or sent.
        const auto plan = plan_chat_send(c.send, mirror, channels, ChatSendFacts{&host, c.auto_clear, c.flags});
        EXPECT_EQ(plan.lines, c.lines);
        EXPECT_EQ(plan.end_away_first, c.end_away_first);
        EXPECT_EQ(chat_fields(plan.command), c.command);
        EXPECT_EQ(mirror.away, c.away_after);
        EXPECT_EQ(plan.tutorial, c.tutorial);
    }
}

// A channel send is matched by slot number, so a suspended slot, a channel's own name and an
// absent target all end the same way. The absent target is written as nothing, which leaves a
// space before the semicolon.
TEST(PlanChatSend, AChannelSendNamingNoJoinedChannelIsToldWithItsTargetAsWritten) {
    struct Case {
        std::optional<std::string> target;
        const char* line;
    };
    const Case cases[] = {
        {"2", "chat: SendChatMessage names no joined channel 2; not sent"},
        {"General", "chat: SendChatMessage names no joined channel General; not sent"},
        {std::nullopt, "chat: SendChatMessage names no joined channel ; not sent"},
    };
    const quarnel_fixtures::DebugLines debug;
    const ChannelState channels = two_slots();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The recent lines are shared by the whole process, and earlier tests plan the same
        // channel sends. Without clearing them here, their messages could be counted for this
        // case.
        engine::log::clear_recent();
        AfkMirror mirror;
        (void)plan_chat_send({"wts", "CHANNEL", c.target, std::nullopt}, mirror, channels, {});
        size_t told = 0;
        // Comparing the end of the line leaves room for whatever the logger puts in front of the
        // message. Counting instead of searching makes a message told twice fail as well.
        for (const std::string& l : engine::log::recent()) told += l.ends_with(c.line) ? 1 : 0;
        EXPECT_EQ(told, 1u) << ::testing::PrintToString(engine::log::recent());
    }
}

// Marking and clearing treat a missing string differently: a mark line that cannot be built is
// left out, giving no lines at all, while a clearing line is still shown, giving one empty line.
// In both cases the state change and the command go ahead.
TEST(PlanChatSend, MissingStringsLeaveMarkLinesOutAndClearLinesEmpty) {
    const ChannelState channels;
    // The lambda runs at once, so the host can be emptied after construction and still be const
    // for the rest of the test.
    const StringsHost none = [] {
        StringsHost h;
        h.strings.clear();
        return h;
    }();
    // Runs the same steps with a host that knows no strings and with no host at all, which must
    // behave alike. The casts give both list elements one type, since the loop cannot deduce a
    // list from two different pointer types.
    for (const quarnel_app::UiScript* strings :
         {static_cast<const quarnel_app::UiScript*>(&none), static_cast<const quarnel_app::UiScript*>(nullptr)}) {
        // One mirror runs through all the steps below, so their order matters: the AFK marks it,
        // the say finds it away and clears it, and the DND sends then start from a present player
        // and show no AFK line.
        AfkMirror mirror;
        auto marked = plan_chat_send({"", "AFK", std::nullopt, std::nullopt}, mirror, channels, {strings});
        EXPECT_TRUE(marked.lines.empty());
        EXPECT_EQ(chat_fields(marked.command), (ChatFields{ChatKind::Afk, std::nullopt, "", std::nullopt}));
        EXPECT_TRUE(mirror.is_away()) << "the state changes without its line";

        auto spoke = plan_chat_send({"hi", "SAY", std::nullopt, std::nullopt}, mirror, channels, {strings});
        EXPECT_EQ(spoke.lines, (std::vector<std::string>{""})) << "the clearing line is shown empty";
        EXPECT_TRUE(spoke.end_away_first);
        EXPECT_FALSE(mirror.is_away());

        // The auto-clear value is spelled out just to reach the flags, which come third in the
        // facts. With busy set, the empty text clears the state; the next send leaves the flags at
        // 0 and so marks it.
        auto busy =
            plan_chat_send({"", "DND", std::nullopt, std::nullopt}, mirror, channels, {strings, true, kFlagBusy});
        EXPECT_EQ(busy.lines, (std::vector<std::string>{""}));
        auto marked_busy = plan_chat_send({"", "DND", std::nullopt, std::nullopt}, mirror, channels, {strings});
        EXPECT_TRUE(marked_busy.lines.empty());
        EXPECT_EQ(chat_fields(marked_busy.command), (ChatFields{ChatKind::Dnd, std::nullopt, "", std::nullopt}));
    }
}

// Counts the recent lines that hold both the word WARN and the text, so the same message logged at
// another level is not counted. The count covers everything since the last clear_recent, so a test
// must clear the log before the sends it measures.
size_t warnings(std::string_view text) {
    size_t n = 0;
    for (const std::string& l : engine::log::recent())
        if (l.find("WARN") != std::string::npos && l.find(text) != std::string::npos) ++n;
    return n;
}

// Runs both drains inside a real App. A test queues sends by running Lua, calls app.update() once
// to drain them, and then reads the chat log, the command channel and the mirror.
struct SendDrains : ::testing::Test {
    engine::App app;
    // Refers into app, so app has to be declared before it: members are built in the order of
    // declaration.
    engine::World& w = app.world();
    // The fixture keeps the receiving end and gives a copy of the sender to the world, so a test
    // can read what the drains sent, and can still read the channel after it has removed
    // NetCommands.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    // Sets up the resources but no interpreter, because one test needs the drains to run without
    // it. Tests that queue sends call install() first.
    SendDrains() {
        w.init_resource<chat::feed::ChatLog>();
        w.init_resource<AfkMirror>();
        w.init_resource<quarnel_app::cvars::Cvars>();
        w.insert_resource(two_slots());
        w.insert_resource(qnet::NetCommands{channel.first});
        namespace sends = chat::addon_sends;
        // The chain fixes the order within a frame: chat sends are drained before addon messages,
        // so the commands reach the channel in an order that does not depend on scheduling.
        app.add_systems(engine::Update,
                        engine::group(engine::system<&sends::drain_addon_chat_sends>("test::drain_addon_chat_sends"),
                                      engine::system<&sends::drain_addon_message_sends>("test::drain_addon_message_sends"))
                            .chain());
    }
    // The interpreter must be in the world before the script runs, because run() fetches it from
    // there. The strings are set as Lua globals and take the place of the StringsHost map. A
    // failed assertion here leaves this helper but not the calling test.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        run(R"(
            CLEARED_AFK = "You are no longer AFK."
            DEFAULT_AFK_MESSAGE = "Away from Keyboard"
            MARKED_AFK_MESSAGE = "You are now AFK: %s"
            CLEARED_DND = "You are no longer marked DND."
            DEFAULT_DND_MESSAGE = "Do not Disturb"
            MARKED_DND = "You are now DND: %s."
        )");
    }
    // Running the script puts the sends in the interpreter's queues; nothing reaches the log or
    // the channel until the next app.update(). It needs install() to have run, since it uses the
    // installed interpreter directly.
    void run(std::string_view lua) {
        auto ran = quarnel_app::ui_script::installed_vm(w)->run(lua);
        ASSERT_TRUE(ran.has_value()) << ran.error().message;
    }
    // Reads the pending items without removing them, so a later call returns the earlier lines
    // again. Items that are not events are skipped, and an event of another kind than System fails
    // the test.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const auto& item : w.res<chat::feed::ChatLog>()->pending)
            if (const auto* e = std::get_if<chat::feed::pending::Event>(&item)) {
                EXPECT_EQ(e->event.kind, chat::event::ChatEventKind::System);
                out.push_back(e->event.text);
            }
        return out;
    }
    // Empties the channel, so a second call returns just what was sent since the first. Tests that
    // look at the commands twice keep the result in a variable.
    std::vector<qnet::ClientCommand> sent() {
        std::vector<qnet::ClientCommand> out;
        while (auto c = channel.second.try_recv()) out.push_back(std::move(*c));
        return out;
    }
};

TEST_F(SendDrains, ChatSendsGoOutInOrderWithTheAwayStateCarriedFromSendToSend) {
    install();
    // Six calls give four lines and five commands. "still here" gives two commands, the empty AFK
    // and the say; the empty say gives nothing; "shout" gives a line, with its type in upper case,
    // but no command. The last AFK marks the player again because the say had already cleared the
    // state within the same frame.
    run(R"(
        SendChatMessage("", "AFK")
        SendChatMessage("still here", "SAY")
        SendChatMessage("", "SAY")
        SendChatMessage("x", "shout")
        SendChatMessage("wts", "CHANNEL", nil, 1)
        SendChatMessage("", "AFK")
    )");
    app.update();
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"You are now AFK: Away from Keyboard", kCleared, "Unknown chat type \"SHOUT\".",
                                        "You are now AFK: Away from Keyboard"}));
    std::vector<ChatFields> got;
    for (auto& c : sent()) got.push_back(*chat_fields(std::move(c)));
    const std::vector<ChatFields> expected = {
        {ChatKind::Afk, std::nullopt, "Away from Keyboard", std::nullopt},
        {ChatKind::Afk, std::nullopt, "", std::nullopt},  // speaking ends the away state first
        {ChatKind::Say, std::nullopt, "still here", std::nullopt},
        {ChatKind::Channel, "General", "wts", std::nullopt},
        {ChatKind::Afk, std::nullopt, "Away from Keyboard", std::nullopt},
    };
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(w.res<AfkMirror>()->is_away());

    // Taken after the first update has changed the mirror, so the comparison below measures the
    // second, empty frame alone. Marking a resource without changing it would wake whatever
    // watches it for changes.
    const auto before = w.res_changed_tick<AfkMirror>();
    app.update();
    EXPECT_EQ(w.res_changed_tick<AfkMirror>(), before) << "a frame without sends leaves the mirror unmarked";
    EXPECT_TRUE(sent().empty());
}

TEST_F(SendDrains, SendsOtherThanSayYellAndEmoteAnnounceTheChatTutorial) {
    using quarnel_app::tutorial::TutorialEvent;
    install();
    // The fixture does not register this message, and other tests drain AFK sends without it, so
    // the drain has to work whether or not it is there.
    app.add_message<TutorialEvent>();
    app_test::Recording<TutorialEvent> tutorials;
    // Two of the seven sends are dropped: the channel send, because slot 2 is suspended, and the
    // party line, because its text is empty. That leaves five commands, of which the say, the yell
    // and the emote announce nothing, hence two events.
    run(R"(
        SendChatMessage("hi", "SAY")
        SendChatMessage("hey", "YELL")
        SendChatMessage("waves", "EMOTE")
        SendChatMessage("psst", "WHISPER", nil, "Bob")
        SendChatMessage("wts", "CHANNEL", nil, 2)
        SendChatMessage("", "PARTY")
        SendChatMessage("inc", "GUILD")
    )");
    app.update();
    EXPECT_EQ(tutorials.take(w), (std::vector<TutorialEvent>(2, TutorialEvent::trigger(1, 22))))
        << "the whisper and the guild line; a dropped send announces nothing";
    EXPECT_EQ(sent().size(), 5u);
}

TEST_F(SendDrains, TheBusyStateIsReadFromThePlayersFlags) {
    install();
    // The SelfPlayer marker decides whose flags count. The second object holds 0 in the same
    // field, so reading it by mistake would show the marking line instead of the clearing one.
    w.spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs({{190, kFlagBusy}})}, qnet::SelfPlayer{});
    w.spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs({{190, 0}})});  // another player
    run(R"(SendChatMessage("", "DND"))");
    app.update();
    EXPECT_EQ(lines(), (std::vector<std::string>{kClearedDnd}));
    const auto commands = sent();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(chat_fields(commands[0]), (ChatFields{ChatKind::Dnd, std::nullopt, "", std::nullopt}));
}

TEST_F(SendDrains, WithoutAConnectionEachSendIsDroppedWithAWarning) {
    install();
    w.remove_resource<qnet::NetCommands>();
    engine::log::clear_recent();
    // Each queue gets two sends, which gives two warnings of each wording. The AFK still shows its
    // line and changes the mirror, because planning does both without needing a connection.
    run(R"(
        SendChatMessage("one", "SAY")
        SendChatMessage("", "AFK")
        SendAddonMessage("P", "a", "PARTY")
        SendAddonMessage("P", "b", "GUILD")
    )");
    app.update();
    EXPECT_EQ(warnings("chat: not connected; addon line dropped"), 2u);
    EXPECT_EQ(warnings("chat: not connected; addon broadcast dropped"), 2u);
    EXPECT_EQ(lines(), (std::vector<std::string>{"You are now AFK: Away from Keyboard"}));
    EXPECT_TRUE(w.res<AfkMirror>()->is_away()) << "the local toggle stands";
    // The drains empty the queues even when they cannot send. Otherwise these lines would go out
    // late, once a connection exists.
    EXPECT_TRUE(quarnel_app::ui_script::installed_vm(w)->take_chat_sends().empty()) << "nothing is kept for later";
    EXPECT_TRUE(quarnel_app::ui_script::installed_vm(w)->take_addon_sends().empty());
}

TEST_F(SendDrains, AddonMessagesGoToTheirAudience) {
    install();
    // The second call names no audience and goes to the party. Prefix and text travel as one
    // string joined by a tab, so "P" and "one" become "P\tone".
    run(R"(
        SendAddonMessage("P", "one", "GUILD")
        SendAddonMessage("P", "two")
        SendAddonMessage("P", "three", "BATTLEGROUND")
    )");
    app.update();
    using D = qnet::AddonDistribution;
    std::vector<std::pair<D, std::string>> got;
    for (auto& c : sent()) {
        const auto* addon = c.get<qnet::ClientCommandKind::AddonMessage>();
        ASSERT_TRUE(addon) << qnet::to_string(c.kind());
        got.emplace_back(std::get<0>(*addon), std::get<1>(*addon));
    }
    EXPECT_EQ(got, (std::vector<std::pair<D, std::string>>{
                       {D::Guild, "P\tone"}, {D::Party, "P\ttwo"}, {D::Battleground, "P\tthree"}}));
}

TEST_F(SendDrains, NothingHappensWithoutAnInterpreter) {
    app.update();  // no script host at all
    // Set to a value other than the default, so that the last check can tell an untouched mirror
    // from one that was reset.
    w.res_mut<AfkMirror>()->away = 1;
    // A seam in front of another host has no interpreter, so no queues to take.
    w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(std::make_shared<StringsHost>(), 1));
    app.update();
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(w.res<AfkMirror>()->is_away());
}

}  // namespace
}  // namespace interface_ui_chat_addon_sends_test_file
