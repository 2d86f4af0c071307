// The browse categories built from the installation's item tables: the panel's order with missing
// classes left out, hidden and unnamed sub-classes left out, and nothing without either table.
#include "quarnel_app/interface/ui_auction/categories.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "tests/fixtures/installation/item_class_tables.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_auction_categories_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
using quarnel_app::items::ItemSubClasses;
using quarnel_app::ui_auction::categories;
using quarnel_app::ui_items::ItemClasses;
using quarnel_ui::script::auction::AuctionCategory;
using quarnel_ui::script::auction::AuctionSubCategory;

struct Tables {
    ItemClasses classes;
    ItemSubClasses subclasses;
    Tables() {
        quarnel_fixtures::MemoryChain chain(inst::item_class_tables());
        auto c = quarnel_formats::itemclass::load_item_classes(chain.chain());
        auto s = quarnel_formats::itemsubclass::load_item_sub_classes(chain.chain());
        EXPECT_TRUE(c) << c.error().to_string();
        EXPECT_TRUE(s) << s.error().to_string();
        if (c) classes.catalog = std::move(*c);
        if (s) subclasses.catalog = std::move(*s);
    }
};

TEST(AuctionCategories, OfferedClassesInThePanelsOrderWithTheirShownSubClasses) {
    const Tables t;
    const std::vector<AuctionCategory> got = categories(&t.classes, &t.subclasses);
    // Recipes (9) are not in the installation and the quest class (12) is not offered; the rest keep
    // the panel's order. The hidden weapon sub-class and the unnamed armour one are left out.
    const std::vector<AuctionCategory> want = {
        {"Weapon", {{"One-Handed Axes", 0, false}, {"Two-Handed Axes", 1, false}, {"One-Handed Swords", 7, false}}, 2, true},
        {"Armor",
         {{"Miscellaneous", 0, true}, {"Cloth", 1, true}, {"Leather", inst::kInventoryTypedArmorSubClass, true}, {"Shields", 6, false}},
         4,
         true},
        {"Container", {{"Bag", 0, false}}, 1, true},
        {"Consumable", {{"Consumable", 0, false}}, 0, false},
        {"Trade Goods", {{"Trade Goods", 0, false}}, 7, false},
        {"Projectile", {{"Arrow", 2, false}}, 6, true},
        {"Quiver", {{"Quiver", 2, false}}, 11, true},
        {"Reagent", {{"Reagent", 0, false}}, 5, false},
        {"Miscellaneous", {{"Junk", 0, false}}, 15, false},
    };
    EXPECT_EQ(got, want);
}

TEST(AuctionCategories, EitherTableMissingGivesNoCategories) {
    const Tables t;
    EXPECT_TRUE(categories(&t.classes, nullptr).empty()) << "classes known, sub-classes not";
    EXPECT_TRUE(categories(nullptr, &t.subclasses).empty());
    EXPECT_TRUE(categories(nullptr, nullptr).empty());
}

}  // namespace
}  // namespace interface_ui_auction_categories_test_file
