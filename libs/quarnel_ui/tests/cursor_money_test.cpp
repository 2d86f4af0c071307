/*
 * Checks how copper moves between the purse, the cursor and a trade offer, and which events each
 * step queues. A test sets the purse, the trade and the held amount directly in the model, runs a
 * script verb or the host's fold call, then reads the cursor, the offer and the event queue. The
 * purse acts as a limit on what may be picked up or offered, and pickup leaves its amount alone.
 * The last test needs no host and checks the coin icon picked for an amount.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "cursor_fixture.hpp"
#include "quarnel_ui/script/cursor/money.hpp"
#include "quarnel_ui/script/trade/state.hpp"

namespace quarnel_ui::script::testing {
namespace {

class CursorMoney : public CursorHost {
protected:
    // Sets both fields on every call, so leaving out control gives control back after a case that
    // took it away.
    void purse(uint64_t copper, bool control = true) {
        auto m = model();
        m->cursor_world->player_money = copper;
        m->cursor_world->full_control = control;
    }
    void trade(uint32_t offered) { model()->trade = trade::TradeState{.player = {.money = offered}}; }
    // Loads the cursor without going through a pickup verb, then drops the queued events so that a
    // test sees only those of its own calls.
    void hold_money(uint32_t amount) {
        model()->cursor->payload = cursor::payload::Money{amount};
        take_events();
    }
};

TEST_F(CursorMoney, PlayerPickupRefusals) {
    struct Case {
        const char* call;
        uint64_t purse;
        bool control;
    };
    // The refusals in turn: nothing asked for, 500 asked of a purse of 400, no control, and a
    // negative amount that wraps far above the purse. Each must leave the cursor empty and the
    // queue untouched.
    const Case cases[] = {
        {"PickupPlayerMoney(0)", 1000, true},
        {"PickupPlayerMoney(500)", 400, true},
        {"PickupPlayerMoney(100)", 1000, false},
        {"PickupPlayerMoney(-1)", 1000, true},  // 4294967295 copper
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        purse(c.purse, c.control);
        run(c.call);
        EXPECT_EQ(eval("GetCursorMoney()"), "0");
        EXPECT_TRUE(take_events().empty());
    }
}

TEST_F(CursorMoney, PlayerPickupReplacesHeldMoney) {
    purse(1000);
    hold_money(50);
    run("PickupPlayerMoney(100)");
    // The first two events are those of letting go of the held 50, the same pair DropCursorMoney
    // queues; the last PLAYER_MONEY belongs to the new 100.
    EXPECT_EQ(take_events(), (Events{"PLAYER_MONEY", "CURSOR_UPDATE", "PLAYER_MONEY"}));
    EXPECT_EQ(eval("GetCursorMoney()"), "100");
    EXPECT_EQ(eval("CursorHasMoney()"), "1");
    EXPECT_EQ(model()->cursor_world->player_money, 1000u);  // the purse is not touched

    // Amounts: numeric strings and fractions truncate.
    run("PickupPlayerMoney('250')");
    EXPECT_EQ(eval("GetCursorMoney()"), "250");
    run("PickupPlayerMoney(2.9)");
    EXPECT_EQ(eval("GetCursorMoney()"), "2");
    // A missing amount, a table and a string that is no number all raise the usage error, unlike
    // '250', which converts.
    EXPECT_EQ(lua_error("PickupPlayerMoney()"), "runtime error: Usage: PickupPlayerMoney(amount)");
    EXPECT_EQ(lua_error("PickupTradeMoney({})"), "runtime error: Usage: PickupTradeMoney(amount)");
    EXPECT_EQ(lua_error("GetCoinIcon('x')"), "runtime error: Usage: GetCoinIcon(amount)");
}

TEST_F(CursorMoney, PickupOverAnItemHidesTheGridAndAnnouncesNoUnlock) {
    purse(1000);
    // The grid flag is set by hand because the item did not arrive through a pickup, and the hide
    // event depends on it.
    model()->cursor->payload = cursor::payload::Item{};
    model()->cursor->action_grid = true;
    run("PickupPlayerMoney(10)");
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "PLAYER_MONEY"}));
}

TEST_F(CursorMoney, TradeOffers) {
    purse(450);
    trade(200);
    hold_money(300);
    run("AddTradeMoney()");
    // The offer of 200 and the held 300 are added before the check against the purse. A refusal
    // keeps the money on the cursor for another try.
    EXPECT_EQ(eval("GetCursorMoney()"), "300");  // 500 > 450
    purse(600);
    run("AddTradeMoney()");
    EXPECT_EQ(model()->trade->player.money, 500u);
    EXPECT_EQ(model()->trade_money, 500u);
    // One event for two calls: the refused one queued nothing.
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE"}));

    // Money taken back leaves the offer at once, 500 - 50 = 450. Further down, 50 asked of an
    // offer of 40 is refused.
    run("PickupTradeMoney(50)");
    EXPECT_EQ(model()->trade->player.money, 450u);
    EXPECT_EQ(eval("GetCursorMoney()"), "50");
    trade(40);
    model()->cursor->payload.reset();
    run("PickupTradeMoney(50)");
    EXPECT_EQ(eval("GetCursorMoney()"), "0");
}

TEST_F(CursorMoney, FoldWithoutTradeSetsThePendingMoney) {
    purse(600);
    hold_money(300);
    // With no trade open the call still succeeds, returning 0, and the held 300 becomes the
    // pending amount. The cursor is emptied by this, which is why the second call has no value.
    EXPECT_EQ(host().fold_cursor_money_into_trade(), 0u);
    EXPECT_EQ(model()->trade_money, 300u);
    EXPECT_FALSE(host().fold_cursor_money_into_trade().has_value());  // nothing held now
}

TEST_F(CursorMoney, OfferBeyondThirtyTwoBitsIsRefused) {
    // A purse of 2^40 covers the sum, so only the width of the offer can refuse it: 4000000000 +
    // 500000000 = 4500000000 is above 4294967295. Wrapped to 32 bits it would read 205032704 and
    // look affordable.
    purse(uint64_t(1) << 40);
    trade(4'000'000'000u);
    hold_money(500'000'000u);
    EXPECT_FALSE(host().fold_cursor_money_into_trade().has_value());
    EXPECT_EQ(model()->trade->player.money, 4'000'000'000u);
    EXPECT_EQ(eval("GetCursorMoney()"), "500000000");
}

// A purse of 0 does not stop a drop of 30; lacking control does. With an item on the cursor the
// verb leaves it there.
TEST_F(CursorMoney, DropChecksControlOnly) {
    purse(0, false);
    hold_money(30);
    run("DropCursorMoney()");
    EXPECT_EQ(eval("GetCursorMoney()"), "30");
    purse(0, true);
    run("DropCursorMoney()");
    EXPECT_EQ(take_events(), (Events{"PLAYER_MONEY", "CURSOR_UPDATE"}));
    model()->cursor->payload = cursor::payload::Item{};
    run("DropCursorMoney()");
    EXPECT_TRUE(host().cursor_item().has_value());
}

TEST(CursorCoins, IconByAmount) {
    // Pairs sit at the edges of the steps, such as 9 and 10 or 99999 and 100000. The cast to
    // uint32_t turns -5 into 4294967291, and such huge amounts get the same icon as the smallest
    // ones.
    const std::pair<int64_t, const char*> cases[] = {
        {-5, "05"}, {9, "05"}, {10, "06"}, {99, "06"}, {100, "03"}, {9999, "04"}, {10000, "01"}, {99999, "01"},
        {100000, "02"}, {4294967295, "05"},
    };
    for (const auto& [amount, coin] : cases)
        EXPECT_EQ(cursor::money::coin_icon(uint32_t(amount)), std::string("Interface\\Icons\\INV_Misc_Coin_") + coin)
            << amount;
}

}  // namespace
}  // namespace quarnel_ui::script::testing
