// Pet families and food, creature types, voices, animation data, game objects and environmental
// damage kits.
#include <gtest/gtest.h>

#include "quarnel_formats/creature_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

// Checks creature-related lookup tables by writing small tables, loading them from an in-memory
// chain and querying known, missing and odd rows. This helper fills the columns the family test
// needs and leaves the rest zero. The voice test joins three tables, going from display to model
// to sound set, while the last test covers tables that stand alone. A recurring theme is which
// rows are dropped, which duplicate wins and when a lookup answers with nothing.
std::vector<DbcCell> family(uint32_t id, float low_scale, uint32_t low, float high_scale, uint32_t high, uint32_t diet,
                            std::string name, std::string icon) {
    std::vector<DbcCell> r(18, DbcCell(0));
    r[0] = id;
    r[1] = low_scale;
    r[2] = low;
    r[3] = high_scale;
    r[4] = high;
    r[7] = diet;
    r[8] = name;
    r[17] = icon;
    return r;
}

TEST(CreatureFamilies, ScalesDietsAndTypes) {
    DbcWriter fam(18);
    fam.row(family(1, 0.5f, 10, 1.0f, 60, 0b101, "Wolf", "Ability_Wolf"));
    // Equal levels leave no range to interpolate over (20 - 20 would be the divisor), so this
    // family has no scale but keeps its name. The reversed range in the next row is refused as
    // well.
    fam.row(family(2, 1.0f, 20, 2.0f, 20, 0, "Flat", ""));
    fam.row(family(3, 1.0f, 30, 2.0f, 20, 0, "Backwards", ""));
    // A family without a name is dropped whole, so its valid scale range and its icon cannot be
    // reached either.
    fam.row(family(4, 1.0f, 1, 2.0f, 2, 0, "", "x"));
    DbcWriter food(10);
    // Food id n answers to mask bit n - 1: id 1 is bit 0, id 3 is bit 2 and id 32 is bit 31.
    food.row({1, "Meat"});
    food.row({3, "Fish"});
    food.row({32, "Last"});
    // The nameless food 2 is skipped, which is why masks 0b101 and 0b111 give the same list.
    food.row({2, ""});
    DbcWriter types(11);
    std::vector<DbcCell> t(11, DbcCell(0));
    // Flags 1, 3 and 2 show that bit 0 alone blocks tab targeting; bit 1 has no say.
    for (auto [id, flags] : {std::pair{8u, 1u}, {9u, 3u}, {10u, 2u}}) {
        t[0] = id;
        t[10] = flags;
        types.row(t);
    }
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\CreatureFamily.dbc", fam.bytes()},
                                {"DBFilesClient\\ItemPetFood.dbc", food.bytes()},
                                {"DBFilesClient\\CreatureType.dbc", types.bytes()}});
    auto f = creature_families::load_creature_families(data.chain());
    ASSERT_TRUE(f) << f.error().to_string();
    // Scale is linear between the two levels and held flat outside them: level 35 is (35 - 10) /
    // (60 - 10) = 0.5 of the way from 0.5 to 1.0, giving 0.75, while levels 5 and 80 take the end
    // values.
    for (auto [level, scale] : {std::pair{5u, 0.5f}, {10u, 0.5f}, {35u, 0.75f}, {80u, 1.0f}}) {
        EXPECT_FLOAT_EQ(*f->pet_scale(1, level), scale) << level;
    }
    EXPECT_EQ(f->pet_scale(2, 20), std::nullopt);
    EXPECT_EQ(f->pet_scale(3, 25), std::nullopt);
    EXPECT_EQ(f->get(4), nullptr);
    EXPECT_EQ(f->pet_scale(4, 1), std::nullopt);
    EXPECT_EQ(f->icon(1), "Ability_Wolf");
    // An empty icon reads as none, yet the family itself stays loaded.
    EXPECT_EQ(f->icon(2), std::nullopt);
    EXPECT_TRUE(f->get(2));
    EXPECT_EQ(f->name(1), "Wolf");

    auto names = creature_families::load_pet_food_names(data.chain());
    ASSERT_TRUE(names);
    using V = std::vector<std::string_view>;
    EXPECT_EQ(names->for_mask(0), V{});
    EXPECT_EQ(names->for_mask(0b101), (V{"Meat", "Fish"}));
    EXPECT_EQ(names->for_mask(0b111), (V{"Meat", "Fish"}));
    EXPECT_EQ(names->for_mask(0x80000000u), (V{"Last"}));

    auto ty = creature_types::load_creature_type_flags(data.chain());
    ASSERT_TRUE(ty);
    EXPECT_TRUE(ty->no_tab_target(8));
    EXPECT_TRUE(ty->no_tab_target(9));
    EXPECT_FALSE(ty->no_tab_target(10));
    // Type 11 has no row, and an unknown type counts as targetable.
    EXPECT_FALSE(ty->no_tab_target(11));

    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(creature_families::load_creature_families(empty.chain()).error().message(),
              "reading DBFilesClient\\CreatureFamily.dbc");
}

TEST(CreatureVoices, DisplaysFallBackToTheirModel) {
    DbcWriter sounds(30);
    std::vector<DbcCell> s(30, DbcCell(0));
    s[0] = 7;
    s[6] = 700;
    // Column 22 belongs to no kit; the 999 is a marker that must not turn up in the loaded set.
    s[22] = 999;
    s[29] = 729;
    sounds.row(s);
    // Set 8 copies set 7 and exists so that display 14 can name a set of its own.
    s[0] = 8;
    sounds.row(s);
    s[0] = 7;
    s[6] = 701;  // later row 7 wins
    sounds.row(s);
    DbcWriter models(16);
    std::vector<DbcCell> m(16, DbcCell(0));
    m[0] = 1;
    // Column 13 links a model to its sound set. Model 1 uses set 7; the zero given to model 2
    // below means it has none.
    m[13] = 7;
    models.row(m);
    m[0] = 2;
    m[13] = 0;
    models.row(m);
    DbcWriter displays(12);
    displays.row({10, 1, 12});  // its own set 12 does not exist: none, no fallback
    // A zero in the third cell means no set of its own, so display 11 takes set 7 from model 1.
    // Displays 12 and 13 fall back too but find nothing, as model 2 has no set and model 99 no
    // row.
    displays.row({11, 1, 0});
    displays.row({12, 2, 0});
    displays.row({13, 99, 0});
    // The display's own set comes first, so this one has a voice although model 2 does not.
    displays.row({14, 2, 8});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\CreatureSoundData.dbc", sounds.bytes()},
                                {"DBFilesClient\\CreatureModelData.dbc", models.bytes()},
                                {"DBFilesClient\\CreatureDisplayInfo.dbc", displays.bytes()}});
    auto cat = creature_sound::load_creature_voice_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    EXPECT_EQ(cat->for_display(10), nullptr);
    ASSERT_TRUE(cat->for_display(11));
    // 701 comes from the later row for set 7; the earlier one held 700.
    EXPECT_EQ(cat->for_display(11)->death(), 701u);
    EXPECT_EQ(cat->for_display(11)->pet_dismiss(), 729u);
    for (uint32_t k : cat->for_display(11)->kits) EXPECT_NE(k, 999u);
    EXPECT_EQ(cat->for_display(12), nullptr);
    EXPECT_EQ(cat->for_display(13), nullptr);
    EXPECT_TRUE(cat->for_display(14));
    EXPECT_TRUE(cat->for_model(1));
    EXPECT_EQ(cat->for_model(2), nullptr);

    // The display table is required like the other two, and its error names the file without the
    // directory.
    quarnel_fixtures::MemoryChain partial({{"DBFilesClient\\CreatureSoundData.dbc", sounds.bytes()},
                                   {"DBFilesClient\\CreatureModelData.dbc", models.bytes()}});
    EXPECT_EQ(creature_sound::load_creature_voice_catalog(partial.chain()).error().message(),
              "reading CreatureDisplayInfo.dbc");
}

TEST(AnimationAndObjects, FallbacksSlotsAndKits) {
    DbcWriter anim(7);
    anim.row({5, "Old", 1, 0, 0, 0, 0});
    // Only the low 16 bits of the id form the key: 65541 - 65536 = 5.
    anim.row({65541, "Walk", 3, 0, 0, 0, 4});  // key 5, replaces the row above
    // A row without a name is kept here: its weapon flags still answer, and only the name is
    // absent. Its fallback points at itself, which would loop if followed.
    anim.row({6, "", 8, 0, 0, 0, 6});
    anim.row({7, "Run", 0, 0, 0, 0, 0});
    DbcWriter go(12);
    go.row({1, "World\\Chest.mdx", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // One table feeds two catalogs that filter separately. Row 1 has a model but no sounds, so it
    // has no slots entry; row 2 has a sound but no model name. The 55 sits in column 11, and slots
    // start at column 2, hence index 9.
    go.row({2, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 55});
    DbcWriter env(3);
    // The second cell is the lookup key and the third the kit, so type 2 gives 300. Type 1 appears
    // twice and the later kit, 11, wins.
    env.row({1, 2, 300});
    env.row({2, 9, 400});
    env.row({3, 1, 10});
    env.row({4, 1, 11});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\AnimationData.dbc", anim.bytes()},
                                {"DBFilesClient\\GameObjectDisplayInfo.dbc", go.bytes()},
                                {"DBFilesClient\\EnvironmentalDamage.dbc", env.bytes()}});
    auto a = anim_data::load_anim_data_catalog(data.chain());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->weapon_flags(5), 3u);
    EXPECT_EQ(a->name(5), "Walk");
    EXPECT_EQ(a->fallback(5), 4u);
    EXPECT_EQ(a->fallback(6), std::nullopt);  // itself
    EXPECT_EQ(a->fallback(7), std::nullopt);  // 0
    EXPECT_EQ(a->fallback(8), std::nullopt);
    EXPECT_EQ(a->weapon_flags(8), 0u);
    EXPECT_EQ(a->weapon_flags(6), 8u);
    EXPECT_EQ(a->name(6), std::nullopt);

    auto models = gameobjects::load_gameobject_catalog(data.chain());
    auto slots = gameobjects::load_gameobject_sounds(data.chain());
    ASSERT_TRUE(models && slots);
    EXPECT_EQ(models->model(1), "World\\Chest.mdx");
    EXPECT_EQ(models->model(2), std::nullopt);
    EXPECT_EQ(slots->slots(1), nullptr);
    ASSERT_TRUE(slots->slots(2));
    EXPECT_EQ((*slots->slots(2))[9], 55u);

    auto e = environmental_damage::load_environmental_damage(data.chain());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kit_id(2), 300u);
    EXPECT_EQ(e->kit_id(1), 11u);
    EXPECT_EQ(e->kit_id(6), std::nullopt);
    EXPECT_EQ(e->kit_id(0), std::nullopt);

    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(anim_data::load_anim_data_catalog(empty.chain()).error().message(), "reading AnimationData.dbc");
    EXPECT_EQ(environmental_damage::load_environmental_damage(empty.chain()).error().message(),
              "reading DBFilesClient\\EnvironmentalDamage.dbc");
}

}  // namespace
