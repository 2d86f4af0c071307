/*
 * Builds M2 files in memory with M2Builder, runs parse_m2 on them and checks either the decoded
 * model or the exact error text. Tests share no state: each one makes its own bytes, and some then
 * cut or overwrite them, or write counts and offsets by hand, to reach the failure paths. The
 * order follows the parser's concerns: header checks, record decoding, attachment and event
 * filtering, arrays that run past the end, and animated tracks.
 */
#include "quarnel_m2/model.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using quarnel_fixtures::M2Builder;
using quarnel_fixtures::M2TrackSpec;
namespace h = quarnel_fixtures::m2_header;

// Folds both outcomes into one string, so a single table can hold successes, as "ok", next to
// exact error texts.
std::string error_of(const std::vector<uint8_t>& bytes) {
    auto r = parse_m2(bytes);
    return r ? std::string("ok") : r.error().to_string();
}

TEST(ParseM2, RejectsMagicVersionAndShortHeader) {
    M2Builder good(263, 284);
    auto short_header = good.build();
    short_header.resize(283);
    const auto whole = good.build();
    // Seven bytes hold the right magic but not the four version bytes after it. The wanted answer
    // is the magic error, not the truncation one.
    std::vector<uint8_t> seven(whole.begin(), whole.begin() + 7);
    auto bad_magic = good.build();
    bad_magic[3] = '1';
    // The version is little-endian: 0x08, 1 reads as 8 + 256 = 264, one above the accepted range,
    // and 0xFF, 0 reads as 255, one below it. Both inputs are only eight bytes long, so the
    // version has to be judged before the header length; in the other order they would report
    // "truncated M2".
    struct Case { std::vector<uint8_t> bytes; std::string want; } cases[] = {
        {seven, "not an MD20 model"},
        {bad_magic, "not an MD20 model"},
        {std::vector<uint8_t>{'M', 'D', '2', '0', 0xFF, 0, 0, 0}, "unsupported M2 version 255 (expected 256..=263)"},
        {std::vector<uint8_t>{'M', 'D', '2', '0', 0x08, 1, 0, 0}, "unsupported M2 version 264 (expected 256..=263)"},
        {short_header, "truncated M2"},
        {good.build(), "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.want);
}

TEST(ParseM2, MinimalHeaderGivesEmptyModel) {
    M2Builder b(256, 284);
    b.bbox({-1, -2, -3}, {1, 2, 3}, 4);
    auto m = parse_m2(b.build());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, 256u);
    EXPECT_TRUE(m->vertices.empty() && m->bones.empty() && m->cameras.empty() && m->camera_lookup.empty());
    // Without attachments the height is absent, not 0, so a caller can tell "none" from a real
    // height of 0.
    EXPECT_FALSE(m->attachment17_z);
    EXPECT_EQ(m->bbox_min, (Vec3{-1, -2, -3}));
    EXPECT_EQ(m->bounding_radius, 4.0f);
}

TEST(ParseM2, DecodesRecords) {
    M2Builder b;
    b.vertices({{{1, 2, 3}, {200, 55, 0, 0}, {1, 2, 0, 0}, {0, 1, 0}, {0.25f, 0.75f}}});
    // Flags of 1 set wrap_x alone. The third entry points its name at 0x7FFFFFF0, far outside the
    // file: that costs the name, not the whole parse. Type 14 has no kind of its own, so raw_type
    // must keep the number.
    b.textures({{0, 1, "a.blp"}, {11, 2, "abc", true}, {12, 0, "x", false, 50, 0x7FFFFFF0}, {14, 0, ""}});
    b.materials({{0x11, 2}});
    b.bones({{0x12345, 0x8, -1, {NAN, 1, 2}}, {-1, 0, 0, {4, 5, 6}}});
    b.playable_animations({{-1, 3}});
    b.u16_array(h::animation_lookup, {0, 0xFFFF});
    b.u16_array(h::texture_lookup, {0, 1});
    b.u32_array(h::global_sequences, {1000, 2000});
    b.ref(h::collision_triangles, 3, b.append_u16s({0, 1, 2}));
    b.ref(h::collision_vertices, 1, b.append_zeros(12));
    auto m = parse_m2(b.build());
    ASSERT_TRUE(m) << m.error().to_string();
    ASSERT_EQ(m->vertices.size(), 1u);
    EXPECT_EQ(m->vertices[0].position, (Vec3{1, 2, 3}));
    EXPECT_EQ(m->vertices[0].bone_weights, (std::array<uint8_t, 4>{200, 55, 0, 0}));
    EXPECT_EQ(m->vertices[0].uv, (Vec2{0.25f, 0.75f}));
    ASSERT_EQ(m->textures.size(), 4u);
    EXPECT_EQ(std::string(m->textures[0].file_name.begin(), m->textures[0].file_name.end()), "a.blp");
    EXPECT_TRUE(m->textures[0].wrap_x);
    EXPECT_FALSE(m->textures[0].wrap_y);
    EXPECT_EQ(m->textures[1].kind, TextureKind::Monster1);
    EXPECT_EQ(std::string(m->textures[1].file_name.begin(), m->textures[1].file_name.end()), "abc");  // no NUL
    EXPECT_TRUE(m->textures[2].file_name.empty());  // name runs past the end
    EXPECT_EQ(m->textures[3].kind, TextureKind::Other);
    EXPECT_EQ(m->textures[3].raw_type, 14u);
    EXPECT_EQ(m->materials[0], (M2Material{0x11, 2}));
    // The id is cut to its low 16 bits: 0x12345 becomes 0x2345.
    EXPECT_EQ(m->bones[0].key_bone_id, 0x2345);
    EXPECT_EQ(m->bones[0].pivot, (Vec3{0, 1, 2}));  // NaN pivot component becomes 0
    EXPECT_EQ(m->bones[1].parent, 0);
    EXPECT_EQ(m->playable_animations[0], (M2PlayableAnim{-1, 3}));
    EXPECT_EQ(m->animation_lookup, (std::vector<uint16_t>{0, 0xFFFF}));
    EXPECT_EQ(m->global_sequences, (std::vector<uint32_t>{1000, 2000}));
    // The collision counts are in elements but the raw data stays in bytes: 3 indices of 2 bytes
    // give 6, and 1 vertex of three floats gives 12.
    EXPECT_EQ(m->raw.collision_triangles.size(), 6u);
    EXPECT_EQ(m->raw.collision_vertices.size(), 12u);
}

TEST(ParseM2, FiltersAttachmentsAndRepointsLookup) {
    M2Builder b;
    std::vector<quarnel_fixtures::M2BoneSpec> bones(30);
    b.bones(bones);
    // With 30 bones, entry 1 is dropped for naming bone 40 and entry 2 because the id 0x10000 does
    // not fit in 16 bits. Entries 0 and 3 stay and become 0 and 1, so a lookup value of 3 has to
    // be rewritten to 1.
    b.attachments({{0, 1, {0, 0, 1}}, {1, 40, {0, 0, 2}}, {0x10000, 2, {0, 0, 3}}, {5, 3, {0, 0, 7.5f}}});
    // Eighteen slots are the fewest that reach slot 17, the one attachment17_z goes through.
    std::vector<uint16_t> lookup(18, 0xFFFF);
    lookup[0] = 0;
    lookup[1] = 1;   // dropped attachment
    lookup[2] = 3;
    lookup[3] = 9;   // beyond the attachment count
    lookup[17] = 1;  // names a dropped attachment: attachment17_z still reads it
    b.u16_array(h::attachment_lookup, lookup);
    // Bone 30 is one past the last of the 30 bones. 0x10002 would turn into the valid bone 2 if it
    // were cut to 16 bits before the range check, so the check must see the full value.
    b.events({{{'$', 'C', 'C', 'H'}, 0, 2}, {{'$', 'B', 'A', 'D'}, 0, 30}, {{'$', 'B', 'I', 'G'}, 0, 0x10002}});
    auto m = parse_m2(b.build());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->attachments.size(), 2u);
    EXPECT_EQ(m->attachments[1].id, 5);
    EXPECT_EQ(m->attachment_lookup[0], 0);
    EXPECT_EQ(m->attachment_lookup[1], 0xFFFF);
    EXPECT_EQ(m->attachment_lookup[2], 1);
    EXPECT_EQ(m->attachment_lookup[3], 0xFFFF);
    // Slot 17 names file entry 1, whose z is 2. The value must be taken with the file's own
    // indices, before filtering renumbers them.
    EXPECT_EQ(m->attachment17_z, 2.0f);
    ASSERT_EQ(m->events.size(), 1u);
    EXPECT_EQ(m->events[0].bone, 2);
}

// The array policies on lying headers: strict fails, capped and stop shorten, whole fails.
TEST(ParseM2, ArrayPoliciesOnCountsPastTheEnd) {
    // Here record is the size in bytes of one element in the file, used to place the cut, and
    // fails tells whether the damaged array must sink the whole parse.
    struct Case { const char* what; uint32_t field; uint32_t record; bool fails; } cases[] = {
        {"vertices (strict)", h::vertices, 48, true},
        {"bones (strict)", h::bones, 108, true},
        {"attachments (whole array first)", h::attachments, 48, true},
        {"events (strict)", h::events, 44, true},
        {"texture lookup (strict)", h::texture_lookup, 2, true},
        {"colours (capped)", h::colors, 56, false},
        {"transparencies (capped)", h::transparencies, 28, false},
        {"texture transforms (capped)", h::texture_transforms, 84, false},
        {"global sequences (stop)", h::global_sequences, 4, false},
        {"collision triangles (whole)", h::collision_triangles, 2, true},
        {"collision vertices (whole)", h::collision_vertices, 12, true},
    };
    for (const auto& c : cases) {
        M2Builder b;
        const uint32_t o = b.array(c.field, 2, c.record);
        b.resize(o + 2 * c.record - 1);  // the second record runs one byte past the end
        auto m = parse_m2(b.build());
        EXPECT_EQ(!m, c.fails) << c.what;
        if (m && c.field == h::colors) {
            // One colour record feeds both lists, so they must shrink together: the first 56 bytes
            // are whole and count, the second record has 55 and does not.
            EXPECT_EQ(m->colors.size(), 1u);
            EXPECT_EQ(m->color_alphas.size(), 1u);
        }
        if (m && c.field == h::global_sequences) {
            EXPECT_EQ(m->global_sequences.size(), 1u);
        }
        if (m && c.field == h::transparencies) {
            EXPECT_EQ(m->transparencies.size(), 1u);
        }
        // A count in the billions with an offset near the top of u32 must not wrap or allocate.
        M2Builder huge;
        // In 32-bit arithmetic 0xFFFFFFF0 + 48 wraps to 0x20, which looks like a place inside the
        // file. The verdict must match the one for the short cut above.
        huge.ref(c.field, 0xFFFFFFFFu, 0xFFFFFFF0u);
        auto hm = parse_m2(huge.build());
        EXPECT_EQ(!hm, c.fails) << c.what;
    }
}

TEST(ParseM2, ReadsColourAndTransformTracks) {
    M2Builder b;
    // Raw 16-bit values are scaled so that 32767 gives exactly 1 and -32767 exactly -1, which lets
    // the checks below compare without a tolerance.
    b.colors({{M2TrackSpec::vec3({{0, {1, 0.5f, 0}}}), M2TrackSpec::fix16_raw({{0, 32767}, {10, -32767}})}});
    b.transparencies({M2TrackSpec::fix16_raw({{0, 0}})});
    // The third track has no keys; that must not keep the other two from being read.
    b.texture_transforms({{M2TrackSpec::vec3({{0, {0, 0, 0}}, {100, {1, 0, 0}}}),
                           M2TrackSpec::quat({{0, {0, 0, 0, 1}}}), M2TrackSpec::vec3({})}});
    auto m = parse_m2(b.build());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->colors[0].keys[0].second, (Vec3{1, 0.5f, 0}));
    EXPECT_EQ(m->color_alphas[0].keys[0].second, 1.0f);
    EXPECT_EQ(m->color_alphas[0].keys[1].second, -1.0f);
    EXPECT_EQ(m->transparencies[0].keys[0].second, 0.0f);
    EXPECT_EQ(m->texture_transforms[0].translation.keys.size(), 2u);
    EXPECT_EQ(m->texture_transforms[0].rotation.keys[0].second, (Vec4{0, 0, 0, 1}));
}

}  // namespace
