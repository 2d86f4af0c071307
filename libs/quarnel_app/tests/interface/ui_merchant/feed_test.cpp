// The vendor feed over a real interpreter: the money, the vendor's show, update and close events as
// its rows, name, buyback and repair ability change, a switch to another vendor with the close the
// interface queued for the old one, a reloaded interface, and the refusal lines.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/transform.hpp"
#include "quarnel_app/tests/interface/ui_merchant/merchant_app.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace ui_merchant_feed_test {
namespace {

using namespace quarnel_app::ui_merchant;
using namespace quarnel_app::ui_merchant::merchant_app;
namespace ui_script = quarnel_app::ui_script;
namespace unit_app = quarnel_app::ui_unit::unit_app;

// The GUID of the item object that a buyback slot points to; its high word is not zero, so both
// words have to be joined to find the object.
constexpr uint64_t kSoldBread = 0x4000'0000'0000'0102;

// Money follows the player object, not the vendor window. It fires once when the player appears
// with 500, stays quiet while nothing changes, and fires again at 450.
TEST(MerchantFeed, TheMoneyIsPushedOnEveryChangeWhetherOrNotAVendorIsOpen) {
    MerchantApp t;
    EXPECT_EQ(t.vendor_events(), Events{}) << "no player: no money";
    t.spawn_me({{kMoneyField, 500}});
    EXPECT_EQ(t.vendor_events(), Events{"PLAYER_MONEY"});
    EXPECT_EQ(t.vm().model_mut()->money, 500u);
    EXPECT_EQ(t.vendor_events(), Events{});
    t.set_me({{kMoneyField, 450}});
    EXPECT_EQ(t.vendor_events(), Events{"PLAYER_MONEY"});
    EXPECT_EQ(t.shown(), std::nullopt) << "no vendor, nothing pushed";
}

// One window goes through its whole life here. Each vendor_events() call runs one frame, so each
// expected list is what that single frame fired.
TEST(MerchantFeed, AVendorShowsThenUpdatesOnlyWhenItsRowsNameOrRepairChangeThenCloses) {
    MerchantApp t;
    t.spawn_me({{kMoneyField, 100}});
    // This frame uses up the PLAYER_MONEY of the spawn, leaving MERCHANT_SHOW alone in the next
    // check.
    t.frame();
    t.list(kVendor, {row(1, kSword, 3, 1500)});
    EXPECT_EQ(t.vendor_events(), Events{"MERCHANT_SHOW "}) << "the name is not known yet";
    ASSERT_TRUE(t.shown());
    EXPECT_FALSE(t.shown()->can_repair) << "the vendor's object has not arrived";
    EXPECT_EQ(t.vendor_events(), Events{});

    struct Step {
        const char* what;
        std::function<void(MerchantApp&)> change;
        Events events;
    };
    // The steps share one app and build on each other, so they cannot be reordered: the purchase
    // needs the listed row, and repair stays true only because the first step brought the vendor
    // in.
    const std::vector<Step> steps = {
        {"the vendor streams in as a repairer, its name known",
         [](MerchantApp& a) {
             a.name_creature(kVendorEntry, "Tharn");
             // The name and the object arrive before the same frame and give one update, not two.
             // 0x4080 is the helper's default 0x80 plus 0x4000, and from here on the vendor is
             // shown as able to repair.
             a.spawn_vendor(kVendor, kVendorEntry, 0x4080);
         },
         {"MERCHANT_UPDATE Tharn"}},
        {"nothing changed", [](MerchantApp&) {}, {}},
        {"the row's template arrives", [](MerchantApp& a) { a.learn(kSword, info("Rune Blade")); },
         {"MERCHANT_UPDATE Tharn"}},
        {"a purchase changes the stock",
         [](MerchantApp& a) { a.deliver(K::VendorBuyResult, msg::loot::BuyItem{kVendor, 1, 2, 1}); },
         {"MERCHANT_UPDATE Tharn"}},
        {"a sale fills a buyback slot",
         [](MerchantApp& a) {
             // The item object comes before the player's slot that names it, so both are there
             // when the feed runs. The money is passed again as 100, since set_me() starts from
             // the basic fields, and an unchanged amount fires no PLAYER_MONEY.
             a.spawn_item(kSoldBread, kBread, 1);
             a.set_me(unit_app::with(buyback_pairs({{0, kSoldBread, 5, 1}}), kMoneyField, 100));
         },
         {"MERCHANT_UPDATE Tharn"}},
        {"the window closes", [](MerchantApp& a) { a.merchant().close(); }, {"MERCHANT_CLOSED"}},
        {"it stays closed", [](MerchantApp&) {}, {}},
    };
    for (const Step& s : steps) {
        s.change(t);
        EXPECT_EQ(t.vendor_events(), s.events) << s.what;
        EXPECT_TRUE(!t.shown() || t.shown()->can_repair) << s.what;
    }
    EXPECT_EQ(t.shown(), std::nullopt);
}

// The close event runs a script that asks for a close in turn. On a switch that request arises
// when the new vendor is already open, so carrying it out would shut Ulla's window; the feed has
// to discard it between the two events.
TEST(MerchantFeed, AnotherVendorClosesAndReopensTheWindowAndDropsTheCloseQueuedForTheOld) {
    MerchantApp t;
    t.name_creature(kVendorEntry, "Tharn");
    t.name_creature(kOtherVendorEntry, "Ulla");
    t.spawn_vendor(kVendor, kVendorEntry);
    t.spawn_vendor(kOtherVendor, kOtherVendorEntry);
    // The interface closes its window on MERCHANT_CLOSED and asks the game side to close the vendor.
    t.run("local f = CreateFrame('Frame') f:RegisterEvent('MERCHANT_CLOSED') "
          "f:SetScript('OnEvent', function() CloseMerchant() end)");
    t.list(kVendor, {row(1, kSword)});
    EXPECT_EQ(t.vendor_events(), Events{"MERCHANT_SHOW Tharn"});

    const quarnel_fixtures::DebugLines debug;
    t.list(kOtherVendor, {row(1, kBread)});
    EXPECT_EQ(t.vendor_events(), (Events{"MERCHANT_CLOSED", "MERCHANT_SHOW Ulla"}));
    EXPECT_FALSE(t.vm().model_mut()->merchant_close) << "the closed handler's request is dropped";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("queued close dropped"), 0u) << "dropped without a word";
    EXPECT_EQ(t.merchant().vendor, kOtherVendor);
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.shown()->items.at(0).item_id, kBread);

    // A plain close leaves what the closed handler queued to the requests, which take it as a local close.
    t.merchant().close();
    EXPECT_EQ(t.vendor_events(), Events{"MERCHANT_CLOSED"});
    // The requests get a frame to take the close that the handler queued in the frame before. No
    // vendor is open by then, and none may be open afterwards.
    static_cast<void>(t.frame());
    EXPECT_FALSE(t.vm().model_mut()->merchant_close) << "the requests took the close";
    EXPECT_FALSE(t.merchant().vendor);
}

TEST(MerchantFeed, WalkingAwayClosesTheWindowInTheSameFrameWithoutTellingTheServer) {
    MerchantApp t;
    // Inserting a transform again moves the entity, so the same helper serves for placing and for
    // walking away.
    const auto place = [&](engine::Entity e, float x) {
        engine::Transform at;
        at.translation = {x, 0, 0};
        t.w.insert(e, at);
    };
    // The player needs a position as well, because the window closes on the distance between the
    // two: 3 keeps it open, 40 does not.
    place(t.spawn(kMe, t.me_pairs({}), true), 0);
    t.spawn_vendor(kVendor);
    const engine::Entity vendor = *t.w.res<qnet::GuidIndex>()->find(kVendor);
    place(vendor, 3);
    t.list(kVendor, {row(1, kSword)});
    EXPECT_EQ(t.vendor_events(), Events{"MERCHANT_SHOW "});
    (void)t.sent();

    place(vendor, 40);
    EXPECT_EQ(t.vendor_events(), Events{"MERCHANT_CLOSED"});
    EXPECT_EQ(t.merchant().vendor, std::nullopt);
    EXPECT_TRUE(t.merchant().items.empty());
    EXPECT_EQ(t.sent(), Sent{});
}

// A new interpreter has heard nothing, so the feed must forget what it told the old one and send
// both events again, once. The vendor stays open throughout.
TEST(MerchantFeed, AReloadedInterfaceIsToldTheOpenVendorAndTheMoneyOnce) {
    MerchantApp t;
    t.spawn_me({{kMoneyField, 77}});
    t.name_creature(kVendorEntry, "Tharn");
    t.spawn_vendor(kVendor);
    t.list(kVendor, {row(1, kSword)});
    EXPECT_EQ(t.vendor_events(), (Events{"PLAYER_MONEY", "MERCHANT_SHOW Tharn"}));
    t.install();
    EXPECT_EQ(t.vendor_events(), (Events{"PLAYER_MONEY", "MERCHANT_SHOW Tharn"}));
    EXPECT_EQ(t.vendor_events(), Events{});
    EXPECT_TRUE(t.shown());
}

// Four refusals are queued and two lines appear. A reason without a message and a key without a
// global are used up silently, so neither remains in the queue nor holds back the ones after it.
TEST(MerchantFeed, RefusalsShowTheirLinesAlsoWhenQueuedWithoutAnInterface) {
    MerchantApp t;
    t.list(kVendor, {row(1, kSword)});
    t.frame();
    // The interpreter is taken out, not destroyed. The same one goes back in later, and the error
    // texts defined in it are still there.
    auto vm = ui_script::take_installed(t.w);
    ASSERT_TRUE(vm);
    t.deliver(K::VendorBuyFailed, msg::loot::BuyFailed{kVendor, kSword, 2});
    t.deliver(K::VendorSellFailed, msg::loot::SellItem{kVendor, 0x4000'0000'0000'0001, 0});  // no line
    t.deliver(K::VendorBuyFailed, msg::loot::BuyFailed{kVendor, kSword, 8});  // no global for its key
    t.deliver(K::VendorSellFailed, msg::loot::SellItem{kVendor, 0x4000'0000'0000'0001, 3});
    t.app.update();
    EXPECT_EQ(t.errors().refusals.size(), 4u) << "kept while no interface exists";

    ui_script::install_vm(t.w, std::move(*vm));
    EXPECT_EQ(unit_app::only(t.frame(), {"UI_ERROR_MESSAGE"}),
              (Events{"UI_ERROR_MESSAGE You don't have enough money.",
                      "UI_ERROR_MESSAGE That merchant doesn't like you."}));
    EXPECT_TRUE(t.errors().refusals.empty());
}

}  // namespace
}  // namespace ui_merchant_feed_test
