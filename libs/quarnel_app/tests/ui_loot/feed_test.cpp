// The loot window's rows as the interface numbers them: the coin row first while the loot opened with
// coins, item rows with their names, links and icons once the templates are known, the rows that
// emptied, the template wait of the open event, and what looting everything at once asks for.
#include "quarnel_app/ui_loot/feed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/input_state.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_app/tests/ui_loot/loot_app.hpp"

namespace quarnel_app::ui_loot {
namespace {

using namespace loot_app;

// Rows are one-based. With 300 copper at opening, row 1 is the coins and the items follow, so
// sword, cloth and ring sit at rows 2, 3 and 4. Taking the cloth empties row 3 without moving the
// ring up. In the loot without coins the sword is row 1 instead.
TEST(LootRows, RowNumbersCountTheCoinRowFirstWhileTheLootOpenedWithCoins) {
    LootState coins;
    coins.open(kBoar, 1, 300, {item(0, kSword), item(1, kCloth), item(2, kRing)});
    coins.remove_slot(1);
    LootState plain;
    plain.open(kBoar, 1, 0, {item(0, kSword), item(1, kCloth)});
    struct Case {
        const LootState* state;
        uint32_t row;
        bool coin;
        std::optional<uint32_t> entry;
    };
    // Besides the filled rows, the table asks for row 0, for the row just past the end and for the
    // largest 32-bit number, none of which may wrap round to a real item.
    const std::vector<Case> cases = {
        {&coins, 0, false, std::nullopt}, {&coins, 1, true, std::nullopt},  {&coins, 2, false, kSword},
        {&coins, 3, false, std::nullopt}, {&coins, 4, false, kRing},        {&coins, 5, false, std::nullopt},
        {&plain, 0, false, std::nullopt}, {&plain, 1, false, kSword},       {&plain, 2, false, kCloth},
        {&plain, 3, false, std::nullopt}, {&coins, 0xFFFFFFFFu, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_coin_row(*c.state, c.row), c.coin) << c.row;
        const LootItem* got = row_item(*c.state, c.row);
        // A null item stands for the coin row, an emptied row and a row out of range alike, so it
        // becomes an empty optional before the comparison.
        EXPECT_EQ(got ? std::optional(got->entry) : std::nullopt, c.entry) << c.row;
    }

    // The coin row stays row 1 once the coins are taken.
    coins.clear_money();
    EXPECT_TRUE(is_coin_row(coins, 1));
    // If the coin row disappeared with its coins, the sword would slide to row 1 and a row number
    // the interface already holds would name a different item.
    EXPECT_EQ(row_item(coins, 2)->entry, kSword);
}

TEST(LootRows, CoinTextAndIconFollowTheAmount) {
    struct Case {
        uint32_t copper;
        const char* text;
        const char* icon;
    };
    // A part that is zero is left out of the text: 12345 splits into 1 gold, 23 silver and 45
    // copper, while 10050 skips silver. The highest part present selects a pair of icons and the
    // amount selects within the pair, as 5 and 99 copper or 300 and 9999 show.
    const std::vector<Case> cases = {
        {5, "5 Copper", "Interface\\Icons\\INV_Misc_Coin_05"},
        {300, "3 Silver", "Interface\\Icons\\INV_Misc_Coin_03"},
        {12345, "1 Gold 23 Silver 45 Copper", "Interface\\Icons\\INV_Misc_Coin_01"},
        {10050, "1 Gold 50 Copper", "Interface\\Icons\\INV_Misc_Coin_01"},
        {99, "99 Copper", "Interface\\Icons\\INV_Misc_Coin_06"},
        {9999, "99 Silver 99 Copper", "Interface\\Icons\\INV_Misc_Coin_04"},
        {2000000, "200 Gold", "Interface\\Icons\\INV_Misc_Coin_02"},
    };
    for (const Case& c : cases) {
        const LootRowView row = coin_row(c.copper);
        EXPECT_EQ(row.name, std::optional<std::string>(c.text)) << c.copper;
        EXPECT_EQ(row.texture, std::optional<std::string>(c.icon)) << c.copper;
        EXPECT_EQ(row.quality, std::optional<uint32_t>(0));
        EXPECT_TRUE(row.coin);
        EXPECT_EQ(row.link, std::nullopt);
    }
}

TEST(LootRows, ItemRowsWaitForTheirTemplateAndTakenSlotsLeaveAnEmptyRow) {
    items::Items items;
    items.insert_template(kSword, info("Sword", 2));
    Commands c;
    // The command channel is handed in so that building the rows can also ask for the templates it
    // lacks.
    const RowSources sources{&items, &c.net, nullptr, {}};
    LootState s;
    s.open(kBoar, 1, 300, {item(0, kSword, 1, 0, 7), item(1, kCloth, 4), item(2, kRing)});
    s.remove_slot(2);

    const auto rows = loot_rows(s, sources);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], coin_row(300));
    LootRowView sword;
    sword.name = "Sword";
    // The random property 7 is the third number of the link, and the colour in front follows from
    // quality 2.
    sword.link = "|cff1eff00|Hitem:" + std::to_string(kSword) + ":0:7:0|h[Sword]|h|r";
    sword.quality = 2;
    sword.quantity = 1;
    sword.item_id = kSword;
    sword.random_property = 7;
    // The whole view is compared, so a field not set above, such as the texture, has to be unset
    // in the built row as well.
    EXPECT_EQ(rows[1], sword);
    LootRowView cloth;
    cloth.quantity = 4;
    cloth.item_id = kCloth;
    EXPECT_EQ(rows[2], cloth) << "no name, link or quality before the template arrives";
    EXPECT_EQ(rows[3], std::nullopt);
    EXPECT_EQ(c.sent(), std::vector<std::string>{"ItemQuery { entry: " + std::to_string(kCloth) + ", guid: 0 }"})
        << "the missing template is asked for once; the taken slot's is not";
    (void)loot_rows(s, sources);
    // Reading the commands empties the channel, so an empty result here means the second pass over
    // the still unknown cloth queued nothing new.
    EXPECT_TRUE(c.sent().empty());
}

TEST(LootRows, TheOpenEventWaitsOnlyForTemplatesTheServerHasNotAnswered) {
    items::Items items;
    LootState s;
    s.open(kBoar, 1, 300, {item(0, kSword), item(1, kCloth)});
    // The sources point at the item cache, so templates inserted later are seen by the next
    // snapshot. Without a command channel no query goes out.
    const RowSources sources{&items, nullptr, nullptr, {}};
    EXPECT_FALSE(templates_settled(*build_snapshot(s, sources, {}, false), items));

    items.insert_template(kSword, info("Sword", 2));
    EXPECT_FALSE(templates_settled(*build_snapshot(s, sources, {}, false), items)) << "cloth is still asked";

    // An empty template records that the server answered without knowing the item, which differs
    // from having no answer yet.
    items.insert_template(kCloth, std::nullopt);
    EXPECT_TRUE(templates_settled(*build_snapshot(s, sources, {}, false), items))
        << "an item the server does not know holds nothing back";

    LootState taken;
    taken.open(kBoar, 1, 0, {item(0, kRing)});
    taken.remove_slot(0);
    // The ring has no template either, but its slot is taken, and an empty row has nothing to wait
    // for.
    EXPECT_TRUE(templates_settled(*build_snapshot(taken, sources, {}, false), items));
}

TEST(LootRows, ClearedRowsAreThoseThatHeldContentAndNoLongerDo) {
    const auto row = [](uint32_t id) {
        LootRowView r;
        r.item_id = id;
        return std::optional(r);
    };
    LootSnapshot before;
    before.rows = {row(1), std::nullopt, row(3), row(4)};
    LootSnapshot now;
    now.rows = {std::nullopt, std::nullopt, row(3)};
    // Row 1 lost its content and row 4 fell off the end of the shorter list, so both count as
    // cleared. Row 2 was already empty and row 3 is unchanged. The reverse comparison only gains
    // content and reports nothing.
    EXPECT_EQ(cleared_rows(before, now), (std::vector<uint32_t>{1, 4}));
    EXPECT_TRUE(cleared_rows(now, before).empty());
}

// Each slot meets one rule: slots 0 and 5 have a nonzero slot type, slot 1 binds and is uncommon,
// slot 2 binds but is common, slot 3 binds after the sword, and slot 4 is already gone. That
// leaves only slot 2 to take without asking.
TEST(AutoLoot, TakesCoinsAndFreeItemsAndConfirmsOnlyTheFirstBindOnPickupItem) {
    items::Items items;
    items.insert_template(kSword, info("Sword", 2, 1));  // binds on pickup, uncommon
    items.insert_template(kCloth, info("Cloth", 1, 1));  // binds on pickup, but common
    items.insert_template(kRing, info("Ring", 4, 1));
    items.insert_template(kGem, info("Gem", 3));
    LootState s;
    s.open(kBoar, 1, 50, {item(0, kGem, 1, 2), item(1, kSword), item(2, kCloth), item(3, kRing), item(4, kGem),
                          item(5, kGem, 1, 1)});
    s.remove_slot(4);

    const AutoLootPlan plan = plan_auto_loot(s, items, nullptr);
    EXPECT_TRUE(plan.money);
    std::vector<uint8_t> slots;
    for (const LootItem* i : plan.takes) slots.push_back(i->slot);
    EXPECT_EQ(slots, (std::vector<uint8_t>{2})) << "master-loot, bind-on-pickup, taken and unfree slots stay";
    // The sword is the second item: the coin row is 1, the gem 2 and the sword 3.
    EXPECT_EQ(plan.bind_confirm, std::optional<uint32_t>(3)) << "the sword's row, counting the coin row";

    s.clear_money();
    // The coin row keeps its place after the coins are taken, but the plan follows the money that
    // is left and asks for none.
    EXPECT_FALSE(plan_auto_loot(s, items, nullptr).money);
}

// The result is the setting exclusive-or shift. A missing input state counts as shift not held, so
// the setting alone decides.
TEST(AutoLoot, ShiftInvertsTheSetting) {
    engine::platform::InputState shift;
    shift.keys.press(engine::platform::KeyCode::ShiftRight);
    engine::platform::InputState idle;
    EXPECT_FALSE(loots_automatically(false, nullptr));
    EXPECT_FALSE(loots_automatically(false, &idle));
    EXPECT_TRUE(loots_automatically(false, &shift));
    EXPECT_TRUE(loots_automatically(true, &idle));
    EXPECT_FALSE(loots_automatically(true, &shift));
}

}  // namespace
}  // namespace quarnel_app::ui_loot
