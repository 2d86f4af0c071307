/*
 * Writes tracks with M2Builder and reads them back through the track_* readers, then samples
 * tracks assembled in memory. The reading tests cover headers and arrays that run past the file
 * and the layout of the value encodings. The sampling tests use the spline helper, which skips the
 * file and sets just the keys and interpolation that sample_ms looks at.
 */
#include "quarnel_m2/track.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using quarnel_fixtures::M2Builder;
using quarnel_fixtures::M2TrackSpec;

// A file holding one track header at a known offset.
std::vector<uint8_t> with_track(const M2TrackSpec& t, uint32_t* at) {
    M2Builder b;
    *at = b.append_zeros(28);
    // The header space is reserved first, so its offset is settled before the track's contents are
    // written; at must not be null.
    b.track(*at, t);
    return b.build();
}

TEST(Track, HeaderPastTheEndIsEmpty) {
    M2Builder b;
    const uint32_t at = b.append_zeros(28);
    b.track(at, M2TrackSpec::f32({{0, 1}}).interp(3));
    auto bytes = b.build();
    // Only 20 of the 28 header bytes remain here, so nothing is read from them and interpolation
    // keeps its default 0.
    auto t = track_vec3_timed(bytes, bytes.size() - 20);
    EXPECT_TRUE(t.keys.empty());
    EXPECT_EQ(t.interpolation, 0);
    EXPECT_EQ(t.global_sequence, 0);
}

TEST(Track, KeysStopAtShorterCountOrEndOfFile) {
    auto spec = M2TrackSpec::vec3({{0, {1, 1, 1}}, {1, {2, 2, 2}}, {2, {3, 3, 3}}});
    spec.times = {0, 1, 2, 3, 4};  // five timestamps, three values
    spec.with_ranges({{0, 2}, {3, 4}});
    uint32_t at = 0;
    auto bytes = with_track(spec, &at);
    auto t = track_vec3_timed(bytes, at);
    // The shorter array decides: min(5, 3) = 3 keys.
    EXPECT_EQ(t.keys.size(), 3u);
    EXPECT_EQ(t.ranges.size(), 2u);
    // The value array is last in the file: cut its third record short.
    bytes.resize(bytes.size() - 1);
    // 35 of the 36 value bytes remain, which hold two whole 12-byte records; the timestamps are
    // untouched.
    EXPECT_EQ(track_vec3_timed(bytes, at).keys.size(), 2u);
}

TEST(Track, DecodesEveryEncoding) {
    uint32_t at = 0;
    auto fix = with_track(M2TrackSpec::fix16_raw({{0, 32767}, {1, -32767}, {2, 0}, {3, -32768}}), &at);
    auto f = track_fix16(fix, at);
    ASSERT_EQ(f.keys.size(), 4u);
    EXPECT_EQ(f.keys[0].second, 1.0f);
    EXPECT_EQ(f.keys[1].second, -1.0f);
    EXPECT_EQ(f.keys[2].second, 0.0f);
    // -32768 / 32767 is about -1.00003, since the reader does not clamp.
    EXPECT_LT(f.keys[3].second, -1.0f);
    auto q = with_track(M2TrackSpec::quat({{5, {0.1f, 0.2f, 0.3f, 0.4f}}}).global(2), &at);
    auto qt = track_quat(q, at);
    EXPECT_EQ(qt.keys[0], (std::pair<uint32_t, Vec4>{5, {0.1f, 0.2f, 0.3f, 0.4f}}));
    EXPECT_EQ(qt.global_sequence, 2);
    auto s = with_track(M2TrackSpec::spline_vec3({{7, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}}}), &at);
    auto st = track_spline_vec3(s, at);
    // A spline record holds value, in tangent and out tangent in that order, here 12 bytes apart;
    // swapping the tangents would still read cleanly but bend the curves wrongly.
    EXPECT_EQ(st.keys[0].second.in_tangent, (Vec3{4, 5, 6}));
    EXPECT_EQ(st.keys[0].second.out_tangent, (Vec3{7, 8, 9}));
    auto sf = with_track(M2TrackSpec::spline_f32({{7, {1, 2, 3}}}), &at);
    EXPECT_EQ(track_spline_f32(sf, at).keys[0].second, (M2SplineKey<float>{1, 2, 3}));
}

M2Track<M2SplineKey<float>> spline(uint16_t interp, std::vector<std::pair<uint32_t, M2SplineKey<float>>> keys) {
    M2Track<M2SplineKey<float>> t;
    t.interpolation = interp;
    t.keys = std::move(keys);
    return t;
}

TEST(Track, SamplesByInterpolation) {
    auto lin = spline(1, {{10, {10, 0, 0}}, {20, {20, 0, 0}}});
    // Times outside the keys hold the nearest end value: 5 gives the first key and 25 the last.
    // Between them, 15 is halfway, so 10 + (20 - 10) * 0.5 = 15.
    EXPECT_EQ(lin.sample_ms(5), 10.0f);
    EXPECT_EQ(lin.sample_ms(15), 15.0f);
    EXPECT_EQ(lin.sample_ms(25), 20.0f);
    // Interpolation 0 holds the earlier key until the next one's time is reached, even 1 ms before
    // it.
    EXPECT_EQ(spline(0, {{10, {10, 0, 0}}, {20, {20, 0, 0}}}).sample_ms(19), 10.0f);
    // keys at 0, 10, 10, 20: at 10 the second key at 10 is k0, s = 0
    auto dup = spline(1, {{0, {0, 0, 0}}, {10, {1, 0, 0}}, {10, {5, 0, 0}}, {20, {9, 0, 0}}});
    EXPECT_EQ(dup.sample_ms(10), 5.0f);
    // Hermite with zero tangents and Bezier with tangents at the values both follow 3s^2 - 2s^3.
    for (uint16_t interp : {3, 7}) {
        auto h = spline(interp, {{0, {0, 0, 0}}, {100, {1, 0, 0}}});
        EXPECT_NEAR(*h.sample_ms(25), 3 * 0.0625 - 2 * 0.015625, 1e-6) << interp;
    }
    auto bz = spline(2, {{0, {0, 0, 0}}, {100, {1, 1, 1}}});
    EXPECT_NEAR(*bz.sample_ms(25), 3 * 0.0625 - 2 * 0.015625, 1e-6);
    EXPECT_FALSE(spline(1, {}).sample_ms(0));
    M2Track<M2SplineKey<Vec3>> v;
    v.interpolation = 1;
    v.keys = {{0, {{0, 0, 0}, {}, {}}}, {10, {{10, 20, 30}, {}, {}}}};
    EXPECT_EQ(v.sample_ms(5), (Vec3{5, 10, 15}));
}

TEST(Track, Constant) {
    M2Track<float> t;
    EXPECT_FALSE(t.constant());
    t.keys = {{0, 1}, {5, 1}, {9, 1}};
    EXPECT_EQ(t.constant(), 1.0f);
    t.keys = {{0, 1}, {5, 2}};
    EXPECT_FALSE(t.constant());
    // NaN does not equal itself, so even a single NaN key is not constant.
    t.keys = {{0, NAN}};
    EXPECT_FALSE(t.constant());
}

}  // namespace
