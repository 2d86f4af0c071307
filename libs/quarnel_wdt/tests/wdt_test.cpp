/*
 * Exercises the WDT reader on files assembled in memory from separate chunks, so that a test can
 * reorder, shorten or mislabel one of them. The reading tests go from the tile table to the
 * optional global WMO and then to the failures, where both the kind and the exact wording are
 * pinned. The grid conversions are checked apart from the reader. The last test damages one
 * complete file in many ways and compares what still reads with the undamaged result.
 */
#include "quarnel_wdt/wdt.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "quarnel_bytes/cursor.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::ByteWriter;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using quarnel_wdt::WdtReader;

ByteVec u32s(std::initializer_list<uint32_t> v) {
    ByteWriter w;
    for (uint32_t x : v) w.u32(x);
    return w.take();
}

// Exactly 64 bytes, the least the reader accepts for MODF. Position sits at 8, 12 and 16, rotation
// at 20, 24 and 28, the doodad set at 58 and the name set at 60. Offset 24 is left zero, so the
// middle rotation reads back as 0.
ByteVec modf_payload() {
    ByteWriter w;
    w.zeros(64);
    w.put_f32(8, 1.5f);
    w.put_f32(12, 2.5f);
    w.put_f32(16, 3.5f);
    w.put_f32(20, 90.0f);
    w.put_f32(28, -45.0f);
    w.put_u16(58, 7);
    w.put_u16(60, 3);
    return w.take();
}

TEST(WdtReader, ReadsTileTableAndNoGlobalWmoWithoutTheFlag) {
    auto file = quarnel_fixtures::wdt_file(0, {{5, 9}, {63, 63}});
    auto wdt = WdtReader(file).read();
    ASSERT_TRUE(wdt) << wdt.error().message;
    ASSERT_EQ(wdt->tiles.size(), 4096u);
    // Tile (5, 9) lands at 9 * 64 + 5 = 581. The swapped query (9, 5) looks at 5 * 64 + 9 = 329,
    // which exposes exchanged axes.
    EXPECT_TRUE(wdt->tiles[9 * 64 + 5]);
    EXPECT_TRUE(wdt->has_tile(5, 9));
    EXPECT_FALSE(wdt->has_tile(9, 5));
    EXPECT_TRUE(wdt->tiles[4095]);
    EXPECT_EQ(std::count(wdt->tiles.begin(), wdt->tiles.end(), true), 2);
    EXPECT_FALSE(wdt->global_wmo);
}

TEST(WdtReader, TileFlagUsesBitZeroOnly) {
    // 0x2 has bit 0 clear and 0x3 has it set, so testing for any non-zero flag would wrongly
    // report tile 0.
    auto file = concat({chunk("MVER", u32s({18})), chunk("MAIN", quarnel_fixtures::wdt_main({{0, 0x2}, {1, 0x3}}))});
    auto wdt = WdtReader(file).read();
    ASSERT_TRUE(wdt);
    EXPECT_FALSE(wdt->tiles[0]);
    EXPECT_TRUE(wdt->tiles[1]);
}

TEST(WdtReader, WmoOnlyMapHasGlobalWmo) {
    ByteWriter name;
    name.text("World\\wmo\\Dungeon\\Big.wmo").zeros(3).text("junk");
    auto file = concat({chunk("MVER", u32s({18})), chunk("MPHD", u32s({1, 0})), chunk("MAIN", quarnel_fixtures::wdt_main({})),
                        chunk("MWMO", name.data()), chunk("MODF", modf_payload())});
    auto wdt = WdtReader(file).read();
    ASSERT_TRUE(wdt) << wdt.error().message;
    ASSERT_TRUE(wdt->global_wmo);
    EXPECT_EQ(wdt->global_wmo->name, "World\\wmo\\Dungeon\\Big.wmo");
    EXPECT_EQ(wdt->global_wmo->position, (std::array<float, 3>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(wdt->global_wmo->rotation, (std::array<float, 3>{90.0f, 0.0f, -45.0f}));
    EXPECT_EQ(wdt->global_wmo->doodad_set, 7);
    EXPECT_EQ(wdt->global_wmo->name_set, 3);
}

TEST(WdtReader, GlobalWmoNeedsFlagNameAndPlacement) {
    ByteWriter name;
    name.cstr("a.wmo");
    // The two-byte MPHD does have bit 0 set in its first byte, but below 4 bytes the chunk is
    // skipped and the flags stay 0. A 63-byte MODF is one short of the minimum and is skipped too.
    // None of this is an error: the map reads without a global WMO.
    struct Case { const char* what; ByteVec file; } cases[] = {
        {"no MODF", concat({chunk("MPHD", u32s({1})), chunk("MAIN", quarnel_fixtures::wdt_main({})), chunk("MWMO", name.data())})},
        {"short MPHD keeps flags 0", concat({chunk("MPHD", ByteVec{1, 0}), chunk("MAIN", quarnel_fixtures::wdt_main({})),
                                             chunk("MWMO", name.data()), chunk("MODF", modf_payload())})},
        {"short MODF skipped", concat({chunk("MPHD", u32s({1})), chunk("MAIN", quarnel_fixtures::wdt_main({})),
                                       chunk("MWMO", name.data()), chunk("MODF", ByteVec(63, 0))})},
    };
    for (const auto& c : cases) {
        auto wdt = WdtReader(c.file).read();
        ASSERT_TRUE(wdt) << c.what << ": " << wdt.error().message;
        EXPECT_FALSE(wdt->global_wmo) << c.what;
    }
}

TEST(WdtReader, MainReadsFixedTableWhateverItsDeclaredSize) {
    // A MAIN that claims 8 bytes still holds 32768, and the next chunk follows the table.
    auto table = quarnel_fixtures::wdt_main({{3, 1}});
    auto file = concat({chunk("MAIN", table, 8), chunk("MPHD", u32s({1})), chunk("MWMO", ByteVec{'x', 0}),
                        chunk("MODF", modf_payload())});
    auto wdt = WdtReader(file).read();
    ASSERT_TRUE(wdt) << wdt.error().message;
    // Entry 3 starts at byte 24, outside the declared 8 bytes, so honouring the declared size
    // would lose it.
    EXPECT_TRUE(wdt->tiles[3]);
    EXPECT_TRUE(wdt->global_wmo);
}

TEST(WdtReader, ReportsErrorsWithKindAndMessage) {
    using K = quarnel_wdt::Error::Kind;
    auto good = quarnel_fixtures::wdt_file(0, {});
    // A chunk whose payload is read must be complete, so MPHD with 4 of its 100 bytes fails at
    // once. An unused chunk is merely skipped: the huge MVER moves the position past the end, the
    // loop stops, and the fault reported is the absent MAIN.
    struct Case { const char* what; ByteVec file; K kind; const char* message; } cases[] = {
        {"3 bytes of a header", concat({good, ByteVec{1, 2, 3}}), K::UnexpectedEof, "truncated WDT chunk header"},
        {"MPHD past the end", concat({chunk("MAIN", quarnel_fixtures::wdt_main({})), chunk("MPHD", u32s({1}), 100)}),
         K::UnexpectedEof, "WDT chunk runs past the end of the stream"},
        {"short MAIN", chunk("MAIN", ByteVec(100, 0)), K::UnexpectedEof, "failed to fill whole buffer"},
        {"no MAIN", chunk("MVER", u32s({18})), K::UnexpectedEof, "WDT missing MAIN chunk"},
        {"empty", ByteVec{}, K::UnexpectedEof, "WDT missing MAIN chunk"},
        {"skip past the end ends the loop", chunk("MVER", u32s({18}), 0xFFFFFFFF), K::UnexpectedEof,
         "WDT missing MAIN chunk"},
    };
    for (const auto& c : cases) {
        auto wdt = WdtReader(c.file).read();
        ASSERT_FALSE(wdt) << c.what;
        EXPECT_EQ(wdt.error().kind, c.kind) << c.what;
        EXPECT_EQ(wdt.error().message, c.message) << c.what;
    }
    // A file ending exactly after a chunk ends the loop normally.
    EXPECT_TRUE(WdtReader(good).read());
}

TEST(WorldGrid, ConvertsWithCrossedAxesAndClamps) {
    using quarnel_wdt::world_to_chunk;
    using quarnel_wdt::world_to_tile;
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(std::bit_cast<uint32_t>(quarnel_wdt::kGridOrigin), 0x46855555u);
    EXPECT_EQ(std::bit_cast<uint32_t>(quarnel_wdt::kTileSize), 0x44055555u);
    EXPECT_EQ(std::bit_cast<uint32_t>(quarnel_wdt::kChunkSize), 0x42055555u);
    EXPECT_EQ(world_to_tile(0, 0), P(32, 32));
    EXPECT_EQ(world_to_tile(17066.666f, 17066.666f), P(0, 0));
    EXPECT_EQ(world_to_tile(-17066.666f, -17066.666f), P(63, 63));
    EXPECT_EQ(world_to_tile(-1e30f, -1e30f), P(63, 63));
    // The huge x gives a negative quotient, and NaN is not greater than 0; both end at 0.
    EXPECT_EQ(world_to_tile(1e30f, NAN), P(0, 0));
    EXPECT_EQ(world_to_tile(100.0f, 20000.0f), P(0, 31));
    // y gives (17066.67 + 132.49) / 533.33 = 32.2, the first index; x gives (17066.67 + 8949.95) /
    // 533.33 = 48.8, the second.
    EXPECT_EQ(world_to_tile(-8949.95f, -132.49f), P(32, 48));
    EXPECT_EQ(world_to_chunk(0, 0), P(512, 512));
    EXPECT_EQ(world_to_chunk(-1e30f, 0), P(512, 1023));
}

TEST(WdtMutation, DamagedFilesNeverCrash) {
    ByteWriter name;
    name.cstr("a.wmo");
    auto file = concat({quarnel_fixtures::wdt_file(1, {{1, 2}, {40, 50}}), chunk("MWMO", name.data()),
                        chunk("MODF", modf_payload())});
    const auto whole = WdtReader(file).read();
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->global_wmo);
    // Where each chunk ends (MVER, MPHD, MAIN, MWMO, MODF): a cut file reads only when it ends at
    // one of these after MAIN, and then with the whole tile table; any other cut is an error, never
    // a table or a name read short.
    std::vector<size_t> ends;
    // The position moves inside the argument: 8 header bytes plus the declared size give the
    // chunk's end, which is also the next header. This needs a file that declares true sizes.
    for (size_t at = 0; at + 8 <= file.size();) ends.push_back(at += 8 + quarnel_bytes::load_u32(file.data() + at + 4));
    ASSERT_EQ(ends.size(), 5u);
    auto cases = quarnel_fixtures::mutations(file, 0x17d7);
    for (size_t e : ends) {
        cases.emplace_back(file.begin(), file.begin() + std::ptrdiff_t(e));
        cases.emplace_back(file.begin(), file.begin() + std::ptrdiff_t(e - 1));
    }
    size_t ok = 0, cut_ok = 0;
    for (const auto& m : cases) {
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto wdt = WdtReader(m).read();
        // Only an unaltered, shorter prefix counts as a cut, which leaves out the full file at
        // ends[4]. Inputs with changed bytes may read or fail, and get only the general checks
        // below.
        if (m.size() < file.size() && std::equal(m.begin(), m.end(), file.begin())) {
            // ends[2] is the end of MAIN; a cut at an earlier boundary fails for want of the tile
            // table.
            const bool at_chunk_end = m.size() >= ends[2] && std::ranges::find(ends, m.size()) != ends.end();
            EXPECT_EQ(bool(wdt), at_chunk_end) << "a cut to " << m.size() << " bytes";
            if (wdt) {
                ++cut_ok;
                EXPECT_EQ(wdt->tiles, whole->tiles);
            }
        }
        if (wdt) {
            ++ok;
            EXPECT_EQ(wdt->tiles.size(), 4096u);
        } else {
            EXPECT_FALSE(wdt.error().message.empty());
        }
    }
    EXPECT_GT(ok, 0u);
    EXPECT_EQ(cut_ok, 2u);  // the cuts after MAIN and after MWMO
}

}  // namespace
