// The interface error and information channel: keyed texts read from the interface's global strings,
// where each kind of message goes with its sound, and the mount results that are queued.
#include "quarnel_app/interface/ui_action/errors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/interface/ui_action/message_world.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_ui/messages.hpp"
#include "tests/fixtures/log_lines.hpp"
// Last: `ui_action::net` hides the session's `net`.
#include "quarnel_app/interface/ui_action/net.hpp"

namespace quarnel_app::ui_action {
namespace {

using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using testing::Fired;
using testing::MessageWorld;

// Lua source that defines the global strings the lookups read. ERR_EMPTY and ERR_TABLE exist but
// hold no usable text, which is a different case from a name that is not defined at all, such as
// ERR_INV_FULL.
constexpr std::string_view kGlobals = R"lua(
ERR_QUEST_ACCEPTED_S = "Quest accepted: %s"
ERR_NEWTAXIPATH = "New flight path discovered!"
ERR_DECLINE_GROUP_S = "%s declines your group invitation."
ERR_EMPTY = ""
ERR_NUMBER = 42
ERR_TABLE = {}
ERR_TWO_D = "%s has %d items"
)lua";

TEST(UiError, KeyedLinesKeepTheirOrderAndFillTextsAndNumbersInTurn) {
    UiErrorKeys queue;
    queue.push("ERR_GROUP_FULL");
    // An error is built from its fill values first and its key second. Fill values are used up
    // from left to right, so for ERR_TWO_D "Bo" goes to %s and -42 to %d.
    queue.push_all({UiError::s("ERR_DECLINE_GROUP_S", "Ana"), UiError{{FillArg{"Bo"}, FillArg{int64_t{-42}}}, "ERR_TWO_D"},
                    UiError::strings("ERR_TWO", {"a", "b"})});
    // An assertion that stops the test, since the lines below index up to errors[3].
    ASSERT_EQ(queue.errors.size(), 4u);
    EXPECT_EQ(queue.errors[1], UiError::s("ERR_DECLINE_GROUP_S", "Ana"));
    EXPECT_EQ(queue.errors[3].args, (std::vector<FillArg>{FillArg{"a"}, FillArg{"b"}}));

    MessageWorld m(kGlobals);
    // The lookup reads the global at the moment of the call and refers to `m`, so it must not
    // outlive that world.
    const TemplateLookup lookup = [&m](std::string_view key) { return quarnel_ui::strings::global(m.host().lua(), key); };
    EXPECT_EQ(ui_error_text(queue.errors[0], lookup), std::nullopt) << "no such global";
    EXPECT_EQ(ui_error_text(queue.errors[1], lookup), "Ana declines your group invitation.");
    EXPECT_EQ(ui_error_text(queue.errors[2], lookup), "Bo has -42 items");
    // The template is found but is empty, and that counts the same as not being found: there is
    // nothing to show.
    EXPECT_EQ(ui_error_text(UiError{{}, "ERR_EMPTY"}, lookup), std::nullopt);
    // A template that fills to nothing is dropped as well.
    EXPECT_EQ(ui_error_text(UiError::s("ERR_ONLY", ""), [](std::string_view) { return std::string("%s"); }),
              std::nullopt);
}

TEST(KeyedLine, ReadsTheInterfaceStringAndGivesNothingForMissingEmptyOrNonTextGlobals) {
    MessageWorld m(kGlobals);
    DebugLines lines;
    const auto line = keyed_line(m.host(), "ERR_NEWTAXIPATH");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "New flight path discovered!");
    // The caller passes only the key; kind and row are looked up in the message catalogue.
    // ERR_NEWTAXIPATH is an Info message there and ERR_QUEST_ACCEPTED_S, further down, a Chat
    // message.
    EXPECT_EQ(line->kind, MsgKind::Info);
    EXPECT_EQ(line->row, quarnel_ui::messages::by_key("ERR_NEWTAXIPATH"));
    // Three ways to have no text: a global that is an empty string, one that is a table, and one
    // that does not exist. None of them may leave a log line.
    EXPECT_EQ(keyed_line(m.host(), "ERR_EMPTY"), std::nullopt);
    EXPECT_EQ(keyed_line(m.host(), "ERR_TABLE"), std::nullopt);
    EXPECT_EQ(keyed_line(m.host(), "ERR_INV_FULL"), std::nullopt);
    EXPECT_TRUE(engine::log::recent().empty()) << "a missing global is not logged";

    const auto filled = keyed_line_s(m.host(), "ERR_QUEST_ACCEPTED_S", {"The Lost Ring"});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->text, "Quest accepted: The Lost Ring");
    EXPECT_EQ(filled->kind, MsgKind::Chat);
    EXPECT_EQ(keyed_line_s(m.host(), "ERR_EMPTY", {""}), std::nullopt);
}

TEST(ShowMessages, ChatGoesToTheChatLogInfoAndErrorFireTheirEventsAndRowsQueueTheirSounds) {
    MessageWorld m(kGlobals);
    DebugLines lines;
    // Shown::keyed finds the catalogue row while the message is being made, so an unknown key
    // already warns here and falls back to the Error kind. The last entry is built by hand with a
    // null row: it has a kind that says where it goes, but no sound.
    const std::vector<Shown> batch{
        Shown::keyed("ERR_QUEST_ACCEPTED_S", "Quest accepted: The Lost Ring"),
        Shown::keyed("ERR_NEWTAXIPATH", "New flight path discovered!"),
        Shown::keyed("ERR_NOT_A_CATALOG_ROW", "Something odd"),
        Shown{"Entering the Deadmines", nullptr, MsgKind::Info},
    };
    // Checked before show_messages runs, which pins the warning to the making of the message and
    // not to its display.
    EXPECT_EQ(log_lines_with("message \"ERR_NOT_A_CATALOG_ROW\" is not a catalog row — surface and sound are a guess"),
              1u);
    show_messages(m.host(), m.w, "ui_quest", batch);

    EXPECT_EQ(m.fired(), (Fired{{"UI_INFO_MESSAGE", "New flight path discovered!"},
                                {"UI_ERROR_MESSAGE", "Something odd"},
                                {"UI_INFO_MESSAGE", "Entering the Deadmines"}}))
        << "the chat message fires no event; an unknown key is an error";
    EXPECT_EQ(m.chat_lines(), std::vector<std::string>{"Quest accepted: The Lost Ring"});
    EXPECT_EQ(m.sound_keys(), (std::vector<std::string>{"ERR_QUEST_ACCEPTED_S", "ERR_NEWTAXIPATH"}))
        << "only catalogue rows sound";
    EXPECT_EQ(log_lines_with("ui_quest: message (Chat) \"Quest accepted: The Lost Ring\""), 1u);
    EXPECT_EQ(log_lines_with("ui_quest: message (Error) \"Something odd\""), 1u);
    EXPECT_EQ(log_lines_with("is not a catalog row"), 1u) << "one warning per message, when it is made";
}

TEST(ShowMessages, ASystemChatLineWhateverChatTypeTheRowNames) {
    // Picks a chat row from the catalogue whose own chat type is not the system one, so that the
    // test would notice if that type were passed on.
    const auto* skill_row = [] {
        for (const auto& row : quarnel_ui::messages::rows())
            if (row.kind == MsgKind::Chat && row.chat_type != quarnel_ui::messages::kChatTypeSystem) return &row;
        // The cast gives both return statements the same pointer type, which the deduced return
        // type of the lambda requires.
        return static_cast<const MessageRow*>(nullptr);
    }();
    // A null row would be dereferenced in the next step, so the test has to stop here.
    ASSERT_NE(skill_row, nullptr);
    MessageWorld m;
    show_messages(m.host(), m.w, "ui_action", std::vector<Shown>{Shown::keyed(skill_row->key, "text")});
    ASSERT_EQ(m.chat().pending.size(), 1u);
    const auto& line = std::get<ui_chat::feed::pending::Event>(m.chat().pending[0]).event;
    EXPECT_EQ(line, ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::System, "text"));
}

// The sink, and the world of an exclusive system, mark the chat log and the sound queue only when
// something goes to them; an empty batch does nothing at all.
TEST(ShowMessages, MarksOnlyWhatItAppendsToAndAnEmptyBatchDoesNothing) {
    // show_messages is called in two ways, with the whole world from an exclusive system and with
    // a MessageSink parameter. Both have to leave the same change marks.
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "the world" : "the sink");
        MessageWorld m;
        // Both systems hold this vector by reference. Assigning to it between runs feeds a new
        // batch to the system that is already registered.
        std::vector<Shown> batch;
        const auto post = exclusive
                              ? m.w.register_system("post", [&batch](engine::World& world) {
                                    auto& vm = *world.non_send_mut<quarnel_ui::script::UiScript>();
                                    show_messages(vm, world, "ui_action", batch);
                                })
                              : m.w.register_system("post", [&batch](engine::NonSendMut<quarnel_ui::script::UiScript> vm,
                                                                     MessageSink sink) {
                                    show_messages(vm.edit(), sink, "ui_action", batch);
                                });
        const auto chat_tick = [&] { return m.w.res_changed_tick<ui_chat::feed::ChatLog>(); };
        const auto sound_tick = [&] { return m.w.res_changed_tick<sound::message::MessageSounds>(); };
        // The baselines are read after registration and before the first run. A tick that still
        // equals its baseline means that the resource was not marked in between.
        const auto chat0 = chat_tick(), sound0 = sound_tick();

        DebugLines lines;
        ASSERT_TRUE(m.w.run_system(post).has_value());
        EXPECT_TRUE(engine::log::recent().empty()) << "not even a log line";
        // An unkeyed Info message is shown, but has neither a chat line nor a sound, so both ticks
        // must hold still.
        batch = {Shown{"plain", nullptr, MsgKind::Info}};
        ASSERT_TRUE(m.w.run_system(post).has_value());
        EXPECT_EQ(chat_tick(), chat0);
        EXPECT_EQ(sound_tick(), sound0);

        // This message has a catalogue row and is not a chat message, so the sound queue is marked
        // and the chat log is not. The chat baseline therefore stays valid for the last step.
        batch = {Shown::keyed("ERR_NEWTAXIPATH", "New flight path discovered!")};
        ASSERT_TRUE(m.w.run_system(post).has_value());
        EXPECT_EQ(chat_tick(), chat0);
        EXPECT_NE(sound_tick(), sound0);
        batch = {Shown::keyed("ERR_QUEST_ACCEPTED_S", "Quest accepted: x")};
        ASSERT_TRUE(m.w.run_system(post).has_value());
        EXPECT_NE(chat_tick(), chat0);
    }
}

TEST(MountResult, SuccessesQueueNothingEveryOtherResultIsQueuedAndLogged) {
    engine::World w;
    w.insert_resource(MountErrors{});
    const auto handler = w.register_system("on_mount_result", &net::on_mount_result);
    DebugLines lines;
    namespace ev = quarnel_protocol::events;
    // Which code means success depends on the direction: 10 for mounting and 3 for dismounting.
    // The third pair sends 10 for a dismount, where it is a failure, so a test of the code alone
    // would not do.
    for (const auto& [code, mount] : std::vector<std::pair<uint32_t, bool>>{{10, true}, {3, false}, {10, false}, {4, true}}) {
        // The payload has to be the type that belongs to the event kind, here a MountResult of
        // code and direction.
        ev::SessionEvent e(ev::SessionEventKind::MountResult, quarnel_protocol::messages::MountResult{code, mount});
        ASSERT_TRUE(w.run_system_with(handler, std::move(e)).has_value());
    }
    // The stored pairs are direction first and code second, the reverse of the loop's pairs. The
    // two failures keep the order in which they arrived.
    EXPECT_EQ(w.res<MountErrors>()->results, (std::vector<std::pair<bool, uint32_t>>{{false, 10}, {true, 4}}));
    EXPECT_EQ(log_lines_with("net: dismount refused (code 10)"), 1u);
    EXPECT_EQ(log_lines_with("net: mount refused (code 4)"), 1u);
}

}  // namespace
}  // namespace quarnel_app::ui_action
