// The vendor's rows: which buyback slots are listed and in what order, a vendor row with and without
// its template, and the buyback rows the feed shows for sold items that are there, gone or stacked.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_merchant/merchant_app.hpp"
#include "quarnel_app/interface/ui_merchant/rows.hpp"
#include "quarnel_formats/items.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace ui_merchant_rows_test {
namespace {

using namespace quarnel_app::ui_merchant;
using namespace quarnel_app::ui_merchant::merchant_app;
using quarnel_ui::script::merchant::MerchantItem;
using Slots = std::vector<uint8_t>;

// The two ids lead to different icons, so a test can tell from the texture alone whether the
// vendor row or the item template supplied it.
constexpr uint32_t kRowDisplay = 31, kTemplateDisplay = 32;
constexpr uint64_t kSoldSword = 0x4000'0000'0000'0101, kSoldBread = 0x4000'0000'0000'0102;

// Builds a 23-column table in memory and reads it back through the catalog loader. Only column 0,
// the id, and column 5, the bare icon name, are filled; the "Interface\\Icons\\" prefix in the
// expected textures is not in this data.
quarnel_app::entities::ItemDisplays displays() {
    quarnel_fixtures::DbcWriter t(23);
    t.row(quarnel_fixtures::sparse_row(23, {{0, kRowDisplay}, {5, "INV_Sword_04"}}));
    t.row(quarnel_fixtures::sparse_row(23, {{0, kTemplateDisplay}, {5, "INV_Misc_Food_11"}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemDisplayInfo.dbc"), t.bytes()}});
    return {*quarnel_formats::items::load_item_display_catalog(chain.chain()), {}};
}

// Each Sold entry gives the slot, the item's object id, the price and an optional sale time. A
// slot is listed only if both the id and the price are non-zero.
TEST(BuybackOrder, ListsSlotsWithAnItemAndAPriceOldestSaleFirst) {
    struct Case {
        const char* what;
        std::vector<Sold> sold;
        Slots order;
    };
    // In the third case the times 300, 100 and 200 sit in slots 0, 5 and 11, so the order is 5,
    // 11, 0. The equal-times case writes slot 7 before slot 3 and still expects 3, 7, 9, so ties
    // go by slot number and not by the order in which the fields were written. A missing time
    // counts as older than time 1.
    const std::vector<Case> cases = {
        {"none sold", {}, {}},
        {"an item without a price, a price without an item",
         {{0, kSoldSword, 0, 5}, {1, 0, 40, 5}, {2, kSoldBread, 40, 5}},
         {2}},
        {"by sale time, not by slot", {{0, kSoldSword, 10, 300}, {5, kSoldBread, 10, 100}, {11, 0x4000'0000'0000'0103, 10, 200}},
         {5, 11, 0}},
        {"equal times keep slot order", {{7, kSoldSword, 10, 50}, {3, kSoldBread, 10, 50}, {9, 0x4000'0000'0000'0103, 10, 50}},
         {3, 7, 9}},
        {"no time sorts first", {{1, kSoldSword, 10, 1}, {4, kSoldBread, 10, std::nullopt}}, {4, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buyback_order(quarnel_app::net::ObjectFields::from_pairs(buyback_pairs(c.sold))), c.order) << c.what;
}

TEST(ResolveItem, TheRowKeepsItsOwnIconAndGainsItsTemplateOnceItArrives) {
    quarnel_app::items::Items templates;
    const auto shown = displays();
    // Keeping the receiving end in channel.second lets the test read back which commands the
    // lookups sent.
    auto channel = engine::unbounded<quarnel_app::net::ClientCommand>();
    quarnel_app::net::NetCommands commands{channel.first};
    const VendorItem sword = row(4, kSword, 3, 1500, kRowDisplay, 5);

    // The template store is still empty, so only what the vendor row itself carries can be filled
    // in: id, icon, price, quantity and stock.
    const MerchantItem before = resolve_item(sword, templates, &shown, &commands);
    EXPECT_EQ(before, (MerchantItem{.name = std::nullopt, .texture = "Interface\\Icons\\INV_Sword_04", .link = std::nullopt,
                                    .item_id = kSword, .stats = std::nullopt, .max_stack = std::nullopt,
                                    .price = 1500, .quantity = 5, .available = 3}));
    (void)resolve_item(sword, templates, &shown, &commands);
    // Two lookups ran while the template was missing, yet one query is expected. Rows may
    // therefore be resolved repeatedly without flooding the server.
    EXPECT_EQ(app_test::take_sent_kinds(channel.second),
              (std::vector{quarnel_app::net::ClientCommandKind::ItemQuery}))
        << "a missing template is asked once";

    // The template names another display id and an unknown quality; the row keeps its own icon.
    ItemInfo blade = info("Rune Blade", 9);
    // Differs from the row's display id on purpose: had the template's icon won, the texture below
    // would be INV_Misc_Food_11.
    blade.display_info_id = kTemplateDisplay;
    blade.stackable = 20;
    blade.sell_price = 375;
    blade.dmg_min = 3.5f;
    blade.dmg_max = 7;
    blade.dmg_type = 2;
    templates.insert_template(kSword, blade);
    const MerchantItem after = resolve_item(row(4, kSword, kUnlimitedStock, 1500, kRowDisplay, 5), templates, &shown,
                                            &commands);
    EXPECT_EQ(after.name, "Rune Blade");
    EXPECT_EQ(after.texture, "Interface\\Icons\\INV_Sword_04");
    // Quality 9 has no colour of its own here, so the link falls back to white, while the stats
    // further down still carry the raw 9.
    EXPECT_EQ(after.link, "|cffffffff|Hitem:2000:0:0:0|h[Rune Blade]|h|r");
    EXPECT_EQ(after.max_stack, 20u);
    ASSERT_TRUE(after.stats);
    EXPECT_EQ(after.stats->quality, 9u);
    EXPECT_EQ(after.stats->sell_price, 375u);
    EXPECT_EQ(after.stats->damage_min, 3.5f);
    EXPECT_EQ(after.stats->damage_school, 2u);
    EXPECT_EQ(after.available, -1) << "unlimited stock";
    // 0x80000000 is one more than the largest signed 32-bit value. Converted as it stands it would
    // become negative and look like the -1 family that stands for unlimited stock, so it is capped
    // at 0x7FFFFFFF.
    EXPECT_EQ(resolve_item(row(4, kSword, 0x8000'0000u), templates, &shown, &commands).available, 0x7FFF'FFFF)
        << "a count past the interface's range does not turn negative";

    // Without the display catalog or with no such display row there is no icon.
    EXPECT_EQ(resolve_item(row(1, kSword, 1, 1, kRowDisplay), templates, nullptr, &commands).texture, std::nullopt);
    // Display 999 is in neither row of the catalog, which gives no icon instead of a placeholder.
    EXPECT_EQ(resolve_item(row(1, kSword, 1, 1, 999), templates, &shown, &commands).texture, std::nullopt);
}

// Runs the whole path in an app: templates, item objects and the player's buyback fields go in,
// one frame runs, and the rows are read from the shown merchant state.
TEST(ResolveBuyback, SoldItemsShowTheirStackAndAGoneItemShowsOnlyItsPrice) {
    MerchantApp t;
    t.w.insert_resource(displays());
    ItemInfo bread = info("Sweet Roll");
    bread.display_info_id = kTemplateDisplay;
    bread.stackable = 20;
    t.learn(kBread, bread);
    t.spawn_item(kSoldBread, kBread, 7);
    t.spawn_item(kSoldSword, kSword, 0);
    t.learn(kSword, info("Rune Blade", 2));
    // The sale times are 2, 3 and 1 for slots 0, 1 and 2, so the rows come out as slot 2, slot 0,
    // slot 1. The object in slot 2 was never spawned, which makes it the gone item at rows[0].
    t.spawn_me(buyback_pairs({{0, kSoldBread, 12, 2}, {1, kSoldSword, 900, 3}, {2, 0x4000'0000'0000'0999, 55, 1}}));
    t.spawn_vendor(kVendor);
    // The vendor offers no goods, but the window still opens, so buyback rows do not depend on the
    // goods list.
    t.list(kVendor, {});
    t.frame();
    ASSERT_TRUE(t.shown());
    const auto& rows = t.shown()->buyback;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (MerchantItem{.price = 55, .quantity = 1, .available = 0}))
        << "the object is gone: entry 0, quantity 1, the slot's price, no name";
    EXPECT_EQ(rows[1].name, "Sweet Roll");
    EXPECT_EQ(rows[1].texture, "Interface\\Icons\\INV_Misc_Food_11") << "the template's icon";
    EXPECT_EQ(rows[1].link, std::nullopt);
    // The template has stackable 20, yet a buyback row leaves out both the stack limit and the
    // link, unlike a vendor row.
    EXPECT_EQ(rows[1].max_stack, std::nullopt);
    EXPECT_EQ(rows[1].item_id, kBread);
    EXPECT_EQ(rows[1].quantity, 7u);
    EXPECT_EQ(rows[1].price, 12u);
    EXPECT_EQ(rows[2].quantity, 1u) << "a stack count of 0 shows 1";
    EXPECT_EQ(rows[2].item_id, kSword);
}

}  // namespace
}  // namespace ui_merchant_rows_test
