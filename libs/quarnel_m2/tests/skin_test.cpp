/*
 * Builds small models with M2Builder, reads one embedded view back and compares it with what went
 * in, then patches counts and offsets in the built bytes to see them refused. skin_of hands the
 * same bytes to parse_m2 and parse_embedded_skin in turn and returns the first error.
 */
#include "quarnel_m2/skin.hpp"

#include <gtest/gtest.h>

#include "quarnel_m2/model.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using quarnel_fixtures::M2Builder;
using quarnel_fixtures::M2ViewSpec;
namespace h = quarnel_fixtures::m2_header;

std::expected<Skin, Error> skin_of(const std::vector<uint8_t>& bytes, uint32_t view = 0) {
    auto m = parse_m2(bytes);
    if (!m) return std::unexpected(m.error());
    return m->parse_embedded_skin(bytes, view);
}

TEST(EmbeddedSkin, SectionStrideFollowsVersion) {
    for (uint32_t version : {259u, 260u}) {
        M2Builder b(version);
        M2ViewSpec v;
        v.vertex_lookup = {3, 1};
        v.triangles = {0, 1, 0};
        v.sections = {{7, 0, 2, 0, 3}, {8, 0, 2, 3, 0}};
        v.batches = {{1, 2, 3, 1, 0xFFFF, 4, 1, 5, 6, 7, 8}};
        b.views({v});
        auto s = skin_of(b.build());
        ASSERT_TRUE(s) << version;
        EXPECT_EQ(s->vertex_lookup, (std::vector<uint16_t>{3, 1}));
        EXPECT_EQ(s->triangles, (std::vector<uint16_t>{0, 1, 0}));
        ASSERT_EQ(s->sections.size(), 2u);
        // The second section is the telling one: the first starts at the same place under either
        // stride, while a wrong stride would misplace this one.
        EXPECT_EQ(s->sections[1], (SkinSection{8, 3, 0})) << version;
        ASSERT_EQ(s->batches.size(), 1u);
        // The first two batch bytes, 1 and 2, come back as one little-endian number: 1 + 2 * 256 =
        // 0x0201.
        EXPECT_EQ(s->batches[0], (SkinBatch{0x0201, 3, 1, 0xFFFF, 4, 1, 5, 6, 7, 8}));
    }
}

TEST(EmbeddedSkin, EveryCutOffPartIsTruncated) {
    M2Builder none;
    EXPECT_EQ(skin_of(none.build()).error(), Error::truncated());  // zero views

    M2Builder b;
    M2ViewSpec v;
    v.triangles = {0, 1, 2};
    b.views({v});
    auto bytes = b.build();
    EXPECT_TRUE(skin_of(bytes));
    EXPECT_FALSE(skin_of(bytes, 1));
    // A triangle array of 3 whose offset is 4 bytes before the end: two would fit, still truncated.
    const uint32_t view = b.get_u32(h::views + 4);
    // Three 2-byte indices need 6 bytes and only 4 are left.
    b.put_u32(view + 12, uint32_t(b.size() - 4));
    EXPECT_EQ(skin_of(b.build()).error(), Error::truncated());
    // Empty section and batch arrays are not an error; a lying batch count is.
    M2Builder c;
    c.views({M2ViewSpec{}});
    EXPECT_TRUE(skin_of(c.build()));
    c.put_u32(c.get_u32(h::views + 4) + 32, 2);
    EXPECT_EQ(skin_of(c.build()).error(), Error::truncated());
}

}  // namespace
