// The auction-house mail texts: subjects and letter bodies that read, and the many ways a field can
// be wrong.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_app/interface/ui_mail/invoice.hpp"

namespace interface_ui_mail_invoice_test_file {

namespace {

using namespace quarnel_app::ui_mail::invoice;

// Two tables of texts run through parse_subject and parse_body, and each answer is compared as a
// whole optional, so a refused text must give nullopt rather than a half-filled value. A subject
// is three decimal fields split by colons. A body starts with a hexadecimal number and goes on
// with decimal amounts, whose count depends on the deposit argument. The rows share no state, so
// one can be added or changed without touching the others.
TEST(MailInvoice, SubjectsReadEntryRandomPropertyAndAction) {
    struct Case {
        std::string_view subject;
        std::optional<Subject> want;
    };
    // The accepted rows sit on the limits and the refused ones a step past them: 4294967295 fits
    // the unsigned first field and 4294967296 does not, the signed second field ends at
    // -2147483648 and 2147483647, and the action stops at 5. Blanks around a number and one
    // leading plus are allowed, but a blank inside a number is not.
    const std::vector<Case> cases = {
        {"2589:0:2", Subject{2589, 0, kSold}},
        {"  2589 : -12 :\t2 ", Subject{2589, -12, kSold}},
        {"+2589:+7:+1", Subject{2589, 7, kWon}},
        {"0:0:0", Subject{0, 0, kOutbid}},
        {"4294967295:-2147483648:5", Subject{4294967295u, -2147483648, 5}},
        {"1:2147483647:4", Subject{1, 2147483647, 4}},
        {"2589:0:6", std::nullopt},
        {"2589:0:2:1", std::nullopt},
        {"2589::2", std::nullopt},
        {"2589:0:", std::nullopt},
        {"2589:0", std::nullopt},
        {"", std::nullopt},
        {"2589:0:2:", std::nullopt},
        {"2589:+:2", std::nullopt},
        {"2589:-:2", std::nullopt},
        {"-2589:0:2", std::nullopt},
        {"2589:0:-2", std::nullopt},
        {"2589:+-3:2", std::nullopt},
        {"2589:1 2:2", std::nullopt},
        {"2589:0x1:2", std::nullopt},
        {"25a9:0:2", std::nullopt},
        {"4294967296:0:2", std::nullopt},
        {"1:2147483648:2", std::nullopt},
        {"1:-2147483649:2", std::nullopt},
        {"1:0:99999999999999999999999", std::nullopt},
        {"Sale pending: Linen Cloth", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_subject(c.subject), c.want) << "\"" << c.subject << "\"";
}

TEST(MailInvoice, BodiesReadTheOtherPartyAndTheAmounts) {
    struct Case {
        std::string_view text;
        // Picks the layout: false wants exactly three fields and leaves the last two amounts at 0,
        // true wants exactly five.
        bool deposit;
        std::optional<Body> want;
    };
    // The first field is hexadecimal in either case, without a 0x prefix, and is limited by value
    // rather than length: sixteen f's fit in 64 bits, a 1 followed by sixteen zeros does not, yet
    // a long run of leading zeros still reads as 1.
    const std::vector<Case> cases = {
        {"1f2a:1500:0", false, Body{0x1F2A, 1500, 0, 0, 0}},
        {"1f2a:1500:0", true, std::nullopt},
        {"1F2A:100:200:30:5", true, Body{0x1F2A, 100, 200, 30, 5}},
        {"1F2A:100:200:30:5", false, std::nullopt},
        {" +1f2a : +100 : 200 : 30 : 5 ", true, Body{0x1F2A, 100, 200, 30, 5}},
        {"ffffffffffffffff:0:0", false, Body{0xFFFF'FFFF'FFFF'FFFF, 0, 0, 0, 0}},
        {"0000000000000000001:1:2", false, Body{1, 1, 2, 0, 0}},
        {"1g2a:1500:0", false, std::nullopt},
        {"10000000000000000:1:2", false, std::nullopt},
        {"0x1f2a:1500:0", false, std::nullopt},
        {"-1f2a:1500:0", false, std::nullopt},
        {"1f2a:-1:0", false, std::nullopt},
        {"1f2a:4294967296:0", false, std::nullopt},
        {"1f2a:1500", false, std::nullopt},
        {"1f2a:1500:0:", false, std::nullopt},
        {":1500:0", false, std::nullopt},
        {"1f2a:1500:0:30", true, std::nullopt},
        {"1f2a:1500:0:30:x", true, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_body(c.text, c.deposit), c.want) << "\"" << c.text << "\" deposit " << c.deposit;
}

}  // namespace
}  // namespace interface_ui_mail_invoice_test_file
