// SetBagItem's road: the bag snapshot, the cleared handler, the item's lines, the vendor's price
// through the money hook, show by line count, and the two results.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"

#include "methods_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

// The name in the link differs from the template's "Fang", so a drawn line shows which of the two
// it came from.
constexpr const char* kFangLink = "|cff1eff00|Hitem:7073:0:0:0|h[Broken Fang]|h|r";

// An occupied slot with neither cooldown nor lifetime; the stack count is stored as given, 0
// included.
container::ContainerSlot fang_slot(uint32_t stack) {
    container::ContainerSlot held;
    held.item_id = 7073;
    held.link = kFangLink;
    held.quality = 2;
    held.count = stack;
    return held;
}

// A sell price of 0 makes the item unsellable.
item_stats::ItemTemplateView fang_template(uint32_t sell_price) {
    item_stats::ItemTemplateView view = item_template("Fang");
    view.quality = 2;
    view.sell_price = sell_price;
    return view;
}

// The money hook gets the price of the whole stack, 25 times 3, which is 75. The 120 is the repair
// cost stored for bag 0, slot 1, and comes back as the second result.
TEST(MethodsBag, DrawsTheItemAndPaysTheStackToTheMoneyHook) {
    MethodsHost t;
    t.add_template(7073, fang_template(25));
    t.bag_slot(0, 1, fang_slot(3));
    t.host.set_repair_costs(merchant::RepairCosts{.bagged = {{{0, 1}, 120}}});
    t.vendor();
    // Puts an old line in the tooltip, so the call has something to clear.
    t.seed_line();

    EXPECT_EQ(t.eval("RenderTip:SetBagItem(0, 1)"), "false,120");
    // The order matters: the cleared handler runs before the money hook, so it cannot wipe out a
    // price that was just shown.
    EXPECT_EQ(t.handlers(), "cleared,money 75");
    // The link's bracketed name replaces the template's on the first line, in the quality colour.
    const std::vector<RenderLine> lines = t.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].left, "Broken Fang");
    EXPECT_EQ(lines[0].color, tooltip_item::render::quality_rgb(2));
    EXPECT_TRUE(t.shown());
    EXPECT_TRUE(t.asks().empty());
}

// The price step runs only with a vendor open and the repair cursor off. In the "large" case
// 4000000000 times 4 is 16000000000, far above the 32-bit limit of 4294967295.
TEST(MethodsBag, PriceStepNeedsAVendorAndNoRepairCursor) {
    struct Case {
        const char* name;
        bool vendor;
        bool repair;
        uint32_t sell_price;
        uint32_t stack;
        const char* handlers;
        bool unsellable;
    } cases[] = {
        {"vendor", true, false, 25, 0, "cleared,money 25", false},  // a stack of 0 pays one
        {"no vendor", false, false, 25, 2, "cleared", false},
        {"repair cursor", true, true, 25, 2, "cleared", false},
        {"unsellable", true, false, 0, 2, "cleared", true},
        {"unsellable, repair cursor", true, true, 0, 2, "cleared", false},
        // The product is taken in 64 bits.
        {"large", true, false, 4000000000u, 4, "cleared,money 16000000000", false},
    };
    for (const Case& c : cases) {
        MethodsHost t;
        t.add_template(7073, fang_template(c.sell_price));
        t.bag_slot(0, 1, fang_slot(c.stack));
        if (c.vendor) t.vendor();
        // Set after the vendor is opened, so the cursor's state belongs to that visit.
        t.host.set_repair_cursor(c.repair);
        EXPECT_EQ(t.eval("RenderTip:SetBagItem(0, 1)"), "false,0") << c.name;
        EXPECT_EQ(t.handlers(), c.handlers) << c.name;
        const std::vector<std::string> texts = t.texts();
        ASSERT_FALSE(texts.empty()) << c.name;
        // An unsellable item gets a closing text line in place of the money hook, and only when
        // the price step runs at all.
        EXPECT_EQ(texts.back() == "No sell price", c.unsellable) << c.name;
    }
}

TEST(MethodsBag, ClosingTheVendorDisarmsTheRepairCursor) {
    MethodsHost t;
    t.add_template(7073, fang_template(25));
    t.bag_slot(0, 1, fang_slot(1));
    t.vendor();
    t.host.set_repair_cursor(true);
    // Closing the vendor must also turn the repair cursor off. If it stayed on, the next visit
    // would skip the price step and "money 25" would be missing.
    t.host.set_merchant(std::nullopt);
    t.vendor();
    EXPECT_EQ(t.eval("RenderTip:SetBagItem(0, 1)"), "false,0");
    EXPECT_EQ(t.handlers(), "cleared,money 25");
}

// An empty slot, an unfilled slot number and an absent bag are treated alike: the call stops
// before the clear, so the old line stays and no handler runs.
TEST(MethodsBag, EmptyOrMissingSlotLeavesTheTooltipAndReturnsOneNil) {
    MethodsHost t;
    container::ContainerSlot empty;
    t.bag_slot(0, 2, empty);
    for (const char* call : {"RenderTip:SetBagItem(0, 2)", "RenderTip:SetBagItem(0, 9)", "RenderTip:SetBagItem(4, 1)"}) {
        t.seed_line();
        // Counting the results tells a single nil from no result, which would look the same to a
        // script that only reads the value.
        EXPECT_EQ(t.eval(std::string("count(") + call + ")"), "1") << call;
        EXPECT_EQ(t.eval(call), "nil") << call;
        EXPECT_EQ(t.handlers(), "") << call;
        EXPECT_EQ(t.texts(), std::vector<std::string>{"Before"}) << call;
    }
}

// The link and the slot's own quality are enough for a coloured name line, while the template is
// asked for by item number.
TEST(MethodsBag, MissingTemplateAsksAndDrawsTheLinkName) {
    MethodsHost t;
    t.bag_slot(-2, 1, fang_slot(1));
    t.vendor();
    EXPECT_EQ(t.eval("RenderTip:SetBagItem(-2, 1)"), "false,0");
    EXPECT_EQ(t.handlers(), "cleared");  // no price step without a template
    EXPECT_EQ(t.lines(), (std::vector<RenderLine>{{"Broken Fang", tooltip_item::render::quality_rgb(2)}}));
    EXPECT_EQ(t.asks(), std::vector<uint32_t>{7073});

    // Without a link there is no name: the tooltip ends empty and hidden.
    container::ContainerSlot bare = fang_slot(1);
    // With neither template nor link no line can be drawn. The tooltip was still cleared, and a
    // line count of 0 hides it.
    bare.link.reset();
    t.bag_slot(-2, 2, bare);
    EXPECT_EQ(t.eval("RenderTip:SetBagItem(-2, 2)"), "false,0");
    EXPECT_TRUE(t.texts().empty());
    EXPECT_FALSE(t.shown());
}

// A cooldown counts only if it is enabled and both its start and its duration are nonzero. A
// lifetime sets the first result by itself.
TEST(MethodsBag, FirstResultMarksACooldownOrALifetime) {
    struct Case {
        const char* name;
        std::optional<container::SlotCooldown> cooldown;
        std::optional<uint64_t> lifetime;
        const char* results;
    } cases[] = {
        {"cooling", container::SlotCooldown{5, 1000, true}, std::nullopt, "true,0"},
        {"not enabled", container::SlotCooldown{5, 1000, false}, std::nullopt, "false,0"},
        {"no start", container::SlotCooldown{0, 1000, true}, std::nullopt, "false,0"},
        {"no duration", container::SlotCooldown{5, 0, true}, std::nullopt, "false,0"},
        {"lifetime", {}, 60000, "true,0"},
    };
    for (const Case& c : cases) {
        MethodsHost t;
        container::ContainerSlot held = fang_slot(1);
        held.cooldown = c.cooldown;
        held.lifetime_ms = c.lifetime;
        t.bag_slot(1, 1, held);
        EXPECT_EQ(t.eval("RenderTip:SetBagItem(1, 1)"), c.results) << c.name;
    }
}

// Argument numbers include the receiver, so the bag is #2 and the slot is #3. A slot of -1 is an
// error, although a negative bag such as -2 is accepted elsewhere.
TEST(MethodsBag, ReceiverAndArgumentErrors) {
    MethodsHost t;
    // The receiver is resolved before the look-up, so a plain table fails even without an item.
    EXPECT_EQ(t.eval("pcall(RenderTip.SetBagItem, {}, 0, 1)"),
              "false,runtime error: not a quarnel frame/region object (missing T[0] identity)");
    // A receiver that is not a table fails as a bad argument, unlike the plain table above, which
    // fails for its missing identity.
    EXPECT_NE(t.eval("pcall(RenderTip.SetBagItem, 5, 0, 1)").find("bad argument #1"), std::string::npos);
    EXPECT_NE(t.eval("pcall(RenderTip.SetBagItem, RenderTip, 0, -1)").find("bad argument #3"), std::string::npos);
    EXPECT_NE(t.eval("pcall(RenderTip.SetBagItem, RenderTip, 'x', 1)").find("bad argument #2"), std::string::npos);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
