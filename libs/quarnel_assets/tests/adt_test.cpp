// The ADT loader: texture layers with their "_s" variants and the per-tile cache, shading records,
// alpha and shadow arrays, the terrain mesh against a hand-computed chunk, the whole road through
// an archive, and the corrupt-file sweep that the sanitizer build runs.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_assets/wdt.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using namespace quarnel_assets;
using namespace quarnel_assets::adt;
using engine::gpu::Format;
using quarnel_fixtures::ByteVec;
using quarnel_formats::terrain::ChunkMesh;

class AdtTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpu_blp::reset_for_tests();
        tex_filter::reset_for_tests();
    }
    void TearDown() override { SetUp(); }
};

// A reader over named files that counts what was asked for.
struct Files {
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, int> reads;
    FileReader reader() {
        return [this](std::string_view url) -> std::optional<std::vector<uint8_t>> {
            ++reads[std::string(url)];
            auto it = files.find(std::string(url));
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
};

std::vector<uint8_t> dxt1_256() {
    const auto block = quarnel_fixtures::dxt1_block(0xF800, 0x001F, 0);
    return quarnel_fixtures::BlpWriter::dxt(0, 256, 256, true, {block.begin(), block.end()}).bytes();
}

// A tile of the given chunks behind the usual top-level chunks; `textures` is the MTEX list.
ByteVec tile(const std::vector<std::string>& textures, const std::vector<quarnel_fixtures::McnkSpec>& chunks) {
    ByteVec out = quarnel_fixtures::chunk("MVER", std::vector<uint8_t>{18, 0, 0, 0});
    quarnel_fixtures::append(out, quarnel_fixtures::chunk("MHDR", ByteVec(64, 0)));
    quarnel_fixtures::append(out, quarnel_fixtures::chunk("MCIN", ByteVec(256 * 16, 0)));
    quarnel_fixtures::append(out, quarnel_fixtures::chunk("MTEX", quarnel_fixtures::name_blob(textures)));
    for (const auto& c : chunks) quarnel_fixtures::append(out, quarnel_fixtures::mcnk_chunk(c));
    return out;
}

quarnel_fixtures::McnkSpec chunk_with(std::vector<uint32_t> layers, bool shadow, uint16_t holes = 0) {
    quarnel_fixtures::McnkSpec s;
    s.mcvt = quarnel_fixtures::flat_heights(1);
    s.mcnr = quarnel_fixtures::mcnr_payload();
    s.mcnr_size = 435;
    s.holes = holes;
    ByteVec mcly, mcal;
    for (size_t k = 0; k < layers.size(); ++k) {
        quarnel_fixtures::append(mcly, quarnel_fixtures::mcly_layer(layers[k], k ? 0x100 : 0, k ? uint32_t((k - 1) * 2048) : 0, 0));
        if (k) quarnel_fixtures::append(mcal, ByteVec(2048, uint8_t(0x11 * k)));
    }
    s.mcly = mcly;
    if (!mcal.empty()) s.mcal = mcal;
    if (shadow) s.mcsh = ByteVec(512, 0xFF);
    return s;
}

TEST_F(AdtTest, LayersVariantsCacheAndShading) {
    gpu_blp::publish_bc_support(true);
    Files f;
    f.files["mpq://tileset/grass_s.blp"] = dxt1_256();
    f.files["mpq://tileset/dirt_s.blp"] = {1, 2, 3};  // a variant that does not decode
    f.files["mpq://tileset/dirt.blp"] = dxt1_256();
    // "tileset/rock.blp" exists nowhere.
    const std::vector<std::string> tex{"Tileset\\Grass.blp", "Tileset/Dirt.BLP", "Tileset\\Rock.blp"};
    auto built = build_tile(tile(tex, {chunk_with({0}, false), chunk_with({0, 1, 2}, true), chunk_with({1, 0}, true),
                                       chunk_with({2}, false)}),
                            "mpq://t.adt", f.reader());
    ASSERT_TRUE(built) << built.error().to_string();
    const auto& s = built->tile.shading;
    ASSERT_EQ(s.size(), 4u);
    // One layer: four equal indices, no alpha map, no shadow.
    EXPECT_EQ(s[0], (ChunkShading{{1, 1, 1, 1}, 0, -1.0f}));
    // Grass, dirt (its plain file, as the variant is broken), rock (missing: placeholder 0).
    EXPECT_EQ(s[1], (ChunkShading{{1, 2, 0, 1}, 0, 0.0f}));
    EXPECT_EQ(s[2], (ChunkShading{{2, 1, 2, 2}, 1, 1.0f}));
    EXPECT_EQ(s[3], (ChunkShading{{0, 0, 0, 0}, 0, -1.0f}));
    EXPECT_EQ(built->textures, (std::vector<std::string>{"mpq://tileset/grass_s.blp", "mpq://tileset/dirt.blp"}));
    // Each texture that decoded was read once; the missing one is tried again by every chunk.
    EXPECT_EQ(f.reads["mpq://tileset/grass_s.blp"], 1);
    EXPECT_EQ(f.reads["mpq://tileset/dirt.blp"], 1);
    EXPECT_EQ(f.reads["mpq://tileset/rock_s.blp"], 2);
    EXPECT_EQ(built->layer_count, 3u);
    // A plain texture in the tile: RGBA8 for the whole array.
    EXPECT_EQ(built->layers.desc.fmt, Format::RGBA8);
    EXPECT_EQ(built->layers.desc.layers, 3u);
    EXPECT_EQ(built->alpha.desc.layers, 2u);
    EXPECT_EQ(built->alpha.data.size(), 2u * kAlphaLayerBytes);
    EXPECT_EQ(built->shadow.desc.layers, 2u);
    EXPECT_EQ(built->shadow.data[0], 255);

    // Every texture its "_s" variant: the tile packs as blocks.
    auto bc = build_tile(tile({"Tileset\\Grass.blp"}, {chunk_with({0}, false)}), "mpq://t.adt", f.reader());
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->layers.desc.fmt, Format::BC1);
    EXPECT_EQ(bc->layers.data.size(), 2u * 43696);
}

TEST_F(AdtTest, TileWithoutTexturesOrMaps) {
    Files none;
    auto built = build_tile(tile({"a.blp", "b.blp"}, {chunk_with({0, 1}, false), chunk_with({1}, false),
                                                      chunk_with({0}, false, 0xFFFF)}),
                            "mpq://t.adt", none.reader());
    ASSERT_TRUE(built) << built.error().to_string();
    for (const auto& s : built->tile.shading) {
        EXPECT_EQ(s.layers, (std::array<uint32_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(s.shadow, -1.0f);
    }
    EXPECT_EQ(built->layer_count, 1u);
    EXPECT_EQ(built->layers.desc.layers, 1u);
    EXPECT_EQ(built->shadow.data, std::vector<uint8_t>(kShadowLayerBytes, 0));
    // The first chunk's alpha map is the only one; the all-holes chunk adds nothing.
    EXPECT_EQ(built->alpha.desc.layers, 1u);
    EXPECT_EQ(built->tile.shading[2], ChunkShading{});

    auto empty = build_tile(tile({}, {chunk_with({}, false)}), "mpq://t.adt", none.reader());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->alpha.data, std::vector<uint8_t>(kAlphaLayerBytes, 0));

    auto bad = build_tile(ByteVec{1, 2, 3}, "mpq://t.adt", none.reader());
    ASSERT_FALSE(bad);
}

TEST_F(AdtTest, MeshOfHandComputedChunks) {
    ChunkMesh a;
    a.positions = {{1, 2, 3}, {4, 2, 3}, {1, 6, 3}, {9, 9, 9}};
    a.normals = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    a.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    a.indices = {0, 1, 2};
    ChunkMesh b = a;
    b.normals.pop_back();  // not as long as the positions: computed
    ChunkMesh holes = a;
    holes.indices = {0, 1};
    const std::vector<ShadedChunk> chunks{{&a, {{1, 2, 3, 4}, 5, 6.0f}}, {&holes, {}}, {&b, {{7, 7, 7, 7}, 0, -1.0f}}};
    auto mesh = chunks_to_mesh(chunks);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertex_count(), 8u);
    EXPECT_EQ(mesh->indices(), (std::vector<uint32_t>{0, 1, 2, 4, 5, 6}));
    const auto bytes = mesh->interleaved();
    ASSERT_TRUE(bytes);
    // position 3, normal 3, uv 2, uv1 2, colour 4 floats per vertex
    constexpr size_t kStride = 14;
    ASSERT_EQ(bytes->size(), 8 * kStride * 4);
    auto at = [&](size_t v, size_t f) {
        float x;
        std::memcpy(&x, bytes->data() + (v * kStride + f) * 4, 4);
        return x;
    };
    // Vertex 1 of chunk a: game (4, 2, 3) -> engine (-2, 3, -4); normal (1, 0, 0) -> (0, 0, -1).
    const float v1[kStride] = {-2, 3, -4, 0, 0, -1, 1, 0, 5, 6, 1, 2, 3, 4};
    for (size_t f = 0; f < kStride; ++f) EXPECT_EQ(at(1, f), v1[f]) << f;
    // Chunk b: computed normals. The face (1,2,3), (4,2,3), (1,6,3) lies flat (game z up), so every
    // used vertex gets engine +Y; the fourth vertex is in no triangle: zero.
    for (size_t v = 4; v < 7; ++v) {
        EXPECT_FLOAT_EQ(at(v, 3), 0);
        EXPECT_FLOAT_EQ(std::abs(at(v, 4)), 1);
        EXPECT_FLOAT_EQ(at(v, 5), 0);
    }
    EXPECT_EQ(at(7, 3), 0);
    EXPECT_EQ(at(7, 4), 0);
    EXPECT_EQ(at(7, 5), 0);
    EXPECT_EQ(at(5, 9), -1.0f);
    EXPECT_EQ(at(5, 10), 7.0f);

    const std::vector<ShadedChunk> all_holes{{&holes, {}}};
    EXPECT_FALSE(chunks_to_mesh(all_holes));
    EXPECT_TRUE(chunk_to_mesh({&a, {}}));
    EXPECT_EQ(normalize_path("World/Maps/X.BLP"), "world\\maps\\x.blp");
    EXPECT_EQ(mpq_url("world\\maps\\X.blp"), "mpq://world/maps/X.blp");
}

TEST_F(AdtTest, CorruptTilesNeverCrash) {
    Files f;
    f.files["mpq://tileset/grass_s.blp"] = dxt1_256();
    const ByteVec good = quarnel_fixtures::synthetic_adt_tile(1, 2, 4, true);
    size_t loaded = 0;
    for (const auto& m : quarnel_fixtures::mutations(good, 0xad7, 40)) {
        auto r = build_tile(m, "mpq://t.adt", f.reader());
        if (r) {
            ++loaded;
            EXPECT_EQ(r->tile.shading.size(), r->tile.chunks.size());
            EXPECT_EQ(r->alpha.data.size(), uint64_t(r->alpha.desc.layers) * kAlphaLayerBytes);
            EXPECT_EQ(r->shadow.data.size(), uint64_t(r->shadow.desc.layers) * kShadowLayerBytes);
        }
    }
    EXPECT_GT(loaded, 0u);
}

TEST_F(AdtTest, WdtIndexErrors) {
    auto ok = wdt::load_wdt_index(quarnel_fixtures::wdt_file(0x8E, {{3, 4}}));
    ASSERT_TRUE(ok) << ok.error().to_string();
    EXPECT_TRUE(ok->file.has_tile(3, 4));
    EXPECT_EQ(ok->file.flags, 0x8Eu);
    // The header flags are the WDT reader's: the last MPHD of 4 bytes or more, after a MAIN that
    // always spans its full table.
    using quarnel_fixtures::chunk;
    const ByteVec main_table = quarnel_fixtures::wdt_main({});
    const ByteVec flags2{2, 0, 0, 0}, flags8{8, 0, 0, 0};
    struct Case {
        const char* what;
        ByteVec file;
        uint32_t flags;
    };
    const Case cases[] = {
        {"no MPHD", chunk("MAIN", main_table), 0},
        {"two MPHD", quarnel_fixtures::concat({chunk("MPHD", flags2), chunk("MPHD", flags8), chunk("MAIN", main_table)}), 8},
        {"a short MPHD first",
         quarnel_fixtures::concat({chunk("MPHD", ByteVec{1, 2}), chunk("MPHD", flags2), chunk("MAIN", main_table)}), 2},
        {"after a MAIN declared short",
         quarnel_fixtures::concat({chunk("MAIN", main_table, 8), chunk("MPHD", flags8)}), 8},
    };
    for (const auto& c : cases) {
        auto index = wdt::load_wdt_index(c.file);
        ASSERT_TRUE(index) << c.what << ": " << index.error().to_string();
        EXPECT_EQ(index->file.flags, c.flags) << c.what;
    }
    auto no_main = wdt::load_wdt_index(quarnel_fixtures::chunk("MVER", std::vector<uint8_t>{18, 0, 0, 0}));
    ASSERT_FALSE(no_main);
    EXPECT_EQ(no_main.error().to_string(), "WDT missing MAIN chunk");
    auto cut = quarnel_fixtures::chunk("MVER", std::vector<uint8_t>{18, 0, 0, 0});
    cut.insert(cut.end(), {'N', 'I', 'A'});
    auto truncated = wdt::load_wdt_index(cut);
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.error().to_string(), "truncated WDT chunk header");
}

}  // namespace
