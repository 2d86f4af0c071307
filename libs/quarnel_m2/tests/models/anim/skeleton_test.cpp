/*
 * Checks how bone flags, parent links, attachments and event markers become a skeleton and its
 * anchors. Most tests parse a built file; the billboard walk fills a Skeleton by hand, so its
 * parent links can form a cycle. The readers that go straight to the events are also run on files
 * cut inside the header or inside the last record.
 */
#include "quarnel_m2/models/anim/skeleton.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models::anim;
using namespace quarnel_fixtures;
namespace h = quarnel_fixtures::m2_header;

TEST(Skeleton, FlagsGiveBillboardAndParentArm) {
    // The lowest billboard bit wins: 0x78 sets 0x08 to 0x40 and gives Spherical, 0x60 sets 0x20
    // and 0x40 and gives LockY. For the arm, bit 0x1 is the first member and the next two bits are
    // the second: 0x6 >> 1 = 3. With none of those three bits set there is no arm.
    struct Case { uint32_t flags; std::optional<BillboardKind> bb; std::optional<ParentArm> arm; } cases[] = {
        {0x18, BillboardKind::Spherical, std::nullopt}, {0x60, BillboardKind::LockY, std::nullopt},
        {0x0, std::nullopt, std::nullopt},              {0x78, BillboardKind::Spherical, std::nullopt},
        {0x1, std::nullopt, ParentArm{true, 0}},        {0x6, std::nullopt, ParentArm{false, 3}},
    };
    M2Builder b;
    std::vector<M2BoneSpec> bones;
    for (const auto& c : cases) bones.push_back({-1, c.flags, -1});
    b.bones(bones);
    auto s = parse_m2_skeleton(b.build());
    ASSERT_TRUE(s);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(s->bones[i].billboard, cases[i].bb) << cases[i].flags;
        EXPECT_EQ(s->bones[i].parent_arm, cases[i].arm) << cases[i].flags;
    }
    EXPECT_EQ(parse_m2_skeleton(M2Builder(300).build()).error().to_string(),
              "parsing M2: unsupported M2 version 300 (expected 256..=263)");
}

TEST(Skeleton, BillboardHostWalksUpAndStopsOnCycles) {
    Skeleton s;
    s.bones.resize(5);
    s.bones[0].billboard = BillboardKind::LockZ;
    s.bones[1].parent = 0;
    s.bones[2].parent = 1;
    s.bones[3].parent = 4;  // 3 <-> 4 cycle without billboards
    s.bones[4].parent = 3;
    // A bone with a billboard is its own host; bone 2 finds the same one by way of bone 1.
    EXPECT_EQ(s.billboard_host(0), 0);
    EXPECT_EQ(s.billboard_host(2), 0);
    EXPECT_FALSE(s.billboard_host(3));
    // Index 9 is outside the five bones and must give none rather than be read.
    EXPECT_FALSE(s.billboard_host(9));
    Skeleton root;
    root.bones.resize(1);
    EXPECT_FALSE(root.billboard_host(0));
}

TEST(Skeleton, AttachmentsBySlotAndMarkers) {
    M2Builder b;
    b.bones({M2BoneSpec{}, M2BoneSpec{}});
    b.attachments({{0, 1, {1, 2, 3}}, {7, 0, {4, 5, 6}}});
    // Slot 0 names attachment 1 and slot 3 names attachment 0. Slot 1 is empty and slot 2 points
    // past the two attachments, so both are left out. Results come in slot order and carry the
    // slot, not the attachment's id: the first has 0 although its id is 7.
    b.u16_array(h::attachment_lookup, {1, 0xFFFF, 9, 0});
    b.events({{{'$', 'W', 'T', 'B'}, 0, 1, {0, 0, 1}}, {{'$', 'W', 'T', 'B'}, 0, 0, {0, 0, 2}},
              {{'$', 'C', 'C', 'H'}, 0, 1, {9, 9, 9}}});
    auto bytes = b.build();
    auto att = parse_m2_attachments(bytes);
    ASSERT_TRUE(att);
    ASSERT_EQ(att->size(), 2u);
    EXPECT_EQ((*att)[0], (quarnel_m2::models::anim::M2Attachment{0, 0, {4, 5, 6}}));
    EXPECT_EQ((*att)[1], (quarnel_m2::models::anim::M2Attachment{3, 1, {1, 2, 3}}));
    EXPECT_EQ(parse_m2_event_markers(bytes)->size(), 3u);
    EXPECT_EQ(parse_m2_cch_marker(bytes), (Anchor{1, {9, 9, 9}}));
    EXPECT_FALSE(parse_m2_string_anchors(bytes));  // only bottom anchors
    b.events({{{'$', 'W', 'T', 'B'}, 0, 1, {0, 0, 1}}, {{'$', 'W', 'T', 'T'}, 0, 1, {0, 0, 3}},
              {{'$', 'W', 'T', 'B'}, 0, 0, {0, 0, 2}}});
    auto anchors = parse_m2_string_anchors(b.build());
    // Both a top and a bottom anchor are needed for a result, so adding one top marker turns the
    // earlier none into a value.
    ASSERT_TRUE(anchors);
    EXPECT_EQ(anchors->bottom, (Anchor{0, {0, 0, 2}}));  // the later one wins
    EXPECT_EQ(anchors->top, (Anchor{1, {0, 0, 3}}));
}

TEST(Skeleton, DirectEventReadersOnShortOrCutFiles) {
    M2Builder b;
    b.events({{{'$', 'C', 'C', 'H'}, 0, 1, {9, 9, 9}}});
    auto bytes = b.build();
    bytes.resize(bytes.size() - 1);  // the record runs past the end
    EXPECT_FALSE(parse_m2_cch_marker(bytes));
    // Files too short to hold the event reference answer none instead of reading past them.
    for (size_t n : {0, 8, 100, 283}) {
        std::vector<uint8_t> s(bytes.begin(), bytes.begin() + n);
        EXPECT_FALSE(parse_m2_cch_marker(s)) << n;
        EXPECT_FALSE(parse_m2_string_anchors(s)) << n;
    }
}

}  // namespace
