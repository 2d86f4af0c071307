/*
 * Writes small lock tables into an in-memory archive chain, loads them as catalogs and checks the
 * lookups by id. A lookup hands back a pointer that is null when there is nothing to give, while a
 * table that can't be read fails the load with an error naming its path.
 */
#include "quarnel_formats/lock.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/lock_type.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::lock {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

TEST(Locks, SlotsAndLockedState) {
    // The 33 columns are the id and four groups of eight: slot k is gathered from columns 1 + k, 9
    // + k, 17 + k and 25 + k. For row 57, slot 1 therefore takes columns 2, 10, 18 and 26, giving
    // {2, 1, 150, 3}.
    quarnel_fixtures::DbcWriter w(33);
    w.row(sparse_row(33, {{0, 0u}, {1, 1u}}));
    w.row(sparse_row(33, {{0, 57u}, {1, 1u}, {9, 5396u}, {2, 2u}, {10, 1u}, {18, 150u}, {26, 3u}}));
    w.row(sparse_row(33, {{0, 58u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("Lock.dbc"), w.bytes()}});
    auto c = load_lock_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_FALSE(c->is_locked(0));  // even with a row 0
    EXPECT_TRUE(c->is_locked(57));
    EXPECT_EQ((*c->slots(57))[0], (LockSlot{1, 5396, 0, 0}));
    EXPECT_EQ((*c->slots(57))[1], (LockSlot{2, 1, 150, 3}));
    // A row with empty slots is known but not locked. Id 59 has no row at all, and only the null
    // pointer from slots() tells the two apart.
    ASSERT_NE(c->slots(58), nullptr);
    EXPECT_FALSE(c->is_locked(58));
    EXPECT_FALSE(c->is_locked(59));
    EXPECT_EQ(c->slots(59), nullptr);
    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = load_lock_catalog(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\Lock.dbc");

    // Three fields cover the id and the first two slot types. The columns beyond the end of the
    // row read as zero, so slot 0 keeps its type 2 and the last slot equals a default one.
    RecordBuilder shorty(3);
    shorty.short_row({RecordBuilder::u(9), RecordBuilder::u(2), RecordBuilder::u(0)});
    auto s = LockCatalog::from_records(shorty.build_short());
    EXPECT_EQ((*s.slots(9))[0], (LockSlot{2, 0, 0, 0}));
    EXPECT_EQ((*s.slots(9))[7], (LockSlot{}));
}

TEST(LockTypes, NameAndCursorEachNeedTheirOwnText) {
    quarnel_fixtures::DbcWriter w(29);
    w.row(sparse_row(29, {{0, 1u}, {1, "Lockpicking"}, {28, "PickLock"}}));
    w.row(sparse_row(29, {{0, 2u}, {1, "Herbalism"}, {28, ""}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("LockType.dbc"), w.bytes()}});
    auto c = lock_type::load_lock_type_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    // The name comes from column 1 and the cursor from column 28, and they are looked up
    // separately: record 2 has a name while its cursor lookup gives null, so callers must test
    // each pointer.
    EXPECT_EQ(*c->cursor_name(1), "PickLock");
    EXPECT_EQ(*c->name(2), "Herbalism");
    EXPECT_EQ(c->cursor_name(2), nullptr);
    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = lock_type::load_lock_type_catalog(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\LockType.dbc");
}

}  // namespace
}  // namespace quarnel_formats::lock
