// Terrain layer packing: when a tile packs block-compressed and when it falls back to RGBA8, the
// placeholder layer, level choice and resampling, plain-texture alpha, and the array images with
// their layer-major to level-major reordering.
#include <gtest/gtest.h>

#include <cstring>

#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/terrain.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "tests/fixtures/blp_writer.hpp"

namespace {

using namespace quarnel_assets;
using namespace quarnel_assets::terrain;
using engine::gpu::Format;
using quarnel_formats::BlockFormat;
using quarnel_formats::BlpMipChain;

class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpu_blp::reset_for_tests();
        tex_filter::reset_for_tests();
    }
    void TearDown() override { SetUp(); }
};

// A 256 × 256 DXT chain of `levels` levels, each level's blocks filled with `tag` in every byte
// (the block bytes need not decode to anything in particular here).
BlpMipChain dxt_chain(BlockFormat kind, uint8_t tag, uint32_t levels = 8, uint32_t side = 256) {
    BlpMipChain c{{}, side, side, kind};
    const uint32_t bb = kind == BlockFormat::Dxt1 ? 8 : 16;
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t s = std::max(1u, side >> l);
        c.levels.emplace_back(size_t((s + 3) / 4) * ((s + 3) / 4) * bb, uint8_t(tag + l));
    }
    return c;
}

// An RGBA8 chain whose texel (x, y) of level l is (x, y, l, 200).
BlpMipChain rgba_chain(uint32_t side, uint32_t levels) {
    BlpMipChain c{{}, side, side, BlockFormat::Rgba8};
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t s = std::max(1u, side >> l);
        std::vector<uint8_t> v;
        for (uint32_t y = 0; y < s; ++y)
            for (uint32_t x = 0; x < s; ++x) v.insert(v.end(), {uint8_t(x), uint8_t(y), uint8_t(l), 200});
        c.levels.push_back(std::move(v));
    }
    return c;
}

// Offset of level `level` inside one RGBA8 packed layer.
size_t rgba_level_offset(uint32_t level) {
    size_t at = 0;
    for (uint32_t i = 0; i < level; ++i) at += size_t(kLayerSize >> i) * (kLayerSize >> i) * 4;
    return at;
}

std::array<uint8_t, 4> texel(const PackedLayers& p, uint32_t layer, uint32_t level, uint32_t x, uint32_t y) {
    const uint32_t t = kLayerSize >> level;
    const size_t at = layer * layer_bytes(Format::RGBA8) + rgba_level_offset(level) + (size_t(y) * t + x) * 4;
    return {p.bytes[at], p.bytes[at + 1], p.bytes[at + 2], p.bytes[at + 3]};
}

TEST_F(PackTest, LayerSizes) {
    EXPECT_EQ(layer_bytes(Format::RGBA8), 349520u);
    EXPECT_EQ(layer_bytes(Format::BC1), 43696u);
    EXPECT_EQ(layer_bytes(Format::BC2), 87392u);
    EXPECT_EQ(layer_bytes(Format::BC3), 87392u);
}

TEST_F(PackTest, NoTexturesPacksThePlaceholderOnly) {
    gpu_blp::publish_bc_support(true);
    const auto p = pack_layers(kPlaceholderFill, {});
    EXPECT_EQ(p.format, Format::RGBA8);
    EXPECT_EQ(p.mip_levels, 8u);
    ASSERT_EQ(p.bytes.size(), 349520u);
    EXPECT_EQ(texel(p, 0, 0, 0, 0), (std::array<uint8_t, 4>{0x6B, 0x85, 0x52, 0x00}));
    EXPECT_EQ(texel(p, 0, 7, 1, 1), (std::array<uint8_t, 4>{0x6B, 0x85, 0x52, 0x00}));
}

TEST_F(PackTest, BlockQualificationTable) {
    struct Case {
        const char* what;
        bool bc_on;
        std::vector<RawLayer> layers;
        Format format;
    };
    auto s = [](BlpMipChain c) { return RawLayer{std::move(c), false}; };
    auto short_level = dxt_chain(BlockFormat::Dxt1, 3);
    short_level.levels[3].pop_back();
    const std::vector<Case> cases = {
        {"DXT1 _s layers", true, {s(dxt_chain(BlockFormat::Dxt1, 1)), s(dxt_chain(BlockFormat::Dxt1, 2))}, Format::BC1},
        {"DXT3", true, {s(dxt_chain(BlockFormat::Dxt3, 1))}, Format::BC2},
        {"DXT5 with 9 levels", true, {s(dxt_chain(BlockFormat::Dxt5, 1, 9))}, Format::BC3},
        {"decision off", false, {s(dxt_chain(BlockFormat::Dxt1, 1))}, Format::RGBA8},
        {"one plain layer", true, {s(dxt_chain(BlockFormat::Dxt1, 1)), RawLayer{dxt_chain(BlockFormat::Dxt1, 2), true}}, Format::RGBA8},
        {"mixed kinds", true, {s(dxt_chain(BlockFormat::Dxt1, 1)), s(dxt_chain(BlockFormat::Dxt5, 2))}, Format::RGBA8},
        {"only 7 levels", true, {s(dxt_chain(BlockFormat::Dxt1, 1, 7))}, Format::RGBA8},
        {"512 square", true, {s(dxt_chain(BlockFormat::Dxt1, 1, 8, 512))}, Format::RGBA8},
        {"a level one byte short", true, {s(dxt_chain(BlockFormat::Dxt1, 1)), s(short_level)}, Format::RGBA8},
        {"RGBA first", true, {s(rgba_chain(256, 8))}, Format::RGBA8},
    };
    for (const Case& c : cases) {
        gpu_blp::reset_for_tests();
        gpu_blp::publish_bc_support(c.bc_on);
        const size_t n = c.layers.size();
        const auto p = pack_layers(kPlaceholderFill, c.layers);
        EXPECT_EQ(p.format, c.format) << c.what;
        // Whatever the path, every layer has its full size: nothing shifts a later layer.
        EXPECT_EQ(p.bytes.size(), (n + 1) * layer_bytes(p.format)) << c.what;
    }
}

TEST_F(PackTest, BlockPackingCopiesLevelsAfterAFillLayer) {
    gpu_blp::publish_bc_support(true);
    const auto source = dxt_chain(BlockFormat::Dxt1, 40);
    const auto p = pack_layers(kPlaceholderFill, {{source, false}});
    ASSERT_EQ(p.format, Format::BC1);
    // Fill block: colour 0 = RGB565 of (0x6B, 0x85, 0x52), colour 1 = 0, indices 0.
    const uint16_t c0 = quarnel_fixtures::rgb565(0x6B, 0x85, 0x52);
    const std::vector<uint8_t> fill{uint8_t(c0), uint8_t(c0 >> 8), 0, 0, 0, 0, 0, 0};
    for (size_t b = 0; b < 5462; ++b) ASSERT_TRUE(std::equal(fill.begin(), fill.end(), p.bytes.begin() + b * 8)) << b;
    size_t at = 43696;
    for (uint32_t l = 0; l < 8; ++l) {
        EXPECT_TRUE(std::equal(source.levels[l].begin(), source.levels[l].end(), p.bytes.begin() + ptrdiff_t(at))) << l;
        at += source.levels[l].size();
    }
    // DXT3 and DXT5 put their alpha part first: the fill's top byte (here 0x90).
    const uint32_t fill_word = 0x9052856B;
    const auto p3 = pack_layers(fill_word, {{dxt_chain(BlockFormat::Dxt3, 1), false}});
    EXPECT_EQ(std::vector<uint8_t>(p3.bytes.begin(), p3.bytes.begin() + 10),
              (std::vector<uint8_t>{0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, uint8_t(c0), uint8_t(c0 >> 8)}));
    const auto p5 = pack_layers(fill_word, {{dxt_chain(BlockFormat::Dxt5, 1), false}});
    EXPECT_EQ(std::vector<uint8_t>(p5.bytes.begin(), p5.bytes.begin() + 10),
              (std::vector<uint8_t>{0x90, 0x90, 0, 0, 0, 0, 0, 0, uint8_t(c0), uint8_t(c0 >> 8)}));
}

TEST_F(PackTest, RgbaPackingPicksAndResamplesLevels) {
    const auto p = pack_layers(kPlaceholderFill, {{rgba_chain(512, 10), false}, {rgba_chain(64, 7), false}, {rgba_chain(256, 9), true}});
    ASSERT_EQ(p.format, Format::RGBA8);
    ASSERT_EQ(p.bytes.size(), 4 * layer_bytes(Format::RGBA8));
    // 512: level 1 of the source becomes level 0 of the layer, level 2 level 1, ...
    EXPECT_EQ(texel(p, 1, 0, 17, 3), (std::array<uint8_t, 4>{17, 3, 1, 200}));
    EXPECT_EQ(texel(p, 1, 7, 1, 0), (std::array<uint8_t, 4>{1, 0, 8, 200}));
    // 64: levels 0 and 1 enlarge source level 0 by nearest sampling; from level 2 on copies.
    EXPECT_EQ(texel(p, 2, 0, 9, 255), (std::array<uint8_t, 4>{2, 63, 0, 200}));
    EXPECT_EQ(texel(p, 2, 1, 127, 4), (std::array<uint8_t, 4>{63, 2, 0, 200}));
    EXPECT_EQ(texel(p, 2, 2, 40, 41), (std::array<uint8_t, 4>{40, 41, 0, 200}));
    EXPECT_EQ(texel(p, 2, 3, 31, 0), (std::array<uint8_t, 4>{31, 0, 1, 200}));
    // A plain texture's alpha is 0 everywhere; an "_s" one keeps its own.
    EXPECT_EQ(texel(p, 3, 0, 5, 6), (std::array<uint8_t, 4>{5, 6, 0, 0}));
    EXPECT_EQ(texel(p, 3, 7, 1, 1), (std::array<uint8_t, 4>{1, 1, 7, 0}));
    EXPECT_EQ(texel(p, 1, 0, 0, 0)[3], 200);
    // A level shorter than its size says becomes transparent black, and the next level still sits
    // where it belongs.
    auto broken = rgba_chain(256, 9);
    broken.levels[1].resize(100);
    const auto q = pack_layers(kPlaceholderFill, {{broken, false}});
    EXPECT_EQ(texel(q, 1, 1, 3, 3), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(texel(q, 1, 2, 3, 4), (std::array<uint8_t, 4>{3, 4, 2, 200}));
    EXPECT_EQ(q.bytes.size(), 2 * layer_bytes(Format::RGBA8));
}

TEST_F(PackTest, ArrayImagesReorderLayersAndRefuseWrongLengths) {
    tex_filter::publish_tex_filter(4, false);
    PackedLayers p;
    p.format = Format::RGBA8;
    p.mip_levels = 2;
    // Two layers of a 2 × 2 array with 2 levels, layer-major: layer 0 (level 0: 16 bytes of 1,
    // level 1: 4 bytes of 2), layer 1 (16 bytes of 3, 4 bytes of 4).
    for (auto [n, v] : {std::pair{16, 1}, {4, 2}, {16, 3}, {4, 4}}) p.bytes.insert(p.bytes.end(), size_t(n), uint8_t(v));
    auto img = layer_array_image(2, 2, p);
    ASSERT_TRUE(img) << img.error().to_string();
    std::vector<uint8_t> want;
    for (auto [n, v] : {std::pair{16, 1}, {16, 3}, {4, 2}, {4, 4}}) want.insert(want.end(), size_t(n), uint8_t(v));
    EXPECT_EQ(img->data, want);  // level-major: level 0 of both layers, then level 1
    EXPECT_EQ(img->desc.layers, 2u);
    EXPECT_EQ(img->desc.mips, 2u);
    EXPECT_TRUE(img->desc.array);
    EXPECT_FALSE(img->keep_cpu);
    ASSERT_TRUE(img->sampler);
    EXPECT_EQ(img->sampler->u, engine::gpu::SamplerDesc::Repeat);
    EXPECT_EQ(img->sampler->w, engine::gpu::SamplerDesc::Clamp);
    EXPECT_TRUE(img->sampler->mip_linear);
    EXPECT_EQ(img->sampler->aniso, 4);

    p.bytes.pop_back();
    EXPECT_FALSE(layer_array_image(2, 2, p));
    EXPECT_FALSE(layer_array_image(2, 0, p));

    auto alpha = alpha_array_image(64, 2, std::vector<uint8_t>(2 * 16384, 9));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->desc.fmt, Format::RGBA8);
    EXPECT_FALSE(alpha->sampler);
    EXPECT_FALSE(alpha_array_image(64, 2, std::vector<uint8_t>(16384, 9)));
    auto shadow = shadow_array_image(64, 1, std::vector<uint8_t>(4096, 0));
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->desc.fmt, Format::R8);
    EXPECT_FALSE(shadow_array_image(64, 0, {}));
}

}  // namespace
