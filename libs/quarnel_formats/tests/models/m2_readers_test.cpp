/*
 * Checks the readers that take a path or a submesh and fetch the file themselves: model bounds,
 * animation summaries and texture alpha coverage. The model readers normalise the path first and
 * add it to any error. The coverage reader lives across calls and keeps what it has worked out for
 * each texture.
 */
#include "quarnel_formats/models/m2_readers.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_formats::models;
using quarnel_fixtures::BlpWriter;
using quarnel_fixtures::M2Builder;

TEST(M2ChainReaders, NormalisePathAndWrapErrors) {
    M2Builder model;
    model.bbox({0, 0, 0}, {2, 2, 2}, 3);
    M2Builder broken;
    broken.ref(quarnel_fixtures::m2_header::vertices, 5, 0x140);  // vertices past the end
    quarnel_fixtures::MemoryChain data({{"creature\\bear\\bear.m2", model.build()}, {"creature\\bad.m2", broken.build()}});

    auto bounds = load_m2_bounds(data.chain(), "Creature\\Bear\\Bear.MDX");
    ASSERT_TRUE(bounds) << bounds.error().to_string();
    EXPECT_EQ(bounds->bounding_radius, 3.0f);
    EXPECT_TRUE(load_m2_animation_summary(data.chain(), "creature\\bear\\bear.mdl"));

    // The message is built from the outside in: what was being read and the normalised path, then
    // the parser's own context, then the cause. Both readers meet the same broken vertex
    // reference, so only the first part differs.
    EXPECT_EQ(load_m2_bounds(data.chain(), "Creature\\Bad.MDX").error().to_string(),
              "parsing M2 bounds creature\\bad.m2: parsing M2: truncated M2");
    EXPECT_EQ(load_m2_animation_summary(data.chain(), "Creature\\Bad.MDX").error().to_string(),
              "parsing M2 animation summary creature\\bad.m2: parsing M2: truncated M2");
    auto missing = load_m2_bounds(data.chain(), "Creature\\None.MDX");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading M2 creature\\none.m2");
}

// Makes a texture one pixel high and as wide as the list is long. Pixels are four bytes in BGRA
// order, so alpha i is at byte 4 * i + 3.
std::vector<uint8_t> texture_with_alphas(std::vector<uint8_t> alphas) {
    BlpWriter w = BlpWriter::raw_bgra(uint32_t(alphas.size()), 1, false);
    w.alpha_depth = 8;
    for (size_t i = 0; i < alphas.size(); ++i) w.levels[0][4 * i + 3] = alphas[i];
    return w.bytes();
}

TEST(CoverageReader, ClassifiesAndCachesTextureAlpha) {
    // The values sit on both sides of the limit: 224 still counts as covered and 223 doesn't. The
    // mixed texture has one pixel of each sort and so needs a mask.
    quarnel_fixtures::MemoryChain data({{"t\\opaque.blp", texture_with_alphas({224, 255})},
                                {"t\\clear.blp", texture_with_alphas({223, 0})},
                                {"t\\mixed.blp", texture_with_alphas({0, 255})}});
    CoverageReader reader(data.chain());
    quarnel_m2::models::types::RenderSubmesh b;
    b.blend_mode = 1;
    // Changes the shared submesh and leaves the path in it, so later checks that want no texture
    // have to reset it.
    const auto with = [&](const char* path) {
        b.texture = path;
        return reader.coverage(b);
    };
    auto opaque = with("t\\opaque.blp");
    ASSERT_TRUE(opaque) << opaque.error().to_string();
    ASSERT_TRUE(*opaque);
    EXPECT_TRUE((*opaque)->full());
    // The result has two layers. The outer one is empty when the read failed, as for the absent
    // texture below; the inner one, tested here, is empty when the texture was read but covers
    // nothing.
    EXPECT_FALSE(*with("t\\clear.blp"));
    auto mixed = with("t\\mixed.blp");
    ASSERT_TRUE(mixed && *mixed && !(*mixed)->full());
    EXPECT_EQ((*mixed)->mask->alpha, (std::vector<uint8_t>{0, 255}));
    EXPECT_EQ((*with("t\\mixed.blp"))->mask, (*mixed)->mask);  // shared through the cache
    EXPECT_FALSE(with("t\\none.blp"));                         // read error, not cached
    b.texture.reset();
    EXPECT_FALSE(*reader.coverage(b));
    b.blend_mode = 3;
    EXPECT_FALSE(*reader.coverage(b));
    // Blend mode 0 is fully covered even without a texture, whereas modes 1 and 3 give no coverage
    // in that state.
    b.blend_mode = 0;
    EXPECT_TRUE((*reader.coverage(b))->full());
}

}  // namespace
