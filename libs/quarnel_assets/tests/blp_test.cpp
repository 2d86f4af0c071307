// BLP textures as images: the filter and block-upload decisions with their environment rules, the
// upload format of a chain with its checks against corrupt levels, the six image kinds and the
// loader through an archive.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gpu/device.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace {

using namespace quarnel_assets;
using engine::gpu::Format;
using engine::gpu::SamplerDesc;
using quarnel_formats::BlockFormat;
using quarnel_formats::BlpMipChain;

// Both write-once cells empty before and after every case.
class BlpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The publish functions return false once a cell is filled, so a value left behind by one
        // case would make the next case's publication fail or change its expected format.
        tex_filter::reset_for_tests();
        gpu_blp::reset_for_tests();
    }
    void TearDown() override { SetUp(); }
};

// A single 8-byte block is passed whatever the size, and the writer fills each level from it: the
// 64 × 8 file later has to yield 16 × 2 blocks in level 0. The two endpoint colours are red and
// blue in RGB565.
std::vector<uint8_t> dxt1_file(uint32_t w, uint32_t h) {
    const auto block = quarnel_fixtures::dxt1_block(0xF800, 0x001F, 0);
    return quarnel_fixtures::BlpWriter::dxt(0, w, h, true, {block.begin(), block.end()}).bytes();
}

// The parse result is dereferenced unchecked, so pass only sizes for which the written file
// parses; the failing inputs are built by hand in the corrupt cases.
BlpMipChain dxt1_chain(uint32_t w, uint32_t h) { return *quarnel_formats::blp_bytes_to_native_chain(dxt1_file(w, h)); }

TEST_F(BlpTest, FilterFromTheEnvironment) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        uint32_t anisotropy;
        bool trilinear;
    };
    // Anisotropy is limited to 1..16, so 0 becomes 1 and 17 becomes 16. Text that does not parse
    // falls back to 1 instead: a leading space, a minus sign, or 99999999999, which does not fit
    // 32 bits and is not clamped to 16. Trilinear is on unless the value is exactly "off", "0" or
    // empty, and the comparison is case-sensitive.
    const Case cases[] = {
        {{}, 1, true},
        {{{"QUARNEL_ANISO", "0"}}, 1, true},
        {{{"QUARNEL_ANISO", "16"}}, 16, true},
        {{{"QUARNEL_ANISO", "17"}}, 16, true},
        {{{"QUARNEL_ANISO", "+4"}}, 4, true},
        {{{"QUARNEL_ANISO", "-4"}}, 1, true},
        {{{"QUARNEL_ANISO", "four"}}, 1, true},
        {{{"QUARNEL_ANISO", " 4"}}, 1, true},
        {{{"QUARNEL_ANISO", "99999999999"}}, 1, true},
        {{{"QUARNEL_TRILINEAR", "off"}}, 1, false},
        {{{"QUARNEL_TRILINEAR", "0"}}, 1, false},
        {{{"QUARNEL_TRILINEAR", ""}}, 1, false},
        {{{"QUARNEL_TRILINEAR", "OFF"}}, 1, true},
        {{{"QUARNEL_TRILINEAR", "false"}}, 1, true},
        {{{"QUARNEL_TRILINEAR", "\xff"}}, 1, true},  // not text: as if unset
    };
    for (const Case& c : cases) {
        // Declared inside the loop body, so it is destroyed before the next row sets its own
        // variables.
        engine::env::ScopedEnv env(c.env);
        const auto s = TexFilterSetting::from_env();
        // The row without variables has no env[0], hence the test for empty before the value is
        // put in the message.
        EXPECT_EQ(s.anisotropy, c.anisotropy) << (c.env.empty() ? "" : c.env[0].second);
        EXPECT_EQ(s.trilinear, c.trilinear) << (c.env.empty() ? "" : c.env[0].second);
    }
    // A setting built directly keeps whatever number it was given; the limit is applied when the
    // clamp is asked for, so 0 reads as 1 and 40 as 16.
    EXPECT_EQ((TexFilterSetting{0, false}).anisotropy_clamp(), 1);
    EXPECT_EQ((TexFilterSetting{40, false}).anisotropy_clamp(), 16);
}

TEST_F(BlpTest, FilterIsPublishedOnceAndALaterPublicationChangesNothingSilently) {
    // The cell filled by a publication, then by the first texture (the environment's setting).
    const quarnel_fixtures::DebugLines debug;
    // The first publication wins. The second returns false and leaves {8, false} in place,
    // although both of its values differ.
    EXPECT_TRUE(tex_filter::publish_tex_filter(8, false));
    EXPECT_FALSE(tex_filter::publish_tex_filter(2, true));
    EXPECT_EQ(tex_filter::tex_filter(), (TexFilterSetting{8, false}));
    tex_filter::reset_for_tests();
    engine::env::ScopedEnv env({{"QUARNEL_ANISO", "4"}});
    // Reading an empty cell fills it from the environment: 4 from the variable, and trilinear on
    // because its variable is unset. That read counts as the publication, so the explicit one
    // after it is refused.
    EXPECT_EQ(tex_filter::tex_filter(), (TexFilterSetting{4, true}));
    EXPECT_FALSE(tex_filter::publish_tex_filter(16, false));
    EXPECT_EQ(tex_filter::tex_filter(), (TexFilterSetting{4, true}));
    // A refused publication is reported through its return value alone, with no log line. The
    // streamed message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(engine::log::recent().empty()) << engine::log::recent().front();
}

TEST_F(BlpTest, BlockUploadDecision) {
    engine::gpu::Caps with_bc, without_bc;
    with_bc.bc = true;
    struct Case {
        // A pointer, so that a row can also stand for having no capabilities at all; null is
        // expected to decide like a device without BC.
        const engine::gpu::Caps* caps;
        std::vector<std::pair<std::string, std::string>> env;
        bool on;
        std::string_view line;
    };
    // The variable is looked at before the device: with QUARNEL_NO_BC=1 and no BC support, the
    // line names the variable. Only the value "1" counts, so "true" leaves native upload on.
    const Case cases[] = {
        {&with_bc, {}, true, "blp: DXT blocks upload natively (BC)"},
        {&with_bc, {{"QUARNEL_NO_BC", "1"}}, false, "blp: QUARNEL_NO_BC=1 — decoding textures to RGBA8"},
        {&with_bc, {{"QUARNEL_NO_BC", "true"}}, true, "blp: DXT blocks upload natively (BC)"},
        {&without_bc, {{"QUARNEL_NO_BC", "1"}}, false, "blp: QUARNEL_NO_BC=1 — decoding textures to RGBA8"},
        {&without_bc, {}, false, "blp: device reports no BC support — decoding textures to RGBA8"},
        {nullptr, {}, false, "blp: device reports no BC support — decoding textures to RGBA8"},
    };
    for (const Case& c : cases) {
        gpu_blp::reset_for_tests();
        engine::env::ScopedEnv env(c.env);
        // An undecided cell reads as no support, which is why chains are expanded until a decision
        // has been made.
        EXPECT_FALSE(gpu_blp::bc_supported());
        // The call does two things: it returns the line describing the decision and it fills the
        // cell, which the next expectations read back.
        EXPECT_EQ(gpu_blp::decide_bc_support(c.caps), c.line);
        EXPECT_EQ(gpu_blp::bc_supported(), c.on) << c.line;
        // Publishes the opposite of the decision, so a cell that accepted a second write would
        // show up in the check that follows.
        EXPECT_FALSE(gpu_blp::publish_bc_support(!c.on));
        EXPECT_EQ(gpu_blp::bc_supported(), c.on);
        // Every DXT chain is expanded when the decision is off.
        EXPECT_EQ(gpu_blp::for_upload(dxt1_chain(8, 8)).format, c.on ? Format::BC1 : Format::RGBA8);
    }
}

TEST_F(BlpTest, UploadFormatOfChains) {
    // Before the decision: expanded.
    EXPECT_EQ(gpu_blp::for_upload(dxt1_chain(64, 8)).format, Format::RGBA8);
    gpu_blp::publish_bc_support(true);
    auto kept = gpu_blp::for_upload(dxt1_chain(64, 8));
    EXPECT_EQ(kept.format, Format::BC1);
    EXPECT_EQ(kept.chain.levels.size(), dxt1_chain(64, 8).levels.size());
    // 64 / 4 = 16 blocks across and 8 / 4 = 2 down, at 8 bytes each: 256 bytes, the same blocks as
    // in the file.
    EXPECT_EQ(kept.chain.levels[0].size(), 16u * 2 * 8);
    // Not a multiple of 4: every level expanded, all kept.
    auto odd = gpu_blp::for_upload(dxt1_chain(64, 6));
    EXPECT_EQ(odd.format, Format::RGBA8);
    EXPECT_EQ(odd.chain.levels.size(), dxt1_chain(64, 6).levels.size());
    // Expanded pixels take 4 bytes each and are not rounded up to whole blocks: 64 × 6 × 4 = 1536
    // bytes.
    EXPECT_EQ(odd.chain.levels[0].size(), 64u * 6 * 4);
    // Here the width is the side that is not a multiple of 4, where the previous chain had the
    // height; either one is enough to rule out block upload.
    auto small = gpu_blp::for_upload(dxt1_chain(6, 8));
    EXPECT_EQ(small.format, Format::RGBA8);
    EXPECT_EQ(small.chain.levels.size(), dxt1_chain(6, 8).levels.size());
    // Block kinds map to their formats.
    for (auto [alpha, fmt] : {std::pair{uint8_t(1), Format::BC2}, std::pair{uint8_t(7), Format::BC3}}) {
        // BC2 and BC3 blocks are 16 bytes, twice the size of a BC1 block. The content may be zero
        // because only the resulting format is compared.
        std::vector<uint8_t> block(16, 0);
        auto c = quarnel_formats::blp_bytes_to_native_chain(quarnel_fixtures::BlpWriter::dxt(alpha, 8, 8, true, block).bytes());
        ASSERT_TRUE(c);
        EXPECT_EQ(gpu_blp::for_upload(std::move(*c)).format, fmt);
    }
}

TEST_F(BlpTest, CorruptChainsNeverReachTheGpuAsTheyAre) {
    gpu_blp::publish_bc_support(true);
    const std::vector<uint8_t> block8(8, 0x11);
    // Returns n DXT1 blocks of 8 bytes. An 8 × 8 chain needs 4, 1, 1 and 1 of them for its 8 × 8,
    // 4 × 4, 2 × 2 and 1 × 1 levels, so any other count makes that level corrupt.
    auto blocks = [&](size_t n) {
        std::vector<uint8_t> v;
        for (size_t i = 0; i < n; ++i) v.insert(v.end(), block8.begin(), block8.end());
        return v;
    };
    struct Case {
        const char* what;
        BlpMipChain chain;
        Format format;
        size_t levels;
        // Expected width of level 0 after the call. A 1 marks the rows where the whole chain is
        // replaced by the single texel; the others keep their own width.
        uint32_t width;
    };
    const Case cases[] = {
        // A short level 1 ends the chain after level 0.
        {"short level 1", {{blocks(4), blocks(0), blocks(1)}, 8, 8, BlockFormat::Dxt1}, Format::BC1, 1, 8},
        // A long level 2 likewise.
        {"long level 2", {{blocks(4), blocks(1), blocks(2)}, 8, 8, BlockFormat::Dxt1}, Format::BC1, 2, 8},
        // More levels than 8 × 8 allows (4): cut.
        {"too many levels", {{blocks(4), blocks(1), blocks(1), blocks(1), blocks(1), blocks(1)}, 8, 8, BlockFormat::Dxt1},
         Format::BC1, 4, 8},
        // Level 0 of the wrong length: its blocks are expanded (padded) instead.
        {"short level 0", {{blocks(3), blocks(1)}, 8, 8, BlockFormat::Dxt1}, Format::RGBA8, 2, 8},
        // A plain chain whose level 0 is short has nothing to upload: one transparent texel.
        {"short plain level 0", {{std::vector<uint8_t>(10, 0)}, 2, 2, BlockFormat::Rgba8}, Format::RGBA8, 1, 1},
        {"plain level 1 short", {{std::vector<uint8_t>(16, 1), std::vector<uint8_t>(3, 1)}, 2, 2, BlockFormat::Rgba8},
         Format::RGBA8, 1, 2},
        {"zero width", {{blocks(1)}, 0, 4, BlockFormat::Dxt1}, Format::RGBA8, 1, 1},
        {"no levels", {{}, 4, 4, BlockFormat::Dxt1}, Format::RGBA8, 1, 1},
    };
    for (const Case& c : cases) {
        auto up = gpu_blp::for_upload(c.chain);
        EXPECT_EQ(up.format, c.format) << c.what;
        // Asserted, not merely expected: a wrong level count ends the test before the per-level
        // loop runs on it.
        ASSERT_EQ(up.chain.levels.size(), c.levels) << c.what;
        EXPECT_EQ(up.chain.width, c.width) << c.what;
        for (size_t l = 0; l < up.chain.levels.size(); ++l) {
            const auto [w, h] = up.chain.mip_size(uint32_t(l));
            // Whatever was cut, expanded or replaced, each remaining level must have exactly the
            // size its format and dimensions call for. For the short DXT1 level 0 that means 8 × 8
            // × 4 = 256 bytes, then 4 × 4 × 4 = 64.
            EXPECT_EQ(up.chain.levels[l].size(), engine::gpu::region_bytes(up.format, w, h)) << c.what << " level " << l;
        }
    }
}

TEST_F(BlpTest, ImageKindsAndTheirSamplers) {
    const std::vector<uint8_t> px(2 * 2 * 4, 7);
    struct Case {
        engine::Image img;
        Format fmt;
        bool keep_cpu;
        // True when the image carries no sampler of its own; the loop therefore compares it with
        // the negated has_value().
        bool default_sampler;
    };
    const Case cases[] = {
        {blp::cursor_image(2, 2, px), Format::RGBA8Srgb, true, true},
        {blp::sprite_image(2, 2, px), Format::RGBA8Srgb, false, false},
        {blp::effect_image(2, 2, px), Format::RGBA8, false, false},
        {blp::map_tile_image(2, 2, px), Format::RGBA8, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.img.desc.fmt, c.fmt);
        EXPECT_EQ(c.img.desc.mips, 1u);
        EXPECT_EQ(c.img.desc.layers, 1u);
        EXPECT_EQ(c.img.keep_cpu, c.keep_cpu);
        EXPECT_EQ(!c.img.sampler.has_value(), c.default_sampler);
        if (c.img.sampler) {
            EXPECT_EQ(*c.img.sampler, blp::clamped_linear_sampler());
        }
    }
    const SamplerDesc clamped = blp::clamped_linear_sampler();
    EXPECT_EQ(clamped.u, SamplerDesc::Clamp);
    EXPECT_FALSE(clamped.mip_linear);
    EXPECT_EQ(clamped.aniso, 1);

    struct FilterCase {
        uint32_t aniso;
        bool trilinear;
        bool mip_linear;
        uint16_t clamp;
    };
    // Mip levels are blended when trilinear is on or the anisotropy is above 1. So {8, false}
    // still gives mip_linear, while {1, false} and {0, false} do not. The anisotropy itself is
    // clamped separately, 40 to 16 and 0 to 1.
    for (const FilterCase f : {FilterCase{1, false, false, 1}, {8, false, true, 8}, {8, true, true, 8}, {40, false, true, 16},
                               {1, true, true, 1}, {0, false, false, 1}}) {
        // The cell accepts one publication, so without this reset each later row would be tested
        // against the first row's filter.
        tex_filter::reset_for_tests();
        tex_filter::publish_tex_filter(f.aniso, f.trilinear);
        // The two flags choose repeat or clamp for u and v in that order; w is clamped regardless.
        const auto art = blp::world_art_sampler(false, true);
        EXPECT_EQ(art.u, SamplerDesc::Clamp);
        EXPECT_EQ(art.v, SamplerDesc::Repeat);
        EXPECT_EQ(art.w, SamplerDesc::Clamp);
        EXPECT_EQ(art.mip_linear, f.mip_linear) << f.aniso;
        EXPECT_EQ(art.aniso, f.clamp) << f.aniso;
        const auto sprite = blp::point_sprite_sampler();
        EXPECT_EQ(sprite.mip_linear, f.mip_linear);
        // Point sprites follow the published filter for mip blending but not for anisotropy: with
        // 8 published, world art gets 8 and this stays at 1.
        EXPECT_EQ(sprite.aniso, 1);
    }
}

TEST_F(BlpTest, LoaderByKind) {
    gpu_blp::publish_bc_support(true);
    tex_filter::publish_tex_filter(1, false);
    const auto dxt = dxt1_file(8, 8);
    // The wrap modes come from the path: the "@cr" ending clamps u and repeats v, and the same
    // bytes under a path without such an ending repeat on both axes.
    auto art = blp::load_blp_image(dxt, blp::BlpVariant::WorldArt, "mpq://a/b@cr.blp");
    ASSERT_TRUE(art) << art.error().to_string();
    EXPECT_EQ(art->desc.fmt, Format::BC1);
    EXPECT_EQ(art->desc.mips, quarnel_fixtures::blp_decoded_levels(8, 8, true));
    EXPECT_EQ(art->data.size(), 4u * 8 + 8 + 8);  // 8 × 8, 4 × 4, 2 × 2 concatenated, level 0 first
    EXPECT_FALSE(art->keep_cpu);
    EXPECT_EQ(art->sampler->u, SamplerDesc::Clamp);
    EXPECT_EQ(art->sampler->v, SamplerDesc::Repeat);
    auto plain_path = blp::load_blp_image(dxt, blp::BlpVariant::WorldArt, "mpq://a/b.blp");
    EXPECT_EQ(plain_path->sampler->u, SamplerDesc::Repeat);
    EXPECT_EQ(plain_path->sampler->v, SamplerDesc::Repeat);
    // A width of 6 is not a multiple of 4, so the loader goes through the same expansion as a bare
    // chain and keeps the mip levels.
    auto odd = blp::load_blp_image(dxt1_file(6, 8), blp::BlpVariant::WorldArt, "mpq://x.blp");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->desc.fmt, Format::RGBA8);
    EXPECT_EQ(odd->desc.mips, quarnel_fixtures::blp_decoded_levels(6, 8, true));
    auto point = blp::load_blp_image(dxt, blp::BlpVariant::PointSprite, "mpq://p.blp");
    EXPECT_EQ(point->desc.fmt, Format::BC1);
    EXPECT_EQ(point->sampler->aniso, 1);
    // A sprite keeps level 0 only.
    auto sprite = blp::load_blp_image(quarnel_fixtures::BlpWriter::palettised(8, 4, 8, true).bytes(), blp::BlpVariant::Sprite, "");
    ASSERT_TRUE(sprite) << sprite.error().to_string();
    EXPECT_EQ(sprite->desc.mips, 1u);
    EXPECT_EQ(sprite->data.size(), 8u * 4 * 4);
    EXPECT_EQ(sprite->desc.fmt, Format::RGBA8Srgb);
    // Four bytes of signature with no header behind them: the load has to return an error, and its
    // text has to mention the format.
    auto bad = blp::load_blp_image(std::vector<uint8_t>{'B', 'L', 'P', '2'}, blp::BlpVariant::WorldArt, "");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().to_string().find("BLP"), std::string::npos) << bad.error().to_string();

    EXPECT_EQ(blp::variant_name(blp::BlpVariant::PointSprite), "PointSprite");
    EXPECT_EQ(blp::variant_from_name("MapTile"), blp::BlpVariant::MapTile);
    // Names are matched with their exact case, and an unknown one gives an empty result, not a
    // default kind.
    EXPECT_FALSE(blp::variant_from_name("maptile"));
}

TEST_F(BlpTest, CorruptFilesLoadAsConsistentImagesOrFail) {
    // With block upload on, damaged DXT files can take the native path as well as the expanded
    // one.
    gpu_blp::publish_bc_support(true);
    const std::vector<std::vector<uint8_t>> originals{
        dxt1_file(16, 8), quarnel_fixtures::BlpWriter::palettised(8, 8, 8, true).bytes(),
        quarnel_fixtures::BlpWriter::raw_bgra(4, 4, true).bytes()};
    // Counts the mutated files that still load. If all of them were rejected, no size would ever
    // be compared and the test would pass without checking anything.
    size_t loaded = 0;
    for (const auto& original : originals)
        for (const auto& m : quarnel_fixtures::mutations(original, 0xb1b, 150))
            for (auto kind : {blp::BlpVariant::WorldArt, blp::BlpVariant::Sprite}) {
                auto img = blp::load_blp_image(m, kind, "mpq://x.blp");
                // Rejecting a damaged file is a valid outcome; only those that load have to be
                // consistent.
                if (!img) continue;
                ++loaded;
                // The engine uploads level after level from these bytes: they must add up exactly.
                uint64_t want = 0;
                // Each side is halved per level but never drops below 1: a 16 × 8 image at level 4
                // would otherwise be 1 × 0 and add nothing to the sum.
                for (uint32_t l = 0; l < img->desc.mips; ++l)
                    want += engine::gpu::region_bytes(img->desc.fmt, std::max(1u, img->desc.w >> l), std::max(1u, img->desc.h >> l));
                EXPECT_EQ(img->data.size(), want);
                EXPECT_GE(img->desc.mips, 1u);
            }
    EXPECT_GT(loaded, 0u);
}

}  // namespace
