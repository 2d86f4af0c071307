// The glow's controls: the gain, haze and wave rules, the combine values of one view under the
// switches and modes, the wave table's bytes, the quarter sizes, the cameras' settings, the
// plug-in's starting values and the wave dump's once-a-second line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/glow/pass.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace {

namespace fg = quarnel_world::ffx_glow;

// The live flag is decided first. Out of the world the glue byte picks the weight; in the world
// the lighting value does and the byte is ignored, so lighting 0.8 with glue 1 gives 0.8, not 0.4.
TEST(GlowControls, GainByLiveStateLightingAndGlueByte) {
    struct Case {
        bool live;
        std::optional<float> lighting;
        uint8_t glue;
        float gain;
    };
    const Case cases[] = {
        {false, std::nullopt, 0, 0.3f},
        {false, std::nullopt, 1, 0.4f},
        {false, std::nullopt, 2, 0.15f},
        {false, 0.9f, 2, 0.15f},           // lighting is not read out of the world
        {false, std::nullopt, 200, 0.15f},  // a byte past the table takes its last entry
        {true, std::nullopt, 2, 0.5f},      // no lighting resource
        {true, 0.8f, 1, 0.8f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(fg::gain_for(c.live, c.lighting, c.glue), c.gain) << c.live << " glue " << int(c.glue);
}

// Drunkenness hazes the view on land as under a liquid; a liquid gives at least its own haze.
TEST(GlowControls, HazeIsTheLargerOfDrunkAndSubmersion) {
    struct Case {
        float drunk;
        std::optional<uint8_t> verdict;
        float haze;
    };
    // A liquid's own haze is 84/255, about 0.33. Drunkenness of 0.2 under verdict 3 is therefore
    // raised to 0.33, while 0.5 stays. Verdict 255 hazes as well, although the wave rule below
    // treats it as inactive.
    const Case cases[] = {
        {0.5f, 3, 0.5f},       {0.2f, 3, 84.0f / 255.0f},   {0.9f, 0, 0.9f},
        {0.9f, std::nullopt, 0.9f}, {0.0f, 255, 84.0f / 255.0f}, {0.0f, 0, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(fg::haze_for(c.drunk, c.verdict), c.haze) << c.drunk;
}

TEST(GlowControls, WavePhasesAndActivity) {
    struct Case {
        double secs;
        std::optional<uint8_t> verdict;
        bool live;
        float a, b;
        bool active;
    };
    // Time is cut to whole milliseconds and wrapped by each period. 3.1745 s gives 3174 ms, which
    // is 0 in the first period and 3174 - 2805 = 369 in the second. The extra half millisecond
    // keeps floating-point error from tipping the cut to a neighbouring value. The wave runs only
    // in the world and for a wet verdict; 0, 255 and no verdict leave it off, yet the phases are
    // still computed.
    const Case cases[] = {
        {3.1745, 1, true, 0.0f, float(369.0 / 2805.0), true},
        {3.1735, 254, true, float(3173.0 / 3174.0), float(368.0 / 2805.0), true},
        {2.8055, 1, false, float(2805.0 / 3174.0), 0.0f, false},  // in a liquid but not in the world
        {-5.0, 1, true, 0.0f, 0.0f, true},                       // negative time counts as 0
        {1.0, 0, true, float(1000.0 / 3174.0), float(1000.0 / 2805.0), false},
        {1.0, 255, true, float(1000.0 / 3174.0), float(1000.0 / 2805.0), false},
        {1.0, std::nullopt, true, float(1000.0 / 3174.0), float(1000.0 / 2805.0), false},
    };
    for (const auto& c : cases) {
        const fg::FfxWave w = fg::wave_for(c.secs, c.verdict, c.live);
        EXPECT_FLOAT_EQ(w.phase_a, c.a) << c.secs;
        EXPECT_FLOAT_EQ(w.phase_b, c.b) << c.secs;
        EXPECT_EQ(w.active, c.active) << c.secs;
    }
    // 500 ms is 500/3174 = 0.158 of the first period and 500/2805 = 0.178 of the second. Being out
    // of the world is the reason given even though the verdict is wet.
    EXPECT_EQ(fg::wave_dump_line(fg::wave_for(0.5, 3, false), 3, false),
              "glow-wave: off \u2014 not in world \u2014 verdict Some(Magma) phase 0.158/0.178 (periods 3174 / 2805 ms)");
    EXPECT_NE(fg::wave_dump_line({}, 0, true).find("off \u2014 the eye is dry \u2014 verdict Some(Dry)"), std::string::npos);
    EXPECT_NE(fg::wave_dump_line({}, std::nullopt, true).find("off \u2014 no submersion verdict resolved yet \u2014 verdict None"),
              std::string::npos);
    // The same empty wave as in the dry check above now reads as warping, so the wording follows
    // the verdict and not just the wave passed in.
    EXPECT_NE(fg::wave_dump_line({}, 7, true).find("WARPING"), std::string::npos);
}

TEST(GlowControls, LiveCombineUnderSwitchesAndModes) {
    fg::Controls base;
    base.gain = 0.5f;
    base.haze = 0.25f;
    base.wave = {0.1f, 0.2f, true};
    struct Case {
        const char* name;
        fg::Controls c;
        float intensity;
        uint8_t mode;
        std::array<float, 4> lane;
        bool warp;
    };
    // Works on a copy of the base, so a change made for one row cannot reach another.
    auto with = [&](auto f) {
        fg::Controls c = base;
        f(c);
        return c;
    };
    // The lane holds glow weight, ghost gate, haze and dither, in that order. Intensity scales the
    // weight alone: 0.5 at intensity 2 gives 1.0 while haze stays 0.25. A death look that is
    // switched off takes the glow and haze with it, and the master switch clears everything but
    // dither. Haze and warp appear in World mode only, and the ghost look suppresses the warp.
    const Case cases[] = {
        {"world", base, 1, fg::World, {0.5f, 0, 0.25f, 0}, true},
        {"world, intensity 2", base, 2, fg::World, {1.0f, 0, 0.25f, 0}, true},
        {"world, glow off removes glow, haze and wave", with([](auto& c) { c.switches.glow = false; }), 1, fg::World, {0, 0, 0, 0}, false},
        {"world, ghost", with([](auto& c) { c.death = 1; }), 1, fg::World, {0.5f, 1, 0.25f, 0}, false},
        {"world, ghost with death off", with([](auto& c) { c.death = 1; c.switches.death = false; }), 1, fg::World, {0, 0, 0, 0}, false},
        {"world, master off, dither armed", with([](auto& c) { c.switches.master = false; c.dither = true; }), 1, fg::World, {0, 0, 0, 1}, false},
        {"glue, preview", with([](auto& c) { c.glue = 1; }), 1, fg::Glue, {0.5f, 0, 0, 0}, false},
        {"glue, death look", with([](auto& c) { c.glue = 2; }), 1, fg::Glue, {0.5f, 1, 0, 0}, false},
        {"glue, death look with death off", with([](auto& c) { c.glue = 2; c.switches.death = false; }), 1, fg::Glue, {0, 0, 0, 0}, false},
        {"plain ignores the switches", with([](auto& c) { c.switches.master = false; c.death = 1; }), 0, fg::Plain, {0, 0, 0, 0}, false},
        {"plain with intensity", with([](auto& c) { c.switches.glow = false; }), 1, fg::Plain, {0.5f, 0, 0, 0}, false},
        {"unknown mode acts plain", base, 1, 9, {0.5f, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const fg::Combine out = fg::live_combine(c.c, c.intensity, c.mode);
        EXPECT_EQ(out.lane, c.lane) << c.name;
        // The phases pass through in each row, also where the warp is off; the flag alone decides
        // whether they are used.
        EXPECT_EQ(out.wave, (std::array<float, 4>{0.1f, 0.2f, 0, 0})) << c.name;
        EXPECT_EQ(out.warp, c.warp) << c.name;
    }
    // The uniform's bytes: lane then wave, eight floats.
    const auto bytes = fg::uniform_bytes(fg::live_combine(base, 1, fg::World));
    // Copied out because the uniform is raw bytes. Index 5 is the second wave phase, after the
    // four lane floats and the first phase.
    float f[8];
    std::memcpy(f, bytes.data(), 32);
    EXPECT_EQ(f[0], 0.5f);
    EXPECT_EQ(f[2], 0.25f);
    EXPECT_EQ(f[5], 0.2f);
}

TEST(GlowControls, WaveTableBytesAndQuarterSizes) {
    const auto t = fg::wave_table();
    // 128 columns by 128 rows with two bytes per texel make 32768 bytes.
    ASSERT_EQ(t.size(), 32768u);
    // Rows are stored one after another. The first byte follows the column and the second the row,
    // so texel (32, 0) starts at byte 64.
    auto texel = [&](uint32_t c, uint32_t r) { return std::pair<int, int>(t[(r * 128 + c) * 2], t[(r * 128 + c) * 2 + 1]); };
    EXPECT_EQ(texel(32, 0), std::pair(255, 127));  // sin(π/2) gives 255; sin 0 gives 127.5, truncated
    EXPECT_EQ(texel(0, 0), std::pair(127, 127));
    // Column 96 is three quarters of a turn, where the sine is -1 and the byte 0. Row 32 is a
    // quarter turn and gives 255.
    EXPECT_EQ(texel(96, 32), std::pair(0, 255));
    EXPECT_EQ(texel(64, 96), std::pair(127, 0));
    // Strides of 17 and 13 spread the samples over the table without testing each texel. The
    // expected value leaves the row out, which also proves that the first byte does not depend on
    // it.
    for (uint32_t r = 0; r < 128; r += 17)
        for (uint32_t c = 0; c < 128; c += 13) {
            const double red = 255.0 * (0.5 + 0.5 * std::sin(2.0 * M_PI * c / 128.0));
            ASSERT_EQ(texel(c, r).first, int(red)) << c << "," << r;
        }
    // The size is divided by four, rounded down and held to at least 8: 35 gives 8, 39 gives 9,
    // and 0 still gives a usable 8.
    const std::pair<uint32_t, uint32_t> sizes[] = {{0, 8}, {35, 8}, {36, 9}, {39, 9}, {40, 10}, {1920, 480}, {1080, 270}, {640, 160}};
    for (auto [full, q] : sizes) EXPECT_EQ(fg::quarter_extent(full), q) << full;
}

TEST(GlowControls, WorldCamerasGetTheirGlowAndNoFfxMakesEveryGlowPlain) {
    for (bool off : {false, true}) {
        using Vars = std::vector<std::pair<std::string, std::string>>;
        engine::env::ScopedEnv env(off ? Vars{{"QUARNEL_NO_FFX", ""}} : Vars{});
        // A new world for each pass, because the call below adds and rewrites components.
        engine::World w;
        const engine::Entity bare = w.spawn(quarnel_world::view::WorldCamera{});
        // Has a glow but is no world camera. It keeps its settings in the normal pass, yet turns
        // plain with the rest when effects are off.
        const engine::Entity booth = w.spawn(fg::FfxGlow{1, fg::Glue});
        const engine::Entity other = w.spawn(quarnel_world::view::WorldCamera{}, fg::FfxGlow{0.5f, fg::World});
        fg::ensure_ffx_glow(w);
        const fg::FfxGlow plain{0, fg::Plain};
        EXPECT_EQ(*w.get<fg::FfxGlow>(bare), (off ? plain : fg::FfxGlow{1, fg::World}));
        EXPECT_EQ(*w.get<fg::FfxGlow>(booth), (off ? plain : fg::FfxGlow{1, fg::Glue}));
        EXPECT_EQ(*w.get<fg::FfxGlow>(other), (off ? plain : fg::FfxGlow{0.5f, fg::World})) << "existing glow is left alone";
    }
}

TEST(GlowControls, PluginSetsTheGainAndKeepsValuesSetBeforeIt) {
    engine::env::ScopedEnv env({});
    engine::App app;
    app.insert_resource(fg::FfxGlowGain{0.1f});
    app.insert_resource(fg::FfxHazeMix{0.3f});
    app.insert_resource(fg::GlueFfx{2});
    // Must come after the three inserts above: the gain is overwritten with 0.647, while the haze
    // and glue values already present are kept.
    app.add_plugin(fg::FfxGlowPlugin{});
    auto& w = app.world();
    EXPECT_FLOAT_EQ(w.res<fg::FfxGlowGain>()->v, 0.647f);
    EXPECT_FLOAT_EQ(w.res<fg::FfxHazeMix>()->v, 0.3f);
    EXPECT_EQ(w.res<fg::GlueFfx>()->v, 2);
    ASSERT_TRUE(w.res<fg::FfxSwitches>());
    EXPECT_TRUE(w.res<fg::FfxSwitches>()->master && w.res<fg::FfxSwitches>()->glow && w.res<fg::FfxSwitches>()->death);
    // Not in the world with the death-look preview: the glue table's last weight; in the world
    // without lighting: 0.5; haze follows the viewer's drunk fraction under water.
    fg::sync_gain(w);
    EXPECT_FLOAT_EQ(w.res<fg::FfxGlowGain>()->v, 0.15f);
    w.insert_resource(quarnel_world::schedule::WorldLive{true});
    fg::sync_gain(w);
    EXPECT_FLOAT_EQ(w.res<fg::FfxGlowGain>()->v, 0.5f);
    quarnel_world::lighting::GameLighting lit;
    lit.light_glow = 0.7f;
    w.insert_resource(lit);
    fg::sync_gain(w);
    EXPECT_FLOAT_EQ(w.res<fg::FfxGlowGain>()->v, 0.7f);
    quarnel_world::view::Viewer viewer;
    viewer.intoxication = 0.5f;
    w.insert_resource(viewer);
    w.insert_resource(quarnel_world::liquid::Underwater{quarnel_world::liquid::Submersion::Slime});
    // Slime alone would give about 0.33, so the viewer's 0.5 wins.
    fg::sync_haze(w);
    EXPECT_FLOAT_EQ(w.res<fg::FfxHazeMix>()->v, 0.5f);
}

TEST(GlowControls, WaveDumpOncePerWholeSecond) {
    auto dumps = [] {
        size_t n = 0;
        for (const auto& line : engine::log::recent()) n += line.find("glow-wave: ") != std::string::npos;
        return n;
    };
    // The switch reacts to the variable's presence: an empty value and bytes that are not text
    // turn the dump on too.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
        size_t dumps;
    };
    const Case cases[] = {
        {"unset", {}, 0},
        {"1", {{"QUARNEL_WAVE_DUMP", "1"}}, 1},
        {"empty", {{"QUARNEL_WAVE_DUMP", ""}}, 1},
        {"invalid bytes", {{"QUARNEL_WAVE_DUMP", "\xff\xfe"}}, 1},
    };
    for (const Case& c : cases) {
        engine::env::ScopedEnv env(c.env);
        engine::log::clear_recent();
        engine::World w;
        // Holds the last second that was dumped, and starts empty so that second 0 still counts as
        // new. The first of the five frames writes a line and stores 0; the other four find the
        // same second and stay quiet.
        std::optional<uint32_t> last;
        // No frame clock: time stands still at 0, so many frames give one dump.
        for (int i = 0; i < 5; ++i) fg::sync_wave(w, last);
        EXPECT_EQ(dumps(), c.dumps) << c.name;
        // With the switch off the marker is left untouched.
        EXPECT_EQ(last, c.dumps ? std::optional<uint32_t>(0) : std::nullopt) << c.name;
        // The world starts without this resource, so the sync has to create it even when nothing
        // is dumped.
        ASSERT_TRUE(w.res<fg::FfxWave>());
        EXPECT_FALSE(w.res<fg::FfxWave>()->active);
    }
}

TEST(GlowPipelines, CombineSpecialisation) {
    // The key is sample count, output format, gamma exit and wave. No sample count means one
    // sample and no depth state; the last two flags choose the shader define and the entry point.
    const auto plain = fg::combine_desc({std::nullopt, engine::gpu::Format::RGBA16F, false, false});
    EXPECT_EQ(plain.label, "ffx_glow_combine");
    EXPECT_EQ(plain.fs_entry, "fs_combine");
    EXPECT_TRUE(plain.defs.empty());
    EXPECT_FALSE(plain.depth);
    EXPECT_EQ(plain.samples, 1u);
    // The backdrop: premultiplied undecoded exit, a depth state that passes every test and writes
    // nothing, and the interface camera's sample count.
    const auto backdrop = fg::combine_desc({4u, engine::gpu::Format::RGBA8Srgb, true, true});
    EXPECT_EQ(backdrop.label, "ffx_glow_combine_wave");
    EXPECT_EQ(backdrop.fs_entry, "fs_combine_wave");
    EXPECT_EQ(backdrop.defs, std::vector<std::string>{"GAMMA_OUT"});
    ASSERT_TRUE(backdrop.depth);
    EXPECT_EQ(backdrop.depth->fmt, engine::gpu::Format::Depth32F);
    EXPECT_FALSE(backdrop.depth->write);
    EXPECT_EQ(backdrop.depth->cmp, engine::gpu::Compare::Always);
    EXPECT_EQ(backdrop.samples, 4u);
    ASSERT_EQ(backdrop.targets.size(), 1u);
    EXPECT_EQ(backdrop.targets[0].fmt, engine::gpu::Format::RGBA8Srgb);
    // The shader's colour is written as it is, without blending.
    EXPECT_FALSE(backdrop.targets[0].blend);
    const auto wave = fg::wave_sampler_desc();
    // The wave table has to wrap in u because the phases scroll across it; the picture sampler
    // clamps, so taps past an edge do not fetch the opposite side.
    EXPECT_EQ(wave.u, engine::gpu::SamplerDesc::Repeat);
    EXPECT_EQ(wave.w, engine::gpu::SamplerDesc::Clamp);
    EXPECT_EQ(fg::linear_sampler_desc().u, engine::gpu::SamplerDesc::Clamp);
}

}  // namespace
