// Small pet tables for the pet panel and stable window tests, written as table files and read by the
// table readers: two families (a wolf that eats meat and fish, with an icon; a cat that eats bread,
// without one), three food names, one personality and four loyalty names (level 3 unnamed).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

#include "quarnel_app/interface/ui_pet_stats/tables.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_pet_stats::testing {

// The unknown family has no row in the table below, so a record that names it finds neither a
// family name nor an icon.
inline constexpr uint32_t kWolf = 1, kCat = 2, kUnknownFamily = 9;
inline constexpr const char* kWolfIcon = "Interface\\Icons\\Ability_Hunter_Pet_Wolf";

// Index 0 of each list belongs to happiness level 1; level 0 has no entry. The thresholds are in
// rising order.
struct Personality {
    std::array<uint32_t, 3> thresholds;
    std::array<float, 3> damage;
    std::array<float, 3> loyalty;
};
inline constexpr Personality kUsualPersonality{{250000, 500000, 750000}, {0.75f, 1.0f, 1.25f}, {-1.0f, 0.5f, 1.0f}};

// The rows pass through the real table reader, so the tests also depend on the column positions
// used here.
inline PetFamilyTables family_tables() {
    quarnel_fixtures::DbcWriter families(18);
    const auto family = [&](uint32_t id, uint32_t diet, const char* name, const char* icon) {
        // Each row starts as 18 zero cells, so columns that are not set below read as zero.
        std::vector<quarnel_fixtures::DbcCell> row(18, quarnel_fixtures::DbcCell(0));
        row[0] = id;
        row[1] = 1.0f;
        row[3] = 1.0f;
        // Bit n - 1 of the diet stands for food id n: 0b101 is foods 1 and 3, Meat and Fish, and
        // 0b010 is food 2, Bread.
        row[7] = diet;
        row[8] = name;
        row[17] = icon;
        families.row(row);
    };
    family(kWolf, 0b101, "Wolf", kWolfIcon);
    family(kCat, 0b010, "Cat", "");
    quarnel_fixtures::DbcWriter foods(10);
    foods.row({1, "Meat"}).row({2, "Bread"}).row({3, "Fish"});
    quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\CreatureFamily.dbc", families.bytes()},
                                         {"DBFilesClient\\ItemPetFood.dbc", foods.bytes()}});
    auto f = quarnel_formats::creature_families::load_creature_families(chain.chain());
    auto n = quarnel_formats::creature_families::load_pet_food_names(chain.chain());
    EXPECT_TRUE(f && n);
    // A failed load is recorded as a test failure above; an empty table is then returned, so a
    // missing result is not dereferenced.
    return {f ? std::move(*f) : decltype(f)::value_type{}, n ? std::move(*n) : decltype(n)::value_type{}};
}

inline PetStatTables stat_tables(const Personality& p = kUsualPersonality) {
    quarnel_fixtures::DbcWriter personalities(19);
    // The order of the cells is the file's layout: thresholds in columns 10 to 12, damage in 13 to
    // 15 and loyalty in 16 to 18. Moving one shifts all that follow.
    personalities.row({1, "Default", 0, 0, 0, 0, 0, 0, 0, 0, p.thresholds[0], p.thresholds[1], p.thresholds[2],
                       p.damage[0], p.damage[1], p.damage[2], p.loyalty[0], p.loyalty[1], p.loyalty[2]});
    quarnel_fixtures::DbcWriter loyalty(10);
    loyalty.row({0, "None"}).row({1, "Rebellious"}).row({2, "Unruly"}).row({4, "Loyal"});
    quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\PetPersonality.dbc", personalities.bytes()},
                                         {"DBFilesClient\\PetLoyalty.dbc", loyalty.bytes()}});
    auto pers = quarnel_formats::pet_stats::load_pet_personalities(chain.chain());
    auto names = quarnel_formats::pet_stats::load_pet_loyalty_names(chain.chain());
    EXPECT_TRUE(pers && names);
    return {pers ? std::move(*pers) : decltype(pers)::value_type{},
            names ? std::move(*names) : decltype(names)::value_type{}};
}

}  // namespace quarnel_app::ui_pet_stats::testing
