// The trade requests: what each interface request sends and changes (wire positions of placed
// items included), the automatic answer to another player's request, and the gold offer trimmed to
// a falling purse.
#include "quarnel_app/interface/ui_trade/requests.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/interface/ui_trade/trade_app.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace ui_trade_requests_test {
namespace {

using namespace quarnel_app::ui_trade;
using namespace quarnel_app::ui_trade::trade_app;
using quarnel_app::ui_unit::unit_app::Pairs;
using quarnel_app::ui_unit::unit_app::unit_pairs;
using quarnel_app::ui_unit::unit_app::with;
using quarnel_ui::script::trade::TradeItemPlacement;
using Sent = std::vector<std::string>;

constexpr uint64_t kStranger = 0x30;
// Has bits set in both 32-bit halves, so a test that writes it into object fields must store the
// low and the high part to get the same item back.
constexpr uint64_t kBagItem = 0x4000'0000'0000'0051;

// The sent commands that answer or change a trade (name and item queries left out).
Sent trade_commands(TradeApp& t) {
    Sent out;
    // Each call yields the trade commands new since the last one, and tests that call it twice
    // rely on this: once AcceptTrade and the rest have been read, the next call returns
    // UnacceptTrade alone.
    for (std::string& c : t.sent())
        if (c.find("Trade") != std::string::npos) out.push_back(std::move(c));
    return out;
}

// Takes wire numbers: the trade slot counts from 0 here but from 1 in the interface.
std::string set_item(int slot, int bag, int wire_slot) {
    return "SetTradeItem { trade_slot: " + std::to_string(slot) + ", bag: " + std::to_string(bag) +
           ", slot: " + std::to_string(wire_slot) + " }";
}

TEST(TradeRequests, PlacedItemsGoToTheServerAtTheirWirePositions) {
    struct Case {
        int64_t bag;
        uint32_t slot;
        int wire_bag, wire_slot;  // -1: no wire position
    };
    // Bag 0 takes slots 1 to 16 and adds 22, so 1 gives 23 and 16 gives 38. Bag -1 adds 38 up to
    // slot 24, bag -2 adds 80 up to slot 16. Bag -100 subtracts 1 and has a gap: 23 and 64 pass,
    // 24 does not. Bags 1 to 4 travel as 19 to 22 and 5 to 10 as 63 to 68, with the slot less 1
    // and 36 as the highest. Slot 300 must be refused, not wrapped: 322 cut to a byte would be 66.
    const Case cases[] = {
        {0, 1, 255, 23},    {0, 16, 255, 38},   {0, 17, -1, 0},    {0, 0, -1, 0},     {-1, 1, 255, 39},
        {-1, 24, 255, 62},  {-1, 25, -1, 0},    {-2, 16, 255, 96}, {-2, 17, -1, 0},   {-100, 1, 255, 0},
        {-100, 23, 255, 22}, {-100, 24, -1, 0}, {-100, 64, 255, 63}, {-100, 69, 255, 68}, {-100, 70, -1, 0},
        {1, 1, 19, 0},      {4, 36, 22, 35},    {1, 37, -1, 0},    {5, 1, 63, 0},     {10, 36, 68, 35},
        {11, 1, -1, 0},     {-3, 1, -1, 0},     {0, 300, -1, 0},
    };
    for (const Case& c : cases) {
        TradeApp t;
        t.open_with_partner();
        engine::log::clear_recent();
        // The fields are bag, trade slot and item slot, in that order. Trade slot 2 becomes 1 on
        // the wire.
        t.place({TradeItemPlacement{c.bag, 2, c.slot}});
        t.frame();
        const Sent expected = c.wire_bag < 0 ? Sent{} : Sent{set_item(1, c.wire_bag, c.wire_slot)};
        EXPECT_EQ(trade_commands(t), expected) << c.bag << "/" << c.slot;
        if (c.wire_bag < 0) {
            // A dropped placement must leave a trace in the log, written with the interface's own
            // numbers.
            const auto recent = engine::log::recent();
            ASSERT_FALSE(recent.empty());
            EXPECT_TRUE(recent.back().ends_with("trade: set item: slot 2 <- bag " + std::to_string(c.bag) + "/" +
                                                std::to_string(c.slot) + " has no wire position — dropped"))
                << recent.back();
        }
    }
}

TEST(TradeRequests, APlacedItemShowsAtOnceInTheFirstSevenSlotsOnly) {
    TradeApp t;
    ItemInfo linen;
    linen.name = "Linen Cloth";
    linen.display_info_id = 77;
    t.w.res_mut<quarnel_app::items::Items>()->insert_template(kLinen, linen);
    // Backpack slot 3 holds a stack of five.
    t.set(kSelf, with(with(unit_pairs(kSelf, true, 100, 60), 532 + 2 * 2, uint32_t(kBagItem)), 533 + 2 * 2,
                      uint32_t(kBagItem >> 32)));
    // Field 3 gives the entry and field 14 the stack count; they reappear below as kLinen and 5.
    t.spawn(kBagItem, Pairs{{0, uint32_t(kBagItem)}, {1, uint32_t(kBagItem >> 32)}, {2, 3}, {3, kLinen}, {14, 5}});
    t.open_with_partner();
    t.trade().player_accepted = t.trade().target_accepted = true;
    // Interface slots 1 to 256 fit a byte once 1 is taken off, so 256 goes out as 255. Slot 0
    // would fall below zero and 257 would become 256, which no longer fits.
    t.place({{0, 2, 3}, {0, 8, 3}, {0, 0, 3}, {0, 257, 3}, {0, 256, 3}});
    t.frame();
    // Slots 0 and 257 are dropped unsent; 8 and 256 go to the server, which decides.
    EXPECT_EQ(trade_commands(t), (Sent{set_item(1, 255, 25), set_item(7, 255, 25), set_item(255, 255, 25)}));
    const TradeSession& s = t.trade();
    ASSERT_TRUE(s.player.slots[1]);
    EXPECT_EQ(s.player.slots[1]->entry, kLinen);
    EXPECT_EQ(s.player.slots[1]->display_id, 77u);
    EXPECT_EQ(s.player.slots[1]->count, 5u);
    // Slots 8 and 256 were sent but lie past the seven shown ones, so index 1 is the one place
    // filled.
    EXPECT_EQ(std::ranges::count_if(s.player.slots, [](const auto& x) { return x.has_value(); }), 1);
    // Changing the offer withdraws both acceptances at once, without waiting for an event from the
    // server.
    EXPECT_FALSE(s.player_accepted || s.target_accepted);

    // An item whose template is not cached is asked for wherever it is placed, past the seventh
    // slot too.
    for (const uint32_t slot : {2u, 8u}) {
        // A fresh app without insert_template, so the linen has no cached template here.
        TradeApp u;
        u.set(kSelf, with(with(unit_pairs(kSelf, true, 100, 60), 532 + 2 * 2, uint32_t(kBagItem)), 533 + 2 * 2,
                          uint32_t(kBagItem >> 32)));
        u.spawn(kBagItem, Pairs{{0, uint32_t(kBagItem)}, {1, uint32_t(kBagItem >> 32)}, {2, 3}, {3, kLinen}, {14, 5}});
        u.open_with_partner();
        u.place({{0, slot, 3}});
        u.frame();
        // Reads the raw list because trade_commands leaves item queries out.
        const Sent sent = u.sent();
        EXPECT_EQ(std::ranges::count_if(sent, [](const std::string& c) { return c.find("ItemQuery") != std::string::npos; }),
                  1)
            << "trade slot " << slot << ": " << testing::PrintToString(sent);
    }
}

TEST(TradeRequests, RemovedItemsLeaveTheOfferAndTheServerHearsEachSlot) {
    TradeApp t;
    t.open_with_partner();
    t.trade().player.slots[2] = trade_item(kLinen, 1);
    t.trade().player_accepted = true;
    // Slot 3 is index 2, the linen set above. Slot 9 has no place among the seven shown slots, but
    // the server is still told of it as 8; 0 and 257 are dropped.
    t.vm().model_mut()->trade_item_removals = {3, 9, 0, 257};
    t.frame();
    EXPECT_EQ(trade_commands(t), (Sent{"ClearTradeItem { trade_slot: 2 }", "ClearTradeItem { trade_slot: 8 }"}));
    EXPECT_FALSE(t.trade().player.slots[2]);
    EXPECT_FALSE(t.trade().player_accepted);
}

TEST(TradeRequests, WindowRequestsNeedAnOpenWindow) {
    // The same requests run against a closed and an open window. Closed, they are dropped without
    // a local change either, so the gold stays 0.
    for (const bool open : {false, true}) {
        TradeApp t;
        if (open) t.open_with_partner();
        t.vm().set_money(1000);  // the interface refuses an offer beyond the purse
        t.run("AcceptTrade(); SetTradeMoney(120)");
        t.place({{0, 1, 1}});
        t.vm().model_mut()->trade_item_removals = {1};
        t.frame();
        const Sent sent = trade_commands(t);
        if (!open) {
            EXPECT_EQ(sent, Sent{});
            EXPECT_EQ(t.trade().player.gold, 0u);
            continue;
        }
        // Accept, gold, placement and removal give one command each; the order is checked for the
        // first two.
        ASSERT_EQ(sent.size(), 4u) << ::testing::PrintToString(sent);
        EXPECT_EQ(sent[0], "AcceptTrade");
        EXPECT_EQ(sent[1], "SetTradeGold { copper: 120 }");
        EXPECT_EQ(t.trade().player.gold, 120u);
        EXPECT_FALSE(t.trade().player_accepted);  // the gold came after the accept and withdrew it
        // player_accepted is already false at this point, yet the request still goes to the
        // server.
        t.run("CancelTradeAccept()");
        t.frame();
        EXPECT_EQ(trade_commands(t), Sent{"UnacceptTrade"});
    }
}

TEST(TradeRequests, InitiatingStartsOverWithTheTargetedPlayer) {
    TradeApp t;
    // An older debt and some leftover gold, to show what a new trade wipes and what a failed
    // attempt leaves alone.
    t.trade().owe_named_line(OwedLine{"ERR_PLAYER_BUSY_S", kStranger, false});
    t.trade().target.gold = 5;
    {
        const quarnel_fixtures::DebugLines debug;
        // The last name resolves to nothing; its quote character checks that the log line escapes
        // the name.
        t.run("InitiateTrade('player'); InitiateTrade('target'); InitiateTrade('x\"y')");
        t.frame();
        EXPECT_EQ(quarnel_fixtures::log_lines_with(
                      "initiate: \"x\\\"y\" did not resolve to a player guid — nothing sent"),
                  1u);
    }
    EXPECT_EQ(trade_commands(t), Sent{});  // nobody selected: neither names a player
    // A failed attempt must not touch the session, so the 5 is still there. It goes to 0 below,
    // once a partner is found.
    EXPECT_EQ(t.trade().target.gold, 5u);

    t.select(kPartner);
    t.run("InitiateTrade('target')");
    t.frame();
    EXPECT_EQ(trade_commands(t), Sent{"InitiateTrade { target: 32 }"});
    const TradeSession& s = t.trade();
    EXPECT_EQ(s.partner, kPartner);
    EXPECT_TRUE(s.initiated);
    EXPECT_FALSE(s.window_open || s.request);
    EXPECT_EQ(s.target.gold, 0u);
    // The busy line owed for kStranger is gone and the new one took its place: initiating clears
    // the queue, which closing a trade does not.
    ASSERT_EQ(s.owed_lines.size(), 1u);
    EXPECT_EQ(s.owed_lines[0].key, "ERR_INITIATE_TRADE_S");
    EXPECT_EQ(s.owed_lines[0].guid, kPartner);
    EXPECT_FALSE(s.owed_lines[0].needs_known_player);
}

TEST(TradeRequests, ClosingIsLocalAndTellsTheServerOnlyOfATradeInProgress) {
    struct Case {
        const char* what;
        std::function<void(TradeSession&)> setup;
        Sent sent;
    };
    // A partner is what makes a trade count as in progress: initiated alone sends nothing, while
    // begin without an open window already leads to CancelTrade.
    const Case cases[] = {
        {"nothing going on", [](TradeSession& s) { s.initiated = true; }, {}},
        {"own request in flight", [](TradeSession& s) { s.begin(kPartner); }, {"CancelTrade"}},
        {"window open", [](TradeSession& s) {
             s.begin(kPartner);
             s.window_open = true;
         },
         {"CancelTrade"}},
    };
    for (const Case& c : cases) {
        TradeApp t;
        c.setup(t.trade());
        t.trade().owe_named_line(OwedLine{"ERR_PLAYER_BUSY_S", kStranger, false});
        t.run("CloseTrade()");
        t.frame();
        EXPECT_EQ(trade_commands(t), c.sent) << c.what;
        EXPECT_FALSE(t.trade().partner || t.trade().window_open || t.trade().initiated) << c.what;
        // The line queued before the close is still owed afterwards, whether or not the server was
        // told.
        EXPECT_EQ(t.trade().owed_lines.size(), 1u) << c.what;
    }
    TradeApp t;
    // Neither call needs a trade: with no partner and no window, both commands are still sent, in
    // call order.
    t.run("BeginTrade(); CancelTrade()");
    t.frame();
    EXPECT_EQ(trade_commands(t), (Sent{"BeginTrade", "CancelTrade"}));
}

TEST(TradeRequestAnswer, AnIncomingRequestIsAnsweredByTheRules) {
    struct Case {
        const char* what;
        std::function<void(TradeApp&)> setup;
        Sent sent;
        bool begun;
    };
    // A requester out of view or a request of the player's own drops the incoming one without a
    // reply. An ignored requester gets IgnoreTrade. A dead requester, a cinematic, lost control or
    // an open auction house leads to BusyTrade.
    const Case cases[] = {
        {"accepted", [](TradeApp&) {}, {"BeginTrade"}, true},
        {"requester out of view", [](TradeApp& t) { t.despawn(kPartner); }, {}, false},
        {"own request in flight", [](TradeApp& t) { t.trade().initiated = true; }, {}, false},
        {"ignored, even with BlockTrades on",
         [](TradeApp& t) {
             // Both rules apply here and the ignore list wins: the answer goes out in the first
             // frame, without the wait for a name that BlockTrades alone would cause.
             t.w.res_mut<quarnel_app::ui_social::SocialState>()->ignores = {kPartner};
             t.w.res_mut<BlockTrades>()->on = true;
         },
         {"IgnoreTrade"}, false},
        {"requester dead",
         [](TradeApp& t) { t.set(kPartner, unit_pairs(kPartner, true, 0, 60)); }, {"BusyTrade"},
         false},
        {"cinematic playing",
         [](TradeApp& t) {
             quarnel_app::cinematic::Cinematic c;
             c.playing.emplace();
             t.w.insert_resource(c);
         },
         {"BusyTrade"}, false},
        {"player lost control",
         [](TradeApp& t) {
             quarnel_app::player::Player p;
             p.control_lost = true;
             t.w.insert_resource(p);
         },
         {"BusyTrade"}, false},
        {"auction house open",
         [](TradeApp& t) {
             quarnel_app::ui_auction::AuctionOpen a;
             a.npc = 0xF130'0000'0202'0002;
             t.w.insert_resource(a);
         },
         {"BusyTrade"}, false},
    };
    for (const Case& c : cases) {
        TradeApp t;
        // The request arrives before the case changes the state, so the rules must be read in the
        // frame that answers, not on arrival.
        t.send(begin_from(kPartner));
        c.setup(t);
        t.frame();
        EXPECT_EQ(trade_commands(t), c.sent) << c.what;
        // The request is used up in each case, silent drops included, so a later frame does not
        // answer it again.
        EXPECT_FALSE(t.trade().request) << c.what;
        EXPECT_EQ(t.trade().partner, c.begun ? std::optional(kPartner) : std::nullopt) << c.what;
        EXPECT_TRUE(t.lines().empty()) << c.what;
    }
}

TEST(TradeRequestAnswer, BlockTradesWaitsForTheRequestersNameThenRefusesWithALine) {
    TradeApp t;
    t.w.res_mut<BlockTrades>()->on = true;
    t.send(begin_from(kPartner));
    // Two frames pass with the name unknown: the request must stay pending, neither accepted nor
    // refused without its line.
    t.frame();
    t.frame();
    EXPECT_EQ(trade_commands(t), Sent{});
    EXPECT_EQ(t.trade().request, kPartner);
    t.name(kPartner, "Ann");
    t.frame();
    EXPECT_EQ(trade_commands(t), Sent{"BusyTrade"});
    EXPECT_FALSE(t.trade().request);
    EXPECT_EQ(t.lines(), (std::vector<UiError>{UiError::s("ERR_TRADE_BLOCKED_S", "Ann")}));
    EXPECT_FALSE(t.trade().partner);
}

TEST(TradePurse, AFallingPurseTrimsTheOfferToWhatIsLeft) {
    struct Case {
        const char* what;
        uint32_t before, after, offer;
        bool open;
        Sent sent;
    };
    // Trimming needs a fall below the offer with the window open: 50 to 30 with 40 offered sends
    // 30. A fall to 45 or to exactly 40 still covers the offer. The unchanged case has 30 against
    // 40 and does nothing, because the purse did not move.
    const Case cases[] = {
        {"fell below the offer", 50, 30, 40, true, {"SetTradeGold { copper: 30 }"}},
        {"still covers the offer", 50, 45, 40, true, {}},
        {"exactly the offer", 50, 40, 40, true, {}},
        {"window closed", 50, 30, 40, false, {}},
        {"unchanged", 30, 30, 40, true, {}},
    };
    for (const Case& c : cases) {
        TradeApp t(c.before);
        t.frame();  // the first reading after entering the world never trims
        if (c.open) t.open_with_partner();
        t.trade().player.gold = c.offer;
        // Both acceptances are set so that a trim can be seen to withdraw them: they were given
        // for the larger offer.
        t.trade().player_accepted = t.trade().target_accepted = true;
        t.purse(c.after);
        t.frame();
        EXPECT_EQ(trade_commands(t), c.sent) << c.what;
        const bool trimmed = !c.sent.empty();
        // The local gold follows the command: 30 after a trim, otherwise the 40 set above.
        EXPECT_EQ(t.trade().player.gold, trimmed ? c.after : c.offer) << c.what;
        if (trimmed) {
            EXPECT_FALSE(t.trade().player_accepted || t.trade().target_accepted) << c.what;
        }
    }
    // The first reading, below the offer, does not trim.
    TradeApp t(30);
    t.open_with_partner();
    // The purse of 30 is as short of the offer as in the trimmed case, but there is no earlier
    // reading to have fallen from, so nothing is sent.
    t.trade().player.gold = 40;
    t.frame();
    EXPECT_EQ(trade_commands(t), Sent{});
    EXPECT_EQ(t.trade().player.gold, 40u);
}

}  // namespace
}  // namespace ui_trade_requests_test
