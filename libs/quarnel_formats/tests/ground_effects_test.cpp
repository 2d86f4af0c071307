/*
 * Builds small doodad and texture tables in memory, joins them into effects with four model slots,
 * and scatters such models over one flat terrain chunk. The loader tests read their tables through
 * a patch chain, while the scatter tests fill a catalog by hand with a single effect, 7, matching
 * the chunk's only layer. Placement draws from a generator seeded by the tile and chunk indices,
 * so equal inputs must give equal lists. One scatter test runs that generator itself to learn
 * which cell is drawn first.
 */
#include "quarnel_formats/ground_effects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_formats::ground_effects;
using quarnel_fixtures::DbcWriter;
using quarnel_formats::terrain::ChunkMesh;

// Marks a slot column that holds no doodad.
constexpr uint32_t kNone = 0xFFFFFFFF;

quarnel_fixtures::MemoryChain tables(const DbcWriter& doodads, const DbcWriter& textures) {
    return quarnel_fixtures::MemoryChain({{"DBFilesClient\\GroundEffectDoodad.dbc", doodads.bytes()},
                                  {"DBFilesClient\\GroundEffectTexture.dbc", textures.bytes()}});
}

// The first two columns hold different numbers (1 and 101, 2 and 102) so that a test can tell
// which one served as the key. The paths vary in folder, slash style and extension because the
// loader keeps just the file name, cuts the last extension and puts its own folder and ".m2"
// around it.
DbcWriter doodad_table() {
    DbcWriter d(3);
    d.row({1, 101, "World\\Detail\\Grass01.mdx"});
    d.row({2, 102, "grass/tuft.big.mdl"});
    d.row({3, 103, "Stone"});
    d.row({4, 104, ""});
    return d;
}

ChunkMesh flat_chunk() {
    quarnel_fixtures::McnkSpec s;
    s.mcvt = quarnel_fixtures::flat_heights(0);
    // Both indices feed the placement seed, so changing them changes which cells are drawn.
    s.index_x = 3;
    s.index_y = 5;
    auto tile = quarnel_formats::terrain::adt_to_tile_mesh(quarnel_fixtures::mcnk_chunk(s));
    ChunkMesh c = tile->chunks.at(0);
    c.layer_textures = {"a.blp"};
    // The chunk's one layer asks for effect 7, the id that one_effect fills in.
    c.layer_effects = {7};
    return c;
}

// With the density left at 0, scattering takes eight turns per cell, so each slot comes round
// twice. Tests that want one placement per cell pass 1.
GroundEffectCatalog one_effect(std::array<std::optional<std::string>, 4> slots, uint32_t density = 0) {
    GroundEffectCatalog cat;
    cat.effects[7] = GroundEffect{std::move(slots), density};
    return cat;
}

TEST(GroundEffectCatalog, JoinsTheTwoTablesByTheChosenKeyColumn) {
    DbcWriter tex(7);
    // Columns 1 to 4 are the slots and column 5 is the density. Key 999 is in no doodad row, so
    // its slot ends up empty just like one holding kNone.
    tex.row({7, 101, kNone, 103, 999, 3, 0});
    tex.row({8, kNone, kNone, kNone, kNone, 0, 0});  // no filled slot: left out
    tex.row({9, 555, 556, kNone, kNone, 0, 0});      // keys missing from the doodad map
    tex.row({10, kNone, 104, 102, kNone, 0, 0});
    auto chain = tables(doodad_table(), tex);
    auto cat = load_ground_effect_catalog(chain.chain(), 1);
    ASSERT_TRUE(cat) << cat.error().to_string();
    // Four rows go in and two effects come out: 8 has no filled slot, and none of the keys in 9
    // can be resolved.
    EXPECT_EQ(cat->effects.size(), 2u);
    const GroundEffect* e = cat->effect(7);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->slots[0], "World\\NoDXT\\Detail\\Grass01.m2");
    EXPECT_FALSE(e->slots[1]);
    EXPECT_EQ(e->slots[2], "World\\NoDXT\\Detail\\Stone.m2");
    EXPECT_FALSE(e->slots[3]);
    EXPECT_EQ(e->density, 3u);
    EXPECT_EQ(e->models(), (std::vector<std::string>{"World\\NoDXT\\Detail\\Grass01.m2", "World\\NoDXT\\Detail\\Stone.m2"}));
    EXPECT_EQ(cat->effect(10)->slots[2], "World\\NoDXT\\Detail\\tuft.big.m2");
    EXPECT_FALSE(cat->effect(10)->slots[1]);  // the doodad with an empty path was skipped
    EXPECT_FALSE(cat->effect(8));
    EXPECT_FALSE(cat->effect(9));
    // Keyed by column 0 the same texture rows find nothing.
    auto by_id = load_ground_effect_catalog(chain.chain(), 0);
    ASSERT_TRUE(by_id);
    // The doodads are now keyed 1 to 4 while the slots hold 101 and up. Not one slot resolves, so
    // each effect is dropped, yet the load itself still succeeds.
    EXPECT_TRUE(by_id->effects.empty());
}

TEST(GroundEffectCatalog, TextureRowsSharingLongPathsAreBoundedByTheTableSizes) {
    // 4,000 texture rows with four slots naming one doodad of a 10,000-byte path: 160 MB of paths.
    DbcWriter doodads(3);
    doodads.row({1, 101, std::string(10000, 'p')});
    DbcWriter tex(7);
    // The tables stay small: 4,000 rows of seven four-byte columns are 112,000 bytes, plus one
    // stored path. The size comes from resolving that path again for 16,000 slots.
    for (uint32_t i = 0; i < 4000; ++i) tex.row({i, 101, 101, 101, 101, 0, 0});
    auto chain = tables(doodads, tex);
    auto cat = load_ground_effect_catalog(chain.chain(), 1);
    ASSERT_FALSE(cat);
    EXPECT_EQ(cat.error().to_string(), "GroundEffectTexture exceeds its work budget: doodad slots");
    // A handful of rows sharing it is fine.
    DbcWriter few(7);
    // Three rows with two filled slots come to about 60,000 bytes of paths, more than the tables
    // themselves hold, and must still load.
    for (uint32_t i = 0; i < 3; ++i) few.row({i, 101, 101, kNone, kNone, 0, 0});
    auto small = tables(doodads, few);
    auto ok = load_ground_effect_catalog(small.chain(), 1);
    ASSERT_TRUE(ok) << ok.error().to_string();
    EXPECT_EQ(ok->effects.size(), 3u);
}

TEST(GroundEffectCatalog, ReadAndParseErrors) {
    // Neither table is present, and the doodad table is the one named in the error.
    quarnel_fixtures::MemoryChain empty({{"other.txt", {1}}});
    auto missing = load_ground_effect_catalog(empty.chain(), 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading DBFilesClient\\GroundEffectDoodad.dbc");
    // The schema has seven columns. A table of six is refused even though it has no rows.
    DbcWriter wrong(6);
    auto chain = tables(doodad_table(), wrong);
    auto bad = load_ground_effect_catalog(chain.chain(), 1);
    ASSERT_FALSE(bad);
    // Finding the text at position 0 makes this a starts-with check, so the rest of the message
    // may change freely.
    EXPECT_EQ(bad.error().message().rfind("applying GroundEffectTexture schema (field-count mismatch?)", 0), 0u)
        << bad.error().to_string();
}

TEST(ClutterRandomizer, SeedsAndDrawsFromTheFixedTable) {
    auto zero = ClutterRandomizer::from_seed(0);
    EXPECT_EQ(zero.cursors, 0u);
    EXPECT_EQ(zero.shuffle(), 0x16BE8AA9u);  // words at 216, 212, 200 and 184
    // The four cursors are byte offsets packed into one word, the first in the lowest byte. A
    // shuffle moves all four and reads a table word at each.
    EXPECT_EQ(zero.cursors, 216u | (212u << 8) | (200u << 16) | (184u << 24));
    auto seeded = ClutterRandomizer::for_chunk(2, 3, 4, 5);
    // Worked through: 3 * 16 + 5 is 53 and 2 * 16 + 4 is 36, so h is 53 * 65536 + 36 = 3473444.
    // That leaves 43 modulo 61, and the first cursor starts at 4 * 43 = 172.
    const uint32_t h = (3u * 16 + 5) << 16 | (2 * 16 + 4);
    EXPECT_EQ(seeded.value, h);
    EXPECT_EQ(seeded.cursors, ClutterRandomizer::from_seed(h).cursors);
    EXPECT_EQ(seeded.cursors & 0xFF, 4 * (h % 61));
    for (int i = 0; i < 1000; ++i) {
        seeded.shuffle();
        // Each cursor wraps at its own length: 244, 236, 212 and 188, which are 4 times 61, 59, 53
        // and 47. The bound must hold after every draw, not just after seeding.
        ASSERT_LE(seeded.cursors & 0xFF, 243u);
        ASSERT_LE((seeded.cursors >> 8) & 0xFF, 235u);
        ASSERT_LE((seeded.cursors >> 16) & 0xFF, 211u);
        ASSERT_LE(seeded.cursors >> 24, 187u);
    }
}

TEST(ScatterGroundDoodads, CellCountFollowsTheDensityScale) {
    const auto chunk = flat_chunk();
    // Density 1 makes the number of placements equal the number of cells drawn.
    const auto cat = one_effect({"m0", "m1", "m2", "m3"}, 1);  // one placement per kept cell
    // The count is 16 times the scale, cut to a whole number: 0.5 gives 8, and 0.02 gives 0.32 and
    // so none. It stops at 256, which 20 would pass with 320. Zero, negative and NaN scales place
    // nothing.
    struct Case { float scale; size_t placements; } cases[] = {
        {0, 0}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.02f, 0}, {0.5f, 8}, {20, 256},
        {std::numeric_limits<float>::infinity(), 256},
    };
    for (const auto& c : cases) EXPECT_EQ(scatter_ground_doodads(chunk, cat, 1, 2, c.scale).size(), c.placements) << c.scale;
    EXPECT_TRUE(scatter_ground_doodads(chunk, GroundEffectCatalog{}, 1, 2, 1).empty());
    ChunkMesh short_chunk = chunk;
    // A chunk has 9 * 9 + 8 * 8 = 145 vertices. One too few gives an empty result.
    short_chunk.positions.resize(144);
    EXPECT_TRUE(scatter_ground_doodads(short_chunk, cat, 1, 2, 1).empty());
}

TEST(ScatterGroundDoodads, PlacesOneSlotPerTurnAndStaysInItsCell) {
    const auto chunk = flat_chunk();
    // Empty slots still use up their turns: they place nothing, and the turn does not pass on to
    // the filled slot.
    auto placements = scatter_ground_doodads(chunk, one_effect({std::nullopt, "grass.m2", std::nullopt, std::nullopt}), 1, 2, 1);
    EXPECT_EQ(placements.size(), 16u * 2);  // density 8: slot 1 comes round twice per cell
    for (const auto& p : placements) {
        EXPECT_EQ(p.model, "grass.m2");
        // X falls from the first vertex to the last, so vertex 0 is the upper bound and vertex 144
        // the lower one.
        EXPECT_LE(p.position[0], chunk.positions[0][0]);
        EXPECT_GE(p.position[0], chunk.positions[144][0]);
        EXPECT_EQ(p.position[2], 0.0f);
        EXPECT_LE(std::fabs(p.rotation), 3.1415927f);
        EXPECT_GE(p.scale, 0.9f);
        EXPECT_LE(p.scale, 1.1f);
    }
    EXPECT_EQ(placements, scatter_ground_doodads(chunk, one_effect({std::nullopt, "grass.m2", std::nullopt, std::nullopt}), 1, 2, 1))
        << "the same inputs place the same way";
    // Another chunk of the map draws other positions.
    auto other = scatter_ground_doodads(chunk, one_effect({std::nullopt, "grass.m2", std::nullopt, std::nullopt}), 1, 3, 1);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other[0].position, placements[0].position);
}

TEST(ScatterGroundDoodads, SkippedCellsStillCountForTheSlotTurn) {
    auto chunk = flat_chunk();
    const auto cat = one_effect({"m0", "m1", "m2", "m3"}, 1);
    // The unblocked run is kept as the reference for the comparison at the end of the test.
    auto all = scatter_ground_doodads(chunk, cat, 1, 2, 1);
    ASSERT_EQ(all.size(), 16u);
    // The blocks are tried one at a time, and each is undone before the next, so an empty result
    // can be traced to a single cause.
    chunk.no_effect_doodad.fill(1);
    EXPECT_TRUE(scatter_ground_doodads(chunk, cat, 1, 2, 1).empty());
    chunk.no_effect_doodad.fill(0);
    chunk.holes = 0xFFFF;
    EXPECT_TRUE(scatter_ground_doodads(chunk, cat, 1, 2, 1).empty());
    chunk.holes = 0;
    chunk.dominant_layer.fill(1);  // no such layer
    EXPECT_TRUE(scatter_ground_doodads(chunk, cat, 1, 2, 1).empty());
    chunk.dominant_layer.fill(0);
    chunk.layer_effects = {8};  // not in the catalog
    EXPECT_TRUE(scatter_ground_doodads(chunk, cat, 1, 2, 1).empty());
    // With only the first drawn cell blocked, the others keep their slots (k counts the skipped one).
    chunk = flat_chunk();
    ClutterRandomizer rng = ClutterRandomizer::for_chunk(1, 2, chunk.index_x, chunk.index_y);
    // This repeats the scatter's own first two draws, column before row, with the low three bits
    // of each picking one of eight. Swapping them would block a different cell.
    const uint32_t first_col = rng.shuffle() & 7, first_row = rng.shuffle() & 7;
    chunk.no_effect_doodad[first_row * 8 + first_col] = 1;
    auto rest = scatter_ground_doodads(chunk, cat, 1, 2, 1);
    ASSERT_FALSE(rest.empty());
    // Pairing from the end leaves the first reference placement without a partner, so the shorter
    // list starts at "m1" and not at "m0". It relies on the blocked cell not coming up again in
    // the middle of the run, which another seed could cause.
    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_EQ(rest[rest.size() - 1 - i].model, all[all.size() - 1 - i].model);
}

TEST(ScatterGroundDoodads, CorruptDensityIsBounded) {
    const auto chunk = flat_chunk();
    // A scale of 0.0625 leaves one cell (16 * 0.0625). With all four slots filled each turn places
    // a model, so the 1,024 placements are the limit on turns.
    auto placements = scatter_ground_doodads(chunk, one_effect({"m0", "m1", "m2", "m3"}, 0xFFFFFFFF), 1, 2, 0.0625f);
    EXPECT_EQ(placements.size(), 1024u);
}

}  // namespace
