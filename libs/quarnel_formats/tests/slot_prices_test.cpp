/*
 * Checks the stable and the bank bag price tables together, since both answer the same question:
 * given the number of slots already owned, what does the next one cost. Tables are written as
 * bytes and loaded through a chain, then the two failure paths, a missing table and a wrong field
 * count, are compared by their error text.
 */
#include "quarnel_formats/slot_prices.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/bank_bag_slot_prices.hpp"
#include "quarnel_formats/stable_slot_prices.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::slot_prices {
namespace {

using quarnel_fixtures::dbc_path;

TEST(SlotPrices, NextSlotPriceOfStableAndBankTables) {
    quarnel_fixtures::DbcWriter stable(2);
    // Slot 2 appears twice and the later price, 6000, is the one kept.
    stable.row({1u, 500u}).row({2u, 5000u}).row({2u, 6000u});
    quarnel_fixtures::DbcWriter bank(2);
    for (uint32_t slot = 1; slot <= 4; ++slot) bank.row({slot, slot * 100});
    bank.row({256u, 9u});
    quarnel_fixtures::MemoryChain chain(
        {{dbc_path("StableSlotPrices.dbc"), stable.bytes()}, {dbc_path("BankBagSlotPrices.dbc"), bank.bytes()}});
    auto s = stable_slot_prices::load_stable_slot_prices(chain.chain());
    ASSERT_TRUE(s) << s.error().to_string();
    EXPECT_EQ(s->next_slot_price(0), 500u);
    EXPECT_EQ(s->next_slot_price(1), 6000u);
    auto b = bank_bag_slot_prices::load_bank_bag_slot_prices(chain.chain());
    ASSERT_TRUE(b) << b.error().to_string();
    EXPECT_EQ(b->next_slot_price(3), 400u);
    EXPECT_EQ(b->next_slot_price(4), std::nullopt);
    // Owning 255 asks for slot 256, so the sum must not wrap to 0 in eight bits.
    EXPECT_EQ(b->next_slot_price(255), 9u);

    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = stable_slot_prices::load_stable_slot_prices(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\StableSlotPrices.dbc");
    // The field count in the header is enough to fail the load; no row is needed.
    quarnel_fixtures::DbcWriter three(3);
    quarnel_fixtures::MemoryChain bad({{dbc_path("BankBagSlotPrices.dbc"), three.bytes()}});
    auto rb = bank_bag_slot_prices::load_bank_bag_slot_prices(bad.chain());
    ASSERT_FALSE(rb);
    EXPECT_EQ(rb.error().to_string(),
              "applying BankBagSlotPrices schema (field-count mismatch?): schema has 2 fields but file has 3");
}

}  // namespace
}  // namespace quarnel_formats::slot_prices
