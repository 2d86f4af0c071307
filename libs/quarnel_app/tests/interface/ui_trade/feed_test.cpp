// The trade feed: the snapshot of both offers and the order of the trade events the interface
// hears as a trade opens, changes and ends, the lines that wait for the partner's name, and an
// interface reload in the middle of a trade.
#include "quarnel_app/interface/ui_trade/feed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_trade/trade_app.hpp"

namespace interface_ui_trade_feed_test_file {

namespace {

using namespace quarnel_app::ui_trade;
using namespace quarnel_app::ui_trade::trade_app;
using quarnel_app::ui_unit::unit_app::only;
using Events = std::vector<std::string>;

// The events the expectations are compared on. One missing from this list would be filtered out of
// the result, and a test could not notice it firing.
const std::vector<std::string_view> kTradeEvents{
    "TRADE_SHOW",          "TRADE_CLOSED",          "TRADE_UPDATE",      "TRADE_REQUEST_CANCEL",
    "TRADE_ACCEPT_UPDATE", "TRADE_PLAYER_ITEM_CHANGED", "TRADE_TARGET_ITEM_CHANGED", "PLAYER_TRADE_MONEY",
    "TRADE_MONEY_CHANGED", "PLAYER_MONEY"};

// Runs one frame and keeps its trade events in the order they fired. A bare call, with the result
// ignored, moves the feed past a state so that the next call reports just what changed since.
Events trade_frame(TradeApp& t) { return only(t.frame(), kTradeEvents); }

TEST(TradeFeed, TheFirstFrameOfAWindowShowsItWithoutItemEvents) {
    TradeApp t;
    t.learn(kLinen, "Linen Cloth", 1);
    EXPECT_EQ(trade_frame(t), Events{});
    t.open_with_partner();
    // True addresses the partner's offer and false the player's own. Slots count from 0 here, and
    // from 1 in the events.
    t.send(window(true, 300, {{0, trade_item(kLinen, 4)}, {6, trade_item(kSword, 1)}}));
    // Both slots are filled in the first snapshot, yet no item event or update comes with it: the
    // window is shown whole, so there is nothing earlier to differ from.
    EXPECT_EQ(trade_frame(t), (Events{"TRADE_SHOW", "TRADE_MONEY_CHANGED"}));
    const auto shown = t.shown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->target.money, 300u);
    ASSERT_TRUE(shown->target.slots[0]);
    EXPECT_EQ(shown->target.slots[0]->name, "Linen Cloth");
    EXPECT_EQ(shown->target.slots[0]->link, "|cffffffff|Hitem:2589:0:0:0|h[Linen Cloth]|h|r");
    EXPECT_EQ(shown->target.slots[0]->count, 4u);
    ASSERT_TRUE(shown->target.slots[6]);  // template asked for, not known yet
    // The slot is present as soon as the item is offered, while name, link and quality stay empty
    // until the template arrives.
    EXPECT_FALSE(shown->target.slots[6]->name || shown->target.slots[6]->link || shown->target.slots[6]->quality);
    EXPECT_EQ(trade_frame(t), Events{});  // an idle window fires nothing
}

TEST(TradeFeed, ChangedSlotsFireTheirEventsBeforeTheUpdate) {
    TradeApp t;
    t.open_with_partner();
    t.send(window(false, 0, {{1, trade_item(kLinen, 0)}}));
    t.send(window(true, 0, {{2, trade_item(kLinen, 1)}}));
    // Lets the opening pass, so that the two offers above become the state later frames are
    // compared with.
    trade_frame(t);

    // A count of 0 already shows as 1: nothing changed for the interface.
    t.send(window(false, 0, {{1, trade_item(kLinen, 1)}}));
    EXPECT_EQ(trade_frame(t), Events{});

    t.send(window(false, 0, {{1, trade_item(kLinen, 2)}, {4, trade_item(kSword, 1)}}));
    // A window message replaces the whole offer of its side, so an empty one clears the linen from
    // slot 2.
    t.send(window(true, 0, {}));
    // Item events come first, the player's slots in ascending order and then the partner's,
    // followed by a single update for the frame. Slots 1 and 4 are reported as 2 and 5, and slot 2
    // as 3.
    EXPECT_EQ(trade_frame(t), (Events{"TRADE_PLAYER_ITEM_CHANGED 2", "TRADE_PLAYER_ITEM_CHANGED 5",
                                      "TRADE_TARGET_ITEM_CHANGED 3", "TRADE_UPDATE"}));

    // The template's arrival is a change of the slot.
    t.learn(kSword, "Sword", 2);
    // No message was sent for this frame; the slot's name, link and quality filling in is enough
    // to count as a change.
    EXPECT_EQ(trade_frame(t), (Events{"TRADE_PLAYER_ITEM_CHANGED 5", "TRADE_UPDATE"}));
    EXPECT_EQ(t.shown()->player.slots[4]->link, "|cff1eff00|Hitem:2000:0:0:0|h[Sword]|h|r");
}

TEST(TradeFeed, AcceptancesAndGoldAreReportedAsTheyChange) {
    TradeApp t;
    t.open_with_partner();
    trade_frame(t);
    t.trade().player_accepted = true;
    // The first number is the player's acceptance and the second the partner's.
    EXPECT_EQ(trade_frame(t), Events{"TRADE_ACCEPT_UPDATE 1 0"});
    t.send(status(TradeStatus::Accept));
    EXPECT_EQ(trade_frame(t), Events{"TRADE_ACCEPT_UPDATE 1 1"});
    // New contents withdraw both acceptances.
    t.send(window(true, 25, {}));
    // The partner's gold is announced as TRADE_MONEY_CHANGED, the player's own, further down, as
    // PLAYER_TRADE_MONEY. Both come after the update.
    EXPECT_EQ(trade_frame(t), (Events{"TRADE_UPDATE", "TRADE_ACCEPT_UPDATE 0 0", "TRADE_MONEY_CHANGED"}));
    t.send(window(false, 40, {}));
    // Both acceptances are already withdrawn, so a second change of contents does not report them
    // again.
    EXPECT_EQ(trade_frame(t), (Events{"TRADE_UPDATE", "PLAYER_TRADE_MONEY"}));
}

TEST(TradeFeed, MoneyOnTheCursorGoesIntoTheOfferAsTheWindowOpens) {
    TradeApp t;
    t.money_on_cursor(300, 1000);
    // Clears the events raised by putting the money on the cursor, so they do not mix with those
    // of the opening.
    t.events();
    t.open_with_partner();
    // The money leaves the cursor before the window is shown, hence the two events ahead of
    // TRADE_SHOW. PLAYER_TRADE_MONEY then comes a second time, after it.
    EXPECT_EQ(trade_frame(t), (Events{"PLAYER_TRADE_MONEY", "PLAYER_MONEY", "TRADE_SHOW", "PLAYER_TRADE_MONEY"}));
    // The trade itself holds the gold within the opening frame, one frame before the snapshot
    // shows it.
    EXPECT_EQ(t.trade().player.gold, 300u);
    // The next snapshot carries the folded gold.
    EXPECT_EQ(trade_frame(t), Events{"TRADE_UPDATE"});
    EXPECT_EQ(t.shown()->player.money, 300u);
}

TEST(TradeFeed, ACancelAndACloseInOneFrameFireTheCancelFirst) {
    TradeApp t;
    t.open_with_partner();
    t.send(window(false, 30, {}));
    trade_frame(t);
    t.send(status(TradeStatus::Canceled));
    // A single canceled status leads to both events: the request is canceled, and the window that
    // was open closes.
    EXPECT_EQ(trade_frame(t), (Events{"TRADE_REQUEST_CANCEL", "TRADE_CLOSED"}));
    EXPECT_FALSE(t.shown());
    // The pending mark has to be cleared once it is reported, or the cancel would fire again on
    // the next frame.
    EXPECT_FALSE(t.trade().cancel_pending);
    EXPECT_EQ(trade_frame(t), Events{});

    // A cancel with no window seen fires only the cancel; the next window is new to the interface.
    t.send(status(TradeStatus::Canceled));
    EXPECT_EQ(trade_frame(t), Events{"TRADE_REQUEST_CANCEL"});
    t.open_with_partner();
    EXPECT_EQ(trade_frame(t), Events{"TRADE_SHOW"});
}

TEST(TradeFeed, OwedLinesWaitForTheNameAndGoWithAPartnerOutOfView) {
    TradeApp t;
    constexpr uint64_t kGone = 0x40;
    // The last field tells whether the line needs its player in view. With true the line is
    // dropped when the player is gone; with false it waits for the name wherever the player is.
    t.trade().owe_named_line(OwedLine{"ERR_PLAYER_BUSY_S", kGone, true});
    t.trade().owe_named_line(OwedLine{"ERR_PLAYER_BUSY_S", kPartner, true});
    t.trade().owe_named_line(OwedLine{"ERR_INITIATE_TRADE_S", kGone, false});
    t.frame();
    EXPECT_TRUE(t.lines().empty());
    ASSERT_EQ(t.trade().owed_lines.size(), 2u);  // the one for a player out of view is gone
    EXPECT_EQ(t.trade().owed_lines[0].guid, kPartner);
    t.name(kGone, "Bea");
    t.frame();
    // Only the waiting line is printed for this name. The busy line for the same player was
    // dropped in the earlier frame and does not return.
    EXPECT_EQ(t.lines(), (std::vector<UiError>{UiError::s("ERR_INITIATE_TRADE_S", "Bea")}));
    t.name(kPartner, "Ann");
    t.frame();
    EXPECT_EQ(t.lines(), (std::vector<UiError>{UiError::s("ERR_PLAYER_BUSY_S", "Ann")}));
    EXPECT_TRUE(t.trade().owed_lines.empty());
}

TEST(TradeFeed, AReloadedInterfaceIsToldTheOpenTradeAgain) {
    TradeApp t;
    t.open_with_partner();
    t.send(window(true, 80, {{0, trade_item(kLinen, 3)}}));
    t.trade().player_accepted = true;
    trade_frame(t);
    // Only the interface is replaced. The trade, with its offers and acceptances, stays in the
    // world, and the feed has to tell it again without any new message.
    t.install();
    // The frame looks like the first one of a window, without item events; the acceptance is
    // included because it is already set.
    EXPECT_EQ(trade_frame(t), (Events{"TRADE_SHOW", "TRADE_ACCEPT_UPDATE 1 0", "TRADE_MONEY_CHANGED"}));
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.shown()->target.slots[0]->count, 3u);
}

TEST(TradeFeed, StreamedPlayerNeedsAPlayerGuidInView) {
    TradeApp t;
    constexpr uint64_t kCreature = 0xF130'0000'0101'0001;
    // The creature is in view and has stored fields like a player, so it is its GUID that must
    // rule it out.
    t.spawn(kCreature, quarnel_app::ui_unit::unit_app::unit_pairs(kCreature, false, 10, 10));
    struct Case {
        uint64_t guid;
        bool found;
    };
    // In order: a player in view, the empty GUID, a GUID that nothing in view has, and the
    // creature.
    const Case cases[] = {{kPartner, true}, {0, false}, {0x77, false}, {kCreature, false}};
    auto* index = t.w.res<quarnel_app::net::GuidIndex>();
    auto stores = t.w.query<const quarnel_app::net::ObjectStore&>();
    for (const Case& c : cases) EXPECT_EQ(streamed_player(index, stores, c.guid) != nullptr, c.found) << c.guid;
    // Without an index there is nothing to look the player up in, so even the partner's GUID gives
    // null.
    EXPECT_EQ(streamed_player(nullptr, stores, kPartner), nullptr);
}

}  // namespace
}  // namespace interface_ui_trade_feed_test_file
