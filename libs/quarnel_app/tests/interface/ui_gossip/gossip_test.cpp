// The gossip window over a real script host: the menu with its NPC text asked for once and kept for
// later visits, the greeting chosen by the NPC's gender, the show and close events (another NPC, a
// reloaded interface, the conversation's end), the interface's option and quest picks and its close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_gossip/feed.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/interface/ui_gossip/plugin.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_gossip {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::gossip;
using Kind = qnet::ClientCommandKind;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

constexpr uint32_t kSmithEntry = 300, kMaidEntry = 301;
constexpr uint64_t kSmith = 0xF130000000000201ull | (uint64_t(kSmithEntry) << 24);
constexpr uint64_t kMaid = 0xF130000000000202ull | (uint64_t(kMaidEntry) << 24);
constexpr uint32_t kText = 7;
constexpr uint8_t kMale = 0;

NpcTextBlocks blocks(std::vector<msg::NpcTextBlock> given) {
    NpcTextBlocks out{};
    std::copy_n(given.begin(), std::min<size_t>(given.size(), out.size()), out.begin());
    return out;
}

names::CreatureRecord creature(const char* name) {
    names::CreatureRecord r;
    r.name = name;
    return r;
}

GossipOption option(uint32_t index, uint8_t icon, const char* text, bool coded = false) {
    return GossipOption{index, icon, coded, text};
}
GossipQuest quest(uint32_t id, uint32_t icon, const char* title) { return GossipQuest{id, icon, 10 + icon, title}; }

struct GossipWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    GossipWorld() {
        app.add_plugin(UiGossipPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        auto& names = w.init_resource<names::NameCache>();
        names.insert_creature(kSmithEntry, creature("Smith"));
        names.insert_creature(kMaidEntry, creature("Maid"));
        names.insert_player(0x10, "Ayla", std::nullopt);
        install();
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{0x10}, engine::Transform{},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}})});
        npc(kSmith, kSmithEntry, kMale);
        npc(kMaid, kMaidEntry, kFemale);
    }
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    void npc(uint64_t guid, uint32_t entry, uint8_t gender) {
        const engine::Entity e = w.spawn(
            engine::Transform{},
            qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x9}, {3, entry}, {36, uint32_t(gender) << 16}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string eval_text(std::string_view code) {
        const auto r = ui().eval_string(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : std::string();
    }
    void deliver(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    void menu(uint64_t at, uint32_t text, std::vector<GossipOption> options = {}, std::vector<GossipQuest> quests = {}) {
        deliver(ev::SessionEvent(K::GossipMenu, msg::GossipMenu{at, text, std::move(options), std::move(quests)}));
    }
    void text(uint32_t id, std::vector<msg::NpcTextBlock> given) {
        deliver(ev::SessionEvent(K::NpcGreeting, msg::NpcText{id, blocks(std::move(given))}));
    }
    void feed() { systems.run<&feed_gossip>("feed_gossip"); }
    void drain() { systems.run<&drain_gossip>("drain_gossip"); }
    Lines events() { return app_test::tapped_lines(ui()); }
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    const GossipState& state() { return *w.res<GossipState>(); }
};

// The NPC text is asked for on the first visit only; a later menu naming it shows at once.
TEST(GossipMenu, TheTextIsAskedForOnceAndACachedTextShowsWithoutAQuery) {
    const quarnel_fixtures::DebugLines log;
    GossipWorld t;
    t.menu(kSmith, kText, {option(5, 1, "Let me browse your goods.")});
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: gossip menu on 0xf13000012c000201 — 1 options, 0 quests"), 1u);
    const auto first = t.sent();
    ASSERT_EQ(first.size(), 1u);
    const auto* query = first[0].get<Kind::NpcTextQuery>();
    ASSERT_NE(query, nullptr) << first[0].debug();
    EXPECT_EQ(*query, std::make_tuple(kText, kSmith));
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "not shown before its greeting is known";

    t.text(kText, {{"Well met, $N.", "", 1.0f}});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_SHOW Smith"}));
    EXPECT_EQ(t.eval_text("local a, b = GetGossipOptions() return GetGossipText() .. '|' .. a .. '|' .. b"),
              "Well met, Ayla.|Let me browse your goods.|vendor");

    t.deliver(ev::SessionEvent(K::GossipComplete));
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_CLOSED"}));
    t.menu(kSmith, kText);
    EXPECT_EQ(t.sent().size(), 0u) << "the text is held";
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_SHOW Smith"}));

    // A menu naming no text waits for nothing.
    t.menu(kMaid, 0, {option(1, 3, "Train me.")});
    EXPECT_EQ(t.sent().size(), 0u);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_CLOSED", "GOSSIP_SHOW Maid"}));
    EXPECT_EQ(t.eval_text("return GetGossipText()"), "");
}

// The greeting comes from the text for the NPC's gender; blocks without one take no part, and a
// text with no block for the gender ends the interaction on the client side.
TEST(GossipGreeting, TheGreetingFollowsTheNpcsGender) {
    struct Case {
        const char* what;
        uint64_t npc;
        std::vector<msg::NpcTextBlock> blocks;
        std::optional<std::string> greeting;  // none: the interaction ends
    };
    const Case cases[] = {
        {"a male NPC with a male text", kSmith, {{"Hail.", "", 1.0f}}, "Hail."},
        {"a female NPC with only a male text", kMaid, {{"Hail.", "", 1.0f}}, std::nullopt},
        {"a female NPC reads the female text", kMaid, {{"Hail, sir.", "Hail, madam.", 1.0f}}, "Hail, madam."},
        {"probability 0 then 1: the second", kSmith, {{"Never.", "", 0.0f}, {"Always.", "", 1.0f}}, "Always."},
        {"an empty text for the gender is never chosen", kMaid, {{"He.", "", 5.0f}, {"She.", "She.", 0.5f}}, "She."},
        {"no block at all", kSmith, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const quarnel_fixtures::DebugLines log;
        GossipWorld t;
        t.menu(c.npc, kText, {option(1, 0, "Hello")});
        for (int draw = 0; draw < 8; ++draw) {
            t.text(kText, c.blocks);
            EXPECT_EQ(t.state().greeting, c.greeting) << c.what;
            EXPECT_EQ(t.state().npc.has_value(), c.greeting.has_value()) << c.what;
            if (!t.state().npc) break;
            t.menu(c.npc, kText, {option(1, 0, "Hello")});  // held now: chosen again at once
            EXPECT_EQ(t.state().greeting, c.greeting) << c.what;
        }
        t.feed();
        EXPECT_EQ(t.events(), c.greeting ? Lines{"GOSSIP_SHOW " + std::string(c.npc == kSmith ? "Smith" : "Maid")} : Lines{})
            << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_gossip: missing gossip text (id 7) — ending the interaction"),
                  c.greeting ? 0u : 1u)
            << c.what;
        EXPECT_EQ(t.state().texts.count(kText), 1u) << c.what << ": the text is kept either way";
    }
}

// The two extremes of the draw both land on the only block that carries weight.
TEST(GossipGreeting, EveryDrawPicksTheOnlyWeightedBlock) {
    GossipState s;
    s.texts[kText] = blocks({{"Never.", "", 0.0f}, {"Always.", "", 1.0f}, {"Late.", "", 0.0f}});
    for (const float x : {1.0f, 1.5f, 1.9999999f}) {
        s.open_menu(kSmith, kText, {}, {}, kMale);
        s.resolve_greeting_with(kMale, x);
        EXPECT_EQ(s.greeting, std::optional<std::string>("Always.")) << x;
    }
    for (int n = 0; n < 64; ++n) {
        const float x = greeting_draw();
        EXPECT_GE(x, 1.0f);
        EXPECT_LT(x, 2.0f);
    }
}

// Switching NPCs while a menu shows closes and reopens in one frame and discards a close the
// interface queued for the old window; a reloaded interface is told again; a late name shows again.
TEST(GossipFeed, AnotherNpcReopensAndAReloadRetells) {
    GossipWorld t;
    t.menu(kSmith, 0, {option(1, 0, "Hello")});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_SHOW Smith"}));
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "nothing changed";

    t.menu(kMaid, kText, {option(1, 0, "Hi")});
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "the old menu stays until the new greeting is known";
    t.eval("CloseGossip()");
    t.text(kText, {{"", "Yes?", 1.0f}});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_CLOSED", "GOSSIP_SHOW Maid"}));
    t.drain();
    EXPECT_EQ(t.state().npc, kMaid) << "the close aimed at the old window";

    t.install();
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_SHOW Maid"}));
    EXPECT_EQ(t.eval_text("return GetGossipText()"), "Yes?");

    // The name cache learns a renamed NPC later: the window is shown again with the new name.
    t.w.res_mut<names::NameCache>()->insert_creature(kMaidEntry, creature("Barmaid"));
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_SHOW Barmaid"}));

    t.eval("CloseGossip()");
    t.drain();
    EXPECT_EQ(t.state().npc, std::nullopt);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"GOSSIP_CLOSED"}));
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "closed once";
    EXPECT_EQ(t.sent().size(), 1u) << "only the text query: a close tells the server nothing";
}

// Option and quest picks: in range and plain they are sent with the server's index or quest id, a
// coded option never is, numbers out of range are dropped; all are refused while the text is asked
// for and dropped silently with no menu.
TEST(GossipDrain, PicksBecomeCommandsByTheirRules) {
    struct Pick {
        const char* call;
        std::optional<Kind> kind;  // none: nothing sent
        uint32_t value = 0;        // the option's server index or the quest id
        const char* line;
    };
    const Pick picks[] = {
        {"SelectGossipOption(1)", Kind::GossipSelectOption, 40, "ui_gossip: select option 1 (index 40)"},
        {"SelectGossipOption(2)", std::nullopt, 0, "ui_gossip: ignoring coded option 2 (coded options are greyed)"},
        {"SelectGossipOption(0)", std::nullopt, 0, "ui_gossip: SelectGossipOption(0) out of range — ignored"},
        {"SelectGossipOption(3)", std::nullopt, 0, "ui_gossip: SelectGossipOption(3) out of range — ignored"},
        {"SelectGossipAvailableQuest(1)", Kind::QuestgiverComplete, 100,
         "ui_gossip: quest row 1 (quest 100, icon 0, active false)"},
        {"SelectGossipAvailableQuest(2)", Kind::QuestgiverQuery, 102,
         "ui_gossip: quest row 3 (quest 102, icon 2, active false)"},
        {"SelectGossipActiveQuest(1)", Kind::QuestgiverComplete, 101,
         "ui_gossip: quest row 2 (quest 101, icon 3, active true)"},
        {"SelectGossipActiveQuest(2)", Kind::QuestgiverComplete, 103,
         "ui_gossip: quest row 4 (quest 103, icon 4, active true)"},
        {"SelectGossipAvailableQuest(3)", Kind::QuestgiverQuery, 104,
         "ui_gossip: quest row 5 (quest 104, icon 5, active false)"},
    };
    const std::vector<GossipOption> options = {option(40, 0, "Tell me more."), option(41, 0, "Pay up.", true)};
    const std::vector<GossipQuest> quests = {quest(100, 0, "A"), quest(101, 3, "B"), quest(102, 2, "C"),
                                             quest(103, 4, "D"), quest(104, 5, "E")};
    for (const Pick& p : picks) {
        const quarnel_fixtures::DebugLines log;
        GossipWorld t;
        t.menu(kSmith, 0, options, quests);
        t.feed();
        t.eval(p.call);
        t.drain();
        const auto sent = t.sent();
        EXPECT_EQ(quarnel_fixtures::log_lines_with(p.line), 1u) << p.call;
        ASSERT_EQ(sent.size(), p.kind ? 1u : 0u) << p.call;
        if (!p.kind) continue;
        EXPECT_EQ(sent[0].kind(), *p.kind) << p.call;
        if (const auto* f = sent[0].get<Kind::GossipSelectOption>()) {
            EXPECT_EQ(*f, std::make_tuple(kSmith, p.value)) << p.call;
        }
        if (const auto* f = sent[0].get<Kind::QuestgiverComplete>()) {
            EXPECT_EQ(*f, std::make_tuple(kSmith, p.value)) << p.call;
        }
        if (const auto* f = sent[0].get<Kind::QuestgiverQuery>()) {
            EXPECT_EQ(*f, std::make_tuple(kSmith, p.value)) << p.call;
        }
        EXPECT_EQ(t.state().npc, kSmith) << p.call << ": a pick does not close the menu";
    }

    // Active rows are shown as such.
    GossipWorld t;
    t.menu(kSmith, 0, options, quests);
    t.feed();
    EXPECT_EQ(t.eval_text("local a, b = {GetGossipActiveQuests()}, {GetGossipAvailableQuests()} return a[1] .. a[3] .. ',' .. #b"),
              "BD,6");

    // While the text is asked for the picks are refused; with no menu they vanish without a line.
    const quarnel_fixtures::DebugLines log;
    t.menu(kMaid, kText, options, quests);
    t.sent();
    // The interface still shows the old menu, so its picks are queued.
    t.eval("SelectGossipOption(1) SelectGossipAvailableQuest(1)");
    t.drain();
    EXPECT_EQ(quarnel_fixtures::log_lines_with(
                  "ui_gossip: SelectGossipOption(1) while the text query is in flight — refused"),
              1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(
                  "ui_gossip: SelectGossipQuest(1) while the text query is in flight — refused"),
              1u);
    t.deliver(ev::SessionEvent(K::Disconnected));
    EXPECT_EQ(t.state().npc, std::nullopt);
    t.eval("SelectGossipOption(1) SelectGossipAvailableQuest(1)");
    t.drain();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_gossip: Select"), 2u) << "no new line";
    EXPECT_EQ(t.sent().size(), 0u);
}

// The conversation's end closes the quest giver's view with the menu; the texts outlive both and
// the session.
TEST(GossipNet, TheEndClosesTheQuestViewTooAndTheTextsStay) {
    const quarnel_fixtures::DebugLines log;
    GossipWorld t;
    ui_quest::QuestGiver giver;
    giver.npc = kSmith;
    t.w.insert_resource(std::move(giver));
    t.menu(kSmith, kText);
    t.text(kText, {{"Hail.", "", 1.0f}});
    t.deliver(ev::SessionEvent(K::GossipComplete));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: gossip complete — closing the menu"), 1u);
    EXPECT_EQ(t.state().npc, std::nullopt);
    EXPECT_EQ(t.w.res<ui_quest::QuestGiver>()->npc, std::nullopt);
    t.menu(kSmith, kText);
    ui_session::NpcSession<GossipState>::close(*t.w.res_mut<GossipState>());
    t.deliver(ev::SessionEvent(K::Disconnected));
    EXPECT_EQ(t.state().texts.count(kText), 1u);
    t.menu(kSmith, kText);
    EXPECT_EQ(t.sent().size(), 1u) << "asked once, in the first visit";
}

// The plug-in's handlers are the registration table's, and the walk-away check runs before the feed.
TEST(UiGossipPlugin, RegistersTheTablesHandlersAndChecksTheDistanceBeforeItFeeds) {
    GossipWorld t;
    testing::expect_table_handlers(t.w, {K::GossipMenu, K::GossipComplete, K::NpcGreeting, K::Disconnected},
                                   "UiGossipPlugin");
    testing::expect_walk_away_before_feed(t.w, "quarnel_app::ui_session::close_npc_session_out_of_range<GossipState>",
                                          "quarnel_app::ui_gossip::feed_gossip", "quarnel_app::ui_gossip::drain_gossip");
}

}  // namespace
}  // namespace quarnel_app::ui_gossip
