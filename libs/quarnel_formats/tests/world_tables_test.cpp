// Maps, areas, interior areas, area triggers and the minimap's tile names.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_formats/world_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

// Builds a 42-cell map row; cells not set here stay zero. The last two parameters are stored in
// the opposite order: screen goes to column 38 and step to column 39.
std::vector<DbcCell> map_row(uint32_t id, std::string dir, uint32_t type, std::string name, uint32_t min_level,
                             uint32_t step, uint32_t screen) {
    std::vector<DbcCell> r(42, DbcCell(0));
    r[0] = id;
    r[1] = dir;
    r[2] = type;
    r[4] = name;
    r[13] = min_level;
    r[17] = 1.5f;
    r[18] = 0.0f;
    r[20] = "For the Horde";
    r[29] = DbcCell(std::string());
    r[38] = screen;
    r[39] = step;
    r[41] = 2.0f;
    return r;
}

TEST(MapCatalog, LooksUpMapsAndBrackets) {
    DbcWriter w(42);
    // Map 0 is written again at the end with type 2, so the checks on map 0 below see the second
    // row's name and type.
    w.row(map_row(0, "Azeroth", 0, "Eastern Kingdoms", 0, 0, 0));
    w.row(map_row(33, "Shadowfang", 1, "", 0, 0, 5));
    w.row(map_row(489, "PVPzone03", 3, "Warsong Gulch", 10, 10, 0));
    w.row(map_row(529, "PVPzone04", 3, "Arathi Basin", 51, 10, 0));
    w.row(map_row(0, "Azeroth", 2, "Azeroth Again", 0, 0, 0));  // later row wins
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\Map.dbc", w.bytes()}});
    auto cat = maps::load_map_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    EXPECT_EQ(cat->directory(0), "Azeroth");
    EXPECT_EQ(cat->name(0), "Azeroth Again");
    // An empty name is reported as no name at all, while the directory of the same row is still
    // available.
    EXPECT_EQ(cat->name(33), std::nullopt);
    EXPECT_EQ(cat->directory(33), "Shadowfang");
    EXPECT_TRUE(cat->is_party_dungeon(33));
    // Type 1 makes a party dungeon. Map 0 ends up with type 2, and map 1 has no row; both answer
    // false.
    EXPECT_FALSE(cat->is_party_dungeon(0));
    EXPECT_FALSE(cat->is_party_dungeon(1));
    EXPECT_EQ(cat->loading_screen_id(33), 5u);
    // Loading screen 0 means none, so it comes back empty instead of as id 0.
    EXPECT_EQ(cat->loading_screen_id(0), std::nullopt);
    const auto* wsg = cat->battleground(489);
    ASSERT_TRUE(wsg);
    EXPECT_EQ(wsg->horde_intro, "For the Horde");
    EXPECT_EQ(wsg->alliance_intro, "");
    EXPECT_FLOAT_EQ(wsg->map_icon_scale, 2.0f);
    EXPECT_FLOAT_EQ(wsg->column17, 1.5f);
    using P = std::pair<uint32_t, uint32_t>;
    // A bracket starts at min + index * step and ends step - 1 later: 10 + 4 * 10 gives 50 to 59
    // for index 4. The extra parentheses keep the macro from splitting its argument at the comma
    // inside the braces.
    EXPECT_EQ(wsg->bracket_levels(0), (P{10, 19}));
    EXPECT_EQ(wsg->bracket_levels(4), (P{50, 59}));
    // Index 5 would run from 60 to 69, but the upper end is capped at 60.
    EXPECT_EQ(wsg->bracket_levels(5), (P{60, 60}));
    EXPECT_EQ(cat->battleground(529)->bracket_levels(0), (P{51, 60}));
    // With a step of 0 every index tested here would start at the minimum; the result is 0 to 0,
    // with no wrap below zero from step - 1.
    EXPECT_EQ(cat->battleground(0)->bracket_levels(3), (P{0, 0}));
    // The lookup is not limited to type 3: a type 1 map also returns its row.
    EXPECT_TRUE(cat->battleground(33));

    DbcWriter narrow(41);
    quarnel_fixtures::MemoryChain bad({{"DBFilesClient\\Map.dbc", narrow.bytes()}});
    // to_string joins the outer context and its cause, while message, used below, gives the outer
    // context alone.
    EXPECT_EQ(maps::load_map_catalog(bad.chain()).error().to_string(),
              "applying Map schema (field-count mismatch?): schema has 42 fields but file has 41");
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(maps::load_map_catalog(empty.chain()).error().message(), "reading DBFilesClient\\Map.dbc");
}

// Builds a 25-cell area row. In the flags, 1 marks an area as cold and 2 stops it from taking that
// over from its parent. Parent 0 means the area is itself a top zone.
std::vector<DbcCell> area(uint32_t id, uint32_t parent, uint32_t flags, std::string name) {
    std::vector<DbcCell> r(25, DbcCell(0));
    r[0] = id;
    r[1] = 0;
    r[2] = parent;
    r[3] = id * 2;
    r[4] = flags;
    r[10] = -1;
    r[11] = name;
    r[20] = 6;
    return r;
}

TEST(AreaTable, ClimbsColdAndNames) {
    DbcWriter w(25);
    w.row(area(1, 0, 1, "Dun Morogh"));
    w.row(area(2, 1, 0, "Coldridge"));
    w.row(area(3, 1, 2, "Anvilmar"));
    w.row(area(4, 2, 3, "Cave"));
    w.row(area(5, 99, 1, "Orphan"));
    w.row(area(6, 0, 0, ""));  // nameless: absent
    // Its parent is the dropped nameless row, so the climb from 7 breaks off.
    w.row(area(7, 6, 0, "Under Nameless"));
    // Areas 8 and 9 are each other's parent, so a climb without a stop condition would never end.
    w.row(area(8, 9, 0, "Loop A"));
    w.row(area(9, 8, 0, "Loop B"));
    w.row(area(10, 2, 0, "Coldridge"));  // a sub-area named like another
    w.row(area(11, 1, 0, "Coldridge"));
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\AreaTable.dbc", w.bytes()}});
    auto cat = area_table::load_area_table_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    // The climb runs from 4 to 2 to 1, where parent 0 ends it.
    EXPECT_EQ(cat->top_zone(4), 1u);
    EXPECT_EQ(cat->top_zone(1), 1u);
    EXPECT_EQ(cat->top_zone(5), std::nullopt);
    EXPECT_EQ(cat->top_zone(8), std::nullopt);
    EXPECT_EQ(cat->top_zone(6), std::nullopt);
    EXPECT_EQ(cat->top_zone(7), std::nullopt);
    EXPECT_EQ(cat->get(6), nullptr);
    // The level column is signed, so -1 must survive loading.
    EXPECT_EQ(cat->get(2)->area_level, -1);
    EXPECT_EQ(cat->get(2)->faction_group_mask, 6u);
    // Area 2 has no flags of its own and takes the cold from area 1.
    EXPECT_TRUE(cat->is_cold(2));
    // Area 3 has the same cold parent, but its flag 2 blocks the inheritance.
    EXPECT_FALSE(cat->is_cold(3));
    // Flags 3 set both bits, and the area's own cold bit wins over the block.
    EXPECT_TRUE(cat->is_cold(4));
    EXPECT_TRUE(cat->is_cold(5));
    EXPECT_FALSE(cat->is_cold(42));
    // Names match without regard to case but only as a whole: the shortened name below finds
    // nothing.
    EXPECT_EQ(cat->id_for_name("DUN MOROGH"), 1u);
    EXPECT_EQ(cat->id_for_name("coldridge"), 11u);  // no top-level match: the last sub-area in file order
    EXPECT_EQ(cat->id_for_name("Dun Morog"), std::nullopt);
    EXPECT_EQ(cat->rows().front().first, 1u);
    // Eleven rows were written, and only the nameless one is missing.
    EXPECT_EQ(cat->rows().size(), 10u);

    DbcWriter long_chain(25);
    // Nine areas in a line, each the child of the next. Area 9 names parent 10, which has no row,
    // so the climb from 1 finds no top zone.
    for (uint32_t i = 1; i <= 9; ++i) long_chain.row(area(i, i + 1, 0, fmt::format("A{}", i)));
    quarnel_fixtures::MemoryChain deep({{"DBFilesClient\\AreaTable.dbc", long_chain.bytes()}});
    EXPECT_EQ(area_table::load_area_table_catalog(deep.chain())->top_zone(1), std::nullopt);
}

TEST(WmoArea, ResolvesGroupOverDefault) {
    // Group -1 marks the default row for a building and name set; other group values belong to a
    // single group.
    auto row = [](uint32_t id, uint32_t wmo, uint32_t set, int32_t group, uint32_t music, std::string name) {
        std::vector<DbcCell> r(20, DbcCell(0));
        r[0] = id;
        r[1] = wmo;
        r[2] = set;
        r[3] = group;
        r[6] = 3;
        r[7] = music;
        r[11] = name;
        return r;
    };
    DbcWriter w(20);
    w.row(row(1, 100, 0, -1, 7, "Keep"));
    w.row(row(2, 100, 0, 4, 0, ""));
    w.row(row(3, 100, 0, 5, 5, "Tower"));
    w.row(row(4, 200, 3, -1, 9, "Exact"));
    w.row(row(5, 200, 0, 1, 1, "Set zero"));
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\WMOAreaTable.dbc", w.bytes()}});
    auto cat = wmo_area::load_wmo_area_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    // Group 4 has a row, but with music 0 and an empty name. Both gaps are filled from the default
    // row, while the id stays that of the group row.
    auto g4 = cat->resolve(100, 0, 4);
    EXPECT_EQ(g4->zone_music, 7u);
    EXPECT_EQ(g4->name, "Keep");
    EXPECT_EQ(g4->id, 2u);
    EXPECT_EQ(cat->resolve(100, 0, 5)->zone_music, 5u);
    EXPECT_EQ(cat->resolve(100, 3, 5)->name, "Tower");  // name set 3 falls back to 0
    EXPECT_EQ(cat->resolve(200, 3, 1)->name, "Exact");  // an exact default row: set 0 not consulted
    EXPECT_EQ(cat->resolve(300, 0, 1), std::nullopt);
    EXPECT_EQ(cat->default_row(100, 0)->id, 1u);
    EXPECT_EQ(cat->group_row(100, 0, 4)->id, 2u);
}

TEST(AreaTriggers, SpheresBoxesAndFileOrder) {
    // Cells are id, map, position, radius, then box length, width, height and turn in radians. A
    // radius of 0 makes the row a box.
    DbcWriter w(10);
    w.row({1, 0, 0.0f, 0.0f, 0.0f, 5.0f});
    w.row({2, 0, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 4.0f, 6.0f, 0.0f});
    w.row({3, 1, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 4.0f, 6.0f, static_cast<float>(M_PI / 2)});
    w.row({2, 1, 100.0f, 0.0f, 0.0f, 1.0f});  // the same id on another map
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\AreaTrigger.dbc", w.bytes()}});
    auto cat = area_trigger::load_area_trigger_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    // The count covers rows, not distinct ids, so both rows with id 2 are included.
    EXPECT_EQ(cat->count, 4u);
    const auto& sphere = cat->on_map(0)[0];
    // The sphere includes its surface: distance 5 is inside and 5.001 is not.
    EXPECT_TRUE(sphere.contains({5, 0, 0}));
    EXPECT_FALSE(sphere.contains({5.001f, 0, 0}));
    const auto& box = cat->on_map(0)[1];
    // Half the sizes 10, 4 and 6 gives limits of 5, 2 and 3. Unlike the sphere, the box leaves out
    // its faces, so exactly 5 or 3 is outside.
    EXPECT_TRUE(box.contains({4.9f, 1.9f, 2.9f}));
    EXPECT_FALSE(box.contains({5, 0, 0}));
    EXPECT_FALSE(box.contains({0, 0, 3}));
    const auto& turned = cat->on_map(1)[0];
    // A quarter turn lays the long side along y, so 4.9 fits there but exceeds the half width of 2
    // along x.
    EXPECT_TRUE(turned.contains({0, 4.9f, 0}));
    EXPECT_FALSE(turned.contains({4.9f, 0, 0}));
    EXPECT_EQ(cat->first_containing(0, {1, 0, 0})->id, 1u);  // both contain it: the first in the file
    // This point is about 5.26 from the centre, beyond the sphere's 5, so the second row answers.
    EXPECT_EQ(cat->first_containing(0, {4.9f, 1.9f, 0})->id, 2u);
    EXPECT_EQ(cat->first_containing(5, {0, 0, 0}), nullptr);
    EXPECT_TRUE(cat->on_map(5).empty());
    EXPECT_FLOAT_EQ(cat->get(2)->box_length, 10.0f);  // the first row with id 2 in file order
    EXPECT_EQ(cat->get(9), nullptr);
    area_trigger::AreaTriggerRow nan_sphere;
    nan_sphere.radius = NAN;
    // Comparisons such as less-or-equal are false for NaN. A test written as "not farther than the
    // radius" would wrongly accept the point.
    EXPECT_FALSE(nan_sphere.contains({0, 0, 0}));
}

TEST(MinimapTranslate, ParsesLinesAndLooksUpTiles) {
    const std::string text =
        "dir: Azeroth\r\n"
        "Azeroth\\map32_48.blp\t0123abcd.blp  \r\r\n"
        "DIR: upper\n"
        "DIR: upper\twith tab\n"
        "\n"
        "Kalimdor\\map5_7.blp\tAbCd.blp\textra\n"
        "no tab here\n"
        "azeroth\\MAP32_48.blp\tlater.blp";
    quarnel_fixtures::MemoryChain data({{"textures\\Minimap\\md5translate.trs", quarnel_fixtures::text_bytes(text)}});
    auto m = minimap_translate::load_minimap_translate(data.chain());
    ASSERT_TRUE(m);
    // The key is built as directory, backslash, map32_48.blp and ignores case. The later line
    // replaces the earlier one, and it counts although no newline ends it.
    EXPECT_EQ(m->tile("AZEROTH", 32, 48), "later.blp");
    // A line splits at its first tab only, so a second tab stays in the value, and so does the
    // value's letter case.
    EXPECT_EQ(m->tile("Kalimdor", 5, 7), "AbCd.blp\textra");
    // The tab decides what an entry is: a line starting with DIR: is still stored when it has one.
    EXPECT_EQ(m->get("dir: upper"), "with tab");
    EXPECT_EQ(m->tile("Kalimdor", 5, 8), std::nullopt);
    // Trailing spaces and the carriage return are cut from the value.
    EXPECT_EQ(minimap_translate::MinimapTranslate::parse("A\\map1_1.blp\tx.blp  \r\n").get("a\\map1_1.blp"), "x.blp");
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(minimap_translate::load_minimap_translate(empty.chain()).error().message(), "reading md5translate.trs");
}

}  // namespace
