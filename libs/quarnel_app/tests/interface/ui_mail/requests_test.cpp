// The mailbox requests: the inbox check at most once a minute of engine time, reading letters, the
// inbox actions by position, sending with and without an attachment, closing, and what a closed
// mailbox takes and leaves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/tests/interface/ui_mail/mailbox_app.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_mail_requests_test_file {

namespace {

using namespace quarnel_app::ui_mail;
using namespace quarnel_app::ui_mail::mailbox_app;
namespace mail_ui = quarnel_ui::script::mail;

// The low word is 0x31 and the high word 0x40000000, so the two halves differ and a swapped or
// dropped word would show in the item GUID that is sent.
constexpr uint64_t kPacked = 0x4000'0000'0000'0031;
constexpr uint16_t kPackField = 532;  // the backpack's first slot, two words per slot


// The literal parts repeat what compose() writes into the panel: receiver Bo, subject Hi, body
// Text and stationery 41. Both must change together, since the tests compare the whole debug text.
std::string send_cmd(uint32_t package, uint64_t item, uint32_t money = 0, uint32_t cod = 0) {
    return fmt::format(
        "SendMail {{ mailbox: {}, receiver: \"Bo\", subject: \"Hi\", body: \"Text\", stationery: 41, package: {}, "
        "item_guid: {}, money: {}, cod: {} }}",
        kMailbox, package, item, money, cod);
}

// The compose panel holding a letter to Bo that SendMail accepted.
void compose(MailboxApp& t, std::optional<std::pair<int64_t, uint32_t>> item, uint32_t package) {
    auto m = t.model();
    m->mail_send = mail_ui::MailTexts{"Bo", "Hi", "Text"};
    m->send_mail_stationery = 41;
    m->send_mail_package = package;
    // Without an item the panel's attachment is left as it was, not cleared, so a test that
    // composes twice has to know what the earlier letter left behind.
    if (item) {
        quarnel_ui::script::cursor::CursorItem c;
        c.bag = item->first;
        c.slot = item->second;
        c.item_id = 6948;
        m->send_mail_item = c;
    }
}

TEST(MailRequests, AnInboxCheckGoesOutAtMostOnceAMinuteOfEngineTime) {
    MailboxApp t;
    t.open();
    struct Step {
        double at;
        bool sent;
    };
    const quarnel_fixtures::DebugLines debug;
    // The minute counts from the last check that was sent. 69 is 59 seconds after 10 and is
    // refused, 70 is exactly 60 after and goes out, 100 is only 30 after 70, and 130.5 is 60.5
    // after it. Were the refused check at 69 to restart the minute, the one at 70 would fail.
    for (const Step& s : std::vector<Step>{{10.0, true}, {69.0, false}, {70.0, true}, {100.0, false}, {130.5, true}}) {
        t.at(s.at);
        t.model()->mail_check_inbox = true;
        t.app.update();
        EXPECT_EQ(t.sent(), s.sent ? Sent{list_cmd()} : Sent{}) << "at " << s.at;
        EXPECT_FALSE(t.model()->mail_check_inbox) << "a throttled check is taken too";
    }
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_mail:"), 0u) << "a throttled check is dropped silently";

    // Another mailbox: its first check goes out at once.
    t.open({}, kOtherMailbox);
    // The test has not moved the clock on from 130.5, so this check only passes if the minute does
    // not carry over from the first mailbox.
    t.model()->mail_check_inbox = true;
    t.app.update();
    EXPECT_EQ(t.sent(), Sent{list_cmd(kOtherMailbox)});
}

TEST(MailRequests, ReadingALetterMarksItReadOnceAndAsksItsTextOnce) {
    MailboxApp t;
    MailListEntry read_parcel = letter(2, 0, 0);
    read_parcel.flags = kMailRead;
    t.open({letter(1, 0, 70), read_parcel, letter(3, 0, 71)});
    // Of these positions 0 and 4 lie outside the three letters, and 2 is already read and has text
    // id 0, so it asks for nothing. The second 1 finds the read flag that the first one set within
    // the same drain.
    t.model()->mail_opens = {1, 0, 2, 4, 1};
    t.app.update();
    EXPECT_EQ(t.sent(), (Sent{mail_cmd("MailMarkAsRead", 1), "ItemTextQuery { text_id: 70, mail_id: 1 }"}));
    EXPECT_EQ(t.mail().at(1)->flags & kMailRead, kMailRead) << "marked read before the server confirms";
    EXPECT_TRUE(t.pending_mail().requery_on_close);

    t.model()->mail_opens = {1, 3};
    t.app.update();
    EXPECT_EQ(t.sent(), (Sent{mail_cmd("MailMarkAsRead", 3), "ItemTextQuery { text_id: 71, mail_id: 3 }"}))
        << "the first letter is read and its text asked already";

    // An answered text is not asked again.
    t.deliver(K::MailItemText, msg::mail::ItemTextQueryResponse{71, "Dear you"});
    // Clearing the flag by hand separates the two decisions: the letter counts as unread and is
    // marked again, while text 71 is in the cache and is not queried.
    t.mail().at(3)->flags = 0;
    t.model()->mail_opens = {3};
    t.app.update();
    EXPECT_EQ(t.sent(), Sent{mail_cmd("MailMarkAsRead", 3)});

    // Reading nothing valid does not ask for the next mail time at closing.
    MailboxApp q;
    q.open({letter(1)});
    q.model()->mail_opens = {0, 2};
    q.app.update();
    EXPECT_FALSE(q.pending_mail().requery_on_close);
    EXPECT_TRUE(q.sent().empty());
}

// The lists hold 1-based positions, which become mail ids 5, 6 and 7. The commands leave grouped
// by kind: items, money, deletes, returns, then letter texts.
TEST(MailRequests, InboxActionsGoOutForTheMailAtEachValidPosition) {
    MailboxApp t;
    t.open({letter(5), letter(6), letter(7)});
    {
        // The block ends the model handle before update() runs, so none is held while the requests
        // take the lists.
        auto m = t.model();
        // With three letters, 0 and 4 name no mail and are skipped without stopping the valid
        // position 1.
        m->mail_take_items = {1, 0, 4};
        m->mail_take_money = {2};
        // Repeats are not merged here, unlike repeated opens: position 3 twice gives two
        // MailDelete commands for mail 7.
        m->mail_deletes = {3, 3};
        m->mail_returns = {1};
        m->mail_take_texts = {2};
    }
    t.app.update();
    EXPECT_EQ(t.sent(), (Sent{mail_cmd("MailTakeItem", 5), mail_cmd("MailTakeMoney", 6), mail_cmd("MailDelete", 7),
                              mail_cmd("MailDelete", 7), mail_cmd("MailReturnToSender", 5),
                              mail_cmd("MailCreateTextItem", 6)}));
    EXPECT_EQ(t.ids(), (std::vector<uint32_t>{5, 6, 7})) << "the inbox changes only on the server's answers";
}

// Rows 5, 6, 7, 8 were shown and 6 has gone, which leaves 5, 7, 8. Position 3 must still mean mail
// 7, although the shorter list has 8 there; position 2 yields nothing and position 4 yields 8.
TEST(MailRequests, PositionsTheInterfaceWasShownAreReadPastMailsRemovedSince) {
    MailboxApp t;
    t.open({letter(5), auction_mail(6, 0, true), letter(7), letter(8)});
    // The interface was shown four rows; the second leaves before its requests are drained and
    // before the feed has shown the interface that it left.
    t.result(6, kActionItemTaken, 0);
    (void)t.sent();
    {
        auto m = t.model();
        m->mail_deletes = {3};
        m->mail_take_money = {2};
        m->mail_opens = {4};
    }
    // Only the requests run. A full update would also run the feed, which could give the interface
    // the shorter list and so change what the positions mean.
    t.run_drain();
    EXPECT_EQ(t.sent(), (Sent{mail_cmd("MailMarkAsRead", 8), mail_cmd("MailDelete", 7)}))
        << "the third row shown is mail 7, the second one shown is gone";
}

TEST(MailRequests, SendingTakesTheAttachmentFromTheBagsOrRefusesWhenItIsGone) {
    MailboxApp t;
    t.open();
    auto pairs = quarnel_app::ui_unit::unit_app::unit_pairs(kMe, true, 100, 10);
    // Slot 2 starts at 532 + 2 * (2 - 1) = 534, so the low word goes to field 534 and the high
    // word to 535. Fields 532 and 533 stay unset, which makes slot 1 the empty one used further
    // down.
    pairs = quarnel_app::ui_unit::unit_app::with(pairs, kPackField + 2, uint32_t(kPacked));
    pairs = quarnel_app::ui_unit::unit_app::with(pairs, kPackField + 3, uint32_t(kPacked >> 32));
    t.spawn(kMe, pairs, true);
    // The mailbox is shown (which empties the compose panel) before the player writes a letter.
    t.app.update();
    EXPECT_TRUE(t.sent().empty());

    // The panel asks for package 3, yet the expected command carries 0, because wrapping counts
    // only together with an attached item.
    compose(t, std::nullopt, 3);
    t.app.update();
    EXPECT_EQ(t.sent(), Sent{send_cmd(0, 0)}) << "no attachment: no gift wrapping either";

    compose(t, std::pair{int64_t(0), uint32_t(2)}, 3);
    t.app.update();
    EXPECT_EQ(t.sent(), Sent{send_cmd(3, kPacked)}) << "backpack slot 2 (1-based) holds the item";
    EXPECT_TRUE(t.model()->send_mail_item) << "the compose panel is reset by the server's answer, not here";

    // Slot 1 holds no GUID although the panel still names an item there. The whole letter is held
    // back, rather than sent without its attachment.
    compose(t, std::pair{int64_t(0), uint32_t(1)}, 3);
    t.app.update();
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(t.mail().action_errors, (std::vector<std::string_view>{"ERR_ITEM_NOT_FOUND"}));
    EXPECT_FALSE(t.model()->send_mail_item) << "the vanished attachment leaves the compose panel";
    EXPECT_EQ(t.mail().send_results, (std::vector<SendOutcome>{{std::nullopt, false}}))
        << "the letter not sent is answered as failed, so the compose panel stops waiting";
}

// The first drain starts with an open mailbox and closes it; the second starts closed. Comparing
// the two shows which requests are used up without effect and which are kept.
TEST(MailRequests, AClosedMailboxTakesOnlyTheCloseCheckReadAndSendRequests) {
    MailboxApp t;
    t.open({letter(5, 30)});
    // These values are planted so that the close has something to clear: the check time and the
    // send results go, the removal stays.
    t.mail().last_list_at = 1.0;
    t.mail().send_results = {{std::nullopt, true}};
    t.mail().removed = {4};
    t.model()->mail_close = true;
    // The delete is queued after the close flag but still resolves position 1 to mail 5, so the
    // drain handles inbox actions before it empties the inbox.
    t.model()->mail_deletes = {1};
    // The requests on their own: the feed, which takes the removals, has not run since.
    t.run_drain();
    EXPECT_FALSE(t.mail().npc);
    EXPECT_TRUE(t.mail().mails.empty());
    EXPECT_FALSE(t.mail().last_list_at);
    EXPECT_TRUE(t.mail().send_results.empty());
    EXPECT_EQ(t.mail().removed, (std::vector<uint32_t>{4})) << "removals stay for the feed";
    EXPECT_EQ(t.sent(), Sent{mail_cmd("MailDelete", 5)}) << "requests queued before the close still go out";
    (void)t.events();
    EXPECT_EQ(quarnel_app::ui_unit::unit_app::only(t.frame(), {"CLOSE_INBOX_ITEM"}),
              std::vector<std::string>{"CLOSE_INBOX_ITEM 4"})
        << "the next frame shows the kept removal";

    {
        auto m = t.model();
        m->mail_check_inbox = true;
        m->mail_opens = {1};
        m->mail_take_money = {1};
        m->mail_close = true;
    }
    // No attachment and no package, so nothing but the closed mailbox can keep this letter from
    // going out.
    compose(t, std::nullopt, 0);
    t.run_drain();
    EXPECT_TRUE(t.sent().empty());
    auto m = t.model();
    EXPECT_FALSE(m->mail_check_inbox);
    EXPECT_TRUE(m->mail_opens.empty());
    EXPECT_FALSE(m->mail_send);
    EXPECT_FALSE(m->mail_close);
    EXPECT_EQ(m->mail_take_money.size(), 1u) << "inbox actions wait while the mailbox is closed";
}

// The check sits in the model of an interface that is then dropped. The update must cope with
// having no model to read, and must not treat the loss of the interface as closing the mailbox.
TEST(MailRequests, WithoutAnInterfaceNothingIsTaken) {
    MailboxApp t;
    t.open({letter(5)});
    t.model()->mail_check_inbox = true;
    quarnel_app::ui_script::drop_installed(t.w);
    t.app.update();
    EXPECT_TRUE(t.sent().empty());
    EXPECT_TRUE(t.mail().npc);
}

}  // namespace
}  // namespace interface_ui_mail_requests_test_file
