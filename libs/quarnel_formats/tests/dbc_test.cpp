/*
 * Builds small tables in memory and checks what parsing, text lookup and the id-to-name loaders
 * make of them. The parse tests hand DbcWriter bytes straight to parse with a schema, while the
 * loader tests put such bytes into a MemoryChain under a path, so that reading, parsing and
 * mapping run in turn. The failure cases pin the message of the step that stopped.
 */
#include "quarnel_formats/dbc.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/chain.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_formats::dbc {
namespace {

using quarnel_fixtures::DbcWriter;

// Two columns, to agree with DbcWriter(2); the three-column file below fails against this same
// schema.
Schema two_columns() {
    Schema s("Pair");
    s.add_field("ID", FieldType::U32).add_field("Name", FieldType::String);
    return s;
}

TEST(DbcParse, NamesTheTableInEveryStepsMessage) {
    DbcWriter good(2);
    good.row({1u, "one"});

    // A copy, so that good keeps its valid header for the successful parse at the end.
    DbcWriter bad_magic = good;
    bad_magic.header.magic = std::array<char, 4>{'X', 'D', 'B', 'C'};
    auto r = parse(bad_magic.bytes(), two_columns(), "Pair.dbc");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "parsing Pair.dbc header: not a WDBC file (bad magic)");

    DbcWriter three(3);
    three.row({1u});
    r = parse(three.bytes(), two_columns(), "Pair.dbc");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "applying Pair.dbc schema (field-count mismatch?): schema has 2 fields but file has 3");

    // Zero columns make the record size 0 while the header still claims two records. The schema
    // has no fields either, so the counts agree and the failure comes from the records step.
    DbcWriter claims(0);
    claims.header.record_count = 2;
    r = parse(claims.bytes(), Schema("Empty"), "Empty");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "parsing Empty records: truncated DBC: records claimed at record_size 0");

    r = parse(good.bytes(), two_columns(), "Pair.dbc");
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(r->size(), 1u);
}

TEST(DbcStrAt, AbsentForEmptyOutOfRangeAndNonTextColumns) {
    DbcWriter w(3);
    // add_string gives the text's offset, which row 0 then stores in the integer column as a plain
    // number.
    const uint32_t name = w.add_string("Stormwind");
    w.row({name, "Stormwind", ""});
    w.row({0u, 0xFFFFu, 0u});
    Schema s("T");
    s.add_field("Number", FieldType::U32).add_field("Text", FieldType::String).add_field("Empty", FieldType::String);
    auto set = parse(w.bytes(), s, "T");
    ASSERT_TRUE(set) << set.error().to_string();
    const Record r0 = set->record(0);
    EXPECT_EQ(str_at(*set, r0, 1), "Stormwind");
    // An integer column never reads as text, even when its number is a valid offset.
    EXPECT_EQ(str_at(*set, r0, 0), std::nullopt);
    // Stored empty text reads as absent, not as an empty string, and so does column 3, one past
    // the last.
    EXPECT_EQ(str_at(*set, r0, 2), std::nullopt);
    EXPECT_EQ(str_at(*set, r0, 3), std::nullopt);
    // An offset outside the block.
    EXPECT_EQ(str_at(*set, set->record(1), 1), std::nullopt);
}


std::vector<uint8_t> quest_info() {
    // id, localised name (nine fields): ten fields as in the game's QuestInfo.
    DbcWriter w(10);
    w.row({1u, quarnel_fixtures::loc("Group")});
    w.row({41u, quarnel_fixtures::loc("PvP")});
    w.row({1u, quarnel_fixtures::loc("Elite")});
    w.row({7u, quarnel_fixtures::loc("")});
    return w.bytes();
}

TEST(LoadIdNameTable, LaterRowsWinAndEmptyNamesAreSkipped) {
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\QuestInfo.dbc", quest_info()}});
    // The last two numbers are the name's column and the table's field count.
    auto map = load_id_name_table(data.chain(), "DBFilesClient\\QuestInfo.dbc", 1, 10, "QuestInfo");
    ASSERT_TRUE(map) << map.error().to_string();
    // Id 1 occurs twice and keeps "Elite" from the later row; id 7 has an empty name and gets no
    // entry.
    EXPECT_EQ(*map, (IdNameMap{{1, "Elite"}, {41, "PvP"}}));

    // The file has ten fields, so asking for 25 stops at the schema step. That message carries the
    // label passed last, while a failed read names the path.
    auto wrong = load_id_name_table(data.chain(), "DBFilesClient\\QuestInfo.dbc", 11, 25, "AreaTable");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(),
              "applying AreaTable schema (field-count mismatch?): schema has 25 fields but file has 10");

    auto missing = load_id_name_table(data.chain(), "DBFilesClient\\QuestSort.dbc", 1, 10, "QuestSort");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading DBFilesClient\\QuestSort.dbc");
}

TEST(LoadSpellIconMap, ReadsIdAndTextureName) {
    DbcWriter w(2);
    // Id 1 is written twice and id 2 has no text, so a single entry remains, with the later
    // texture.
    w.row({1u, "Interface\\Icons\\Spell_Fire_Fireball"}).row({2u, ""}).row({1u, "Interface\\Icons\\Ability_Rogue"});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\SpellIcon.dbc", w.bytes()}});
    auto map = load_spell_icon_map(data.chain());
    ASSERT_TRUE(map) << map.error().to_string();
    EXPECT_EQ(*map, (IdNameMap{{1, "Interface\\Icons\\Ability_Rogue"}}));

    quarnel_fixtures::MemoryChain empty({{"DBFilesClient\\Other.dbc", w.bytes()}});
    auto missing = load_spell_icon_map(empty.chain());
    ASSERT_FALSE(missing);
    // This loader reports the bare table name, where load_id_name_table reports the whole path.
    EXPECT_EQ(missing.error().message(), "reading SpellIcon.dbc");

    DbcWriter three(3);
    // The table holds no rows, so the column count alone makes the load fail.
    quarnel_fixtures::MemoryChain wide({{"DBFilesClient\\SpellIcon.dbc", three.bytes()}});
    EXPECT_EQ(load_spell_icon_map(wide.chain()).error().message(),
              "applying SpellIcon.dbc schema (field-count mismatch?): schema has 2 fields but file has 3");
}

}  // namespace
}  // namespace quarnel_formats::dbc
