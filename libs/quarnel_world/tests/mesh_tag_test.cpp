// The mesh tag word: alpha packing and the writers that keep each other's bits.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_world/mesh_tag.hpp"

namespace {

using namespace quarnel_world::mesh_tag;

// Alpha is scaled to 63 and rounded: 0.5 gives 31.5 and so 32. Field 0 is kept for untagged words,
// so 0.004, which rounds to 0, is raised to 1.
TEST(MeshTag, AlphaBitsNeverReadAsUntagged) {
    const struct { float alpha; uint32_t bits; } cases[] = {
        {-1.0f, 1}, {0.0f, 1}, {0.004f, 1}, {0.5f, 32}, {1.0f, 63}, {7.0f, 63}, {NAN, 63}, {-INFINITY, 1}, {INFINITY, 63},
    };
    for (const auto& c : cases) EXPECT_EQ(alpha_bits(c.alpha), c.bits) << c.alpha;
}

// Alpha takes bits 0 to 5, shade 6 to 13 and the rig slot 19 to 29, with fog at 30 and the
// highlight at 31. Slot 5 is therefore 5 << 19 = 0x280000.
TEST(MeshTag, WritersKeepTheOtherFields) {
    EXPECT_EQ(with_alpha(0xC0080000u, 0.5f), 0xC0080020u);
    EXPECT_EQ(spawn_tag(5, 1.0f), 0x0028003Fu);
    EXPECT_EQ(with_rig_slot(0xC000003Fu, 7), 0xC038003Fu);
    EXPECT_EQ(with_rig_slot(0xFFFFFFFFu, 0), 0xC007FFFFu);
    EXPECT_EQ(with_shade(0xC028003Fu, 0xFF), 0xC0283FFFu);
    EXPECT_EQ(probe_bits(3), 0x400000FFu);
    EXPECT_TRUE(untagged(kHighlight));  // highlight only: alpha 1 with the highlight
    EXPECT_FALSE(untagged(spawn_tag(0, 0.0f)));
}

// Shade and slot print the same bits, hence 255 twice; alpha is the field over 63, so 32 reads
// 0.508.
TEST(MeshTag, DescribeReadsEveryField) {
    EXPECT_EQ(describe(0), "0 (untagged \u21d2 opaque)");
    EXPECT_EQ(describe(0x4000003Fu), "0x4000003f fog \u03b1 1.000 shade 0 / slot 0 rig 0");
    EXPECT_EQ(describe(0xC0283FE0u | 32u), "0xc0283fe0 hi+fog \u03b1 0.508 shade 255 / slot 255 rig 5");
    EXPECT_EQ(describe(0x80000001u), "0x80000001 hi \u03b1 0.016 shade 0 / slot 0 rig 0");
}

}  // namespace
