// The mailbox's server events: expired mails in the inbox list, which taken mails leave the inbox by
// their type and flags, the send answers and their keys, mail arriving with the mailbox open or
// closed, the letter texts asked once, and what the end of the session keeps.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/tests/interface/ui_mail/mailbox_app.hpp"

namespace interface_ui_mail_net_test_file {

namespace {

using namespace quarnel_app::ui_mail;
using namespace quarnel_app::ui_mail::mailbox_app;

// Server events are delivered to a fresh MailboxApp through the handler registry, and the tests
// then look at the inbox state, the countdown state and the commands that went out. Reading the
// commands empties the channel, so a check on them covers just what was sent since the previous
// read, and opening the mailbox discards whatever that sent. Handlers act at once on delivery,
// while world entries and the walking distance need a frame of the app before their effect shows.
// Several outcomes depend on whether a mailbox is open, which is why some cases run both ways.
TEST(MailNet, ExpiredMailsLeaveTheListAndAreDeletedOnlyWhileTheMailboxIsOpen) {
    // Zero, negative and NaN days count as expired, while 0.01 is still alive. NaN compares false
    // with everything, so a plain "days <= 0" check would keep mail 4.
    const std::vector<MailListEntry> mails = {letter(1, 0, 0, 0.0f), letter(2, 0, 0, 2.5f), letter(3, 0, 0, -1.0f),
                                              letter(4, 0, 0, std::numeric_limits<float>::quiet_NaN()),
                                              letter(5, 0, 0, 0.01f)};
    MailboxApp open;
    // Mail 9 is missing from the list that follows, so it would show up in the ids if the list
    // were merged instead of replacing the inbox.
    open.open({letter(9)});
    open.list(mails);
    EXPECT_EQ(open.ids(), (std::vector<uint32_t>{2, 5})) << "the list replaces the inbox, in the server's order";
    EXPECT_EQ(open.sent(), (Sent{mail_cmd("MailDelete", 1), mail_cmd("MailDelete", 3), mail_cmd("MailDelete", 4)}));

    MailboxApp closed;
    closed.list(mails);
    EXPECT_EQ(closed.ids(), (std::vector<uint32_t>{2, 5})) << "a closed mailbox still keeps the list";
    EXPECT_TRUE(closed.sent().empty());
}

TEST(MailNet, TakenMailsLeaveTheInboxByTheirTypeFlagsAndWhatIsLeftInThem) {
    struct Case {
        const char* what;
        MailListEntry mail;
        uint32_t action;
        bool removed;
    };
    // The same letter without the flag is the second row and stays, so the flag alone makes the
    // difference here.
    MailListEntry flagged = letter(20, 500, 7);
    flagged.flags = kMailDeleteWhenEmptied;
    MailListEntry letter_with_item = letter(20, 0, 7);
    letter_with_item.item = quarnel_protocol::messages::mail::MailItem{.entry = 6948};
    // Differs from letter_with_item only in having no text id. That is enough for it to go once
    // its item is taken, whereas a player's letter without text stays after its money is taken.
    MailListEntry parcel = letter(20, 0, 0);
    parcel.item = quarnel_protocol::messages::mail::MailItem{.entry = 6948};
    MailListEntry parcel_with_money = parcel;
    parcel_with_money.money = 40;
    const std::vector<Case> cases = {
        {"money of a mail flagged to go once emptied", flagged, kActionMoneyTaken, true},
        {"money of a player's letter with text", letter(20, 500, 7), kActionMoneyTaken, false},
        {"money of a player's letter without text", letter(20, 500, 0), kActionMoneyTaken, false},
        {"money of an auction mail without an item", auction_mail(20, 500, false), kActionMoneyTaken, true},
        {"money of an auction mail still holding its item", auction_mail(20, 500, true), kActionMoneyTaken, false},
        {"item of an auction mail without money", auction_mail(20, 0, true), kActionItemTaken, true},
        {"item of an auction mail with money left", auction_mail(20, 90, true), kActionItemTaken, false},
        {"item of a player's letter with text", letter_with_item, kActionItemTaken, false},
        {"item of a parcel without text", parcel, kActionItemTaken, true},
        {"item of a parcel with money left", parcel_with_money, kActionItemTaken, false},
    };
    for (const Case& c : cases) {
        MailboxApp t;
        // The mail under test sits between two others, so its removal must report position 2 and
        // leave both neighbours in order.
        t.open({letter(10), c.mail, letter(30)});
        t.result(20, c.action, 0);
        // After a removal position 2 holds mail 30, so this pointer tells something about mail 20
        // only in the branch where the mail stays.
        const MailListEntry* at2 = t.mail().at(2);
        if (c.removed) {
            EXPECT_EQ(t.ids(), (std::vector<uint32_t>{10, 30})) << c.what;
            EXPECT_EQ(t.mail().removed, (std::vector<uint32_t>{2})) << c.what << ": the 1-based position";
            // The delete comes before the inbox request, and the comparison holds that order.
            EXPECT_EQ(t.sent(), (Sent{mail_cmd("MailDelete", 20), list_cmd()})) << c.what;
        } else {
            ASSERT_TRUE(at2) << c.what;
            EXPECT_EQ(at2->id, 20u) << c.what;
            // Just the part named by the action is checked as emptied; an auction mail with 500
            // money and an item stays because the item is still in it.
            if (c.action == kActionMoneyTaken) EXPECT_EQ(at2->money, 0u) << c.what;
            else EXPECT_FALSE(at2->item) << c.what;
            EXPECT_TRUE(t.mail().removed.empty()) << c.what;
            EXPECT_EQ(t.sent(), Sent{list_cmd()}) << c.what;
        }
    }

    // With the mailbox closed the mail still leaves the list, but nothing goes to the server.
    MailboxApp t;
    t.mail().mails = {auction_mail(20, 0, true)};
    t.result(20, kActionItemTaken, 0);
    EXPECT_TRUE(t.mail().mails.empty());
    EXPECT_EQ(t.mail().removed, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(t.sent().empty());
}

TEST(MailNet, SendAnswersQueueOutcomesAndInboxRefusalsQueueTheirKeys) {
    struct Case {
        uint32_t error;
        std::string_view key;
    };
    // Codes without a key of their own, such as 13, 16 and the largest value, fall back to the
    // database error. Code 1 is left out because it takes the equip error path further down.
    const std::vector<Case> keys = {{2, "ERR_MAIL_TO_SELF"},          {3, "ERR_NOT_ENOUGH_MONEY"},
                                    {4, "ERR_MAIL_TARGET_NOT_FOUND"}, {5, "ERR_PLAYER_WRONG_FACTION"},
                                    {6, "ERR_MAIL_DATABASE_ERROR"},   {13, "ERR_MAIL_DATABASE_ERROR"},
                                    {14, "ERR_RESTRICTED_ACCOUNT"},   {15, "ERR_MAIL_REACHED_CAP"},
                                    {16, "ERR_MAIL_DATABASE_ERROR"},  {0xFFFF'FFFF, "ERR_MAIL_DATABASE_ERROR"}};
    for (const Case& c : keys) {
        MailboxApp t;
        t.open({letter(1, 50)});
        // The same code is answered twice, once for a send and once for a take: the key is the
        // same, but the first lands in send_results and the second in action_errors.
        t.result(0, kActionSend, c.error);
        EXPECT_EQ(t.mail().send_results, (std::vector<SendOutcome>{{c.key, false}})) << c.error;
        t.result(1, kActionMoneyTaken, c.error);
        EXPECT_EQ(t.mail().action_errors, (std::vector<std::string_view>{c.key})) << c.error;
        EXPECT_EQ(t.mail().at(1)->money, 50u) << "a refused take leaves the mail as it was";
        EXPECT_TRUE(t.sent().empty()) << c.error << ": a refusal asks for no list";
    }

    MailboxApp t;
    t.open({letter(1, 50)});
    t.result(0, kActionSend, 0);
    t.result(0, kActionSend, 1);
    t.result(0, kActionSend, 1, 23);
    // A refused take with error 1 queues its equip code and nothing else, so three sends give
    // three outcomes while the codes 0, 23 and 50 come from the last two sends and this take.
    t.result(1, kActionItemTaken, 1, 50);
    EXPECT_EQ(t.mail().send_results,
              (std::vector<SendOutcome>{{std::nullopt, true}, {std::nullopt, false}, {std::nullopt, false}}));
    std::vector<uint8_t> codes;
    for (const auto& e : t.w.res<quarnel_app::ui_items::EquipErrors>()->errors) codes.push_back(e.result);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0, 23, 50})) << "an equip error without its code queues code 0";
    EXPECT_TRUE(t.mail().action_errors.empty());
    EXPECT_TRUE(t.sent().empty());

    // Any other action answered without an error, and results for mails no longer listed, refresh the list.
    t.result(1, 4, 0);
    // Mail 77 is not in the inbox, so there is nothing to empty, and mail 1 must keep its 50
    // money.
    t.result(77, kActionMoneyTaken, 0);
    EXPECT_EQ(t.sent(), (Sent{list_cmd(), list_cmd()}));
    EXPECT_EQ(t.mail().at(1)->money, 50u);
}

TEST(MailNet, MailArrivingWithTheMailboxOpenAsksForTheInboxAndClosedMovesTheCountdown) {
    MailboxApp t;
    t.open();
    t.deliver(K::ReceivedMail, msg::mail::ReceivedMail{0.0f});
    EXPECT_EQ(t.sent(), Sent{list_cmd()});
    // The arrival is remembered for when the mailbox closes, while the countdown stays unknown
    // even though the delay was zero.
    EXPECT_TRUE(t.pending_mail().requery_on_close);
    EXPECT_EQ(t.pending_mail().next_mail_in, pending::kUnknown) << "the open mailbox shows the mail itself";

    struct Step {
        float delay;
        float next;
        bool changed;
    };
    // Closed: (about) zero means mail waits now and is announced; a later delay only moves an unknown
    // or later countdown earlier, silently.
    const std::vector<Step> steps = {{3600.0f, 3600.0f, false}, {7200.0f, 3600.0f, false}, {1800.0f, 1800.0f, false},
                                     {1e-8f, 1e-8f, true},      {0.0f, 0.0f, true}};
    // One app takes all the steps, so each row builds on the countdown the row before left: 3600
    // replaces unknown, 7200 is later and ignored, 1800 is earlier and taken. 1e-8 is stored as it
    // came but already counts as mail waiting.
    MailboxApp c;
    for (const Step& s : steps) {
        c.deliver(K::ReceivedMail, msg::mail::ReceivedMail{s.delay});
        EXPECT_EQ(c.pending_mail().next_mail_in, s.next) << s.delay;
        // Reading the flag also clears it, so each step sees only its own announcement.
        EXPECT_EQ(std::exchange(c.pending_mail().changed, false), s.changed) << s.delay;
    }
    EXPECT_TRUE(c.pending_mail().has_new_mail());
    EXPECT_TRUE(c.sent().empty());
    EXPECT_FALSE(c.pending_mail().requery_on_close);
}

TEST(MailNet, TheNextMailTimeIsTakenAsSentAndAnnounced) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float sent;
        float next;
    };
    // A negative time is kept as sent, even one other than kUnknown; only NaN and infinity are
    // turned into kUnknown.
    for (const Case& c : std::vector<Case>{{0.0f, 0.0f}, {-86400.0f, -86400.0f}, {90.5f, 90.5f},
                                           {nan, pending::kUnknown}, {inf, pending::kUnknown}}) {
        MailboxApp t;
        // The message carries the float as its raw 32 bits, so a bit cast is needed; a numeric
        // conversion would change 90.5 and could not carry NaN.
        t.deliver(K::NextMailTime, msg::QueryNextMailTime{std::bit_cast<uint32_t>(c.sent)});
        EXPECT_EQ(t.pending_mail().next_mail_in, c.next) << c.sent;
        EXPECT_TRUE(t.pending_mail().changed) << c.sent;
    }

    // A value that is no number of seconds is not taken from a mail arriving either.
    MailboxApp t;
    // A stored NaN would compare false with any later delay and could block it, so the 600 being
    // taken next shows that the countdown was still unknown.
    t.deliver(K::ReceivedMail, msg::mail::ReceivedMail{nan});
    t.deliver(K::ReceivedMail, msg::mail::ReceivedMail{600.0f});
    EXPECT_EQ(t.pending_mail().next_mail_in, 600.0f);
}

TEST(MailNet, LetterTextsAreAskedOnceAndAskedAgainAfterAWorldLogin) {
    MailboxApp t;
    t.open();
    // A reference into the live mailbox state, so the checks below see what the login and the
    // server's answer change in it.
    const auto& texts = t.mail().texts;
    EXPECT_FALSE(texts.feed_item_text(40, &*t.w.res_mut<qnet::NetCommands>(), 3));
    // False means the text is not there yet. The second look finds text 40 already pending and
    // sends nothing, hence the single query below.
    EXPECT_FALSE(texts.feed_item_text(40, &*t.w.res_mut<qnet::NetCommands>(), 3));
    EXPECT_EQ(t.sent(), Sent{"ItemTextQuery { text_id: 40, mail_id: 3 }"});

    // A world login forgets the ask; the next look asks again.
    t.w.res_mut<engine::Messages<qnet::EnteredWorldMessage>>()->write(qnet::EnteredWorldMessage{});
    // The message takes effect when a frame runs, so without this update the ask would still count
    // as pending.
    t.app.update();
    Sent after = t.sent();
    EXPECT_EQ(after, Sent{"QueryNextMailTime"}) << "the world entry also asks for the next mail time";
    EXPECT_FALSE(texts.feed_item_text(40, &*t.w.res_mut<qnet::NetCommands>(), 3));
    EXPECT_EQ(t.sent(), Sent{"ItemTextQuery { text_id: 40, mail_id: 3 }"});

    t.deliver(K::MailItemText, msg::mail::ItemTextQueryResponse{40, "Dear $N,"});
    ASSERT_TRUE(texts.cache.get(40));
    EXPECT_EQ(*texts.cache.get(40), "Dear $N,");
    EXPECT_FALSE(texts.cache.is_pending(40));
    // A cached text is answered without the command channel, so a null one is fine here.
    EXPECT_TRUE(texts.feed_item_text(40, nullptr, 3));
}

TEST(MailNet, AWorldEntryForgetsTheCountdownAndAsksForTheNextMailTimeOnce) {
    MailboxApp t;
    // Zero would mean mail is waiting, so the check for kUnknown below proves that the entry
    // cleared it.
    t.pending_mail().next_mail_in = 0.0f;
    auto& entered = *t.w.res_mut<engine::Messages<qnet::EnteredWorldMessage>>();
    entered.write(qnet::EnteredWorldMessage{});
    // Two entries within one frame must still give a single query.
    entered.write(qnet::EnteredWorldMessage{});
    t.app.update();
    EXPECT_EQ(t.sent(), Sent{"QueryNextMailTime"});
    EXPECT_EQ(t.pending_mail().next_mail_in, pending::kUnknown);
    t.app.update();
    EXPECT_TRUE(t.sent().empty()) << "nothing more without another entry";
}

TEST(MailNet, TheSessionsEndClosesTheMailboxAndForgetsTheCountdownButKeepsRemovalsForTheFeed) {
    MailboxApp t;
    t.open({letter(1), auction_mail(2, 0, true)});
    t.mail().last_list_at = 5.0;
    // Taking the item empties this auction mail, so it leaves the inbox and puts its position, 2,
    // into removed. Together with the refusals and the text below, this gives the session's end
    // something to clear in each queue.
    t.result(2, kActionItemTaken, 0);
    t.result(0, kActionSend, 2);
    t.result(1, kActionMoneyTaken, 3);
    t.deliver(K::MailItemText, msg::mail::ItemTextQueryResponse{40, "text"});
    // Each value differs from its reset state, so the checks on the countdown at the end cannot
    // pass by default.
    t.pending_mail() = {12.0f, true, true};
    t.end_session();
    const MailOpen& m = t.mail();
    EXPECT_FALSE(m.npc);
    EXPECT_FALSE(m.last_list_at);
    EXPECT_FALSE(m.shown);
    EXPECT_TRUE(m.mails.empty());
    EXPECT_TRUE(m.send_results.empty());
    EXPECT_TRUE(m.action_errors.empty());
    EXPECT_FALSE(m.texts.cache.get(40));
    // Positions of removed mails outlast the session, unlike the inbox and the other queues, so
    // the feed can still pass them on.
    EXPECT_EQ(m.removed, (std::vector<uint32_t>{2}));
    EXPECT_EQ(t.pending_mail().next_mail_in, pending::kUnknown);
    EXPECT_FALSE(t.pending_mail().requery_on_close);
    EXPECT_FALSE(t.pending_mail().changed);
}

TEST(MailNet, UsingAnotherMailboxStartsAnEmptyInboxAndWalkingAwayClosesIt) {
    MailboxApp t;
    t.open({letter(1)});
    t.mail().last_list_at = 3.0;
    // Hidden by hand, so the click on the same mailbox has to show it again while leaving its
    // inbox and last list time alone.
    t.mail().shown = false;
    t.mail().click(kMailbox);
    EXPECT_EQ(t.ids(), (std::vector<uint32_t>{1})) << "the same mailbox keeps its inbox";
    EXPECT_EQ(t.mail().last_list_at, std::optional(3.0));
    EXPECT_TRUE(t.mail().shown);
    t.mail().click(kOtherMailbox);
    EXPECT_TRUE(t.mail().mails.empty());
    EXPECT_FALSE(t.mail().last_list_at) << "the first check at another mailbox goes out at once";
    EXPECT_EQ(t.mail().npc, std::optional(kOtherMailbox));
    EXPECT_TRUE(t.sent().empty()) << "a click sends nothing";

    // The mailbox object 5 yards away keeps it open; at 6 yards the mailbox closes on the client.
    const auto me = t.spawn(kMe, quarnel_app::ui_unit::unit_app::unit_pairs(kMe, true, 100, 10), true);
    t.w.insert(me, engine::Transform::from_translation({0.0f, 0.0f, 0.0f}));
    const auto box = t.w.spawn(qnet::Guid{kOtherMailbox}, engine::Transform::from_translation({5.0f, 0.0f, 0.0f}));
    // The mailbox is known by guid, so the spawned entity is entered in the index by hand to link
    // that guid to a position.
    t.w.res_mut<qnet::GuidIndex>()->map[kOtherMailbox] = box;
    // The click on the other mailbox emptied the inbox, so it is filled again to make the empty
    // check after walking away mean something.
    t.mail().mails = {letter(3)};
    t.app.update();
    EXPECT_EQ(t.mail().npc, std::optional(kOtherMailbox));
    // Only the box is moved; the player stays at the origin, so the distance grows from 5 to 6
    // yards.
    t.w.get_mut<engine::Transform>(box)->translation = {6.0f, 0.0f, 0.0f};
    t.app.update();
    EXPECT_FALSE(t.mail().npc);
    EXPECT_TRUE(t.mail().mails.empty());
    EXPECT_TRUE(t.sent().empty()) << "walking away tells the server nothing";
}

}  // namespace
}  // namespace interface_ui_mail_net_test_file
