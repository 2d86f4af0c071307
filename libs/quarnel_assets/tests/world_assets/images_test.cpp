// The image helpers: portrait discs, the nearest resize and its refusals, byte counts, the liquid
// frame array with brightness equalisation, the minimap axis grid, and the sizes refused.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/env.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_assets/world_assets/images.hpp"

namespace {

using namespace quarnel_assets::world_assets::images;
using engine::gpu::Format;
using quarnel_formats::BlockFormat;
using quarnel_formats::BlpMipChain;

std::vector<uint8_t> solid(uint32_t w, uint32_t h, std::array<uint8_t, 4> c) {
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < w * h; ++i) v.insert(v.end(), c.begin(), c.end());
    return v;
}

// A full RGBA8 chain of one colour.
BlpMipChain chain(uint32_t side, std::array<uint8_t, 4> c) {
    BlpMipChain out{{}, side, side, BlockFormat::Rgba8};
    for (uint32_t s = side;; s /= 2) {
        out.levels.push_back(solid(s, s, c));
        if (s == 1) break;
    }
    return out;
}

TEST(Images, PortraitDisc) {
    auto one = solid(1, 1, {9, 9, 9, 255});
    cut_to_disc(1, 1, one);
    EXPECT_EQ(one[3], 128);
    EXPECT_EQ(one[0], 9);
    auto big = solid(64, 64, {1, 2, 3, 200});
    cut_to_disc(64, 64, big);
    EXPECT_EQ(big[3], 0);                             // corner
    EXPECT_EQ(big[(32 * 64 + 32) * 4 + 3], 200);      // centre
    auto wrong = std::vector<uint8_t>(15, 255);
    cut_to_disc(2, 2, wrong);
    EXPECT_EQ(wrong, std::vector<uint8_t>(15, 255));
    auto img = portrait_image(64, 64, solid(64, 64, {1, 2, 3, 255}));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->desc.fmt, Format::RGBA8Srgb);
    EXPECT_EQ(img->data[3], 0);
}

TEST(Images, ZeroSizesAndWrongLengthsAreRefused) {
    EXPECT_FALSE(mask_image(0, 4, {}));
    EXPECT_FALSE(mask_image(2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(sprite_image_tiled(4, 0, {}));
    EXPECT_FALSE(portrait_image(2, 2, std::vector<uint8_t>(3)));
    auto mask = mask_image(2, 2, std::vector<uint8_t>(16));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->desc.fmt, Format::RGBA8);
    EXPECT_EQ(mask->sampler->u, engine::gpu::SamplerDesc::Clamp);
    auto wrapped = sprite_image_wrapped(2, 2, std::vector<uint8_t>(16), true, false);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->sampler->u, engine::gpu::SamplerDesc::Repeat);
    EXPECT_EQ(wrapped->sampler->v, engine::gpu::SamplerDesc::Clamp);
    EXPECT_EQ(wrapped->sampler->w, engine::gpu::SamplerDesc::Clamp);
    EXPECT_FALSE(wrapped->keep_cpu);
}

TEST(Images, ExtendNearest) {
    std::vector<uint8_t> src(16);
    for (size_t i = 0; i < 16; ++i) src[i] = uint8_t(i);
    std::vector<uint8_t> out;
    extend_nearest(out, src, 2, 2, 2, 2);
    EXPECT_EQ(out, src);
    out.clear();
    extend_nearest(out, src, 2, 2, 4, 4);
    ASSERT_EQ(out.size(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.begin() + 8), std::vector<uint8_t>(src.begin(), src.begin() + 4));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 60, out.end()), std::vector<uint8_t>(src.begin() + 12, src.end()));
    // A source of the target size longer than its stated size gives only its stated bytes.
    out.clear();
    std::vector<uint8_t> longer = src;
    longer.resize(20, 99);
    extend_nearest(out, longer, 2, 2, 2, 2);
    EXPECT_EQ(out, src);

    // A source shorter than its stated size becomes zeros of the target's full length, so what
    // follows stays in place.
    struct Short {
        const char* what;
        size_t bytes;
        uint32_t w, h;
    };
    for (const Short& c : {Short{"shorter than one pixel, resized", 3, 1, 1},
                           Short{"a short level of the target size", 10, 2, 2},
                           // 2^62 + 1 pixels make 4 bytes once the count wraps.
                           Short{"a stated size whose byte count wraps past 64 bits", 4, 2147418113u, 2147549185u}}) {
        out.clear();
        extend_nearest(out, std::vector<uint8_t>(c.bytes, 7), c.w, c.h, 2, 2);
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0)) << c.what;
    }
}

TEST(Images, ByteCounts) {
    EXPECT_EQ(mip_chain_byte_size(4, 3), 84u);
    EXPECT_EQ(mip_chain_byte_size(4, 4), 88u);
    EXPECT_EQ(mip_chain_byte_size(4, 0), 0u);
    engine::Image bc;
    bc.desc.w = bc.desc.h = 256;
    bc.desc.mips = 9;
    bc.desc.fmt = Format::BC1;
    uint64_t want = 0;
    for (uint32_t s = 256; s >= 4; s /= 2) want += uint64_t(s / 4) * (s / 4) * 8;
    EXPECT_EQ(image_gpu_bytes(bc), want + 8 + 8);  // 2 × 2 and 1 × 1 are one block each
    engine::Image arr;
    arr.desc.w = arr.desc.h = 4;
    arr.desc.layers = 3;
    arr.desc.fmt = Format::R8;
    EXPECT_EQ(image_gpu_bytes(arr), 48u);
}

TEST(Images, LiquidFrameArray) {
    quarnel_assets::tex_filter::reset_for_tests();
    EXPECT_FALSE(liquid_frame_array({}, false));
    std::vector<BlpMipChain> no_levels{BlpMipChain{{}, 4, 4, BlockFormat::Rgba8}};
    EXPECT_FALSE(liquid_frame_array(no_levels, false));

    // 128, 64 and 128 wide: e = 128, 8 levels; the 64 frame's level 0 is resized up.
    std::vector<BlpMipChain> frames{chain(128, {10, 0, 0, 255}), chain(64, {20, 0, 0, 255}), chain(128, {30, 0, 0, 255})};
    auto img = liquid_frame_array(frames, false);
    ASSERT_TRUE(img) << img.error().to_string();
    EXPECT_EQ(img->desc.w, 128u);
    EXPECT_EQ(img->desc.layers, 3u);
    EXPECT_EQ(img->desc.mips, 8u);
    EXPECT_TRUE(img->desc.array);
    EXPECT_EQ(img->data.size(), 3 * mip_chain_byte_size(128, 8));
    // Level 0 of frame 1 sits after frame 0's level 0 (each level holds every layer).
    EXPECT_EQ(img->data[128 * 128 * 4], 20);
    EXPECT_EQ(img->sampler->u, engine::gpu::SamplerDesc::Repeat);

    // Black and white equalise to mid grey; "raw" keeps them, any other value equalises.
    std::vector<BlpMipChain> bw{chain(4, {0, 0, 0, 0}), chain(4, {255, 255, 255, 255})};
    for (auto [value, equalised] : {std::pair{"", true}, std::pair{"RAW", true}, std::pair{"raw", false}}) {
        engine::env::ScopedEnv env({{"QUARNEL_LIQUID_DC", value}});
        auto e = liquid_frame_array(bw, true);
        ASSERT_TRUE(e);
        const uint8_t first = e->data[0], second = e->data[64];
        if (equalised) {
            EXPECT_GE(first, 127);
            EXPECT_LE(first, 128);
            EXPECT_GE(second, 127);
            EXPECT_LE(second, 128);
            uint64_t sum0 = 0;
            for (size_t i = 0; i < 64; i += 4) sum0 += e->data[i];
            EXPECT_EQ(sum0, 255u * 16 / 2);  // the floor of the average sum
        } else {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, 255);
        }
    }
}

TEST(Images, MinimapAxisGrid) {
    using quarnel_assets::minimap_grid::AxisGrid;
    using quarnel_assets::minimap_grid::group_axis_grid;
    EXPECT_EQ(group_axis_grid(10), (AxisGrid{16, 1}));
    EXPECT_EQ(group_axis_grid(100), (AxisGrid{128, 1}));
    EXPECT_EQ(group_axis_grid(300), (AxisGrid{128, 3}));
    EXPECT_EQ(group_axis_grid(0), (AxisGrid{16, 1}));
    EXPECT_EQ(group_axis_grid(NAN), (AxisGrid{16, 1}));
    EXPECT_EQ(group_axis_grid(1e30f).tiles, 4294967295u);
}

}  // namespace
