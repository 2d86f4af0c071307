// The inbox functions: the readers' answers and defaults, the letters read, and the requests on
// letters with the copy of the letter each one names.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/mail/state.hpp"

#include "mail_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using mail::MailInboxRow;
using mail::MailInvoice;
using mail::MailState;

// Four letters: a plain one without an item, one with an item, a game master's with an item, an
// auction invoice.
MailState four_letters() {
    // The package icon is set although the letter has no item, so the header must hide it for that
    // reason and not because it is missing.
    MailInboxRow plain{.subject = "Hello", .stationery_texture = "Plain", .package_icon = "Box",
                       .inbox_icon = "Interface\\Icons\\INV_Misc_Note_01", .sender = "Bo", .body = "Hi there",
                       .money = 120, .days_left = 2.5f, .was_read = true, .can_reply = true, .is_takeable = true,
                       .can_delete = true};
    // The item count is 0 on purpose: GetInboxItem must raise it to 1, while the header shows it
    // as nil. Sender and body are left unset to test their defaults.
    MailInboxRow parcel{.subject = "Parcel", .stationery_texture = "Wood", .package_icon = "Crate",
                        .item_name = "Dagger", .item_icon = "Icon\\Dagger", .item_quality = 2, .cod = 75,
                        .days_left = 29.0f, .item_count = 0, .item_id = 901};
    // This letter has an item and a package icon, so only its game master flag can explain why the
    // header hides the icon.
    MailInboxRow gm{.subject = "Notice", .stationery_texture = "GM", .package_icon = "Gift",
                    .inbox_icon = "Interface\\Icons\\Mail_GMIcon", .item_name = "Token", .item_count = 3,
                    .item_id = 902, .was_returned = true, .text_created = true, .is_gm = true};
    // The body is filled so that GetInboxText can be seen to hold it back for an invoice.
    MailInboxRow invoice{.subject = "Sold", .stationery_texture = "AH", .body = "never shown",
                         .invoice = MailInvoice{.item_name = "Ore", .player_name = "Cy", .bid = 10, .buyout = 20,
                                                .deposit = 3, .consignment = 1, .is_seller = true},
                         .is_invoice = true};
    // The order gives the script its indices from 1 to 4; in the C++ list the invoice is therefore
    // element 3.
    return MailState{.inbox = {plain, parcel, gm, invoice}};
}

TEST(MailInbox, ReadersAnswerTheStoredLetters) {
    MailHost h;
    h.host.set_mail(four_letters());
    struct Case {
        const char* expression;
        const char* want;
    };
    // The header values are, in order: package icon, inbox icon, sender, subject, money, cash on
    // delivery, days left, item count, then the marks for read, returned, text created, can reply
    // and game master. A false mark reads nil, but an amount of zero reads 0.
    const Case cases[] = {
        {"GetInboxNumItems()", "4"},
        // A letter without an item shows no package icon; its empty stack reads nil.
        {"GetInboxHeaderInfo(1)", "nil,Interface\\Icons\\INV_Misc_Note_01,Bo,Hello,120,0,2.5,nil,1,nil,nil,1,nil"},
        {"GetInboxHeaderInfo(2)", "Crate,nil,nil,Parcel,0,75,29,nil,nil,nil,nil,nil,nil"},
        // A game master's letter hides its package but still counts its stack.
        {"GetInboxHeaderInfo(3)", "nil,Interface\\Icons\\Mail_GMIcon,nil,Notice,0,0,0,3,nil,1,1,nil,1"},
        {"GetInboxText(1)", "Hi there,Plain,1,nil"},
        {"GetInboxText(2)", ",Wood,nil,nil"},  // no body yet: the empty text
        {"GetInboxText(4)", "nil,AH,nil,1"},   // an invoice hides its body
        {"GetInboxInvoiceInfo(4)", "seller,Ore,Cy,10,20,3,1"},
        {"GetInboxInvoiceInfo(1)", "nil,nil,nil,0,0,0,0"},
        {"GetInboxItem(2)", "Dagger,Icon\\Dagger,1,2,1"},  // a stack of 0 counts as 1
        {"GetInboxItem(3)", "Token,nil,3,0,1"},
        {"GetInboxItem(1)", "nil,nil,0,0,nil"},
        {"InboxItemCanDelete(1)", "1"},
        {"InboxItemCanDelete(2)", "nil"},
        {"InboxItemCanDelete(5)", "nil"},
        {"GetInboxHeaderInfo(2.0)", "Crate,nil,nil,Parcel,0,75,29,nil,nil,nil,nil,nil,nil"},
        {"GetInboxHeaderInfo(2.9)", "error: runtime error: bad argument #1 (number has no integer representation)"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.results(c.expression), c.want) << c.expression;

    // A buyer's invoice, and an item the player cannot use.
    MailState changed = four_letters();
    // Only the first value changes, from seller to buyer; the names and amounts stay the same.
    changed.inbox[3].invoice->is_seller = false;
    h.host.set_mail(changed);
    EXPECT_EQ(h.results("GetInboxInvoiceInfo(4)"), "buyer,Ore,Cy,10,20,3,1");
    h.host.set_player_req_state(item_stats::PlayerReqState{.level = 10});
    // The template is found by the parcel's item id 901. Its level 60 is above the player's 10, so
    // the last value turns nil. Before, with no template stored, the same item answered 1.
    h.host.set_item_template(901, item_stats::ItemTemplateView{.required_level = 60});
    EXPECT_EQ(h.results("GetInboxItem(2)"), "Dagger,Icon\\Dagger,1,2,nil");
}

TEST(MailInbox, MissingLettersAnswerTheDefaults) {
    MailHost h;
    struct Reader {
        const char* call;  // % stands for the index
        const char* want;
        size_t count;
    };
    // The count is checked apart from the text because it differs by function: a missing letter
    // makes the header answer a single nil instead of its thirteen values, while the invoice and
    // item readers keep their full width.
    const Reader readers[] = {
        {"GetInboxHeaderInfo(%)", "nil", 1},           {"GetInboxText(%)", "nil", 1},
        {"GetInboxInvoiceInfo(%)", "nil,nil,nil,0,0,0,0", 7}, {"GetInboxItem(%)", "nil,nil,0,0,nil", 5},
        {"InboxItemCanDelete(%)", "nil", 1},
    };
    auto expect_defaults = [&](std::initializer_list<const char*> indices) {
        for (const char* index : indices) {
            for (const Reader& reader : readers) {
                std::string call = reader.call;
                call.replace(call.find('%'), 1, index);
                EXPECT_EQ(h.results(call), reader.want) << call;
                EXPECT_EQ(*h.host.arity(call), reader.count) << call;
            }
        }
    };
    EXPECT_EQ(h.results("GetInboxNumItems()"), "0");
    expect_defaults({"0", "1", "5"});  // no mailbox
    h.host.set_mail(four_letters());
    // Index 1 is left out because that letter now exists; 5 is the first index past the four.
    expect_defaults({"0", "5"});
    // GetInboxText ran for each missing index, and none of them may be reported as a letter that
    // was read.
    EXPECT_TRUE(h.host.take_mail_opens().empty());
}

TEST(MailInbox, ReadLettersAreListedOnceUntilTaken) {
    MailHost h;
    h.host.set_mail(four_letters());
    // Only GetInboxText marks a letter as read, so the header call for 3 adds nothing, and neither
    // do 9 and 0, which name no letter. The list keeps the order of first reading, 2 before 1.
    h.run("GetInboxText(2) GetInboxText(2) GetInboxText(2) GetInboxText(9) GetInboxText(0) GetInboxText(1) "
          "GetInboxHeaderInfo(3)");
    EXPECT_EQ(h.host.take_mail_opens(), (std::vector<uint32_t>{2, 1}));
    // Taking the list also forgets which letters were in it, so reading letter 2 again lists it
    // again.
    h.run("GetInboxText(2)");
    EXPECT_EQ(h.host.take_mail_opens(), (std::vector<uint32_t>{2}));
    EXPECT_TRUE(h.host.take_mail_opens().empty());
}

TEST(MailInbox, RequestsKeepEveryCallsIndex) {
    MailHost h;
    h.host.set_mail(four_letters());
    // Requests are queued without looking at the inbox: 0 and 7 name no letter and are kept.
    // Repeated calls are kept too, unlike the letters read, and the text '2' is converted to a
    // number.
    h.run("TakeInboxItem(3) TakeInboxItem(3) TakeInboxMoney(1) DeleteInboxItem(0) ReturnInboxItem(2) "
          "TakeInboxTextItem(7) TakeInboxItem('2')");
    EXPECT_EQ(h.host.take_mail_take_items(), (std::vector<uint32_t>{3, 3, 2}));
    EXPECT_EQ(h.host.take_mail_take_money(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(h.host.take_mail_deletes(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(h.host.take_mail_returns(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(h.host.take_mail_take_texts(), (std::vector<uint32_t>{7}));
    EXPECT_TRUE(h.host.take_mail_take_items().empty());
    EXPECT_TRUE(h.host.take_mail_deletes().empty());

    // Without a mailbox the requests are still queued.
    h.host.set_mail(std::nullopt);
    h.run("TakeInboxMoney(1)");
    EXPECT_EQ(h.host.take_mail_take_money(), (std::vector<uint32_t>{1}));
}

TEST(MailInbox, FlagsAreTakenOnce) {
    MailHost h;
    EXPECT_EQ(h.results("HasNewMail()"), "nil");
    h.host.set_has_new_mail(true);
    EXPECT_EQ(h.results("HasNewMail()"), "1");
    EXPECT_FALSE(h.host.take_mail_close());
    // The two CloseMail calls set one flag and are not counted, so a single take uses up both.
    h.run("CloseMail() CloseMail() CheckInbox()");
    EXPECT_TRUE(h.host.take_mail_close());
    EXPECT_FALSE(h.host.take_mail_close());
    EXPECT_TRUE(h.host.take_mail_check_inbox());
    EXPECT_FALSE(h.host.take_mail_check_inbox());
    EXPECT_EQ(h.results("HasNewMail()"), "1");  // kept until stored otherwise
}

TEST(MailInbox, BadIndicesRaiseTheConversionError) {
    MailHost h;
    h.host.set_mail(four_letters());
    // The index must fit in 32 bits without a sign: -1 and 4294967296 raise an error here, whereas
    // GetPackageInfo keeps the low 32 bits.
    const char* calls[] = {"GetInboxHeaderInfo()", "GetInboxText(-1)", "GetInboxItem('x')", "InboxItemCanDelete({})",
                           "GetInboxInvoiceInfo(nil)", "TakeInboxItem()", "DeleteInboxItem(-1)",
                           "ReturnInboxItem(4294967296)", "TakeInboxTextItem('two')"};
    // Only the common beginning is compared, because the reason in the brackets differs from call
    // to call.
    for (const char* call : calls) EXPECT_NE(h.error_of(call).find("bad argument #1 ("), std::string::npos) << call;
    // The error comes before anything is stored, so a bad index leaves no letter marked as read
    // and no request waiting.
    EXPECT_TRUE(h.host.take_mail_opens().empty());
    EXPECT_TRUE(h.host.take_mail_deletes().empty());
    EXPECT_TRUE(h.host.take_mail_returns().empty());
    EXPECT_TRUE(h.host.take_mail_take_items().empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
