// The trade window's functions through a full host: the two sides' items and money, the money offer,
// the clicks that put the cursor's money or item into the trade, and the requests the game side takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/trade/state.hpp"
#include "quarnel_ui/tests/market_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using trade::TradeItemPlacement;
using trade::TradeSlotItem;
using trade::TradeState;

// Player slot 1 a usable stack, slot 2 an item the player is too low for (count 0, no texture);
// target slot 7 an item with its quality and extra text.
TradeState two_sided_trade() {
    TradeState trade;
    trade.player.slots[0] = TradeSlotItem{.name = "Linen", .texture = "Icons\\Linen", .link = "[Linen]",
                                          .quality = 1, .item_id = 2589, .count = 20};
    trade.player.slots[1] = TradeSlotItem{.name = "Greatsword", .item_id = 9001, .count = 0};
    trade.target.slots[6] = TradeSlotItem{.texture = "Icons\\Ore", .extra_text = "Bonus", .link = "[Ore]",
                                          .quality = 2, .item_id = 2770, .count = 5};
    trade.player.money = 30;
    trade.target.money = 12345;
    return trade;
}

struct TradeHost : MarketHost {
    TradeHost() {
        item_stats::ItemTemplateView sword{};
        sword.required_level = 60;
        host.set_item_template(9001, sword);
        item_stats::PlayerReqState player{};
        player.level = 10;
        host.set_player_req_state(player);
    }
};

TEST(TradeApi, ItemsAndMoneyOfBothSides) {
    TradeHost t;
    struct Case {
        const char* call;
        const char* want;
    };
    const Case closed[] = {
        {"GetTradePlayerItemInfo(1)", "nil"},
        {"GetTradeTargetItemInfo(7)", "nil"},
        {"GetTradePlayerItemLink(1)", "nil"},
        {"GetPlayerTradeMoney()", "0"},
        {"GetTargetTradeMoney()", "0"},
    };
    for (const Case& c : closed) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.host.set_trade(two_sided_trade());
    const Case open[] = {
        // The player's side gives no quality; the target's gives it fourth.
        {"GetTradePlayerItemInfo(1)", "Linen,Icons\\Linen,20,1,nil"},
        {"GetTradePlayerItemInfo(2)", "Greatsword,nil,1,nil,nil"},  // count 0 reads as 1; not usable
        {"GetTradeTargetItemInfo(7)", "nil,Icons\\Ore,5,2,1,Bonus"},
        {"GetTradePlayerItemInfo(3)", "nil"},  // empty slot
        {"GetTradePlayerItemInfo(0)", "nil"},
        {"GetTradePlayerItemInfo(8)", "nil"},
        {"GetTradeTargetItemInfo(1)", "nil"},
        {"GetTradePlayerItemInfo(7)", "nil"},  // the sides are not mixed up
        {"GetTradePlayerItemLink(1)", "[Linen]"},
        {"GetTradeTargetItemLink(7)", "[Ore]"},
        {"GetTradeTargetItemLink(1)", "nil"},
        {"GetTradePlayerItemLink(2)", "nil"},  // an item without a link
        {"GetTradePlayerItemInfo('1')", "Linen,Icons\\Linen,20,1,nil"},
        {"GetPlayerTradeMoney()", "30"},
        {"GetTargetTradeMoney()", "12345"},
    };
    for (const Case& c : open) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_EQ(t.host.arity("GetTradePlayerItemInfo(1)"), 5u);
    EXPECT_EQ(t.host.arity("GetTradeTargetItemInfo(7)"), 6u);
    EXPECT_EQ(t.host.arity("GetTradeTargetItemInfo(6)"), 1u);

    for (const char* call : {"GetTradePlayerItemInfo()", "GetTradeTargetItemInfo(-1)", "GetTradePlayerItemLink({})",
                             "GetTradeTargetItemLink('x')"})
        EXPECT_NE(t.answer(call).find("bad argument #1"), std::string::npos) << call;
}

TEST(TradeApi, RequestsWaitForTheGameSideInCallOrder) {
    TradeHost t;
    ASSERT_TRUE(t.host.run("InitiateTrade('target') InitiateTrade(7) InitiateTrade('not a unit') "
                           "AcceptTrade() AcceptTrade() CloseTrade() CancelTrade()"));
    EXPECT_EQ(t.answer("InitiateTrade(nil)").find("error: "), 0u);
    EXPECT_NE(t.answer("InitiateTrade()").find("bad argument #1 (string expected, got nil)"), std::string::npos);
    EXPECT_EQ(t.host.take_trade_initiates(), (std::vector<std::string>{"target", "7", "not a unit"}));
    EXPECT_TRUE(t.host.take_trade_initiates().empty());
    EXPECT_TRUE(t.host.take_trade_accept());
    EXPECT_FALSE(t.host.take_trade_accept());
    EXPECT_FALSE(t.host.take_trade_unaccept());
    EXPECT_TRUE(t.host.take_trade_close());
    EXPECT_FALSE(t.host.take_trade_begin());
    EXPECT_TRUE(t.host.take_trade_cancel());
    ASSERT_TRUE(t.host.run("CancelTradeAccept() BeginTrade()"));
    EXPECT_TRUE(t.host.take_trade_unaccept());
    EXPECT_TRUE(t.host.take_trade_begin());
    EXPECT_FALSE(t.host.take_trade_close());
    EXPECT_TRUE(t.take_events().empty());
}

TEST(TradeApi, SetTradeMoneyNeedsThePurseAndANumber) {
    TradeHost t;
    t.purse(100);
    t.host.set_trade(two_sided_trade());
    struct Case {
        const char* call;
        std::optional<uint32_t> pending;
    };
    const Case cases[] = {
        {"SetTradeMoney('50')", 50},
        {"SetTradeMoney(12.9)", 12},
        {"SetTradeMoney(100)", 100},
        {"SetTradeMoney(101)", std::nullopt},
        {"SetTradeMoney(-1)", std::nullopt},  // its low 32 bits: 4294967295 copper
        {"SetTradeMoney(' 0x10 ')", 16},
        {"SetTradeMoney(4294967296 + 7)", 7},  // the low 32 bits
        {"SetTradeMoney(0/0)", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(t.host.run(c.call)) << c.call;
        EXPECT_EQ(t.host.take_trade_money(), c.pending) << c.call;
    }
    ASSERT_TRUE(t.host.run("SetTradeMoney(40) SetTradeMoney(60) SetTradeMoney(500)"));
    EXPECT_EQ(t.host.take_trade_money(), 60u);  // the latest offer the purse covers
    for (const char* call : {"SetTradeMoney()", "SetTradeMoney(nil)", "SetTradeMoney('fifty')", "SetTradeMoney({})"})
        EXPECT_EQ(t.answer(call), "error: runtime error: Usage: SetTradeMoney(amount)") << call;
    EXPECT_EQ(t.host.take_trade_money(), std::nullopt);
    EXPECT_EQ(t.answer("GetPlayerTradeMoney()"), "30");  // the snapshot is the game side's
}

TEST(TradeApi, MoneyDropsOnEitherButton) {
    struct Case {
        const char* call;
        std::optional<uint32_t> offered;  // the snapshot's player money before; none: no trade
        uint32_t held;
        uint64_t purse;
        std::optional<uint32_t> pending;  // trade_money after; none: refused
    };
    const Case cases[] = {
        {"ClickTradeButton(3)", 30, 20, 40, std::nullopt},  // 50 > 40: the money stays
        {"ClickTradeButton(3)", 30, 20, 50, 50},
        {"ClickTradeButton(99)", 30, 20, 50, 50},  // the slot plays no part
        {"ClickTargetTradeButton(1)", 30, 20, 50, 50},
        {"ClickTradeButton(1)", std::nullopt, 20, 20, 20},  // without a trade the offer is the held money
        {"ClickTargetTradeButton(2)", std::nullopt, 20, 19, std::nullopt},
        {"ClickTradeButton(1)", 30, 0, 50, std::nullopt},  // no money to drop
        // An offer past 32 bits is refused, not wrapped, however rich the player is.
        {"ClickTradeButton(1)", 4'000'000'000u, 500'000'000u, uint64_t(1) << 40, std::nullopt},
        {"ClickTradeButton(1)", 4'000'000'000u, 294'967'295u, uint64_t(1) << 40, 4'294'967'295u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call + std::string(" holding ") + std::to_string(c.held));
        TradeHost t;
        if (c.offered) t.host.set_trade(TradeState{.player = {.money = *c.offered}});
        t.purse(c.purse);
        t.hold(cursor::payload::Money{c.held});
        ASSERT_TRUE(t.host.run(c.call));
        EXPECT_EQ(t.host.take_trade_money(), c.pending);
        if (c.pending) {
            EXPECT_TRUE(t.cursor_empty());
            EXPECT_EQ(t.take_events(), std::vector<std::string>{"CURSOR_UPDATE"});
            if (c.offered) {
                EXPECT_EQ(t.answer("GetPlayerTradeMoney()"), std::to_string(*c.pending));
            }
        } else {
            EXPECT_EQ(t.cursor_money(), std::to_string(c.held));
            EXPECT_TRUE(t.take_events().empty());
            if (c.offered) {
                EXPECT_EQ(t.answer("GetPlayerTradeMoney()"), std::to_string(*c.offered));
            }
        }
        EXPECT_TRUE(t.host.take_trade_clear_items().empty());
        EXPECT_TRUE(t.host.take_trade_set_items().empty());
    }
}

TEST(TradeApi, ClicksPlaceTheCursorItemOrTakeOutTheSlotItem) {
    TradeHost t;
    t.host.set_trade(two_sided_trade());
    // An empty cursor takes the player's item out of its slot, and nothing out of an empty slot.
    ASSERT_TRUE(t.host.run("ClickTradeButton(2) ClickTradeButton(3) ClickTradeButton(0) ClickTradeButton(8)"));
    EXPECT_EQ(t.host.take_trade_clear_items(), std::vector<uint32_t>{2});
    EXPECT_TRUE(t.take_events().empty());

    // An item goes into any slot as passed and leaves the cursor; its bag slot is locked.
    t.hold_item(1, 4);
    ASSERT_TRUE(t.host.run("ClickTradeButton(9)"));
    EXPECT_TRUE(t.cursor_empty());
    EXPECT_EQ(t.take_events(), (std::vector<std::string>{"CURSOR_UPDATE", "ITEM_LOCK_CHANGED(1,4)"}));
    t.hold_item(-100, 16);
    ASSERT_TRUE(t.host.run("ClickTradeButton(2^40)"));  // saturates instead of wrapping onto slot 0
    EXPECT_EQ(t.host.take_trade_set_items(), (std::vector<TradeItemPlacement>{{1, 9, 4}, {-100, 4'294'967'295u, 16}}));
    EXPECT_TRUE(t.host.take_trade_clear_items().empty());
    t.take_events();

    // Without a trade an item is still placed; the game side validates it.
    t.host.set_trade(std::nullopt);
    t.hold_item(0, 1);
    ASSERT_TRUE(t.host.run("ClickTradeButton(1)"));
    EXPECT_EQ(t.host.take_trade_set_items(), (std::vector<TradeItemPlacement>{{0, 1, 1}}));
    t.take_events();

    // Anything else stays on the cursor, and the target's button takes no items.
    cursor::payload::Spell cast;
    cast.book = "spell";
    cast.spell_id = 133;
    const cursor::CursorPayload spell = cast;
    t.hold(spell);
    ASSERT_TRUE(t.host.run("ClickTradeButton(1) ClickTargetTradeButton(1)"));
    EXPECT_EQ(t.host.model_mut()->cursor->payload, spell);
    t.hold_item(0, 5);
    ASSERT_TRUE(t.host.run("ClickTargetTradeButton(1)"));
    EXPECT_EQ(t.host.cursor_item()->slot, 5u);
    EXPECT_TRUE(t.host.take_trade_set_items().empty());
    EXPECT_TRUE(t.take_events().empty());
    EXPECT_NE(t.answer("ClickTradeButton(-1)").find("bad argument #1"), std::string::npos);
    for (const char* call : {"ClickTradeButton(3.5)", "ClickTargetTradeButton(0.5)", "GetTradePlayerItemInfo(2.5)",
                             "GetTradeTargetItemLink('1.5')"})
        EXPECT_NE(t.answer(call).find("bad argument #1 (number has no integer representation)"), std::string::npos) << call;
    EXPECT_TRUE(t.host.take_trade_set_items().empty());
    EXPECT_NE(t.answer("ClickTargetTradeButton()").find("bad argument #1"), std::string::npos);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
