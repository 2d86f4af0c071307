// The bridge's plug-in and its page seam: QUARNEL_BRIDGE "0" and nothing else leaves the bridge out,
// the build registers the resources and systems in their places, a page's commands reach the bridge's
// queues while it attaches, and the detach releases the holds, stops and empties the chat collection
// and disarms the wake-up while the rest of the bridge's memory survives.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/tools/webbridge/plugin.hpp"
#include "quarnel_app/tools/webenv.hpp"

namespace quarnel_app::webbridge {
namespace plugin_test {
namespace {

using ui_chat::frames::ChatWindows;
using Names = std::vector<std::string>;

// A schedule that was never created counts as having no systems, which is what the cases with the
// bridge left out expect.
size_t systems_in(engine::App& app, engine::ScheduleLabel label) {
    const engine::Schedule* s = app.world().schedules().get(label);
    return s ? s->system_count() : 0;
}

// Searches the recent log for a piece of text. Lines from earlier cases would match as well, so
// callers clear the log first.
bool logged(std::string_view text) {
    const std::vector<std::string> lines = engine::log::recent();
    return std::ranges::any_of(lines, [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(BridgePlugin, OnlyTheValueZeroLeavesTheBridgeOut) {
    using ClientState = char_select::ClientState;
    struct Case {
        const char* name;
        // No value means the variable is not put into the environment at all, which is different
        // from an empty one. The byte 0xFF can never occur in UTF-8, so that row is read as if
        // nothing were set and the bridge is built.
        std::optional<std::string> value;
        bool built;
    };
    const Case cases[] = {
        {"exactly 0", "0", false}, {"00", "00", true},       {"false", "false", true},
        {"empty", "", true},       {"unset", std::nullopt, true}, {"0 with a blank", "0 ", true},
        {"not UTF-8 counts as unset", std::string("\xff"), true},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.value) vars.emplace_back("QUARNEL_BRIDGE", *c.value);
        // Must stand before the plug-in is added, as the variable is read while it builds. It ends
        // with the loop body, so each case starts from its own environment.
        engine::env::ScopedEnv env(vars);
        engine::log::clear_recent();
        engine::App app;
        app.add_plugin(WebBridgePlugin{});
        engine::World& w = app.world();
        // Checked both ways: the message appears when the bridge is left out and must not appear
        // when it is built.
        EXPECT_EQ(logged("webbridge: off for this session (bridge=0)"), !c.built) << c.name;
        EXPECT_EQ(w.res<BridgeConfig>() != nullptr, c.built) << c.name;
        EXPECT_EQ(w.res<BridgeInput>() != nullptr, c.built) << c.name;
        EXPECT_EQ(w.res<BridgeOutbox>() != nullptr, c.built) << c.name;
        EXPECT_EQ(w.res<BridgeMemo>() != nullptr, c.built) << c.name;
        EXPECT_EQ(w.res<sink::WakeHook>() != nullptr, c.built) << c.name;
        // These counts cover everything the plug-in puts into the schedules; a system added to it
        // or taken away means changing them here.
        EXPECT_EQ(systems_in(app, engine::Update), c.built ? 4u : 0u) << c.name;
        EXPECT_EQ(systems_in(app, engine::OnEnter(ClientState::InWorld)), c.built ? 1u : 0u) << c.name;
        EXPECT_EQ(systems_in(app, engine::OnExit(ClientState::InWorld)), c.built ? 1u : 0u) << c.name;
    }
    EXPECT_EQ(webenv::var("QUARNEL_BRIDGE"), std::nullopt) << "the test's environment is gone again";
}

TEST(BridgePlugin, KeepsResourcesAlreadyThereAndStartsDetachedWithDefaults) {
    engine::env::ScopedEnv env({});
    engine::App app;
    BridgeConfig config;
    // Set before the plug-in is added. If the build put in a default config regardless, this 5.0
    // would be lost.
    config.frame_rate = 5.0f;
    app.insert_resource(config);
    app.add_plugin(WebBridgePlugin{});
    engine::World& w = app.world();
    EXPECT_EQ(w.res<BridgeConfig>()->frame_rate, 5.0f);
    const BridgeMemo& memo = *w.res<BridgeMemo>();
    EXPECT_FALSE(memo.attached);
    EXPECT_EQ(memo.seq, 0u);
    EXPECT_FALSE(w.res<sink::WakeHook>()->armed);
    EXPECT_TRUE(w.res<BridgeOutbox>()->events.empty());
}

// The order is read from the schedule itself, without running a frame. The page must be drained
// before the script operations, or its requests would wait a frame, and publishing comes after
// both so that it can send their replies.
TEST(BridgePlugin, TheInboundChainRunsBeforeTheOutboundSystem) {
    engine::env::ScopedEnv env({});
    engine::App app;
    app.add_plugin(WebBridgePlugin{});
    const Names order = app.world().schedules().entry(engine::Update).order(app.world());
    // Position of a system in the order; a name that is not there gives the size of the list.
    const auto at = [&](std::string_view name) { return std::ranges::find(order, name) - order.begin(); };
    // Without this a missing drain system would sit at the end position and make the checks below
    // meaningless.
    ASSERT_LT(at("webbridge::drain_page_queue"), std::ssize(order));
    // Directly after, not merely later: no other system may run between the draining and the
    // script operations.
    EXPECT_EQ(at("webbridge::run_vm_ops"), at("webbridge::drain_page_queue") + 1);
    EXPECT_LT(at("webbridge::run_vm_ops"), at("webbridge::publish_frame"));
}

// A world with the bridge built; its page seam run by hand.
struct BridgeWorld {
    engine::env::ScopedEnv env{std::vector<std::pair<std::string, std::string>>{}};
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};

    BridgeWorld() { app.add_plugin(WebBridgePlugin{}); }
    // Runs the drain system alone and not a whole update, so the queues can be looked at before
    // the other systems use them up.
    void drain() { systems.run<&drain_page_queue>("drain_page_queue"); }
    BridgeInput& input() { return *w.res_mut<BridgeInput>(); }
    BridgeMemo& memo() { return *w.res_mut<BridgeMemo>(); }
    sink::WakeHook& wake() { return *w.res_mut<sink::WakeHook>(); }
};

ui_chat::event::ChatEvent said(std::string text) {
    return ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::Say, std::move(text));
}

// The world never has a Page here. With attached set by hand, the first drain sees a page that has
// gone and detaches; the second finds the bridge already detached.
TEST(BridgeDetach, ReleasesHoldsStopsTheChatCollectionAndKeepsTheMemory) {
    // None leaves the chat resource out altogether, since the detach must also work in a world
    // without it.
    enum class Chat { None, Empty, Collecting };
    struct Case {
        const char* name;
        Chat chat;
    };
    const Case cases[] = {{"no chat windows", Chat::None}, {"chat windows with nothing collected", Chat::Empty},
                          {"chat windows collecting", Chat::Collecting}};
    for (const Case& c : cases) {
        BridgeWorld b;
        if (c.chat != Chat::None) {
            ChatWindows windows;
            if (c.chat == Chat::Collecting) {
                windows.capture = true;
                windows.captured = {said("one"), said("two")};
            }
            b.w.insert_resource(std::move(windows));
        }
        BridgeMemo& memo = b.memo();
        memo.attached = true;
        memo.seq = 41;
        memo.next_frame_at = 3.5;
        memo.last_state = "inworld";
        memo.last_connected = true;
        memo.map_sent = true;
        memo.map_id = 530;
        memo.commands = {{"JUMP", "MOVE"}};
        memo.commands_listed = true;
        memo.reported_unknown = {"NOPE"};
        // A copy made before the drain with only attached changed. It is the expected memory, so a
        // field that the detach resets by mistake shows up in the comparison.
        const BridgeMemo kept = [&] {
            BridgeMemo m = memo;
            m.attached = false;
            return m;
        }();
        b.input().held = {"MOVEFORWARD", "JUMP"};
        b.input().lua = {{1, "return 1"}};
        b.wake().armed = true;

        b.drain();
        EXPECT_FALSE(b.memo().attached) << c.name;
        EXPECT_TRUE(b.input().held.empty()) << c.name;
        // The drain does not bring the keys up itself. It empties the wanted set and asks for a
        // clear, which the input system carries out; with the set empty, nothing is pressed again
        // afterwards.
        EXPECT_TRUE(b.input().clear_held) << c.name;
        EXPECT_FALSE(b.wake().armed) << c.name;
        EXPECT_EQ(b.input().lua.size(), 1u) << c.name << ": queued commands are left to their systems";
        const BridgeMemo& after = b.memo();
        EXPECT_TRUE(after.seq == kept.seq && after.next_frame_at == kept.next_frame_at &&
                    after.last_state == kept.last_state && after.last_connected == kept.last_connected &&
                    after.map_sent == kept.map_sent && after.map_id == kept.map_id && after.commands == kept.commands &&
                    after.commands_listed == kept.commands_listed && after.reported_unknown == kept.reported_unknown)
            << c.name << ": the rest of the memory survives";
        if (const ChatWindows* windows = b.w.res<ChatWindows>()) {
            EXPECT_FALSE(windows->capture) << c.name;
            EXPECT_TRUE(windows->captured.empty()) << c.name;
        }

        // Detached, the seam leaves everything alone.
        b.input().clear_held = false;
        // Put in by hand after the detach: a seam that emptied the set on every frame without a
        // page would wipe it.
        b.input().held = {"STRAFELEFT"};
        b.wake().armed = true;
        b.drain();
        EXPECT_FALSE(b.input().clear_held) << c.name;
        EXPECT_EQ(b.input().held, (std::set<std::string>{"STRAFELEFT"})) << c.name;
        EXPECT_TRUE(b.wake().armed) << c.name << ": only the detach disarms";
    }
}

TEST(BridgePage, APageFeedsTheQueuesWhileItIsThereAndItsLeavingDetaches) {
    BridgeWorld b;
    b.w.init_resource<ChatWindows>();
    // Already waiting before the page arrives. The page's JUMP must be added behind it, giving
    // OLD, JUMP, so handing over appends and does not replace.
    b.input().release = {"OLD"};
    Page page;
    page.inbound.release = {"JUMP"};
    page.inbound.press = {{"SITORSTAND", 0.5f}};
    page.inbound.lua = {{7, "return 1, 'a'"}};
    page.inbound.chat = {"/wave"};
    page.inbound.held = {"MOVEFORWARD"};
    page.inbound.turn = 0.25f;
    page.inbound.clear_held = true;
    // A wish and not a command: it is compared with the chat windows on each drain and turns their
    // collection on or off.
    page.wants_chat = true;
    b.w.insert_resource(std::move(page));

    b.drain();
    EXPECT_TRUE(b.memo().attached);
    BridgeInput& in = b.input();
    EXPECT_EQ(in.release, (Names{"OLD", "JUMP"}));
    EXPECT_EQ(in.press, (std::vector<std::pair<std::string, float>>{{"SITORSTAND", 0.5f}}));
    EXPECT_EQ(in.lua, (std::vector<std::pair<uint32_t, std::string>>{{7, "return 1, 'a'"}}));
    EXPECT_EQ(in.chat, (Names{"/wave"}));
    EXPECT_EQ(in.held, (std::set<std::string>{"MOVEFORWARD"}));
    EXPECT_EQ(in.turn, 0.25f);
    EXPECT_TRUE(in.clear_held);
    EXPECT_TRUE(b.w.res<ChatWindows>()->capture);
    const Page& left = *b.w.res<Page>();
    EXPECT_TRUE(left.inbound.release.empty() && left.inbound.press.empty() && left.inbound.lua.empty() &&
                left.inbound.chat.empty() && left.inbound.turn == 0.0f && !left.inbound.clear_held)
        << "handed-over commands leave the page";
    // The held set is copied over and the queues are moved. If the set were taken as well, the
    // next drain would find it empty and drop the holds.
    EXPECT_EQ(left.inbound.held, (std::set<std::string>{"MOVEFORWARD"})) << "the held set stays the page's wish";

    // The next frame: nothing is handed over twice; the held set follows the page's.
    in = BridgeInput{};
    // MOVEFORWARD is no longer among them, and the result must not have it either: the set is
    // replaced, not merged.
    b.w.res_mut<Page>()->inbound.held = {"STRAFELEFT", "JUMP"};
    b.w.res_mut<Page>()->wants_chat = false;
    // A line is waiting when the page loses interest in chat, so the drain has to empty the
    // collection as well as stop it. The page itself stays attached.
    b.w.res_mut<ChatWindows>()->captured = {said("heard")};
    b.drain();
    EXPECT_TRUE(b.input().release.empty() && b.input().lua.empty() && b.input().turn == 0.0f && !b.input().clear_held);
    EXPECT_EQ(b.input().held, (std::set<std::string>{"JUMP", "STRAFELEFT"}));
    EXPECT_FALSE(b.w.res<ChatWindows>()->capture);
    EXPECT_TRUE(b.w.res<ChatWindows>()->captured.empty());
    EXPECT_TRUE(b.memo().attached);

    // Marks that make the detach visible: the sequence number must survive it, the armed wake-up
    // must not.
    b.memo().seq = 9;
    b.wake().armed = true;
    (void)b.w.remove_resource<Page>();
    b.drain();
    EXPECT_FALSE(b.memo().attached);
    EXPECT_TRUE(b.input().held.empty());
    EXPECT_TRUE(b.input().clear_held);
    EXPECT_FALSE(b.wake().armed);
    EXPECT_EQ(b.memo().seq, 9u);

    // A page that comes back attaches again with the memory it left.
    b.w.insert_resource(Page{});
    b.drain();
    EXPECT_TRUE(b.memo().attached);
    EXPECT_EQ(b.memo().seq, 9u);
}

// Here the whole update runs, so the real order of the systems is tested. Had the script
// operations run before the drain, the request would still be in the bridge's queue at the end.
// The test installs no script host; a request without one is refused at once and so leaves the
// queue too.
TEST(BridgePage, AFrameOfTheAppHandsAPageRequestToTheScriptOperations) {
    BridgeWorld b;
    Page page;
    page.inbound.lua = {{3, "return 1"}};
    b.w.insert_resource(std::move(page));
    b.app.update();
    EXPECT_TRUE(b.memo().attached);
    EXPECT_TRUE(b.w.res<Page>()->inbound.lua.empty());
    EXPECT_TRUE(b.input().lua.empty()) << "answered in the same frame, after the page was drained";
}

}  // namespace
}  // namespace plugin_test
}  // namespace quarnel_app::webbridge
