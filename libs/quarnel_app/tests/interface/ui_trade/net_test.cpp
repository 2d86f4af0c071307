// The trade's server events: each status's line and state change, the window contents of either
// side, the "BlockTrades" setting and the session's end.
#include "quarnel_app/interface/ui_trade/net.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/tests/interface/ui_trade/trade_app.hpp"

namespace interface_ui_trade_net_test_file {

namespace {

using namespace quarnel_app::ui_trade;
using namespace quarnel_app::ui_trade::trade_app;

// A guid other than kPartner, so a test can tell a pending request apart from the trade's partner.
constexpr uint64_t kStranger = 0x30;

// The player's own request in flight, or a window open with both sides accepted and something offered.
void own_request_in_flight(TradeSession& t) {
    t.begin(kPartner);
    t.initiated = true;
}
// Offers both gold and an item (50 copper, two linen at index 3) so that a test can see which part
// of the offer an event clears. The partner's side of the offer stays empty.
void window_open_and_accepted(TradeSession& t) {
    t.begin(kPartner);
    t.window_open = true;
    t.player_accepted = t.target_accepted = true;
    t.player.gold = 50;
    t.player.slots[3] = trade_item(kLinen, 2);
}

// Runs each refusal code twice, once against the player's own request and once against an open
// window. Both runs end the request state, but an open window outlives the refusal and keeps its
// partner. Busy shows the difference in lines: in flight it leaves one owed line for kPartner,
// with a window open it leaves none.
TEST(TradeStatusEvents, RefusalsShowTheirLineAndGoBackToIdleUnlessTheWindowIsOpen) {
    struct Case {
        uint32_t code;
        std::string_view key;  // empty: no line
        bool owed;             // the line waits for the partner's name
    };
    // Unknown13 has an empty key: it resets the state like the others but shows nothing.
    const Case cases[] = {
        {TradeStatus::Busy, "ERR_PLAYER_BUSY_S", true},          {TradeStatus::Busy2, "ERR_PLAYER_BUSY_S", true},
        {TradeStatus::NoTarget, "ERR_GENERIC_NO_TARGET", false}, {TradeStatus::TargetTooFar, "ERR_TRADE_TOO_FAR", false},
        {TradeStatus::WrongFaction, "ERR_PLAYER_WRONG_FACTION", false}, {TradeStatus::Unknown13, "", false},
        {TradeStatus::IgnoreYou, "ERR_IGNORING_YOU_S", true},   {TradeStatus::YouStunned, "ERR_GENERIC_STUNNED", false},
        {TradeStatus::TargetStunned, "ERR_TARGET_STUNNED", false}, {TradeStatus::YouDead, "ERR_PLAYER_DEAD", false},
        {TradeStatus::TargetDead, "ERR_TRADE_TARGET_DEAD", false}, {TradeStatus::YouLogout, "ERR_LOGGING_OUT", false},
        {TradeStatus::TargetLogout, "ERR_TARGET_LOGGING_OUT", false},
        {TradeStatus::TrialAccount, "ERR_RESTRICTED_ACCOUNT", false},
    };
    for (const Case& c : cases) {
        for (const bool window : {false, true}) {
            TradeApp t;
            if (window) window_open_and_accepted(t.trade());
            else own_request_in_flight(t.trade());
            // A stranger's request is pending as well in both runs, so the check below proves that
            // a refusal drops it even when the window stays open.
            t.trade().request = kStranger;
            t.send(status(c.code));
            const TradeSession& s = t.trade();
            EXPECT_FALSE(s.initiated) << c.code;
            EXPECT_FALSE(s.request) << c.code;
            EXPECT_EQ(s.partner, window ? std::optional(kPartner) : std::nullopt) << c.code;
            EXPECT_EQ(s.window_open, window) << c.code;
            std::vector<UiError> plain;
            // Lines that need no name are shown at once, with or without a window. One that needs
            // a name must not appear here, as it is queued in owed_lines instead.
            if (!c.key.empty() && !c.owed) plain.push_back(UiError{{}, c.key});
            EXPECT_EQ(t.lines(), plain) << c.code;
            // A name-taking line is owed only for the player's own request in flight.
            const bool owed = c.owed && !window;
            // Stops the test on a wrong count, since the checks below index element 0.
            ASSERT_EQ(s.owed_lines.size(), owed ? 1u : 0u) << c.code;
            if (owed) {
                EXPECT_EQ(s.owed_lines[0].key, c.key);
                EXPECT_EQ(s.owed_lines[0].guid, kPartner);
                EXPECT_TRUE(s.owed_lines[0].needs_known_player);
            }
            EXPECT_TRUE(t.sent().empty()) << c.code;
        }
    }
}

// A busy answer owes a line only when the player asked for the trade himself. The first Busy meets
// a stranger's request and drops it silently; Busy2 then arrives with nothing pending at all.
TEST(TradeStatusEvents, BusyForSomeoneElsesRequestOrNoneMakesNoLine) {
    TradeApp t;
    t.send(begin_from(kStranger));
    t.send(status(TradeStatus::Busy));
    EXPECT_TRUE(t.trade().owed_lines.empty());
    EXPECT_TRUE(t.lines().empty());
    EXPECT_FALSE(t.trade().request);
    t.send(status(TradeStatus::Busy2));
    EXPECT_TRUE(t.trade().owed_lines.empty());
}

TEST(TradeStatusEvents, TheWindowOpensAcceptsAndRejects) {
    TradeApp t;
    t.send(begin_from(kStranger));
    t.send(begin_from(kPartner));  // a second request replaces the first
    EXPECT_EQ(t.trade().request, kPartner);
    // BeginTrade only fills request. The answer that turns it into a partner runs in a frame, and
    // none runs here, so the trade is begun by hand.
    t.trade().begin(kPartner);
    t.send(status(TradeStatus::OpenWindow));
    EXPECT_TRUE(t.trade().window_open);
    t.send(status(TradeStatus::Accept));
    EXPECT_TRUE(t.trade().target_accepted);
    // Takes back the acceptance the previous event set; without that Accept first, the check would
    // also pass for a handler that does nothing.
    t.send(status(TradeStatus::Rejected));
    EXPECT_FALSE(t.trade().target_accepted);
    EXPECT_TRUE(t.lines().empty());
    EXPECT_TRUE(t.sent().empty());
}

TEST(TradeStatusEvents, BackToTradeWithdrawsThePlayersAcceptanceWithTheServerOnlyWhenHeHadAccepted) {
    for (const bool accepted : {false, true}) {
        TradeApp t;
        window_open_and_accepted(t.trade());
        // The partner's acceptance stays set in both runs, so its reset is checked apart from the
        // player's. With accepted true the event sends one UnacceptTrade; with false nothing is
        // sent, but both flags still end up false.
        t.trade().player_accepted = accepted;
        t.send(status(TradeStatus::BackToTrade));
        EXPECT_FALSE(t.trade().player_accepted);
        EXPECT_FALSE(t.trade().target_accepted);
        EXPECT_EQ(t.sent(), accepted ? std::vector<std::string>{"UnacceptTrade"} : std::vector<std::string>{});
    }
}

TEST(TradeStatusEvents, CancelCompleteAndCloseEmptyTheWindowButKeepTheOwedLines) {
    struct Case {
        uint32_t code;
        std::vector<UiError> lines;
        bool cancel_pending;
    };
    // Canceled is the one code here that raises cancel_pending. CloseWindow clears the same state
    // without showing a line.
    const Case cases[] = {
        {TradeStatus::Canceled, {UiError{{}, "ERR_TRADE_CANCELLED"}}, true},
        {TradeStatus::Complete, {UiError{{}, "ERR_TRADE_COMPLETE"}}, false},
        {TradeStatus::CloseWindow, {}, false},
    };
    for (const Case& c : cases) {
        TradeApp t;
        window_open_and_accepted(t.trade());
        // Fills fields the helper does not set, so the checks below see them cleared rather than
        // never set.
        t.trade().initiated = true;
        t.trade().target.gold = 9;
        t.trade().owe_named_line(OwedLine{"ERR_PLAYER_BUSY_S", kPartner, true});
        t.send(status(c.code));
        const TradeSession& s = t.trade();
        EXPECT_FALSE(s.partner || s.request || s.window_open || s.initiated || s.player_accepted || s.target_accepted)
            << c.code;
        // Both amounts are unsigned, so the 50 and the 9 must each have become 0.
        EXPECT_EQ(s.player.gold + s.target.gold, 0u);
        EXPECT_FALSE(s.player.slots[3]);
        // The queued line outlives the trade: it carries its own guid, so it can still wait for
        // the name after the partner has been cleared.
        EXPECT_EQ(s.owed_lines.size(), 1u) << c.code;
        EXPECT_EQ(s.cancel_pending, c.cancel_pending) << c.code;
        EXPECT_EQ(t.lines(), c.lines) << c.code;
    }
}

TEST(TradeStatusEvents, OnlyConjuredTakesTheRefusedItemOrTheGoldOutOfTheOffer) {
    struct Case {
        uint8_t slot;
        uint32_t gold;
        bool item_left;
    };
    // Slot 255 stands for the gold: 50 becomes 0 and the linen stays. Slot 3 removes the linen and
    // keeps the gold. Slot 0 is empty, and 7 and 200 lie past the seven shown slots, so these
    // leave the offer as it was, but the line is shown all the same.
    const Case cases[] = {{255, 0, true}, {3, 50, false}, {0, 50, true}, {7, 50, true}, {200, 50, true}};
    for (const Case& c : cases) {
        TradeApp t;
        window_open_and_accepted(t.trade());
        TradeStatus s = status(TradeStatus::OnlyConjured);
        s.slot = c.slot;
        t.send(s);
        EXPECT_EQ(t.trade().player.gold, c.gold) << int(c.slot);
        EXPECT_EQ(t.trade().player.slots[3].has_value(), c.item_left) << int(c.slot);
        EXPECT_TRUE(t.trade().window_open);
        EXPECT_EQ(t.lines(), (std::vector<UiError>{UiError{{}, "ERR_TRADE_WRONG_REALM"}})) << int(c.slot);
    }
}

TEST(TradeStatusEvents, AnUnknownStatusIsLoggedAndChangesNothing) {
    // Unlike a refusal, an unrecognized code must not reset a request in flight or drop a pending
    // one. The largest 32-bit value is included to catch a lookup that indexes by the code.
    for (const uint32_t code : {23u, 99u, 0xFFFF'FFFFu}) {
        TradeApp t;
        own_request_in_flight(t.trade());
        t.trade().request = kStranger;
        t.send(status(code));
        EXPECT_TRUE(t.trade().initiated);
        EXPECT_EQ(t.trade().partner, kPartner);
        EXPECT_EQ(t.trade().request, kStranger);
        EXPECT_TRUE(t.lines().empty());
        EXPECT_TRUE(t.trade().owed_lines.empty());
    }
    TradeStatus s = status(23);
    EXPECT_EQ(net::debug_form(s), "Unknown(23)");
}

TEST(TradeStatusEvents, TheLogShowsTheStatusWithItsFields) {
    struct Case {
        TradeStatus status;
        std::string form;
    };
    TradeStatus close = status(TradeStatus::CloseWindow);
    close.result = 2;
    close.item_limit_category = 5;
    TradeStatus conjured = status(TradeStatus::OnlyConjured);
    conjured.slot = 255;
    // Guids are printed in decimal, so 0x20 reads 32. Busy2 keeps its own name here although it
    // shares its line on screen with Busy.
    const Case cases[] = {
        {begin_from(0x20), "BeginTrade { partner: 32 }"},
        {close, "CloseWindow { result: 2, item_limit_category: 5 }"},
        {conjured, "OnlyConjured { slot: 255 }"},
        {status(TradeStatus::Busy2), "Busy2"},
        {status(TradeStatus::TrialAccount), "TrialAccount"},
    };
    for (const Case& c : cases) EXPECT_EQ(net::debug_form(c.status), c.form);

    TradeApp t;
    // Empties the log so that the last entry comes from the event sent next. Only the end of that
    // entry is compared, which leaves room for text before the level.
    engine::log::clear_recent();
    t.send(begin_from(0x20));
    const auto recent = engine::log::recent();
    ASSERT_FALSE(recent.empty());
    EXPECT_TRUE(recent.back().ends_with("INFO  trade: SMSG_TRADE_STATUS BeginTrade { partner: 32 }")) << recent.back();
}

TEST(TradeWindowEvents, EitherSidesContentsReplaceThatSideAndWithdrawBothAcceptances) {
    for (const bool theirs : {false, true}) {
        TradeApp t;
        window_open_and_accepted(t.trade());
        // The new contents replace the side as a whole, not slot by slot. When the player's own
        // side is sent, the linen at index 3 goes and the sword at index 5 is the one item left.
        t.send(window(theirs, 700, {{5, trade_item(kSword, 1)}}));
        const TradeSession& s = t.trade();
        const TradeSide& changed = theirs ? s.target : s.player;
        const TradeSide& kept = theirs ? s.player : s.target;
        EXPECT_EQ(changed.gold, 700u);
        ASSERT_TRUE(changed.slots[5]);
        EXPECT_EQ(changed.slots[5]->entry, kSword);
        EXPECT_EQ(std::ranges::count_if(changed.slots, [](const auto& x) { return x.has_value(); }), 1);
        // The other side keeps its gold: the player's 50 when the partner's contents came,
        // otherwise the partner's 0.
        EXPECT_EQ(kept.gold, theirs ? 50u : 0u);
        EXPECT_FALSE(s.player_accepted);
        EXPECT_FALSE(s.target_accepted);
    }
}

TEST(TradeSettings, BlockTradesReadsTheValueAsANumberOtherThanZero) {
    struct Case {
        const char* name;
        const char* value;
        bool on;
    };
    // Names match in any letter case and blanks around the number are ignored. 0.5 counts as on,
    // so the value must not be cut to an integer first; 0.0, an empty value and a word that is no
    // number count as off.
    const Case cases[] = {
        {"BlockTrades", "1", true},  {"blocktrades", " 1 ", true}, {"BLOCKTRADES", "0.5", true},
        {"BlockTrades", "-2", true}, {"BlockTrades", "0", false},  {"BlockTrades", "0.0", false},
        {"BlockTrades", "", false},  {"BlockTrades", "yes", false},
    };
    for (const Case& c : cases) {
        TradeApp t;
        // Starts from the opposite value, so a handler that ignores the change fails each case.
        t.w.res_mut<BlockTrades>()->on = !c.on;
        t.w.trigger(quarnel_app::cvars::CvarChanged{c.name, "", c.value});
        EXPECT_EQ(t.w.res<BlockTrades>()->on, c.on) << c.name << " = '" << c.value << "'";
    }
    TradeApp t;
    t.w.res_mut<BlockTrades>()->on = true;
    // Both changes carry 0 and would switch the setting off if the name were matched by prefix or
    // not checked at all.
    t.w.trigger(quarnel_app::cvars::CvarChanged{"BlockTradesX", "", "0"});
    t.w.trigger(quarnel_app::cvars::CvarChanged{"autoLootDefault", "", "0"});
    EXPECT_TRUE(t.w.res<BlockTrades>()->on);
}

// A lost session clears more than a closed window does: the owed lines, which survive a cancelled
// or completed trade, and cancel_pending, which a cancel raises, go too.
TEST(TradeSessionEnd, DisconnectedDropsEverythingTheOwedLinesAndTheCancelIncluded) {
    TradeApp t;
    window_open_and_accepted(t.trade());
    t.trade().owe_named_line(OwedLine{"ERR_PLAYER_BUSY_S", kPartner, true});
    t.trade().cancel_pending = true;
    t.trade().request = kStranger;
    t.send(ev::SessionEvent{K::Disconnected});
    const TradeSession& s = t.trade();
    EXPECT_FALSE(s.partner || s.request || s.window_open || s.cancel_pending || s.player_accepted);
    EXPECT_TRUE(s.owed_lines.empty());
    EXPECT_EQ(s.player.gold, 0u);
    EXPECT_FALSE(s.player.slots[3]);
}

}  // namespace
}  // namespace interface_ui_trade_net_test_file
