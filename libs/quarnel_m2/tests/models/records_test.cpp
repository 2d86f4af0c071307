/*
 * Checks the lights read from M2 and WMO bytes and the bounds worked out from an M2 model's
 * header, vertices and sequences. M2 input comes from the shared builder, while WMO input is put
 * together by the local chunk helper. Several cases cut the data short or store a count that is
 * too large, and expect the readers to use the records really present or to return nothing.
 */
#include "quarnel_m2/models/records.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_m2/models/bounds.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models;
using namespace quarnel_fixtures;
namespace h = quarnel_fixtures::m2_header;

// A light points along +z until its bone and then the parents turn it. Both rotations here are
// half turns that flip z, so one of them gives -1 and two give +1 again.
TEST(M2Lights, StillValuesAndDirectionFromBoneChain) {
    M2Builder b;
    M2BoneSpec parent;
    parent.rotation = M2TrackSpec::quat({{0, {1, 0, 0, 0}}});  // would flip z again
    M2BoneSpec turned;
    turned.parent = 0;
    turned.rotation = M2TrackSpec::quat({{0, {0, 1, 0, 0}}});  // 180 degrees about y
    M2BoneSpec stop = turned;
    stop.flags = 0x4;  // parents' rotations are not used
    // Bones 3 and 4 name each other as parent, so the walk up the chain needs a limit of its own.
    M2BoneSpec loop_a, loop_b;
    loop_a.parent = 4;
    loop_b.parent = 3;
    b.bones({parent, turned, stop, loop_a, loop_b});
    M2LightSpec none;
    M2LightSpec on_turned;
    on_turned.bone = 1;
    // Track 3 is the diffuse intensity and track 6 the visibility, where 0 hides the light.
    // Without tracks a light is white, at intensity 1 and shown.
    on_turned.tracks[3] = M2TrackSpec::f32({{0, 3}});
    on_turned.tracks[6] = M2TrackSpec::u8({{0, 0}});
    M2LightSpec on_stop;
    on_stop.bone = 2;
    on_stop.tracks[6] = M2TrackSpec::u8({{0, 1}});
    M2LightSpec on_loop;
    on_loop.bone = 3;
    b.lights({none, on_turned, on_stop, on_loop});
    auto lights = records::parse_m2_lights(b.build());
    ASSERT_EQ(lights.size(), 4u);
    EXPECT_EQ(lights[0].direction, (Vec3{0, 0, 1}));
    EXPECT_EQ(lights[0].diffuse_color, (Vec3{1, 1, 1}));
    EXPECT_EQ(lights[0].diffuse_intensity, 1.0f);
    EXPECT_FALSE(lights[0].hidden);
    EXPECT_EQ(lights[1].diffuse_intensity, 3.0f);
    EXPECT_TRUE(lights[1].hidden);
    EXPECT_EQ(lights[1].direction, (Vec3{0, 0, 1}));  // (0,1,0,0) then (1,0,0,0): flipped twice
    EXPECT_EQ(lights[2].direction, (Vec3{0, 0, -1}));
    EXPECT_FALSE(lights[2].hidden);
    EXPECT_EQ(lights[3].direction, (Vec3{0, 0, 1}));  // the cycle ends
    const auto whole = b.build();
    // A header claiming billions of bones: the looping chain still ends after the bones that are
    // really there.
    auto lying = whole;
    for (int i = 0; i < 4; ++i) lying[h::bones + i] = 0xFF;
    auto lied = records::parse_m2_lights(lying);
    ASSERT_EQ(lied.size(), 4u);
    EXPECT_EQ(lied[3].direction, (Vec3{0, 0, 1}));
    // The cut falls inside the header, which gives an empty list and no error.
    std::vector<uint8_t> short_file(whole.begin(), whole.begin() + 291);
    EXPECT_TRUE(records::parse_m2_lights(short_file).empty());
}

// Copies the four tag characters without their terminator, then the size with the low byte first,
// so a 48-byte payload is preceded by 0x30, 0, 0, 0.
std::vector<uint8_t> chunk(const char* tag, std::vector<uint8_t> payload) {
    std::vector<uint8_t> out(tag, tag + 4);
    const auto n = uint32_t(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// One light record takes 48 bytes. WMO files store chunk tags reversed, so MOLT normally appears
// as TLOM, but both spellings are read.
TEST(WmoLights, FindsMoltInEitherByteOrder) {
    std::vector<uint8_t> light(48, 0);
    light[0] = 2;
    // Any value but 0 turns attenuation on, not just 1.
    light[1] = 5;
    light[4] = 0, light[5] = 0, light[6] = 255, light[7] = 255;  // stored blue, green, red, alpha
    auto file = chunk("REVM", {1, 0, 0, 0});
    auto molt = chunk("TLOM", light);
    file.insert(file.end(), molt.begin(), molt.end());
    auto lights = records::parse_wmo_lights(file);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].color, (Vec3{1, 0, 0}));
    EXPECT_TRUE(lights[0].use_attenuation);
    EXPECT_EQ(lights[0].kind, 2);
    EXPECT_EQ(records::parse_wmo_lights(chunk("MOLT", light)).size(), 1u);
    // 40 bytes are less than one record, so nothing is read.
    EXPECT_TRUE(records::parse_wmo_lights(chunk("TLOM", std::vector<uint8_t>(40))).empty());
    EXPECT_TRUE(records::parse_wmo_lights(chunk("REVM", {1, 0, 0, 0})).empty());
    auto lying = chunk("TLOM", light);
    // The size becomes 65535, room for 1365 records, while the bytes hold one.
    lying[4] = 0xFF, lying[5] = 0xFF;  // claims far more records than are there
    EXPECT_EQ(records::parse_wmo_lights(lying).size(), 1u);
}

TEST(M2Bounds, StandAndSwimSequences) {
    M2Builder b;
    // The first vertex is 5 from the origin (3, 4, 0); the NaN vertex must not spoil that maximum.
    b.vertices({{{3, 4, 0}}, {{NAN, 0, 0}}});
    b.bbox({0, 0, 0}, {0, 0, 0}, 2);
    b.sequences({{0, 0, 100, 0, 0x20, 0, 0, 0, 0, {-1, -1, 0}, {1, 1, 2}}, {42, 0, 100, 0, 0x20, 0, 0, 0, 0, {}, {0, 0, 0.5f}}});
    // Maps an animation id to a sequence index, with 0xFFFF for none. It needs 43 entries so that
    // id 42, swimming, is inside.
    std::vector<uint16_t> lookup(43, 0xFFFF);
    lookup[0] = 0;
    lookup[42] = 1;
    b.u16_array(h::animation_lookup, lookup);
    auto bounds = bounds::parse_m2_bounds(b.build());
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->vertex_radius, 5.0f);
    // The standing box is 2 by 2 across, so its diagonal is the root of 8; half of that is about
    // 1.414, and the root of this is about 1.19.
    EXPECT_NEAR(bounds->xy_radius, std::sqrt(std::sqrt(8.0f) * 0.5f), 1e-6);
    EXPECT_EQ(bounds->stand_height, 2.0f);
    // Standing height 2 less the swimming box's top at 0.5.
    EXPECT_EQ(bounds->swim_drop, 1.5f);
    EXPECT_EQ(bounds->bounding_radius, 2.0f);

    M2Builder flat;  // no sequences: the zero header box
    auto f = bounds::parse_m2_bounds(flat.build());
    // A box without width gives no usable radius, so a fixed 1.2 is used.
    EXPECT_EQ(f->xy_radius, 1.2f);
    EXPECT_EQ(f->stand_height, 0.0f);
    EXPECT_EQ(f->swim_drop, 0.0f);
    EXPECT_EQ(bounds::parse_m2_bounds({}).error().to_string(), "parsing M2: not an MD20 model");
}

}  // namespace
