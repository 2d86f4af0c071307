/*
 * Feeds small hand-built tables through two loaders and pins how a lookup chooses a row when its
 * exact key is missing. Each test writes rows, wraps the bytes in an in-memory chain, loads a
 * catalog from it and queries that catalog. A chain without tables then shows that a missing file
 * comes back as an error naming it, not as an empty catalog.
 */
#include "quarnel_formats/weapon_impact.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/sheathe.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::weapon_impact {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::sparse_row;

TEST(WeaponImpactSounds, FlagFallsBackToTheOtherFlag) {
    quarnel_fixtures::DbcWriter w(23);
    w.row(sparse_row(23, {{1, 7u}, {2, 1u}, {3, 100u}, {22, 119u}}));
    w.row(sparse_row(23, {{1, 8u}, {2, 0u}, {3, 200u}}));
    w.row(sparse_row(23, {{1, 8u}, {2, 5u}, {3, 300u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("WeaponImpactSounds.dbc"), w.bytes()}});
    auto c = load_weapon_impact_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    // Key 7 has only a flag-1 row, so asking for false must return that row instead of null.
    ASSERT_NE(c->get(7, false), nullptr);
    EXPECT_EQ((*c->get(7, false))[0], 100u);
    // Sound i sits in column 3 + i, so index 19 reads column 22.
    EXPECT_EQ((*c->get(7, true))[19], 119u);
    EXPECT_EQ((*c->get(8, false))[0], 200u);
    // The stored flag is 5, not 1: a nonzero flag answers for true.
    EXPECT_EQ((*c->get(8, true))[0], 300u);
    EXPECT_EQ(c->get(9, true), nullptr);
    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = load_weapon_impact_catalog(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading WeaponImpactSounds.dbc");
}

TEST(SheatheSounds, FallbackOrder) {
    quarnel_fixtures::DbcWriter w(7);
    // (class, subclass, material) -> (sheathe, unsheathe)
    w.row({0u, 2u, 7u, 2u, 0u, 72u, 73u});
    w.row({0u, 2u, 7u, 0u, 0u, 70u, 71u});
    w.row({0u, 2u, 0u, 1u, 0u, 1u, 2u});
    w.row({0u, 2u, 0u, 2u, 0u, 3u, 4u});
    w.row({0u, 2u, 0u, 2u, 0u, 5u, 6u});  // the later record of the same key wins
    quarnel_fixtures::MemoryChain chain({{dbc_path("SheatheSoundLookups.dbc"), w.bytes()}});
    auto c = sheathe::load_sheathe_sound_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(c->get(2, 7, 2), (sheathe::SheatheSounds{72, 73}));
    EXPECT_EQ(c->get(2, 7, 9), (sheathe::SheatheSounds{72, 73}));  // material 2 before 0
    EXPECT_EQ(c->get(2, 8, 9), (sheathe::SheatheSounds{1, 2}));    // subclass 0, material 1 first
    EXPECT_EQ(c->get(2, 8, 2), (sheathe::SheatheSounds{5, 6}));
    // No fallback crosses the class, so class 4 without rows gives nothing.
    EXPECT_EQ(c->get(4, 7, 2), std::nullopt);
    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = sheathe::load_sheathe_sound_catalog(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading SheatheSoundLookups.dbc");
}

}  // namespace
}  // namespace quarnel_formats::weapon_impact
