// The letter being written: the amounts, the attachment exchanged with the cursor, the stationery
// and package choices, SendMail's acceptance and the send taken by the game side, the resets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/mail/state.hpp"

#include "mail_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using mail::MailSendRequest;
using mail::PackageView;
using mail::StationeryView;

// The ids 8 and 9 differ from the list positions 1 and 2, so a test can tell whether an index or
// an id was stored. Plain sets no cost, which GetStationeryInfo shows as nil.
std::vector<StationeryView> two_stationeries() {
    return {{.name = "Plain", .icon = "Icon\\Plain", .texture = "PlainBackdrop", .id = 8},
            {.name = "Fancy", .icon = "Icon\\Fancy", .texture = "FancyBackdrop", .cost = 25, .id = 9}};
}

// Here the ids equal the positions, so SelectPackage(3) is seen as id 3 in the model.
std::vector<PackageView> three_packages() {
    return {{.name = "Box", .icon = "Interface\\Icons\\Box", .id = 1, .cost = 0},
            {.name = "Bow", .icon = "Interface\\Icons\\Bow", .id = 2, .cost = 10},
            {.name = "Bag", .icon = "Interface\\Icons\\Bag", .id = 3, .cost = 50}};
}

TEST(MailCompose, MoneyIsReadAsALuaNumberAndCheckedAgainstThePurse) {
    struct Case {
        uint64_t purse;
        const char* call;
        const char* want;    // the result, then GetSendMailMoney()
        bool refused_error;  // ERR_NOT_ENOUGH_MONEY queued
    };
    // The amount is cut to a whole number and reduced to 32 bits before it is compared with the
    // purse. So 4294967296 becomes 0 and passes with an empty purse, while -1 becomes the largest
    // 32-bit value and passes only if the purse holds that much.
    const Case cases[] = {
        {50, "SetSendMailMoney(100)", "nil,0", true},
        {100, "SetSendMailMoney(100)", "1,100", false},
        {100, "SetSendMailMoney('250')", "nil,0", true},
        {300, "SetSendMailMoney(' 250 ')", "1,250", false},
        {300, "SetSendMailMoney(99.9)", "1,99", false},
        {100, "SetSendMailMoney(-1)", "nil,0", true},  // asks for 4294967295
        {4294967295, "SetSendMailMoney(-1)", "1,4294967295", false},
        {0, "SetSendMailMoney(4294967296)", "1,0", false},  // the low 32 bits
        {0, "SetSendMailMoney(0/0)", "1,0", false},         // NaN reads as 0
    };
    // A new host for each case starts the stored amount at 0, so a refused call must still read 0.
    for (const Case& c : cases) {
        MailHost h;
        h.host.set_money(c.purse);
        EXPECT_EQ(h.results("return " + std::string(c.call) + ", GetSendMailMoney()"), c.want) << c.call;
        // A call either queues the error or the change event, never both: a refusal stores nothing
        // and therefore announces nothing.
        EXPECT_EQ(h.host.take_ui_errors(),
                  c.refused_error ? std::vector<std::string>{"ERR_NOT_ENOUGH_MONEY"} : std::vector<std::string>{})
            << c.call;
        EXPECT_EQ(h.take_events(),
                  c.refused_error ? std::vector<std::string>{} : std::vector<std::string>{"SEND_MAIL_MONEY_CHANGED"})
            << c.call;
    }
}

TEST(MailCompose, ArgumentsRaiseUsageOrConversionErrors) {
    MailHost h;
    const std::pair<const char*, const char*> cases[] = {
        {"SetSendMailMoney()", "Usage: SetSendMailMoney(amount)"},
        {"SetSendMailMoney('lots')", "Usage: SetSendMailMoney(amount)"},
        {"SetSendMailCOD(nil)", "Usage: SetSendMailCOD(amount)"},
        {"GetStationeryInfo({})", "Usage: GetStationeryInfo(index)"},
        {"SelectStationery()", "Usage: SelectStationery(index)"},
        {"GetPackageInfo(true)", "Usage: GetPackageInfo(index)"},
        {"SelectPackage('x')", "Usage: SelectPackage(index)"},
    };
    // These functions answer any argument they cannot read as a number with their own usage line,
    // and the whole message is compared.
    for (const auto& [call, usage] : cases) EXPECT_EQ(h.error_of(call), "runtime error: " + std::string(usage)) << call;
    // SendMail has no usage line. It names the position of the argument, and it tells a missing
    // argument, "no value", from one of the wrong type.
    EXPECT_EQ(h.error_of("SendMail('Bo', 'Hi')"), "runtime error: bad argument #3 (string expected, got no value)");
    EXPECT_EQ(h.error_of("SendMail({}, 'Hi', 'Body')"), "runtime error: bad argument #1 (string expected, got table)");
    EXPECT_TRUE(h.take_events().empty());
}

TEST(MailCompose, AttachmentSwapsWithTheCursor) {
    MailHost h;
    h.host.set_money(500);
    // The stack of five can be split so that part of it stays in the bag, while the single Gem
    // always goes as a whole stack.
    h.put_in_bag(1, 801, 5, "Ore");
    h.put_in_bag(2, 802, 1, "Gem");
    struct Step {
        const char* lua;
        const char* attached;  // GetSendMailItem() afterwards
        const char* cursor;    // CursorHasItem() afterwards
        std::vector<std::string> events;
    };
    // The steps share one host and run in order, so each row expects the attachment and cursor
    // left by the row before. Inserting or moving a row changes what the later ones must see.
    const Step steps[] = {
        // Nothing on the cursor and nothing attached: nothing happens.
        {"ClickSendMailItemButton()", "nil,nil,0,0", "false", {}},
        // Two of the stack of five go onto the cursor, then into the slot.
        {"SplitContainerItem(0, 1, 2)", "nil,nil,0,0", "true", {"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID", "ITEM_LOCK_CHANGED(0,1)"}},
        {"ClickSendMailItemButton()", "Ore,Interface\\Icons\\Ore,2,1", "false",
         {"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "ITEM_LOCK_CHANGED(0,1)", "MAIL_SEND_INFO_UPDATE"}},
        // Money on the cursor stays there, and the attachment stays.
        {"PickupPlayerMoney(10)", "Ore,Interface\\Icons\\Ore,2,1", "false", {"CURSOR_UPDATE", "PLAYER_MONEY"}},
        {"ClickSendMailItemButton()", "Ore,Interface\\Icons\\Ore,2,1", "false", {}},
        {"ClearCursor()", "Ore,Interface\\Icons\\Ore,2,1", "false", {"CURSOR_UPDATE"}},
        // Another item replaces the attachment; the first one's slot hears nothing.
        {"SplitContainerItem(0, 2, 1)", "Ore,Interface\\Icons\\Ore,2,1", "true",
         {"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID", "ITEM_LOCK_CHANGED(0,2)"}},
        {"ClickSendMailItemButton()", "Gem,Interface\\Icons\\Gem,1,1", "false",
         {"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "ITEM_LOCK_CHANGED(0,2)", "MAIL_SEND_INFO_UPDATE"}},
        // An empty cursor takes the attachment back.
        {"ClickSendMailItemButton()", "nil,nil,0,0", "true",
         {"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID", "ITEM_LOCK_CHANGED(0,2)", "MAIL_SEND_INFO_UPDATE"}},
    };
    // The two readers run before the events are taken, so a reader that queued an event would be
    // noticed as well.
    for (const Step& step : steps) {
        h.run(step.lua);
        EXPECT_EQ(h.results("GetSendMailItem()"), step.attached) << step.lua;
        EXPECT_EQ(h.results("CursorHasItem()"), step.cursor) << step.lua;
        EXPECT_EQ(h.take_events(), step.events) << step.lua;
    }
    // A whole stack counts what its bag slot holds now; a link without a name gives nil.
    h.run("ClickSendMailItemButton()");
    // Attaching the Gem again queued events that were already checked above; they are dropped
    // here.
    h.take_events();
    // The whole Gem stack was attached when it held one piece. The slot is now given four, and the
    // count follows to 4, whereas the two pieces of Ore split from five had a count of their own.
    h.put_in_bag(2, 802, 4, "Gem");
    EXPECT_EQ(h.results("GetSendMailItem()"), "Gem,Interface\\Icons\\Gem,4,1");
    // The attachment is set directly, without the cursor or a bag slot that the test filled.
    // Without a name in the link the icon is nil too, and the count falls back to 1.
    h.host.set_send_mail_item(attachment(0, 0, 803, "no brackets"));
    EXPECT_EQ(h.results("GetSendMailItem()"), "nil,nil,1,0");
}

TEST(MailCompose, CashOnDeliveryNeedsAnAttachmentAndOutlivesIt) {
    MailHost h;
    // Without an attachment the amount is ignored silently: no error is raised, no event is queued
    // and the stored value stays 0.
    h.run("SetSendMailCOD(500)");
    EXPECT_EQ(h.results("GetSendMailCOD()"), "0");
    EXPECT_TRUE(h.take_events().empty());
    h.host.set_send_mail_item(attachment(1, 4, 801));
    // As with the money, -1 wraps to 2^32 - 1 = 4294967295.
    h.run("SetSendMailCOD(-1)");
    EXPECT_EQ(h.results("GetSendMailCOD()"), "4294967295");
    EXPECT_EQ(h.take_events(), (std::vector<std::string>{"SEND_MAIL_COD_CHANGED"}));
    // Removing the attachment keeps the amount.
    h.host.drop_send_mail_item();
    EXPECT_EQ(h.take_events(), (std::vector<std::string>{"MAIL_SEND_INFO_UPDATE"}));
    EXPECT_EQ(h.results("GetSendMailCOD()"), "4294967295");
    // Nothing is attached any more, so a second drop changes nothing and queues no event.
    h.host.drop_send_mail_item();
    EXPECT_TRUE(h.take_events().empty());
}

TEST(MailCompose, StationeriesAndPackages) {
    MailHost h;
    h.host.set_mail_stationeries(two_stationeries());
    h.host.set_mail_packages(three_packages());
    struct Case {
        const char* lua;
        const char* want;
    };
    // All rows use one host, so the selection in the last ones carries over. Index 5 is past the
    // list of two and leaves no texture, although Fancy was chosen just before. A missing
    // stationery has a nil price, while a missing package has the price 0.
    const Case cases[] = {
        {"return GetNumStationeries(), GetNumPackages(), GetSendMailPrice()", "2,3,30"},
        {"return GetStationeryInfo(1)", "Plain,Icon\\Plain,nil"},
        {"return GetStationeryInfo('2')", "Fancy,Icon\\Fancy,25"},
        {"return GetStationeryInfo(0)", "nil,nil,nil"},
        {"return GetStationeryInfo(3)", "nil,nil,nil"},
        {"return GetPackageInfo(2)", "Bow,Interface\\Icons\\Bow,10"},
        {"return GetPackageInfo(0)", "nil,nil,0"},
        {"return GetPackageInfo(4294967298)", "Bow,Interface\\Icons\\Bow,10"},  // the low 32 bits: 2
        {"return GetSelectedStationeryTexture()", "nil"},
        {"SelectStationery(2) return GetSelectedStationeryTexture()", "FancyBackdrop"},
        {"SelectStationery(5) return GetSelectedStationeryTexture()", "nil"},
        {"SelectStationery(1) return GetSelectedStationeryTexture()", "PlainBackdrop"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.results(c.lua), c.want) << c.lua;
    // A new list without the selected id: the selection stays but names nothing.
    h.host.set_mail_stationeries({two_stationeries()[1]});
    EXPECT_EQ(h.results("GetSelectedStationeryTexture()"), "nil");
    // The pair is the stationery id and the package id. SelectStationery(1) stored Plain's id 8
    // and not the position, so Fancy is not taken for the selection although it now stands first.
    EXPECT_EQ(h.model_selection(), (std::pair<uint32_t, uint32_t>(8, 0)));
    h.run("SelectPackage(3)");
    EXPECT_EQ(h.model_selection(), (std::pair<uint32_t, uint32_t>(8, 3)));
    // An index past the list does not keep the earlier choice of 3 but resets the package to 0.
    // The stationery beside it is untouched.
    h.run("SelectPackage(99)");
    EXPECT_EQ(h.model_selection(), (std::pair<uint32_t, uint32_t>(8, 0)));
}

TEST(MailCompose, SendMailIsAcceptedOnlyForASendableLetter) {
    struct Case {
        uint32_t money;
        uint32_t cod;
        bool attached;
        bool stationery;
        const char* refusal;  // null: accepted
    };
    // Each refused row breaks just one rule, and the accepted rows show how near the limits are:
    // cash on delivery with an item, money without one, and a letter with neither.
    const Case cases[] = {
        {10, 20, true, true, "money and cash on delivery together"},
        {0, 20, false, true, "cash on delivery without an attached item"},
        {0, 0, false, false, "no stationery selected"},
        {0, 20, true, true, nullptr},
        {10, 0, false, true, nullptr},
        {0, 0, false, true, nullptr},
    };
    for (const Case& c : cases) {
        MailHost h;
        h.host.set_mail_stationeries(two_stationeries());
        {
            // The state is written straight into the model because the setters would not allow
            // every row: SetSendMailCOD ignores an amount without an attachment. The block ends
            // the model handle before the script runs.
            auto model = h.host.model_mut();
            model->send_mail_money = c.money;
            model->send_mail_cod = c.cod;
            if (c.attached) model->send_mail_item = attachment(2, 7, 801);
            // 9 is the id of Fancy, and 0 means that nothing is selected.
            model->send_mail_stationery = c.stationery ? 9 : 0;
        }
        // The number 42 is accepted as the body and arrives as the text "42".
        h.run("SendMail('Bo', 'Subject', 42)");
        const std::optional<MailSendRequest> sent = h.host.take_mail_send();
        if (c.refusal) {
            EXPECT_EQ(sent, std::nullopt) << c.refusal;
            EXPECT_EQ(h.host.take_warnings(), (std::vector<std::string>{"SendMail refused: " + std::string(c.refusal)}));
            continue;
        }
        ASSERT_TRUE(sent.has_value()) << c.money << " " << c.cod;
        // The package id is 0 because none was chosen; SendMail does not require one, unlike the
        // stationery. The last field names the bag and slot of the item.
        EXPECT_EQ(*sent, (MailSendRequest{"Bo", "Subject", "42", 9, c.money, c.cod, 0,
                                          c.attached ? std::optional(std::pair<int64_t, uint32_t>(2, 7)) : std::nullopt}));
        EXPECT_TRUE(h.host.take_warnings().empty());
        EXPECT_EQ(h.host.take_mail_send(), std::nullopt);  // taken once
        // Taking the request does not clear the letter being written; both amounts are still
        // there.
        EXPECT_EQ(h.results("GetSendMailMoney(), GetSendMailCOD()"), std::to_string(c.money) + "," + std::to_string(c.cod));
    }
}

TEST(MailCompose, TheTakeCompletesTheLetterWithTheComposeStateOfNow) {
    MailHost h;
    h.host.set_money(1000);
    h.host.set_mail_stationeries(two_stationeries());
    h.host.set_mail_packages(three_packages());
    h.put_in_bag(3, 801, 1, "Ore");
    // SendMail fixes only recipient, subject and body. Stationery 1, id 8, is selected when both
    // calls run, but the take below reports id 9 and package 2, which were chosen afterwards.
    h.run("SplitContainerItem(0, 3, 1) ClickSendMailItemButton() SetSendMailCOD(40) SelectStationery(1) "
          "SendMail('Bo', 'First', 'x') SendMail('Cy', 'Second', 'y') SelectStationery(2) SelectPackage(2)");
    // The later SendMail replaced the first; the later choices go with it.
    EXPECT_EQ(h.host.take_mail_send(),
              (MailSendRequest{"Cy", "Second", "y", 9, 0, 40, 2, std::pair<int64_t, uint32_t>(0, 3)}));

    // A change after SendMail that its check would refuse still goes out as it stands: the server
    // answers such a letter, and only its answer lets the compose panel go.
    struct Case {
        const char* lua;  // SendMail on a cash-on-delivery letter, then the change
        MailSendRequest want;
    };
    // Both cases go on from the state above: item attached, 40 on delivery, stationery 9, package
    // 2. The first adds money after SendMail. The second must first set the money back to 0, or
    // SendMail would refuse it, and then takes the item off.
    const Case cases[] = {
        {"SendMail('Bo', 'COD', 'z') SetSendMailMoney(5)",
         {"Bo", "COD", "z", 9, 5, 40, 2, std::pair<int64_t, uint32_t>(0, 3)}},
        {"SetSendMailMoney(0) SendMail('Bo', 'COD', 'z') ClickSendMailItemButton()",
         {"Bo", "COD", "z", 9, 0, 40, 2, std::nullopt}},
    };
    for (const Case& c : cases) {
        h.run(c.lua);
        EXPECT_EQ(h.host.take_mail_send(), c.want) << c.lua;
        // The rules are checked when SendMail runs and not again at the take, so the changed
        // letters cause no warning.
        EXPECT_TRUE(h.host.take_warnings().empty()) << c.lua;
    }
    // Taken once: putting the item back sends nothing until SendMail runs again.
    h.run("ClickSendMailItemButton()");
    // The last case left the item on the cursor, and the click above attached it again. An
    // attachment alone makes no request.
    EXPECT_EQ(h.host.take_mail_send(), std::nullopt);
}

TEST(MailCompose, ClearSendMailResetsAndQueuesItsEvents) {
    MailHost h;
    h.host.set_money(100);
    h.host.set_mail_stationeries(two_stationeries());
    h.host.set_mail_packages(three_packages());
    h.put_in_bag(4, 801, 1, "Ore");
    h.run("SplitContainerItem(0, 4, 1) ClickSendMailItemButton() SetSendMailCOD(7) SelectStationery(1) "
          "SelectPackage(1) SendMail('Bo', 'S', 'B')");
    // Removes the events of the preparation, so the list below starts with ClearSendMail.
    h.take_events();
    h.run("ClearSendMail()");
    // The slot of the attached item is announced first, then the two amounts. The money event is
    // queued although no money was ever set, and MAIL_SEND_INFO_UPDATE is not among the events.
    EXPECT_EQ(h.take_events(), (std::vector<std::string>{"ITEM_LOCK_CHANGED(0,4)", "SEND_MAIL_MONEY_CHANGED",
                                                         "SEND_MAIL_COD_CHANGED", "MAIL_SEND_SUCCESS"}));
    EXPECT_EQ(h.results("GetSendMailMoney(), GetSendMailCOD(), GetSendMailItem()"), "0,0,nil,nil,0,0");
    EXPECT_EQ(h.model_selection(), (std::pair<uint32_t, uint32_t>(0, 0)));
    // The request waiting stays, and the lists too; without a stationery a new SendMail is refused.
    EXPECT_EQ(h.results("GetNumStationeries(), GetNumPackages()"), "2,3");
    h.run("SendMail('Cy', 'S2', 'B2')");
    // The refusal also leaves the waiting request alone, so the letter to Bo is not replaced by
    // the one to Cy.
    EXPECT_EQ(h.host.take_warnings(), (std::vector<std::string>{"SendMail refused: no stationery selected"}));
    // The waiting letter goes out with the cleared state.
    EXPECT_EQ(h.host.take_mail_send(), (MailSendRequest{"Bo", "S", "B", 0, 0, 0, 0, std::nullopt}));
    EXPECT_TRUE(h.host.take_warnings().empty());
    // With nothing attached any more, the lock event is missing and the other three are queued
    // again.
    h.run("ClearSendMail()");
    EXPECT_EQ(h.take_events(),
              (std::vector<std::string>{"SEND_MAIL_MONEY_CHANGED", "SEND_MAIL_COD_CHANGED", "MAIL_SEND_SUCCESS"}));
}

TEST(MailCompose, ResetsFireAtOnceWithTheModelLetGo) {
    MailHost h;
    h.host.set_money(100);
    h.host.set_mail_stationeries(two_stationeries());
    // The handler writes down each event, its arguments and the money it reads at that moment.
    // This tests two things at once: a handler can call the mail functions during the reset, and
    // it already finds the amount cleared.
    h.run("seen = '' local f = CreateFrame('Frame') "
          "for _, e in ipairs({'ITEM_LOCK_CHANGED', 'SEND_MAIL_MONEY_CHANGED', 'SEND_MAIL_COD_CHANGED', "
          "'MAIL_SEND_SUCCESS'}) do f:RegisterEvent(e) end "
          "f:SetScript('OnEvent', function() seen = seen .. event .. (arg1 and ('(' .. arg1 .. ',' .. arg2 .. ')') or '') "
          ".. '=' .. GetSendMailMoney() .. ' ' end)");
    h.put_in_bag(5, 801, 1, "Ore");
    h.run("SplitContainerItem(0, 5, 1) ClickSendMailItemButton() SetSendMailMoney(60) SelectStationery(1)");
    h.take_events();
    // The money was 60, so "=0" on the very first event shows that the whole reset comes before
    // any event. The events reach the handler directly, which is why the queue is empty
    // afterwards.
    h.host.reset_compose_tab();
    EXPECT_EQ(h.results("seen"),
              "ITEM_LOCK_CHANGED(0,5)=0 SEND_MAIL_MONEY_CHANGED=0 SEND_MAIL_COD_CHANGED=0 MAIL_SEND_SUCCESS=0 ");
    EXPECT_TRUE(h.take_events().empty());
    EXPECT_EQ(h.model_selection(), (std::pair<uint32_t, uint32_t>(0, 0)));

    h.run("seen = '' SplitContainerItem(0, 5, 1) ClickSendMailItemButton() SetSendMailMoney(60)");
    // The silent reset still announces the item's slot, since that slot is no longer held by the
    // letter. It leaves out the two amount events and MAIL_SEND_SUCCESS.
    h.host.reset_compose_tab_silently();
    EXPECT_EQ(h.results("seen"), "ITEM_LOCK_CHANGED(0,5)=0 ");
    h.run("seen = ''");
    h.host.reset_compose_tab_silently();  // nothing attached: nothing fired
    EXPECT_EQ(h.results("seen"), "");
    // An error inside the handler would not show in "seen", so the collected errors are checked
    // too.
    EXPECT_TRUE(h.host.take_errors().empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
