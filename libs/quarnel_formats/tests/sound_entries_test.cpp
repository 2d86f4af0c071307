// Sound kits: file paths joined with their folder, weights, defaults, the two fixed kits and the
// name index.
#include <gtest/gtest.h>

#include "quarnel_formats/sound_entries.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::sound_entries;

// Lays out one 29-column row: id, type and name in 0 to 2, ten file names from 3, their ten
// weights from 13, then folder, volume, flags, two distances and a last integer in 23 to 28. At
// most ten files may be passed, because an eleventh name would land in the first weight column.
std::vector<DbcCell> kit_row(uint32_t id, std::string name, std::vector<std::pair<std::string, uint32_t>> files,
                             std::string folder, float volume = 1.0f, uint32_t flags = 0) {
    std::vector<DbcCell> row(29, DbcCell(0));
    row[0] = id;
    row[1] = 2;
    row[2] = name;
    // The row starts as integer zeros, so the name columns are turned into string cells here,
    // including those that stay unused.
    for (size_t i = 0; i < 10; ++i) row[3 + i] = DbcCell(std::string());
    for (size_t i = 0; i < files.size(); ++i) {
        row[3 + i] = files[i].first;
        row[13 + i] = files[i].second;
    }
    row[23] = folder;
    row[24] = volume;
    row[25] = flags;
    row[26] = 8.0f;
    row[27] = 40.0f;
    row[28] = 3;
    return row;
}

TEST(SoundKits, LoadsKitsWithJoinedPaths) {
    DbcWriter full(29);
    // Row order matters below: id 2 comes twice, and ids 1 and 5 have names that differ in case
    // alone.
    full.row(kit_row(1, "Ghost (DONOTRENAME)", {{"a.wav", 1}, {"b.wav", 2}}, "Sound\\Music"));
    full.row(kit_row(2, "Splash", {{"", 9}, {"c.wav", 3}}, "Sound\\Water\\", 0.0f, 0x200));
    full.row(kit_row(3, "", {}, ""));
    full.row(kit_row(4, "Underwater (DONOTRENAME)", {{"Deep Dive.WAV", 0}}, ""));
    full.row(kit_row(2, "Splash Again", {}, ""));
    full.row(kit_row(5, "ghost (donotrename)", {}, ""));
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\SoundEntries.dbc", full.bytes()}});
    auto cat = load_sound_kit_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();

    const SoundKit* ghost = cat->get(1);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->files, (std::vector<SoundFile>{{"Sound\\Music\\a.wav", 1}, {"Sound\\Music\\b.wav", 2}}));
    EXPECT_EQ(ghost->sound_type, 2u);
    EXPECT_FLOAT_EQ(ghost->min_distance, 8.0f);
    EXPECT_FLOAT_EQ(ghost->distance_cutoff, 40.0f);
    EXPECT_EQ(ghost->eax_def, 3u);
    // A weight of 0 does not drop the file, and an empty folder adds no separator before it.
    EXPECT_EQ(cat->get(4)->files, (std::vector<SoundFile>{{"Deep Dive.WAV", 0}}));
    EXPECT_TRUE(cat->get(3)->files.empty());
    EXPECT_EQ(cat->get(2)->name, "Splash Again");
    EXPECT_EQ(cat->by_name("SPLASH"), cat->get(2));  // the earlier row's name, through its id
    EXPECT_EQ(cat->ghost_kit, 1u);                   // exact case only
    EXPECT_EQ(cat->underwater_kit, 4u);
    EXPECT_EQ(cat->by_name("GHOST (DONOTRENAME)")->id, 5u);  // the later name of the same lower case
    EXPECT_EQ(cat->by_name(""), nullptr);
    // The lookup ignores case but does not trim, so a trailing space misses.
    EXPECT_EQ(cat->by_name("splash "), nullptr);
    EXPECT_EQ(cat->get(99), nullptr);

    // The chain holds an unrelated file, so the load fails on the missing table and not on an
    // empty chain.
    quarnel_fixtures::MemoryChain none({{"x", quarnel_fixtures::text_bytes("x")}});
    auto missing = load_sound_kit_catalog(none.chain());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading DBFilesClient\\SoundEntries.dbc");
}

TEST(SoundKits, RowConversionDefaultsAndJoining) {
    // A backslash is added unless the folder already ends in one; forward slashes inside the
    // folder are left as they are.
    EXPECT_EQ(join_sound_path("A\\B", "c.wav"), "A\\B\\c.wav");
    EXPECT_EQ(join_sound_path("A\\B\\", "c.wav"), "A\\B\\c.wav");
    EXPECT_EQ(join_sound_path("", "c.wav"), "c.wav");
    EXPECT_EQ(join_sound_path("a/b", "C D.wav"), "a/b\\C D.wav");

    // A hand-built short record: no volume, so 1.0; file 1 with weight 3 is the only entry.
    DbcWriter w(29);
    w.row(kit_row(7, "Short", {{"", 0}, {"x.wav", 3}}, "F"));
    auto set = quarnel_formats::dbc::parse(w.bytes(), sound_entries_schema(), "SoundEntries");
    ASSERT_TRUE(set);
    const quarnel_dbc::Record whole = set->record(0);
    // Keeps columns 0 to 23, so the folder in 23 survives while the volume in 24 is gone. The cut
    // is a view into the values of set, which must stay alive while it is used.
    const quarnel_dbc::Record cut{whole.values.first(24)};
    auto kit = sound_kit_from(*set, cut);
    ASSERT_TRUE(kit);
    EXPECT_FLOAT_EQ(kit->volume, 1.0f);
    EXPECT_EQ(kit->files, (std::vector<SoundFile>{{"F\\x.wav", 3}}));
    // An id that is not of an integer kind gives no kit at all, in contrast to the missing volume,
    // which falls back to a default.
    std::vector<quarnel_dbc::Value> no_id(29);
    no_id[0].kind = quarnel_dbc::FieldType::F32;
    EXPECT_FALSE(sound_kit_from(*set, {no_id}));

    const auto empty = SoundKitCatalog::empty_for_tests();
    EXPECT_EQ(empty.get(0), nullptr);
    EXPECT_FALSE(empty.ghost_kit);
    // Kits made this way carry an id and a name, with no files and the default volume, and are
    // found through the same case-blind index.
    const auto named = SoundKitCatalog::named_for_tests({{5, "Mixed Case"}});
    const SoundKit* k = named.by_name("mixed case");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->id, 5u);
    EXPECT_TRUE(k->files.empty());
    EXPECT_FLOAT_EQ(k->volume, 1.0f);
}

}  // namespace
