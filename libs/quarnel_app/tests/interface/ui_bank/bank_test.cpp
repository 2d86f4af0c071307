// The bank window over a real script host: the banker's greeting (closing an open gossip menu), the
// window's events and pushed state with the next slot's price, a banker switch that drops a queued
// close, refused purchases and their lines, and the purchase and close requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_bank/feed.hpp"
#include "quarnel_app/interface/ui_bank/plugin.hpp"
#include "quarnel_app/interface/ui_bank/state.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/bank_bag_slot_prices.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_bank_bank_test_file {

namespace {

namespace qnet = ::quarnel_app::net;
namespace bk = quarnel_app::ui_bank;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::loot;
using K = ev::SessionEventKind;
using Kind = qnet::ClientCommandKind;
using Lines = std::vector<std::string>;

// The two bankers' guids differ only in their last hex digit, so a comparison that dropped the low
// part of the guid would fail to tell them apart.
constexpr uint64_t kSelf = 0x10, kBanker = 0xF130000000000101ull, kOtherBanker = 0xF130000000000102ull;
// Writing a count therefore means shifting it by 16: 2 purchased slots give 0x00020000. A count
// above 255 would spill into the fourth byte.
constexpr uint16_t kBankSlotsField = 194;  // the purchased count is its third byte

// Slots 1 to 3 are for sale; there is no price for a fourth.
quarnel_app::entities::BankPrices prices() {
    // Each row is a slot number and its price. The prices differ tenfold, so reading the
    // neighbouring row shows up at once as a wrong cost.
    quarnel_fixtures::DbcWriter w(2);
    w.row({1u, 1000u}).row({2u, 10000u}).row({3u, 100000u});
    quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\BankBagSlotPrices.dbc", w.bytes()}});
    auto loaded = quarnel_formats::bank_bag_slot_prices::load_bank_bag_slot_prices(chain.chain());
    EXPECT_TRUE(loaded) << loaded.error().to_string();
    // EXPECT_TRUE records a failure without leaving the function, so a failed load still needs a
    // value to return; an empty table stands in.
    return {loaded ? std::move(*loaded) : quarnel_formats::bank_bag_slot_prices::BankBagSlotPrices{}};
}

// Holds one world with the bank plugin, a script host and a player. Nothing runs by itself: a test
// sends events, then calls feed() to push state to the interface and drain() to take the
// interface's requests.
struct BankApp {
    engine::App app;
    // Refers into app, so app must stay declared first; a copy of this struct would still point at
    // the original's world.
    engine::World& w = app.world();
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    // Maps a system's name to its id, so that repeated feed() and drain() calls run one registered
    // system instead of registering a new one each frame.
    std::map<std::string, engine::SystemId> systems;
    engine::Entity me;

    explicit BankApp(uint32_t purchased = 0, bool with_prices = true) {
        app.add_plugin(bk::UiBankPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        if (with_prices) w.insert_resource(prices());
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        // The tap belongs to the script host, not to the world. A test that installs another host
        // has to turn it on again, or events() finds nothing.
        ui().set_event_tap(true);
        // The refusal lines are read from these globals, and the short texts let a test tell which
        // one was chosen.
        eval("ERR_BANKSLOT_FAILED_TOO_MANY = 'too many' ERR_BANKSLOT_INSUFFICIENT_FUNDS = 'poor' "
             "ERR_BANKSLOT_NOTBANKER = 'not a banker'");
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {kBankSlotsField, purchased << 16}})},
                     engine::Transform{});
    }
    // Looks the host up on each call, so after a reinstall the helpers below talk to the new one.
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    template <auto F>
    void run(const char* name) {
        // F matters only on the first call for a name. Calling again with the same name and
        // another function would still run the first one.
        auto it = systems.find(name);
        if (it == systems.end()) it = systems.emplace(name, w.register_system(name, F)).first;
        EXPECT_TRUE(w.run_system(it->second)) << name;
    }
    void feed() { run<&bk::feed_bank>("feed"); }
    void drain() { run<&bk::drain_bank>("drain"); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string eval_text(std::string_view code) {
        // A script error is recorded as a test failure and yields an empty string, so the
        // comparison that follows fails too instead of reading a missing value.
        const auto r = ui().eval_string(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : std::string();
    }
    template <class T>
    void send(K kind, T payload) {
        ::quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    // The handler acts during the dispatch: the open banker can be read right after this call,
    // while the interface hears of it only at the next feed().
    void show_bank(uint64_t banker = kBanker) { send(K::ShowBank, msg::ShowBank{banker}); }
    void set_purchased(uint32_t n) {
        // Replaces the whole field set, which is why the other field is written again beside the
        // new count.
        w.get_mut<qnet::ObjectStore>(me)->fields = qnet::ObjectFields::from_pairs({{2, 0x19}, {kBankSlotsField, n << 16}});
    }
    // The fired events, each as its name with its first text argument.
    Lines events() {
        Lines out;
        // Taking the events empties the tap, so each call reports only what fired since the last
        // one. Tests also call it just to discard earlier events.
        for (auto& [name, args] : ui().take_tapped_events()) {
            std::string line = name;
            if (!args.empty())
                if (const auto* text = std::get_if<std::string>(&args.front().value)) line += " " + *text;
            out.push_back(std::move(line));
        }
        return out;
    }
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    bk::BankOpen& open() { return *w.res_mut<bk::BankOpen>(); }
};

TEST(BankFeed, OpeningPushesTheSlotsAndPriceAndAnUnchangedStatePushesNothing) {
    // With one slot purchased the next is slot 2, hence the cost of 10000 below; 2 purchased leads
    // to slot 3 and 100000.
    BankApp t(1);
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "no banker, nothing to say";
    t.show_bank();
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"BANKFRAME_OPENED"}));
    EXPECT_EQ(t.eval_text("return GetNumBankSlots() .. ' ' .. GetBankSlotCost()"), "1 10000");
    // Several frames in a row would expose an event that is fired per frame instead of per change.
    for (int frame = 0; frame < 3; ++frame) t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "frame after frame";

    t.set_purchased(2);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"PLAYERBANKBAGSLOTS_CHANGED"}));
    EXPECT_EQ(t.eval_text("return GetNumBankSlots() .. ' ' .. GetBankSlotCost()"), "2 100000");
    t.set_purchased(3);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"PLAYERBANKBAGSLOTS_CHANGED"}));
    EXPECT_EQ(t.eval_text("return GetNumBankSlots() .. ' ' .. GetBankSlotCost()"), "3 0") << "no price for a fourth";

    t.send(K::Disconnected, ev::Disconnected{});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"BANKFRAME_CLOSED"}));
    t.feed();
    EXPECT_EQ(t.events(), Lines{}) << "closed once";
}

TEST(BankFeed, WithoutThePriceTableTheNextSlotCostsNothing) {
    // Only the price resource is left out. The window must still open and answer, with 0 as the
    // cost.
    BankApp t(0, false);
    t.show_bank();
    t.feed();
    EXPECT_EQ(t.eval_text("return GetNumBankSlots() .. ' ' .. GetBankSlotCost()"), "0 0");
}

// A second banker's greeting while the first is shown closes and reopens the window and drops the
// close the interface queued from its closed handler; a reloaded interface hears the opening again.
TEST(BankFeed, ASecondBankerReopensTheWindowAndDropsAPendingClose) {
    BankApp t;
    t.show_bank();
    t.feed();
    t.events();
    // This only queues the close; drain() would carry it out. The second greeting arrives before
    // any drain.
    t.eval("CloseBankFrame()");
    t.show_bank(kOtherBanker);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"BANKFRAME_CLOSED", "BANKFRAME_OPENED"}));
    t.drain();
    EXPECT_EQ(t.open().banker, kOtherBanker) << "the queued close went with the old banker";

    // The bank state has not changed here, only the listener. The feed has to notice the new host
    // and announce the open window to it.
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    quarnel_app::ui_script::install_vm(t.w, std::move(*vm));
    t.ui().set_event_tap(true);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"BANKFRAME_OPENED"}));
}

TEST(BankNet, TheGreetingClosesAnOpenGossipMenuAndTheQuestView) {
    BankApp t;
    t.w.insert_resource(quarnel_app::ui_gossip::GossipState{kBanker});
    quarnel_app::ui_quest::QuestGiver giver;
    giver.npc = kBanker;
    t.w.insert_resource(std::move(giver));
    // There is no feed() afterwards, so the checks below prove that the greeting's handler itself
    // clears both views.
    t.show_bank();
    EXPECT_EQ(t.w.res<quarnel_app::ui_gossip::GossipState>()->npc, std::nullopt);
    EXPECT_EQ(t.w.res<quarnel_app::ui_quest::QuestGiver>()->npc, std::nullopt);
    EXPECT_EQ(t.open().banker, kBanker);
}

TEST(BankNet, RefusedPurchasesShowTheirLinesInOrderAndUnknownCodesOnlyLog) {
    BankApp t;
    t.show_bank();
    t.feed();
    t.events();
    const quarnel_fixtures::DebugLines debug;
    // The codes are out of numeric order with the unknown 3 in the middle, so the lines below can
    // only match if arrival order is kept and 3 is skipped without stopping the rest.
    for (const uint32_t code : {1u, 3u, 0u, 2u}) t.send(K::BuyBankSlotResult, msg::BuyBankSlotResult{code});
    // The searched text stops before the number and so matches every refusal; the next check
    // includes the number and matches one.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: bank slot purchase refused (code"), 4u) << "every code is logged";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: bank slot purchase refused (code 3)"), 1u);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"UI_ERROR_MESSAGE poor", "UI_ERROR_MESSAGE too many", "UI_ERROR_MESSAGE not a banker"}));
    EXPECT_TRUE(t.w.res<bk::BankErrors>()->codes.empty());
}

TEST(BankDrain, PurchasesGoToTheOpenBankerAndClosingIsLocal) {
    BankApp t;
    // Both requests are queued while no banker is open. The drain has to consume them, or the
    // close would hit the window opened next.
    t.eval("PurchaseSlot() CloseBankFrame()");
    t.drain();
    EXPECT_TRUE(t.sent().empty()) << "no banker: both requests dropped";
    t.show_bank();
    t.drain();
    EXPECT_EQ(t.open().banker, kBanker) << "the close queued before the bank opened was taken and dropped";

    t.eval("PurchaseSlot()");
    t.drain();
    const auto sent = t.sent();
    // ASSERT stops the test here, because the next line indexes the first element.
    ASSERT_EQ(sent.size(), 1u);
    const auto* buy = sent[0].get<Kind::BuyBankSlot>();
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(std::get<0>(*buy), kBanker);

    t.eval("CloseBankFrame()");
    t.drain();
    EXPECT_EQ(t.open().banker, std::nullopt);
    EXPECT_TRUE(t.sent().empty()) << "closing tells the server nothing";
}

}  // namespace
}  // namespace interface_ui_bank_bank_test_file
