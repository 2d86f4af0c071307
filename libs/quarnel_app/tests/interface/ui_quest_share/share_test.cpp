// Quest sharing over a real script host: the verdicts on the player's share as chat lines in their
// order, each waiting for its member's name for at most 120 frames, the shared quest's accept dialog
// and the accepts it sends, and the session's end forgetting all of it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_quest_share/feed.hpp"
#include "quarnel_app/interface/ui_quest_share/plugin.hpp"
#include "quarnel_app/interface/ui_quest_share/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_quest_share {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::quest;
using Kind = qnet::ClientCommandKind;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// The constructor of ShareWorld names Ann and Bob. The stranger has no name until a test adds one,
// which is how the tests hold up a verdict or a dialog.
constexpr uint64_t kAnn = 0x21, kBob = 0x22, kStranger = 0x23;

// An app with the sharing plug-in, a real script host and a readable command channel. Tests
// deliver session events, then run the feed or the drain by hand, so each frame is under their
// control.
struct ShareWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    ShareWorld() {
        app.add_plugin(QuestSharePlugin{});
        // The world gets a writer on the same channel the test reads from, so name queries and
        // accepts can both be inspected.
        w.insert_resource(qnet::NetCommands{channel.first});
        auto& names = w.init_resource<names::NameCache>();
        names.insert_player(kAnn, "Ann", std::nullopt);
        names.insert_player(kBob, "Bob", std::nullopt);
        w.insert_resource(engine::RealTime{});  // it runs, and the verdicts count frames, not time
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        // Must be on before the first feed, because events() reads the events from this tap.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
        // The patterns for verdicts 2, 3 and 5 in that order. The chat lines are made from these
        // script globals, with %s replaced by the member's name.
        eval("ERR_QUEST_PUSH_ACCEPTED_S = '%s has accepted your quest.' "
             "ERR_QUEST_PUSH_DECLINED_S = '%s has declined your quest.' "
             "ERR_QUEST_PUSH_BUSY_S = '%s is busy.'");
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    // Goes through the same handler table as a live session, so the plug-in's registration is
    // tested along with its handlers.
    void deliver(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    void verdict(uint64_t member, uint8_t code) {
        deliver(ev::SessionEvent(K::QuestPushResult, msg::QuestPushResult{member, code}));
    }
    void shared(uint32_t quest, std::string title, uint64_t sharer) {
        deliver(ev::SessionEvent(K::QuestConfirmAccept, msg::QuestConfirmAccept{quest, std::move(title), sharer}));
    }
    void disconnect() { deliver(ev::SessionEvent(K::Disconnected, ev::Disconnected{})); }
    // One frame of `step` real time, then the feed.
    void feed(engine::Duration step = 16ms) {
        // Time is advanced before the feed runs, so the feed sees the new frame's clock.
        if (auto* clock = w.res_mut<engine::RealTime>()) clock->update_with_duration(step);
        systems.run<&feed_quest_share>("feed_quest_share");
    }
    // Handles what scripts asked for since the last drain. A ConfirmAcceptQuest() call sends
    // nothing until this runs.
    void drain() { systems.run<&drain_quest_share>("drain_quest_share"); }
    // Takes the tapped events, so each call shows just what fired since the one before.
    Lines events() { return app_test::tapped_lines(ui()); }
    // The texts of the chat lines queued since the last take.
    Lines chat() {
        // Entries of other kinds are left out of the result but cleared too, so the next call
        // starts from an empty queue.
        Lines out;
        auto& log = *w.res_mut<ui_chat::feed::ChatLog>();
        for (auto& item : log.pending)
            if (auto* e = std::get_if<ui_chat::feed::pending::Event>(&item)) out.push_back(e->event.text);
        log.pending.clear();
        return out;
    }
    // The quests the accept commands sent were for.
    std::vector<uint32_t> accepts() {
        // Reading empties the channel, including commands of other kinds. A name query sent
        // earlier is therefore gone after this call.
        std::vector<uint32_t> out;
        for (const auto& c : app_test::take_sent(channel.second))
            if (const auto* f = c.get<Kind::QuestConfirmAccept>()) out.push_back(std::get<0>(*f));
        return out;
    }
    const QuestShare& share() { return *w.res<QuestShare>(); }
};

TEST(QuestSharePlugin, RegistersTheTableHandlersInItsOrder) {
    ShareWorld t;
    // The list must match the plug-in's events in order, so a handler added to the plug-in needs
    // an entry here.
    quarnel_app::testing::expect_table_handlers(t.w, {K::QuestPushResult, K::QuestConfirmAccept, K::Disconnected},
                                                "QuestSharePlugin");
}

TEST(QuestShareVerdicts, TheFramesVerdictsArePostedInTheirOrderAndUnknownCodesAreDropped) {
    const quarnel_fixtures::DebugLines log;
    ShareWorld t;
    // Four verdicts arrive before a single feed. Codes 2, 3 and 5 have a line and 9 has none, and
    // dropping 9 must not hold back or reorder the ones after it.
    t.verdict(kAnn, 2);
    t.verdict(kBob, 9);
    t.verdict(kBob, 3);
    t.verdict(kAnn, 5);
    // The handler logs on delivery, so this line is there before the feed has run.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: quest push result — member 0x22 verdict 3"), 1u);
    t.feed();
    EXPECT_EQ(t.chat(), (Lines{"Ann has accepted your quest.", "Bob has declined your quest.", "Ann is busy."}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_quest_share: unmapped push verdict 9 — no line"), 1u);
    EXPECT_TRUE(t.share().verdicts.empty());
    // Posted verdicts have left the queue, so another frame must not repeat them.
    t.feed();
    EXPECT_EQ(t.chat(), Lines{});
}

// A verdict whose name is late keeps its place behind the named ones and shows once the name is in.
TEST(QuestShareVerdicts, AVerdictWaitsForItsMembersName) {
    ShareWorld t;
    // The unnamed member's verdict is first in the queue, to show that it does not block Ann's
    // behind it.
    t.verdict(kStranger, 3);
    t.verdict(kAnn, 2);
    t.feed();
    EXPECT_EQ(t.chat(), (Lines{"Ann has accepted your quest."}));
    ASSERT_EQ(t.share().verdicts.size(), 1u);
    // The first failed look-up already counts, so one frame gives one retry.
    EXPECT_EQ(t.share().verdicts[0].retries, 1u);
    const auto name_queries = app_test::take_sent(t.channel.second);
    ASSERT_EQ(name_queries.size(), 1u) << "the name is asked for once";
    EXPECT_EQ(name_queries[0].kind(), Kind::NameQuery);
    // 51 frames have now been tried, still under the limit of 120, and the name cache must not ask
    // again in any of them.
    for (int i = 0; i < 50; ++i) t.feed();
    EXPECT_TRUE(app_test::take_sent(t.channel.second).empty());
    t.w.res_mut<names::NameCache>()->insert_player(kStranger, "Cid", std::nullopt);
    t.feed();
    EXPECT_EQ(t.chat(), (Lines{"Cid has declined your quest."}));
    EXPECT_TRUE(t.share().verdicts.empty());
}

// A name that never comes: the verdict is tried in 120 frames and given up in the 120th, however
// short or long the frames are; never a line, one debug line.
TEST(QuestShareVerdicts, ANameThatNeverArrivesIsGivenUpInThe120thFrame) {
    // The limit of 120 frames lasts 120 ms, about 1.9 s or 12 s with these steps. A limit measured
    // in time could not pass all three.
    for (const engine::Duration step : {engine::Duration(1ms), engine::Duration(16ms), engine::Duration(100ms)}) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(step).count());
        // A new capture for each step length, so the counts of 0 and 1 below are not carried over
        // from the previous pass.
        const quarnel_fixtures::DebugLines log;
        ShareWorld t;
        t.verdict(kStranger, 4);
        // Runs frames 1 to 119, the last one in which the verdict may still wait.
        for (int frame = 1; frame < 120; ++frame) t.feed(step);
        ASSERT_EQ(t.share().verdicts.size(), 1u) << "kept up to the last frame";
        EXPECT_EQ(t.share().verdicts[0].retries, 119u);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_quest_share: gave up naming"), 0u);
        t.feed(step);
        EXPECT_TRUE(t.share().verdicts.empty());
        EXPECT_EQ(t.chat(), Lines{});
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_quest_share: gave up naming 0x23 for verdict 4"), 1u);
        // The verdict is already gone, so a name added now has nothing left to complete.
        t.w.res_mut<names::NameCache>()->insert_player(kStranger, "Cid", std::nullopt);
        t.feed(step);
        EXPECT_EQ(t.chat(), Lines{}) << "a name that comes after is too late";
    }
}

TEST(QuestShareConfirm, TheDialogWaitsForTheSharersNameAndEachAcceptIsSent) {
    const quarnel_fixtures::DebugLines log;
    ShareWorld t;
    // Draining with no script call pending must do nothing. The call made next has no held quest
    // and gives one log line and no command.
    t.drain();
    t.eval("ConfirmAcceptQuest()");
    t.drain();
    EXPECT_EQ(t.accepts(), std::vector<uint32_t>{});
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_quest_share: ConfirmAcceptQuest with no confirm held — ignored"), 1u);

    // The quotes in the title check that the log line escapes them.
    t.shared(70, "The \"Lost\" Ring", kStranger);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(
                  "net: quest confirm accept — quest 70 (\"The \\\"Lost\\\" Ring\") from 0x23"),
              1u);
    // There is room for one waiting confirmation, so quest 71 takes the place of 70, which is
    // never shown.
    t.shared(71, "Wolves", kStranger);  // replaces the one not shown yet
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "not before the sharer has a name";
    // Well past the 120 frames after which a verdict would be given up. The dialog has no such
    // limit.
    for (int i = 0; i < 200; ++i) t.feed();
    EXPECT_TRUE(t.share().confirm.has_value()) << "a confirmation waits as long as it takes";
    t.w.res_mut<names::NameCache>()->insert_player(kStranger, "Cid", std::nullopt);
    t.feed();
    EXPECT_EQ(t.events(), Lines{"QUEST_ACCEPT_CONFIRM Cid"});
    // Firing the event moves the quest from the waiting confirmation to the held one. Later
    // accepts use the held quest.
    EXPECT_EQ(t.share().held_quest, std::optional<uint32_t>(71));
    EXPECT_FALSE(t.share().confirm.has_value());

    // The held quest is not cleared by an accept, so two calls give two commands for 71.
    t.eval("ConfirmAcceptQuest() ConfirmAcceptQuest()");
    t.drain();
    EXPECT_EQ(t.accepts(), (std::vector<uint32_t>{71, 71})) << "each call sends, the quest stays held";

    t.shared(72, "Boars", kAnn);
    t.feed();
    EXPECT_EQ(t.events(), Lines{"QUEST_ACCEPT_CONFIRM Ann"});
    t.eval("ConfirmAcceptQuest()");
    t.drain();
    // Accepts now carry 72 alone, since showing the newer dialog overwrote the held 71.
    EXPECT_EQ(t.accepts(), (std::vector<uint32_t>{72})) << "a newer dialog holds its own quest";
}

TEST(QuestShareConfirm, TheDialogCarriesTheSharerAndTheTitle) {
    ShareWorld t;
    t.shared(70, "Wolves", kAnn);
    t.feed();
    // Reads the raw arguments, because the text from events() shows the sharer but not the title.
    const auto fired = t.ui().take_tapped_events();
    ASSERT_EQ(fired.size(), 1u);
    ASSERT_EQ(fired[0].second.size(), 2u);
    // The order matters to the script that receives the event: sharer first, then title.
    EXPECT_EQ(std::get<std::string>(fired[0].second[0].value), "Ann");
    EXPECT_EQ(std::get<std::string>(fired[0].second[1].value), "Wolves");
}

TEST(QuestShareSession, ADisconnectDropsVerdictsTheWaitingDialogAndTheHeldQuest) {
    ShareWorld t;
    // Ann is named, so one feed shows this dialog and leaves quest 70 held.
    t.shared(70, "Wolves", kAnn);
    t.feed();
    EXPECT_EQ(t.events(), Lines{"QUEST_ACCEPT_CONFIRM Ann"});
    t.verdict(kStranger, 3);
    // Waits for the stranger's name. Now a held quest, a waiting confirmation and a waiting
    // verdict exist at once, and the disconnect has to clear the three together.
    t.shared(71, "Boars", kStranger);
    t.feed();
    ASSERT_EQ(t.share().verdicts.size(), 1u);
    ASSERT_TRUE(t.share().confirm.has_value());

    t.disconnect();
    // Compares with a default state, so whatever the equality covers must be reset.
    EXPECT_EQ(t.share(), QuestShare{});
    // The name both waiting items needed arrives after the disconnect. Anything left over would
    // show itself in the next feed.
    t.w.res_mut<names::NameCache>()->insert_player(kStranger, "Cid", std::nullopt);
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
    EXPECT_EQ(t.chat(), Lines{});
    // Quest 70 was held before the disconnect, so an accept sent here would belong to the old
    // session.
    t.eval("ConfirmAcceptQuest()");
    t.drain();
    EXPECT_EQ(t.accepts(), std::vector<uint32_t>{});
}

}  // namespace
}  // namespace quarnel_app::ui_quest_share
