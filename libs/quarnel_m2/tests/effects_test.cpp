/*
 * Checks the effect side of the M2 reader: value tracks, emission timing, sampling over a
 * particle's life, splines, and the particle and ribbon records. Some tests fill the structs by
 * hand and sample them. Others patch a builder at record offsets, build the bytes and compare the
 * parsed fields, then cut or alter the file to see what a bad one yields. Track times in the file
 * are milliseconds, while emission curves and visibility steps use seconds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_m2/emit_timing.hpp"
#include "quarnel_m2/particles.hpp"
#include "quarnel_m2/ribbons.hpp"
#include "quarnel_m2/value_track.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_fixtures;
using emit_timing::EmitParams;
using emit_timing::EmitTiming;
using emit_timing::KeyAnim;
namespace h = quarnel_fixtures::m2_header;

TEST(ValueTrack, RebaseSampleAndPeak) {
    // The band 1000 to 2000 keeps one key on each side: 900 is the last before the start and moves
    // to 0, 1500 becomes 500, and 2500, the first past the end, is pulled back to 1000. The keys
    // at 500 and 3000 go.
    std::vector<std::pair<uint32_t, float>> keys{{500, 1}, {900, 2}, {1500, 3}, {2500, 4}, {3000, 5}};
    value_track::rebase_keys_to_band(keys, 1000, 2000);
    EXPECT_EQ(keys, (std::vector<std::pair<uint32_t, float>>{{0, 2}, {500, 3}, {1000, 4}}));
    std::vector<std::pair<uint32_t, float>> same{{0, 1}, {7000, 2}};
    value_track::rebase_keys_to_band(same, 0, 0xFFFFFFFFu);
    EXPECT_EQ(same.size(), 2u);
    // With no key before the start, none is made up at 0: 1200 becomes 200 and stays first.
    std::vector<std::pair<uint32_t, float>> inside{{1200, 1}, {1600, 2}};
    value_track::rebase_keys_to_band(inside, 1000, 2000);
    EXPECT_EQ(inside.front().first, 200u);

    value_track::ValueTrack<float> t{{{0, 0}, {100, 1}}, 0};
    EXPECT_EQ(t.sample_ms(50), 0.5f);
    EXPECT_EQ(t.sample_ms(100), 1.0f);
    EXPECT_EQ(t.sample_ms(-5), 0.0f);
    // A NaN key doesn't count towards the peak, so the lowest finite float is left.
    EXPECT_EQ(value_track::peak(value_track::ValueTrack<float>{{{0, NAN}}, 0}), -3.4028235e38f);

    M2Builder b;
    const uint32_t at = b.append_zeros(28);
    b.track(at, M2TrackSpec::f32({{0, 1}, {10, 2}}));
    auto bytes = b.build();
    EXPECT_EQ(value_track::track_keys_f32(bytes, at, 0, 0xFFFFFFFFu).keys.size(), 2u);
    bytes.resize(bytes.size() - 1);  // the value block runs past the end
    EXPECT_EQ(value_track::track_keys_f32(bytes, at, 0, 0xFFFFFFFFu).keys,
              (std::vector<std::pair<uint32_t, float>>{{0, 0}}));
}

// A band whose end lies before its start (a malformed first sequence) is the empty band at its
// start: the keys it rebases all sit at 0, not some 49 days later.
TEST(ValueTrack, BackwardBandIsEmpty) {
    using Keys = std::vector<std::pair<uint32_t, float>>;
    // 1500 is the last key before the start at 2000 and 2500 the first after the empty band, so
    // both land on 0; 500 and 3000 are dropped.
    Keys keys{{500, 1}, {1500, 3}, {2500, 4}, {3000, 5}};
    Keys empty = keys;
    value_track::rebase_keys_to_band(keys, 2000, 1000);
    value_track::rebase_keys_to_band(empty, 2000, 2000);
    EXPECT_EQ(keys, (Keys{{0, 3}, {0, 4}}));
    EXPECT_EQ(keys, empty);

    M2Builder b;
    b.sequences({{0, 2000, 1000}});
    const uint32_t r = b.ribbon_emitters(1);
    // The ribbon parser takes its band from the first sequence, so the keys at 500 and 2500 both
    // land on 0 and 4000 is dropped.
    b.track(r + 0x24, M2TrackSpec::vec3({{500, {1, 0, 0}}, {2500, {0, 1, 0}}, {4000, {0, 0, 1}}}));
    const auto ribbons = ribbons::parse_m2_ribbon_emitters(b.build());
    ASSERT_EQ(ribbons.size(), 1u);
    EXPECT_EQ(ribbons[0].color.keys, (std::vector<std::pair<uint32_t, Vec3>>{{0, {1, 0, 0}}, {0, {0, 1, 0}}}));
}

// loop is the length in seconds after which the curve repeats; global makes it follow the third
// argument of rate instead of the second.
KeyAnim<float> curve(std::vector<std::pair<float, float>> keys, float loop = 1, bool global = false) {
    return KeyAnim<float>{std::move(keys), loop, false, true, global};
}

TEST(EmitTiming, SlotsDefaultsAndPeaks) {
    EmitTiming t;
    t.looping = {true, true, true};
    t.rate_curves = {curve({{0, 4}}), curve({{0, -2}, {0.5f, NAN}}), curve({{0, 0}, {2, 2}}, 2, true)};
    t.enabled_curves = {std::nullopt, curve({{0, 0.5f}}), curve({{0, 0.51f}})};
    EXPECT_EQ(t.rate(7, 0.3f, 0), 4.0f);  // slot 7 of 3 samples slot 0
    EXPECT_EQ(t.rate(std::nullopt, 0.3f, 0), 4.0f);
    // Halfway between -2 and NaN the curve has no usable value, and the rate must come out as 0.
    EXPECT_EQ(t.rate(1, 0.25f, 0), 0.0f);
    // 5 s is 1 s into the third pass, halfway from 0 to 2. Following the 0.0f instead would give
    // 0.
    EXPECT_EQ(t.rate(2, 0.0f, 5.0), 1.0f);  // global: 5 s in a 2 s loop
    // A slot without an enabled curve is on; with one, 0.5 is still off and 0.51 is on.
    EXPECT_TRUE(t.emitting(0, 0, 0));
    EXPECT_FALSE(t.emitting(1, 0, 0));
    EXPECT_TRUE(t.emitting(2, 0, 0));
    EXPECT_EQ(t.peak_rate(), 4.0f);

    auto c = EmitTiming::constant(12);
    EXPECT_EQ(c.rate(3, 99, 0), 12.0f);
    EXPECT_TRUE(c.emitting(0, 0, 0));
    EXPECT_EQ(c.peak_rate(), 12.0f);
    EXPECT_EQ(c.constant_rate(), 12.0f);
    EmitTiming two{{curve({{0, 5}}), curve({{0, 5}})}, {std::nullopt, std::nullopt}, {true, true}};
    EXPECT_EQ(two.constant_rate(), 5.0f);
    // The value is still 5, but the key no longer sits at 0, which is enough to end the constant
    // case.
    two.rate_curves[1] = curve({{0.1f, 5}});
    EXPECT_FALSE(two.constant_rate());
}

TEST(EmitTiming, FirstBurst) {
    EmitTiming t{{curve({{0, 2.9f}}), curve({{0, 0}}), curve({{0, 0}, {1, 0}}, 1)},
                 {curve({{0, 1}}), curve({{0, 1}})},
                 {true, true, true}};
    // The pair is the time and the whole part of the rate: 2.9 gives 2 at time 0.
    EXPECT_EQ(t.first_burst(0), (std::pair<float, float>{0, 2}));
    EXPECT_FALSE(t.first_burst(1));
    EXPECT_FALSE(t.first_burst(2));  // a rate curve position but no enabled curve position
    // A rate that starts late and a hostile last key time: the scan ends at its bound.
    EmitTiming late{{curve({{0, 0}, {0.5f, 0}, {0.6f, 3}}, 1.0f, false)}, {std::nullopt}, {true}};
    // With step set the rate holds 0 until the key at 0.6; a sloped curve would pass 1 at about
    // 0.53. The tolerance leaves room for the spacing of the scan.
    late.rate_curves[0]->step = true;
    auto burst = late.first_burst(0);
    ASSERT_TRUE(burst);
    EXPECT_NEAR(burst->first, 0.6f, 1.0f / 60);
    EmitTiming never{{curve({{0, 0}, {3.0e38f, 0}}, 3.0e38f)}, {std::nullopt}, {true}};
    EXPECT_FALSE(never.first_burst(0));
}

TEST(EmitParams, LifespanDefaultsAndPeak) {
    EmitParams p;
    EXPECT_EQ(p.sample(0, 0, 0).lifespan, 1.0f);
    EXPECT_EQ(p.sample(0, 0, 0).speed, 0.0f);
    EXPECT_EQ(p.peak_lifespan(), 1.0f);
    // Channel 5 feeds the lifespan. Its peak is taken over both slots and skips the NaN, so 3 and
    // 5 give 5.
    p.channels[5] = {curve({{0, 3}, {1, NAN}}), curve({{0, 5}})};
    EXPECT_EQ(p.peak_lifespan(), 5.0f);
    p.channels[5] = {curve({{0, -1}})};
    EXPECT_EQ(p.peak_lifespan(), 0.0f);
    emit_timing::EmitSample s;
    s.speed = 7;
    auto c = EmitParams::constant(s);
    EXPECT_EQ(c.sample(4, 2, 0).speed, 7.0f);
    EXPECT_EQ(c.channel_views()[1].first, "speedVar");
}

TEST(OverLife, ColoursScalesAndCells) {
    particles::OverLife o;
    o.colors = {Vec4{0, 0, 0, 0}, Vec4{1, 1, 1, 1}, Vec4{0, 0, 0, 1}};
    o.scales = {0, 1, 2};
    o.midpoint = 0.5f;
    // Cells run from 5 down to 2, both included, so count is -4; first is 6 because the position
    // is cut to a whole number. At t 0.05, a tenth of the way to the midpoint, 6 - 0.4 = 5.6 gives
    // cell 5.
    o.head_life = particles::cell_range(5, 2);
    EXPECT_EQ(o.head_life.first, 6);
    EXPECT_EQ(o.head_life.count, -4);
    // The place within a half is kept between 0.005 and 0.995, so the end colours aren't hit
    // exactly.
    EXPECT_NEAR(o.sample(0).color[0], 0.005f, 1e-6);
    EXPECT_NEAR(o.sample(1).scale, 1 + 0.995f, 1e-5);
    EXPECT_NEAR(o.sample(0.5f).color[0], 0.995f, 1e-6);
    std::vector<uint16_t> cells;
    for (float t : {0.05f, 0.2f, 0.3f, 0.45f}) cells.push_back(o.sample(t).head_cell);
    EXPECT_EQ(cells, (std::vector<uint16_t>{5, 4, 3, 2}));
    o.head_life = particles::cell_range(0, 3);
    // Two passes fit before the midpoint: t 0.3 is 0.6 of the way, doubled 1.2, so 0.2 into the
    // second pass and cell 0 again.
    o.head_life_repeat = 2;
    cells.clear();
    for (float t : {0.05f, 0.2f, 0.3f, 0.45f}) cells.push_back(o.sample(t).head_cell);
    EXPECT_EQ(cells, (std::vector<uint16_t>{0, 3, 0, 3}));
    o.midpoint = NAN;  // no undefined conversion on nonsense input
    (void)o.sample(NAN);
}

TEST(SplineData, SegmentsAndDegenerateSpline) {
    EXPECT_FALSE(particles::SplineData::create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    auto line = particles::SplineData::create({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->knots, (std::vector<float>{0, 1}));
    EXPECT_NEAR(line->eval(0.5f)[0], 1.5f, 1e-5);
    EXPECT_NEAR(line->tangent(0.5f)[0], 3.0f, 1e-5);
    EXPECT_EQ(line->eval(-1), (Vec3{0, 0, 0}));
    EXPECT_EQ(line->eval(2), (Vec3{3, 0, 0}));
    // All points coincide, so the length is zero: the knots stay at 0 and eval must still return
    // the point rather than NaN.
    auto dot = particles::SplineData::create({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(dot->knots, (std::vector<float>{0, 0}));
    EXPECT_EQ(dot->eval(0.5f), (Vec3{1, 1, 1}));
}

// A file with one emitter record, for the table cases.
M2Builder emitter_file() {
    M2Builder b;
    b.textures({{0, 0, "spark.blp"}});
    b.sequences({{0, 0, 1000}});
    return b;
}

TEST(ParticleEmitters, AcceptanceAndFields) {
    {
        auto b = emitter_file();
        const uint32_t e = b.particle_emitters(1);
        b.put_u32(e + 0x04, 0x1);
        b.put_u16(e + 0x16, 0);
        b.put_u8(e + 0x28, 4);
        b.put_u16(e + 0x2A, 3);
        b.put_u16(e + 0x30, 4);
        b.put_u16(e + 0x32, 3);
        const std::string name = "abc\0\0";
        // The stored length 5 includes two zero bytes, which must not end up in the name.
        b.ref(e + 0x18, 5, b.append(std::span(reinterpret_cast<const uint8_t*>("abc\0\0"), 5)));
        b.ref(e + 0x20, 1, b.append(std::span(reinterpret_cast<const uint8_t*>("x"), 1)));
        // The reference counts 3, but four points of 12 bytes come back, hence 48 bytes.
        b.ref(e + 0x1D4, 3, b.append_zeros(48));
        // The 2 must read as 1.0: these bytes are on/off flags, not amounts.
        b.track(e + 0x1DC, M2TrackSpec::u8({{0, 0}, {10, 2}, {20, 255}}));
        b.track(e + 0x0DC, M2TrackSpec::f32({{0, 1}, {500, 2}}));
        auto defs = particles::parse_m2_particle_emitters(b.build());
        ASSERT_EQ(defs.size(), 1u);
        const auto& d = defs[0];
        EXPECT_EQ(d.texture, "spark.blp");
        EXPECT_EQ(d.geometry_model, "abc");
        EXPECT_FALSE(d.recursion_model);  // count 1
        EXPECT_EQ(d.shape, particles::EmitterShape::Spline);
        ASSERT_TRUE(d.spline);
        EXPECT_EQ(d.spline->points.size(), 4u);
        EXPECT_EQ(d.tile_rows, 1);  // 4 x 3 is unusable
        EXPECT_EQ(d.blend, particles::ParticleBlend::Add);
        EXPECT_FALSE(d.lit);  // flags bit 0
        ASSERT_TRUE(d.timing.enabled_curves[0]);
        EXPECT_EQ(d.timing.enabled_curves[0]->keys[1].second, 1.0f);
        EXPECT_EQ(d.timing.enabled_curves[0]->keys.size(), 4u);  // with the end sample
        EXPECT_EQ(d.timing.rate(0, 0.25f, 0), 1.5f);
    }
    auto with_count = [](uint32_t n, int64_t shrink) {
        auto b = emitter_file();
        b.particle_emitters(1);
        // Changes only the count in the header, with one record still present. Shrinking the file
        // by a byte cuts into the data, so the table no longer fits.
        b.put_u32(h::particle_emitters, n);
        auto f = b.build();
        if (shrink) f.resize(f.size() - size_t(shrink));
        return particles::parse_m2_particle_emitters(f).size();
    };
    EXPECT_EQ(with_count(1, 0), 1u);
    EXPECT_EQ(with_count(0, 0), 0u);
    EXPECT_EQ(with_count(257, 0), 0u);
    EXPECT_EQ(with_count(1, 1), 0u);
    // A model parse_m2 rejects still yields its emitters, without texture names.
    auto b = emitter_file();
    const uint32_t e = b.particle_emitters(1);
    b.put_u16(e + 0x30, 4);
    b.put_u16(e + 0x32, 4);
    b.put_u32(4, 300);
    auto defs = particles::parse_m2_particle_emitters(b.build());
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_FALSE(defs[0].texture);
    EXPECT_EQ(defs[0].tile_rows, 4);
    M2Builder tiny(256, 323);
    EXPECT_TRUE(particles::parse_m2_particle_emitters(tiny.build()).empty());
}

TEST(RawTrack, KeysAllOrNothing) {
    M2Builder b;
    const uint32_t at = b.append_zeros(28);
    auto spec = M2TrackSpec::f32({{0, 1}, {5, 2}}).with_ranges({{0, 1}});
    // Three times against two values: only two keys can be paired.
    spec.times = {0, 5, 9};
    b.track(at, spec);
    auto bytes = b.build();
    EXPECT_EQ(particles::read_raw_track(bytes, at, particles::le_f32).keys.size(), 2u);
    bytes.resize(bytes.size() - 1);
    // One missing byte empties the keys but leaves the ranges.
    auto cut = particles::read_raw_track(bytes, at, particles::le_f32);
    EXPECT_TRUE(cut.keys.empty());
    EXPECT_EQ(cut.ranges.size(), 1u);
}

TEST(RibbonEmitters, FieldsDefaultsAndVisibility) {
    M2Builder b;
    b.textures({{0, 0, "trail.blp"}});
    b.materials({{0, 2}, {0, 5}});
    b.sequences({{0, 1000, 2000}, {3, 0, 500}, {3, 600, 900}});
    const uint32_t r = b.ribbon_emitters(2);
    b.ref(r + 0x14, 1, b.append_u16s({0}));
    b.ref(r + 0x1C, 1, b.append_u16s({0}));
    b.track(r + 0x24, M2TrackSpec::vec3({{500, {1, 0, 0}}, {1500, {0, 1, 0}}, {2500, {0, 0, 1}}}));
    b.put_f32(r + 0x98, 0.1f);
    b.put_u16(r + 0xA0, 0);
    b.put_u16(r + 0xA2, 4);
    // Off from 1500, which is 0.5 s into the first sequence, so 0.4 s still shows and 0.5 s
    // doesn't.
    b.track(r + 0xC0, M2TrackSpec::u8({{0, 1}, {1500, 0}}));
    const uint32_t r2 = r + 220;
    b.ref(r2 + 0x1C, 1, b.append_u16s({1}));
    b.put_u16(r2 + 0xA0, 3);
    // Both keys are on, so the parser leaves visibility absent instead of storing steps that
    // always show.
    b.track(r2 + 0xC0, M2TrackSpec::u8({{0, 1}, {10, 1}}));
    auto ribbons = ribbons::parse_m2_ribbon_emitters(b.build());
    ASSERT_EQ(ribbons.size(), 2u);
    const auto& a = ribbons[0];
    EXPECT_EQ(a.texture, "trail.blp");
    EXPECT_EQ(a.blend, particles::ParticleBlend::Alpha);
    EXPECT_EQ(a.blend_mode, 2);
    EXPECT_EQ(a.color.keys, (std::vector<std::pair<uint32_t, Vec3>>{{0, {1, 0, 0}}, {500, {0, 1, 0}}, {1000, {0, 0, 1}}}));
    // Tracks left unwritten come back as one key at 0 holding the fallback: 1 for alpha, 0 for the
    // height.
    EXPECT_EQ(a.alpha.keys, (std::vector<std::pair<uint32_t, float>>{{0, 1}}));
    EXPECT_EQ(a.height_above.keys, (std::vector<std::pair<uint32_t, float>>{{0, 0}}));
    EXPECT_EQ(a.edge_lifetime, 0.25f);
    EXPECT_EQ(a.tile_rows, 1);
    EXPECT_EQ(a.tile_columns, 4);
    ASSERT_TRUE(a.visibility);
    EXPECT_TRUE(a.visibility->at(0, 0.4f));
    EXPECT_FALSE(a.visibility->at(0, 0.5f));
    EXPECT_FALSE(a.visibility->at(9, 0.7f));  // unknown id: id 0's steps
    EXPECT_EQ(a.visibility->per_anim().at(3).size(), 1u);  // the first record with id 3 wins
    const auto& c = ribbons[1];
    EXPECT_EQ(c.blend, particles::ParticleBlend::Opaque);
    EXPECT_EQ(c.tile_rows, 3);
    EXPECT_FALSE(c.visibility);  // never hides
    EXPECT_FALSE(c.texture);
    EXPECT_EQ(c.color.keys, (std::vector<std::pair<uint32_t, Vec3>>{{0, {1, 1, 1}}}));
    EXPECT_TRUE(ribbons::RibbonVisibility{}.at(0, 1));

    auto f = b.build();
    std::vector<uint8_t> cut(f.begin(), f.begin() + 315);
    EXPECT_TRUE(ribbons::parse_m2_ribbon_emitters(cut).empty());
    b.put_u32(h::ribbon_emitters, 257);
    EXPECT_TRUE(ribbons::parse_m2_ribbon_emitters(b.build()).empty());
}

}  // namespace
