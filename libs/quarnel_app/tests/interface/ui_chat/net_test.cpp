// The chat handlers: what each server event leaves in the chat log, the interface error queues and
// the played-time answer, and what an ignored sender gets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/interface/death/durability_line.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/social.hpp"
// Last: `ui_chat::net` would hide the session's `net` from the chat headers above.
#include "quarnel_app/interface/ui_chat/net.hpp"

namespace ui_chat_net_test {
namespace {

namespace qnet = quarnel_app::net;
namespace chat = quarnel_app::ui_chat;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace social = quarnel_protocol::messages::social;
namespace notice = social::notice;
namespace pending = chat::feed::pending;
using K = ev::SessionEventKind;
using chat::event::ChatEventKind;
using chat::feed::ChatLog;
using quarnel_app::ui_action::UiErrorKeys;
using quarnel_app::ui_action::UiErrorTexts;

// The one guid in the fixture's ignore list.
constexpr uint64_t kIgnored = 0x66;
// Simply a sender who is not ignored; no friend list is set up.
constexpr uint64_t kFriend = 0x77;
// A chat message with this language value, all 32 bits set, is handled as an addon message instead
// of a spoken line.
constexpr uint32_t kAddon = 0xFFFFFFFF;

// Builds an incoming chat message. The default language only has to differ from kAddon, and fields
// not set here keep the defaults of ChatMessage.
social::ChatMessage line(uint8_t type, uint64_t sender, std::string text, uint32_t language = 7) {
    social::ChatMessage m;
    m.chat_type = type;
    m.language = language;
    m.sender = sender;
    m.text = std::move(text);
    return m;
}

// Runs the real handlers without a server: send passes an event through the session dispatcher,
// and the tests then look at what it left in the world's resources and in the outgoing command
// channel. The state lasts for a whole test, so later counts include earlier events unless the
// test clears them.
struct ChatHandlers : ::testing::Test {
    engine::App app;
    // Refers into app, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    engine::World& w = app.world();
    // The world gets a copy of the sending end, and the fixture keeps the receiving end to see
    // what the handlers would send to the server.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    ChatHandlers() {
        chat::net::register_handlers(app);
        w.insert_resource(qnet::NetCommands{channel.first});
        // Only the ignore list is filled; the other social fields keep their defaults.
        w.insert_resource(quarnel_app::social::SocialState{.ignores = {kIgnored}});
    }
    // Dispatches one event as a batch of its own, so its effects are in place when the call
    // returns. The vector is filled by a move because an initializer list would copy the event.
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    // Returns the live list, not a copy, so a test can clear it between cases. The resource is
    // dereferenced unchecked and must exist.
    std::vector<chat::feed::Pending>& queued() { return w.res_mut<ChatLog>()->pending; }
    // Counts the server texts held so far; nothing in the fixture clears them.
    size_t said() { return w.res<engine::Messages<qnet::ServerSaidMessage>>()->len(); }
    // Drains the channel, so each call returns only the commands sent since the previous one, and
    // an empty result means that nothing was sent in between.
    std::vector<qnet::ClientCommand> sent() {
        std::vector<qnet::ClientCommand> out;
        while (auto c = channel.second.try_recv()) out.push_back(std::move(*c));
        return out;
    }
};

TEST_F(ChatHandlers, AddonMessagesSplitAtTheFirstTabAndNameTheirDistribution) {
    struct Case {
        uint8_t chat_type;
        const char* text;
        pending::Addon expected;
    };
    // Only the first tab splits: "Prefix\tone\ttwo" gives the prefix "Prefix" and the text
    // "one\ttwo". Without a tab the whole message is the prefix and the text is empty, and a
    // leading tab gives an empty prefix. Types 4 and 10 have no distribution name of their own and
    // are reported as UNKNOWN, yet still queued.
    const std::vector<Case> cases = {
        {2, "Prefix\tone\ttwo", {"Prefix", "one\ttwo", "RAID", kFriend, 0}},
        {4, "Prefix\tword", {"Prefix", "word", "UNKNOWN", kFriend, 0}},
        {1, "no tab at all", {"no tab at all", "", "PARTY", kFriend, 0}},
        {3, "\tbare", {"", "bare", "GUILD", kFriend, 0}},
        {92, "P\t", {"P", "", "BATTLEGROUND", kFriend, 0}},
        {10, "P\tsys", {"P", "sys", "UNKNOWN", kFriend, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        queued().clear();
        send({K::Chat, line(c.chat_type, kFriend, c.text, kAddon)});
        ASSERT_EQ(queued().size(), 1u);
        // Compares the whole entry, so the sender and the remaining fields are checked along with
        // the split text.
        EXPECT_EQ(queued()[0], chat::feed::Pending(c.expected));
    }
    EXPECT_EQ(said(), 0u) << "an addon message on the system type is no server text";

    queued().clear();
    // Type 2 was queued for kFriend above, so here only the sender can be the reason for the drop.
    // Type 6 is added because an ordinary whisper from an ignored sender does get an answer.
    send({K::Chat, line(2, kIgnored, "Prefix\tfrom a pest", kAddon)});
    send({K::Chat, line(6, kIgnored, "Prefix\tfrom a pest", kAddon)});
    EXPECT_TRUE(queued().empty()) << "an ignored sender's addon message is dropped";
    EXPECT_TRUE(sent().empty()) << "silently, even on the whisper type";
}

TEST_F(ChatHandlers, IgnoredSendersShowNothingAndOnlyAWhisperAnswers) {
    send({K::Chat, line(6, kIgnored, "psst")});
    const auto answers = sent();
    ASSERT_EQ(answers.size(), 1u);
    // get returns null when the command is of another kind, hence the check before it is read.
    const auto* ignored = answers[0].get<qnet::ClientCommandKind::ChatIgnored>();
    ASSERT_TRUE(ignored) << qnet::to_string(answers[0].kind());
    // The answer names the ignored sender, whom the server has to tell.
    EXPECT_EQ(std::get<0>(*ignored), kIgnored);

    send({K::Chat, line(0, kIgnored, "hello there")});
    send({K::Chat, line(5, kIgnored, "HELLO")});
    EXPECT_TRUE(sent().empty()) << "only a whisper tells the sender";
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(said(), 0u);

    // Type 10 takes two routes: a server text message and a chat line. The ignore test stops only
    // the second, so the message count rises while the queue stays empty.
    send({K::Chat, line(10, kIgnored, "server\nnews")});
    EXPECT_EQ(said(), 1u) << "the server text is written before the ignore test";
    EXPECT_EQ(w.res<engine::Messages<qnet::ServerSaidMessage>>()->at_id(0)->said.text, "server\nnews");
    EXPECT_TRUE(queued().empty());

    // The handler must cope with the command resource being absent. The drop may not depend on
    // being able to send the answer.
    w.remove_resource<qnet::NetCommands>();
    send({K::Chat, line(6, kIgnored, "psst, offline")});
    EXPECT_TRUE(queued().empty()) << "without a connection the whisper is still dropped";
}

TEST_F(ChatHandlers, OtherLinesQueueWhole) {
    // Fields beyond those set by line() are filled in to show that the message is queued
    // unchanged. It is passed by copy, so the original remains for the comparison.
    social::ChatMessage whisper = line(6, kFriend, "hi");
    whisper.sender_name = "Bea";
    whisper.target = 9;
    whisper.chat_tag = 1;
    send({K::Chat, whisper});
    // A sender guid of 0 is no reason to drop a line.
    social::ChatMessage yell = line(5, 0, "from nobody");
    send({K::Chat, yell});
    send({K::Chat, line(10, 0, "The server restarts soon.")});
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(queued().size(), 3u);
    EXPECT_EQ(queued()[0], chat::feed::Pending(pending::Chat{whisper, 0}));
    EXPECT_EQ(queued()[1], chat::feed::Pending(pending::Chat{yell, 0}));
    // Of the three lines only the one of type 10 is also a server text.
    EXPECT_EQ(said(), 1u);

    // The same guid was ignored a moment ago; with the lists gone, its whisper goes through like
    // anyone else's.
    w.remove_resource<quarnel_app::social::SocialState>();
    queued().clear();
    send({K::Chat, line(6, kIgnored, "no lists yet")});
    EXPECT_EQ(queued().size(), 1u) << "without the social lists nobody is ignored";
}

// The tail of a notice decides its path. One that names a player only by guid is held as a pending
// ChannelNotice until the name is known; one that needs no lookup becomes a finished event at
// once.
TEST_F(ChatHandlers, ChannelNotifiesWaitForANameOrAreBuiltAtOnce) {
    struct Case {
        const char* what;
        uint8_t type;
        social::ChannelNoticeTail tail;
        // Checked first in the loop, so a case sets at most one of this and sender; a case with
        // neither expects an empty queue.
        std::optional<pending::ChannelNotice> waits;  // none: built at once, or nothing
        // An empty string still means that a line is built, but without a player name; only
        // nullopt means that no line is expected.
        std::optional<std::string> sender;            // the built line's player name
    };
    // With two guids the first decides: {5, 6} waits and carries both, while {0, 6} is built at
    // once, as there is no first name to look up. A tail that already holds a name, such as "Zed",
    // needs no lookup either, and a mode change makes no line at all.
    const std::vector<Case> cases = {
        {"joined", 0, notice::PlayerGuid{5}, pending::ChannelNotice{"General", 5, 0, 0, 0}, std::nullopt},
        {"owner changed", 8, notice::OtherPlayerGuid{5}, pending::ChannelNotice{"General", 5, 0, 0, 8}, std::nullopt},
        {"owner 0", 8, notice::OtherPlayerGuid{0}, std::nullopt, ""},
        {"kicked", 18, notice::TwoGuids{5, 6}, pending::ChannelNotice{"General", 5, 6, 0, 18}, std::nullopt},
        {"unbanned by 0", 21, notice::TwoGuids{0, 6}, std::nullopt, ""},
        {"not found", 9, notice::PlayerName{"Zed"}, std::nullopt, "Zed"},
        {"you joined", 2, notice::Flags{0x18}, std::nullopt, ""},
        {"wrong password", 4, notice::Nothing{}, std::nullopt, ""},
        {"mode change", 12, notice::ModeChange{5, 0, 1}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queued().clear();
        // The channel and the tail vary independently of the type byte, which has to come through
        // unchanged in either path.
        send({K::ChannelNotify, social::ChannelNotify{"General", c.type, c.tail}});
        if (c.waits) {
            ASSERT_EQ(queued().size(), 1u);
            EXPECT_EQ(queued()[0], chat::feed::Pending(*c.waits));
        } else if (c.sender) {
            ASSERT_EQ(queued().size(), 1u);
            // A notice left waiting would be another alternative of the variant, so the type
            // itself shows that the line was built at once.
            const auto* built = std::get_if<pending::Event>(&queued()[0]);
            ASSERT_TRUE(built);
            EXPECT_EQ(built->event.sender, *c.sender);
            EXPECT_EQ(built->event.target, "") << "no second name";
            EXPECT_EQ(built->event.channel, "General");
            EXPECT_EQ(built->event.notice_byte(), c.type);
        } else {
            EXPECT_TRUE(queued().empty());
        }
    }
}

TEST_F(ChatHandlers, PlayedTimeIsAnsweredAndShownInWholeUnits) {
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a unit that is skipped or swapped shows
    // up in the text.
    send({K::PlayedTime, social::PlayedTime{90061, 59}});
    const auto& answer = w.res<qnet::PlayedTimeAnswer>()->answer;
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->total, 90061u);
    EXPECT_EQ(answer->level, 59u);
    using chat::event::ChatEvent;
    // One event makes two lines, the total first and then the time at this level. Units that are
    // zero are still written out.
    ASSERT_EQ(queued().size(), 2u);
    const auto system = [](const char* text) {
        return pending::Event{ChatEvent::text_only(ChatEventKind::System, text)};
    };
    EXPECT_EQ(queued()[0], chat::feed::Pending(system("Total time played: 1 days, 1 hours, 1 minutes, 1 seconds")));
    EXPECT_EQ(queued()[1],
              chat::feed::Pending(system("Time played this level: 0 days, 0 hours, 0 minutes, 59 seconds")));

    // The largest 32-bit value: 49710 days take 4294944000 seconds and leave 23295, which is 6
    // hours, 28 minutes and 15 seconds. A signed 32-bit step on the way would turn it negative.
    send({K::PlayedTime, social::PlayedTime{4294967295u, 3600}});
    EXPECT_EQ(w.res<qnet::PlayedTimeAnswer>()->answer->total, 4294967295u) << "a second answer replaces the first";
    // The queue was not cleared, so the new pair follows the first one at indices 2 and 3.
    ASSERT_EQ(queued().size(), 4u);
    EXPECT_EQ(std::get<pending::Event>(queued()[2]).event.text,
              "Total time played: 49710 days, 6 hours, 28 minutes, 15 seconds");
    EXPECT_EQ(std::get<pending::Event>(queued()[3]).event.text,
              "Time played this level: 0 days, 1 hours, 0 minutes, 0 seconds");
}

TEST_F(ChatHandlers, ListsRollsRefusalsToastsAndBroadcastsReachTheirQueues) {
    // Three members go in, but the line gives only their number; neither guids nor names are
    // looked up for it.
    send({K::ChannelList, social::ChannelList{"Trade", 0, {{1, 0}, {2, 0}, {3, 0}}}});
    send({K::RandomRoll, social::RandomRoll{1, 100, 42, kFriend}});
    ASSERT_EQ(queued().size(), 2u);
    const auto& list = std::get<pending::Event>(queued()[0]).event;
    EXPECT_EQ(list.kind, ChatEventKind::ChannelList);
    EXPECT_EQ(list.text, "3 member(s)");
    EXPECT_EQ(list.channel, "Trade");
    EXPECT_EQ(list.sender, "");
    // The guid comes last in the server's message and first in the queued roll. The roll keeps the
    // guid and the numbers and is not yet a finished text.
    EXPECT_EQ(queued()[1], chat::feed::Pending(pending::Roll{kFriend, 1, 100, 42, 0}));

    send({K::ChatPlayerNotFound, msg::ChatPlayerNotFound{"Nobody"}});
    // This event has no payload, so it is built from its kind alone.
    send(ev::SessionEvent(K::ChatWrongFaction));
    const auto& keys = *w.res<UiErrorKeys>();
    EXPECT_EQ(quarnel_app::ui_action::testing::keys_of(keys), (std::vector<std::string>{"ERR_CHAT_PLAYER_NOT_FOUND_S", "ERR_CHAT_WRONG_FACTION"}));
    // A refusal without arguments still adds an empty entry, which keeps the argument lists in
    // step with the keys.
    EXPECT_EQ(quarnel_app::ui_action::testing::args_of(keys), (std::vector<std::vector<std::string>>{{"Nobody"}, {}}));

    send({K::Notification, social::Notification{"Your ticket was answered."}});
    send({K::AreaTriggerMessage, msg::progression::AreaTriggerMessage{"You must be level 50."}});
    using Kind = quarnel_ui::messages::MsgKind;
    // Both kinds of text share one queue in order of arrival; the kind stored beside each text is
    // what tells an error from plain information.
    EXPECT_EQ(w.res<UiErrorTexts>()->texts,
              (std::vector<std::pair<std::string, Kind>>{{"Your ticket was answered.", Kind::Error},
                                                         {"You must be level 50.", Kind::Info}}));

    send({K::ZoneUnderAttack, msg::ZoneUnderAttack{1519}});
    send({K::DefenseMessage, msg::progression::DefenseMessage{12, "Goldshire is under attack!"}});
    send({K::ServerMessage, msg::progression::ServerMessage{3, "Restart in 5 minutes"}});
    send(ev::SessionEvent(K::ChatRestricted));
    namespace b = chat::broadcast;
    // Broadcasts are kept in a list of their own as typed values, in order of arrival. Even the
    // restriction notice, which carries no data, takes its place in it.
    EXPECT_EQ(w.res<ChatLog>()->broadcasts,
              (std::vector<b::Broadcast>{b::ZoneUnderAttack{1519}, b::Defense{12, "Goldshire is under attack!"},
                                         b::Server{3, "Restart in 5 minutes"}, b::ChatRestricted{}}));
    // The two are still the channel list and the roll from the start of the test.
    EXPECT_EQ(queued().size(), 2u) << "none of them is a chat line yet";
}

// A text emote's line is queued by the emote handler in its own turn, known performer or not, among
// the frame's other lines; the durability lost on dying by the death handler. Neither event has a
// chat handler of its own.
TEST_F(ChatHandlers, TextEmotesAndTheDurabilityLostInDyingQueueTheirLines) {
    w.init_resource<qnet::GuidIndex>();
    // The fixture registers only the chat handlers, so the two that own these events are added
    // here.
    quarnel_app::creature_anim::net::register_handlers(app);
    quarnel_app::death::net::register_durability_line(app);
    chat::feed::install_handler_lines(w);
    send({K::TextEmote, msg::TextEmote{kFriend, 101, "Bea"}});
    send({K::Chat, line(0, kFriend, "hello")});
    send({K::TextEmote, msg::TextEmote{0x1234, 34, ""}});  // a performer the client does not know
    send({K::Emote, msg::Emote{10, kFriend}});              // a plain emote makes no line
    send(ev::SessionEvent(K::DurabilityDamageDeath));
    // Five events but four lines, since the plain emote adds none.
    ASSERT_EQ(queued().size(), 4u);
    // The emote sent before the chat line is also queued before it: its line is added as its event
    // is handled, not gathered at the end of the batch. The name is the one the event carried,
    // "Bea" here and empty for the second emote, which is queued all the same.
    EXPECT_EQ(queued()[0], chat::feed::Pending(pending::TextEmote{"Bea", kFriend, 101, 0}));
    EXPECT_TRUE(std::holds_alternative<pending::Chat>(queued()[1]));
    EXPECT_EQ(queued()[2], chat::feed::Pending(pending::TextEmote{"", 0x1234, 34, 0}));
    // The line is reached through a pointer held by the entry. std::get throws if the entry is of
    // another kind, which would fail the test.
    const auto& dying = *std::get<pending::Combat>(queued()[3]).line;
    // What is queued is the key of the text rather than the finished sentence.
    EXPECT_EQ(dying.line.stem, "DURABILITYDAMAGE_DEATH");
    EXPECT_EQ(dying.kind, ChatEventKind::CombatMiscInfo);
}

TEST_F(ChatHandlers, ADisconnectDropsQueuedLinesButKeepsBroadcastsAndGains) {
    send({K::Chat, line(0, kFriend, "hello")});
    send({K::ZoneUnderAttack, msg::ZoneUnderAttack{1519}});
    // Put into the log directly instead of through an event, so that each of the three lists holds
    // one entry before the disconnect.
    w.res_mut<ChatLog>()->push_level_up_gains(chat::feed::LevelUpRecord{{12}}, 1);
    // The disconnect arrives through the same dispatcher as the chat events, so the clearing is
    // done by a handler and needs no call from outside.
    send({K::Disconnected, ev::Disconnected{"gone"}});
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(w.res<ChatLog>()->broadcasts.size(), 1u);
    EXPECT_EQ(w.res<ChatLog>()->level_up_gains.size(), 1u);
}

}  // namespace
}  // namespace ui_chat_net_test
