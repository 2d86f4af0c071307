// The group loot rolls over a real script host on a frame clock the test steps: a roll's frame
// opening once its item is known or waited for, its countdown, the player's votes and bind-on-pickup
// confirmations, the server's outcomes and the end of the session.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/npc_plugin_checks.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/interface/ui_loot_roll/feed.hpp"
#include "quarnel_app/interface/ui_loot_roll/plugin.hpp"
#include "quarnel_app/interface/ui_loot_roll/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_loot_roll {
namespace rolls_test {
namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using Lines = std::vector<std::string>;

constexpr uint64_t kMe = 0x11, kOther = 0x22;
constexpr uint64_t kCorpse = 0xF130000000000401ull, kChest = 0xF110000000000777ull;
constexpr uint32_t kBlade = 703, kCloth = 2589, kUnknown = 7777;
const std::string kBladeLink = "|cffa335ee|Hitem:703:0:0:0|h[Blade]|h|r";

items::ItemInfo item(std::string name, uint32_t quality, uint32_t bonding) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.quality = quality;
    i.bonding = bonding;
    return i;
}

std::string arg_text(const quarnel_ui::script::types::ScriptValue& v) {
    if (const auto* n = std::get_if<int64_t>(&v.value)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&v.value)) return fmt::format("{}", *d);
    if (const auto* s = std::get_if<std::string>(&v.value)) return *s;
    return "?";
}

struct RollWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    explicit RollWorld(bool host = true) {
        app.add_plugin(UiLootRollPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(engine::FrameTime{});
        w.res_mut<items::Items>()->insert_template(kBlade, item("Blade", 4, 2));
        w.res_mut<items::Items>()->insert_template(kCloth, item("Cloth", 1, 1));
        w.res_mut<names::NameCache>()->insert_player(kMe, "Aldra", std::nullopt);
        w.res_mut<names::NameCache>()->insert_player(kOther, "Brannoc", std::nullopt);
        if (host) install_host();
    }
    void install_host() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    std::string eval(std::string_view code) { return quarnel_app::testing::eval_text(ui(), code); }
    void call(std::string_view code) { quarnel_app::testing::expect_eval(ui(), code); }

    template <class T>
    void deliver(K kind, T payload) {
        quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    void start(uint64_t loot, uint32_t slot, uint32_t entry, uint32_t ms) {
        deliver(K::LootStartRoll, quarnel_protocol::messages::loot::LootStartRoll{loot, slot, entry, 0, ms});
    }
    void won(uint64_t loot, uint32_t slot, uint32_t entry, uint64_t winner, uint8_t number, uint8_t type) {
        LootRollWon r;
        r.looted = loot;
        r.player = winner;
        r.slot = slot;
        r.entry = entry;
        r.roll_number = number;
        r.roll_type = type;
        deliver(K::LootRollWon, r);
    }
    // One frame of `ms` on the frame clock: the feed, then the drain of what the interface asked.
    void frame(uint32_t ms) {
        w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(ms));
        systems.run<&feed_loot_rolls>("feed_loot_rolls");
        systems.run<&drain_loot_rolls>("drain_loot_rolls");
    }
    void feed_only(uint32_t ms) {
        w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(ms));
        systems.run<&feed_loot_rolls>("feed_loot_rolls");
    }
    void drain() { systems.run<&drain_loot_rolls>("drain_loot_rolls"); }
    // The events fired since the last look, each with all its arguments.
    Lines events() {
        Lines out;
        for (auto& [name, args] : ui().take_tapped_events()) {
            std::string line = name;
            for (const auto& a : args) line += " " + arg_text(a);
            out.push_back(std::move(line));
        }
        return out;
    }
    Lines chat() {
        Lines out;
        for (auto& p : std::exchange(w.res_mut<ui_chat::feed::ChatLog>()->pending, {}))
            if (const auto* e = std::get_if<ui_chat::feed::pending::Event>(&p)) out.push_back(e->event.text);
        return out;
    }
    // The votes sent, as (loot, slot, type); other commands are not looked at.
    std::vector<std::tuple<uint64_t, uint32_t, uint8_t>> votes() {
        std::vector<std::tuple<uint64_t, uint32_t, uint8_t>> out;
        for (const auto& c : app_test::take_sent(channel.second))
            if (const auto* f = c.get<qnet::ClientCommandKind::LootRoll>())
                out.emplace_back(std::get<0>(*f), std::get<1>(*f), std::get<2>(*f));
        return out;
    }
    const LootRolls& rolls() { return *w.res<LootRolls>(); }
};

TEST(LootRollPlugin, RegistersTheTablesHandlersInItsOrder) {
    RollWorld t;
    quarnel_app::testing::expect_table_handlers(
        t.w, {K::LootStartRoll, K::LootRoll, K::LootRollWon, K::LootAllPassed, K::Disconnected}, "UiLootRollPlugin");
}

TEST(LootRollStart, TheSameLootAndSlotOpensOneRoll) {
    quarnel_fixtures::DebugLines debug;
    RollWorld t;
    t.start(kCorpse, 2, kBlade, 60000);
    t.start(kCorpse, 2, kBlade, 60000);
    t.start(kCorpse, 3, kCloth, 30000);
    t.start(kChest, 2, kBlade, 45000);
    t.frame(0);
    EXPECT_EQ(t.events(), (Lines{"START_LOOT_ROLL 1 60000", "START_LOOT_ROLL 2 30000", "START_LOOT_ROLL 3 45000"}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_loot_roll: duplicate start for 0xf130000000000401 slot 2 — ignored"),
              1u);
    EXPECT_EQ(t.eval("return tostring(GetLootRollItemLink(1))"), kBladeLink);
    EXPECT_EQ(t.eval("return tostring(GetLootRollItemLink(2))"), "|cffffffff|Hitem:2589:0:0:0|h[Cloth]|h|r");
    EXPECT_EQ(t.eval("return tostring(GetLootRollTimeLeft(3))"), "45000");
}

// A frame opens when its item's record is known, at once when the server says there is no such
// item, else after 2000 ms of waiting; a record that arrives during the wait opens it then.
TEST(LootRollFrames, OpenOnceTheItemIsKnownOrTheHoldRunsOut) {
    struct Case {
        const char* what;
        std::optional<uint32_t> answer_at;  // the frame clock (ms) at which the server answers
        bool answer_known;                  // the answer is a real item (else: no such item)
        uint32_t opens_at;                  // ms on the frame clock
        const char* reason;                 // the unresolved reason, or nullptr
    };
    const Case cases[] = {
        {"the server knows nothing of it", 0, false, 0, "the server does not know the entry"},
        {"the record is slow", std::nullopt, false, 2000, "template hold expired"},
        {"the record arrives during the wait", 1250, true, 1250, nullptr},
        {"no such item, answered during the wait", 750, false, 750, "the server does not know the entry"},
    };
    for (const Case& c : cases) {
        quarnel_fixtures::DebugLines debug;
        RollWorld t;
        t.start(kCorpse, 1, kUnknown, 60000);
        std::optional<uint32_t> opened;
        for (uint32_t now = 0; now <= 3000 && !opened; now += 250) {
            if (c.answer_at && *c.answer_at == now)
                t.w.res_mut<items::Items>()->insert_template(
                    kUnknown, c.answer_known ? std::optional(item("Ring", 2, 0)) : std::nullopt);
            t.frame(now == 0 ? 0 : 250);
            if (!t.events().empty()) opened = now;
        }
        EXPECT_EQ(opened, c.opens_at) << c.what;
        EXPECT_EQ(quarnel_fixtures::log_lines_with(fmt::format("ui_loot_roll: roll 1 opened (60000 ms, held {} ms)",
                                                               c.opens_at)),
                  1u)
            << c.what;
        if (c.reason)
            EXPECT_EQ(quarnel_fixtures::log_lines_with(fmt::format("ui_loot_roll: roll 1 opening unresolved ({})", c.reason)),
                      1u)
                << c.what;
        else
            EXPECT_EQ(quarnel_fixtures::log_lines_with("opening unresolved"), 0u) << c.what;
    }
}

// The countdown follows the frame clock in whole milliseconds, also while no interface exists, and
// stops at 0 with the roll still listed.
TEST(LootRollCountdown, TimeLeftRunsDownOnTheFrameClockAndStaysAtZero) {
    RollWorld t(false);
    t.start(kCorpse, 1, kBlade, 3000);
    t.feed_only(0);
    t.feed_only(400);
    EXPECT_EQ(t.rolls().active.at(0).remaining_ms, 2600u);
    t.install_host();
    const std::pair<uint32_t, const char*> steps[] = {{0, "2600"}, {600, "2000"}, {1999, "1"}, {1, "0"}, {5000, "0"}};
    for (const auto& [ms, left] : steps) {
        t.frame(ms);
        EXPECT_EQ(t.eval("return tostring(GetLootRollTimeLeft(1))"), left) << ms;
    }
    EXPECT_EQ(t.rolls().active.size(), 1u);
}

TEST(LootRollCountdown, FrameTimesCountInWholeMilliseconds) {
    using std::chrono::nanoseconds;
    const std::pair<engine::Duration, uint32_t> cases[] = {
        {nanoseconds(0), 0},
        {nanoseconds(999'999), 0},
        {nanoseconds(16'999'999), 16},
        {std::chrono::seconds(2), 2000},
        {std::chrono::hours(24 * 60), std::numeric_limits<uint32_t>::max()},
        {nanoseconds(-5), 0},
    };
    for (const auto& [delta, ms] : cases) EXPECT_EQ(whole_ms(delta), ms) << delta.count();
}

// The player's vote closes the frame at once and goes to the server; the server's word on the
// winner still makes its line afterwards.
TEST(LootRollVotes, AVoteClosesTheFrameBeforeTheServerAnswers) {
    RollWorld t;
    t.start(kCorpse, 2, kBlade, 60000);
    t.frame(0);
    t.events();
    t.call("RollOnLoot(1, 2)");
    t.drain();
    EXPECT_EQ(t.votes(), (std::vector<std::tuple<uint64_t, uint32_t, uint8_t>>{{kCorpse, 2, 2}}));
    EXPECT_TRUE(t.rolls().active.empty());
    t.frame(16);
    EXPECT_EQ(t.events(), Lines{"CANCEL_LOOT_ROLL 1"});
    EXPECT_EQ(t.eval("return tostring(GetLootRollItemLink(1))"), "nil");

    t.won(kCorpse, 2, kBlade, kMe, 77, 2);
    t.frame(16);
    EXPECT_EQ(t.chat(), Lines{"You won: " + kBladeLink});
    EXPECT_TRUE(t.events().empty());  // its frame is long closed
}

// Need or greed on a bind-on-pickup item asks the interface first; its confirmation is the vote.
TEST(LootRollVotes, BindOnPickupAsksForConfirmationBeforeTheVote) {
    struct Case {
        const char* what;
        uint32_t item;
        const char* call;
        Lines events;
        std::vector<std::tuple<uint64_t, uint32_t, uint8_t>> sent;
    };
    const Case cases[] = {
        {"need on a bind-on-pickup item", kCloth, "RollOnLoot(1, 1)", {"CONFIRM_LOOT_ROLL 1 1"}, {}},
        {"greed on a bind-on-pickup item", kCloth, "RollOnLoot(1, 2)", {"CONFIRM_LOOT_ROLL 1 2"}, {}},
        {"a pass needs no word", kCloth, "RollOnLoot(1, 0)", {}, {{kCorpse, 4, 0}}},
        {"need on another item", kBlade, "RollOnLoot(1, 1)", {}, {{kCorpse, 4, 1}}},
        {"the confirmation votes", kCloth, "ConfirmLootRoll(1, 1)", {}, {{kCorpse, 4, 1}}},
    };
    for (const Case& c : cases) {
        RollWorld t;
        t.start(kCorpse, 4, c.item, 60000);
        t.frame(0);
        t.events();
        t.call(c.call);
        t.drain();
        EXPECT_EQ(t.events(), c.events) << c.what;
        EXPECT_EQ(t.votes(), c.sent) << c.what;
        EXPECT_EQ(t.rolls().active.size(), c.sent.empty() ? 1u : 0u) << c.what;
    }
}

// The server settled the roll between the interface's vote and the drain: nothing is sent.
TEST(LootRollVotes, AVoteOnARollAlreadySettledIsOnlyLogged) {
    quarnel_fixtures::DebugLines debug;
    RollWorld t;
    t.start(kCorpse, 2, kBlade, 60000);
    t.frame(0);
    t.call("RollOnLoot(1, 0)");
    t.won(kCorpse, 2, kBlade, kOther, 12, 2);
    t.drain();
    EXPECT_TRUE(t.votes().empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_loot_roll: RollOnLoot(1) — no such roll, ignored"), 1u);
    t.frame(16);
    EXPECT_EQ(t.chat(), Lines{"Brannoc won: " + kBladeLink});
}

TEST(LootRollOutcomes, TheServersResultClosesTheFrameAndWritesTheLine) {
    RollWorld t;
    t.start(kCorpse, 2, kBlade, 60000);
    t.start(kCorpse, 3, kBlade, 60000);
    t.frame(0);
    t.events();
    t.deliver(K::LootAllPassed, LootAllPassed{kCorpse, 3, kBlade, 0});
    t.won(kCorpse, 2, kBlade, kOther, 88, 1);
    t.frame(16);
    EXPECT_EQ(t.events(), (Lines{"CANCEL_LOOT_ROLL 2", "CANCEL_LOOT_ROLL 1"}));
    EXPECT_EQ(t.chat(), (Lines{"Everyone passed on: " + kBladeLink, "Brannoc won: " + kBladeLink}));
    EXPECT_TRUE(t.rolls().active.empty());
}

// A line whose winner's name never comes is tried in 120 frames and lost in the 120th, however short
// or long the frames are; a name that comes after is too late for it.
TEST(LootRollOutcomes, ALineWaitingForANameIsTriedInAtMost120Frames) {
    constexpr uint64_t kStranger = 0x33;
    for (const uint32_t frame_ms : {1u, 16u, 100u}) {
        SCOPED_TRACE(frame_ms);
        RollWorld t;
        t.start(kCorpse, 2, kBlade, 60000);
        t.won(kCorpse, 2, kBlade, kStranger, 40, 1);
        for (int frame = 1; frame < 120; ++frame) t.frame(frame_ms);
        ASSERT_EQ(t.rolls().pending.size(), 1u) << "kept up to the last frame";
        t.frame(frame_ms);
        EXPECT_TRUE(t.rolls().pending.empty());
        t.w.res_mut<names::NameCache>()->insert_player(kStranger, "Corwen", std::nullopt);
        t.frame(frame_ms);
        EXPECT_EQ(t.chat(), Lines{});
    }
}

// With the loot spam off the choices and throws stay out of the chat and the win tells the throw.
TEST(LootRollOutcomes, WithoutLootSpamOnlyTheWinIsWrittenWithItsThrow) {
    RollWorld t;
    t.w.res_mut<ui_loot::LootConfig>()->show_loot_spam = false;
    t.start(kCorpse, 2, kBlade, 60000);
    LootRoll choice;
    choice.looted = kCorpse;
    choice.player = kOther;
    choice.slot = 2;
    choice.entry = kBlade;
    t.deliver(K::LootRoll, choice);
    LootRoll thrown = choice;
    thrown.roll_number = 64;
    thrown.roll_type = 1;
    t.deliver(K::LootRoll, thrown);
    t.won(kCorpse, 2, kBlade, kOther, 64, 1);
    t.frame(16);
    EXPECT_EQ(t.chat(), Lines{"Brannoc won: " + kBladeLink + " |cff818181(Need - 64)|r"});
    EXPECT_TRUE(t.rolls().pending.empty());
}

// A disconnect drops the rolls and the lines; ids keep counting into the next session.
TEST(LootRollSession, ADisconnectClearsTheRollsAndIdsCarryOn) {
    RollWorld t;
    t.start(kCorpse, 1, kBlade, 60000);
    t.start(kCorpse, 2, kBlade, 60000);
    t.frame(0);
    t.events();
    LootRoll waiting;
    waiting.player = 0x99;  // a name never answered
    waiting.entry = kBlade;
    t.deliver(K::LootRoll, waiting);
    t.won(kCorpse, 1, kBlade, kMe, 50, 2);
    t.deliver(K::Disconnected, ev::Disconnected{"gone"});
    EXPECT_TRUE(t.rolls().active.empty());
    EXPECT_TRUE(t.rolls().pending.empty());
    EXPECT_TRUE(t.rolls().ended.empty());
    t.frame(16);
    EXPECT_TRUE(t.chat().empty());
    EXPECT_TRUE(t.events().empty());

    t.start(kCorpse, 1, kBlade, 60000);
    t.frame(16);
    EXPECT_EQ(t.events(), Lines{"START_LOOT_ROLL 3 60000"});
}

// A new interpreter is given the open rolls again.
TEST(LootRollRows, AReloadedInterfaceIsToldTheRollsAgain) {
    RollWorld t;
    t.start(kCorpse, 1, kBlade, 60000);
    t.frame(0);
    EXPECT_EQ(t.eval("return tostring(GetLootRollTimeLeft(1))"), "60000");
    t.install_host();
    EXPECT_EQ(t.eval("return tostring(GetLootRollTimeLeft(1))"), "0");
    t.frame(0);
    EXPECT_EQ(t.eval("return tostring(GetLootRollTimeLeft(1))"), "60000");
}

}  // namespace
}  // namespace rolls_test
}  // namespace quarnel_app::ui_loot_roll
