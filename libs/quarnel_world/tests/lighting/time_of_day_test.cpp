// Time-of-day lighting: the clock, storm blend, ocean dimming, the interior fog crossfade, the far
// clip, change detection, and the whole plug-in lit by the fixture installation's Light tables at
// two fixed QUARNEL_CLOCK minutes.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/lighting/daynight.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

namespace lt = quarnel_world::lighting;
using quarnel_formats::light::Atmosphere;
using quarnel_formats::light::Submersion;

TEST(TimeOfDay, ClockFromServerOrManualMinute) {
    {
        engine::env::ScopedEnv env({{"QUARNEL_CLOCK", "2000"}});
        const quarnel_world::dev_state::LightingDebug debug;
        const auto c = lt::read_clock(lt::WorldTime{}, debug.live_clock, debug.minute);
        EXPECT_EQ(c.minute, 560u);
        EXPECT_EQ(c.minute_f, 560.0f);
        EXPECT_EQ(c.source, lt::ClockSource::Manual);
        EXPECT_DOUBLE_EQ(c.day, 560.0 / 1440.0);
    }
    engine::env::ScopedEnv env({});
    const quarnel_world::dev_state::LightingDebug debug;
    const auto c = lt::read_clock(lt::WorldTime{}, debug.live_clock, debug.minute);
    EXPECT_EQ(c.minute, 720u);
    EXPECT_EQ(c.source, lt::ClockSource::Fallback);
    EXPECT_EQ(lt::read_clock({}, false, 5000).minute, 1439u);
}

TEST(TimeOfDay, StormWeightAndOceanDepth) {
    EXPECT_EQ(lt::storm_weight(std::nullopt), 0.0f);
    EXPECT_EQ(lt::storm_weight(0.0f), 0.0f);
    EXPECT_EQ(lt::storm_weight(0.1f), 0.4f);
    EXPECT_EQ(lt::storm_weight(0.25f), 1.0f);
    EXPECT_EQ(lt::storm_weight(0.9f), 1.0f);

    // A catalog whose storm set differs: weight 0 is the clear sample, weight 1 the storm sample.
    quarnel_formats::light::LightCatalog cat;
    cat.lights.push_back({1, 0, {0, 0, 0}, 0, 0, {1, 0, 2, 0, 0}, true});
    auto band = [&](uint32_t set, uint32_t k, uint32_t colour) {
        cat.color_bands[(set - 1) * 18 + k + 1] = {{0}, {colour}};
    };
    for (uint32_t k = 0; k < 18; ++k) band(1, k, 0x00404040), band(2, k, 0x00C0C0C0);
    const auto clear = lt::sample_atmosphere(&cat, 0, {0, 0, 0}, 720, Submersion::Dry, false, 0.0f);
    const auto storm = lt::sample_atmosphere(&cat, 0, {0, 0, 0}, 720, Submersion::Dry, false, 1.0f);
    const auto half = lt::sample_atmosphere(&cat, 0, {0, 0, 0}, 720, Submersion::Dry, false, 0.5f);
    EXPECT_FLOAT_EQ(clear.ambient[0], 64 / 255.0f);
    EXPECT_FLOAT_EQ(storm.ambient[0], 192 / 255.0f);
    EXPECT_FLOAT_EQ(half.ambient[0], 128 / 255.0f);
    EXPECT_EQ(lt::sample_atmosphere(nullptr, 0, {}, 0, Submersion::Dry, false, 1), Atmosphere::neutral());

    struct Case {
        Submersion s;
        float eye_z, ambient, diffuse;
    };
    const Case cases[] = {{Submersion::Ocean, -35, 0.5f, 0.75f}, {Submersion::Ocean, -15, 0.75f, 0.875f},
                          {Submersion::Ocean, 4, 1, 1},          {Submersion::Water, -35, 1, 1},
                          {Submersion::Dry, -35, 1, 1}};
    for (const auto& c : cases) {
        lt::LightingInputs in;
        in.ocean = lt::ocean_factors(c.s, c.eye_z);
        const auto l = lt::compose_lighting(Atmosphere::neutral(), in);
        EXPECT_FLOAT_EQ(l.ambient.g, 0.52f * c.ambient) << int(c.s) << " " << c.eye_z;
        EXPECT_FLOAT_EQ(l.diffuse.r, 1.0f * c.diffuse) << int(c.s) << " " << c.eye_z;
    }
}

TEST(TimeOfDay, FogClampsToTheFarClipAndCrossfadesInFourSeconds) {
    const auto scene = lt::scene_fog(Atmosphere::neutral(), 177);
    EXPECT_EQ(scene.end, 177.0f);
    EXPECT_FLOAT_EQ(scene.start, 0.4f * 177.0f);
    EXPECT_EQ(lt::scene_fog(Atmosphere::neutral(), std::nanf("")).end, 1000.0f);

    const lt::WmoFogTarget hut{{0, 0, 0}, 100, 0.5f};
    lt::WmoCrossfade fade;
    lt::FogRange f;
    for (int i = 0; i < 4; ++i) f = lt::crossfade_fog(fade, hut, 0.5f, 350, scene);
    EXPECT_FLOAT_EQ(fade.weight, 0.5f);
    EXPECT_FLOAT_EQ(f.end, 177 + (100 - 177) * 0.5f);
    EXPECT_FLOAT_EQ(f.start, scene.start + (50 - scene.start) * 0.5f);
    for (int i = 0; i < 4; ++i) f = lt::crossfade_fog(fade, hut, 0.5f, 350, scene);
    EXPECT_EQ(fade.weight, 1.0f);
    EXPECT_EQ(f.color, glm::vec3(0));
    EXPECT_EQ(f.end, 100.0f);
    // Leaving: the held target fades back out over four seconds, then is dropped.
    for (int i = 0; i < 7; ++i) f = lt::crossfade_fog(fade, std::nullopt, 0.5f, 350, scene);
    EXPECT_TRUE(fade.target);
    EXPECT_FLOAT_EQ(f.end, 177 + (100 - 177) * 0.125f);
    f = lt::crossfade_fog(fade, std::nullopt, 0.5f, 350, scene);
    EXPECT_FALSE(fade.target);
    EXPECT_EQ(f.end, scene.end);
    EXPECT_EQ(f.color, scene.color);
    // An interior fog farther than the far clip is clamped to it too.
    lt::WmoCrossfade full{hut, 1.0f};
    EXPECT_EQ(lt::crossfade_fog(full, lt::WmoFogTarget{{1, 1, 1}, 900, 0.5f}, 0, 177, scene).end, 177.0f);
}

TEST(TimeOfDay, ComposesTheDayCurvesIntoTheRecord) {
    lt::LightingInputs in;
    in.clock = {720, 720, 0.5, lt::ClockSource::Fallback};
    in.scene = in.interior = lt::scene_fog(Atmosphere::neutral(), 350);
    const auto noon = lt::compose_lighting(Atmosphere::neutral(), in);
    EXPECT_EQ(noon.sun_dir, lt::daynight::sun_direction(720));
    EXPECT_EQ(noon.cloud_glow_dir, noon.sun_sky_dir);
    EXPECT_EQ(noon.sun_disc_scale, 1.0f);
    EXPECT_EQ(noon.moon_disc_scale, 1.5f);
    EXPECT_FLOAT_EQ(noon.light_glow, 127 / 255.0f);  // floor(0.5 × 255) / 255
    EXPECT_EQ(noon.fog_end, 350.0f);
    EXPECT_EQ(noon.sun_color, noon.specular);
    in.clock = {0, 0, 0.0, lt::ClockSource::Manual};
    const auto night = lt::compose_lighting(Atmosphere::neutral(), in);
    EXPECT_EQ(night.cloud_glow_dir, night.moon_dir);
    EXPECT_EQ(night.star_alpha, 1.0f);
    EXPECT_EQ(night.sidn_night, 1.0f);
    // Equality goes float by float, and a NaN always reads as a change.
    auto nan = noon;
    EXPECT_EQ(nan, noon);
    nan.storm = std::nanf("");
    EXPECT_NE(nan, nan);
}

// The world group on the fixture installation at a fixed minute, one camera at the map's centre.
struct LitWorld {
    explicit LitWorld(std::string_view minute) : env({{"QUARNEL_CLOCK", minute}}) {
        for (auto& a : quarnel_fixtures::installation::archives()) chain.archive_files(a.name, a.files);
        app.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
        app.add_plugins(engine::default_plugins());
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        camera = app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Camera{}, engine::Transform{},
                                   engine::GlobalTransform{});
    }
    engine::env::ScopedEnv env;
    quarnel_fixtures::MemoryChain chain;
    engine::App app;
    engine::Entity camera;
};

TEST(TimeOfDay, FixtureInstallationLightsTheWorldByTheClock) {
    LitWorld noon("720"), night("1440");
    for (auto* w : {&noon, &night})
        for (int i = 0; i < 3; ++i) w->app.update();
    const auto& a = *noon.app.world().res<lt::GameLighting>();
    const auto& b = *night.app.world().res<lt::GameLighting>();
    ASSERT_NE(noon.app.world().res<lt::LightSampler>(), nullptr);
    // The fixture's bands: band k is 0x60A0E0 + k × 0x020202 at noon and 0x101830 + k × 0x010101
    // at midnight (QUARNEL_CLOCK 1440 is minute 0).
    EXPECT_EQ(a.diffuse, glm::vec3(0x60, 0xA0, 0xE0) / 255.0f);
    EXPECT_EQ(a.ambient, glm::vec3(0x62, 0xA2, 0xE2) / 255.0f);
    EXPECT_EQ(b.ambient, glm::vec3(0x11, 0x19, 0x31) / 255.0f);
    EXPECT_EQ(*noon.app.world().res<lt::GameClock>(), (lt::GameClock{720, lt::ClockSource::Manual}));
    EXPECT_EQ(night.app.world().res<lt::GameClock>()->minute, 0u);
    // The curves move the sun, moon and stars between the two.
    EXPECT_EQ(a.sun_dir, lt::daynight::sun_direction(720));
    EXPECT_EQ(b.sun_dir, lt::daynight::sun_direction(0));
    EXPECT_EQ(a.star_alpha, 0.0f);
    EXPECT_EQ(b.star_alpha, 1.0f);
    // The backdrop is the fog colour, and the light record's rows carry the lighting.
    EXPECT_EQ(noon.app.world().res<lt::SkyBackdrop>()->color, glm::vec4(a.fog_color, 1.0f));
    EXPECT_EQ(noon.app.world().get<engine::Camera>(noon.camera)->clear, glm::vec4(a.fog_color, 1.0f));
    EXPECT_NE(a.fog_color, b.fog_color);
    const auto& rows = noon.app.world().res<lt::global_light::GameLightData>()->rows;
    EXPECT_EQ(rows[0], glm::vec4(a.ambient, 1.0f));
    EXPECT_EQ(rows[5].y, a.fog_end);
    EXPECT_EQ(rows[20].x, 0.0f);

    // Unchanged inputs: neither the lighting nor the record is marked again.
    auto& w = noon.app.world();
    const auto lit = w.res_changed_tick<lt::GameLighting>();
    const auto rec = w.res_changed_tick<lt::global_light::GameLightData>();
    noon.app.update();
    noon.app.update();
    EXPECT_EQ(w.res_changed_tick<lt::GameLighting>(), lit);
    EXPECT_EQ(w.res_changed_tick<lt::global_light::GameLightData>(), rec);
}

// The fog-off debug switch clears both fog enable lanes of the light record, and back on they read
// 1 again.
TEST(TimeOfDay, TheFogOffSwitchClearsBothFogEnableLanes) {
    LitWorld lit("720");
    auto& w = lit.app.world();
    const auto lanes = [&] {
        const auto& rows = w.res<lt::global_light::GameLightData>()->rows;
        return glm::vec2(rows[4].w, rows[18].w);
    };
    lit.app.update();
    EXPECT_EQ(lanes(), glm::vec2(1, 1));
    w.res_mut<quarnel_world::dev_state::DebugState>()->lighting.fog_off = true;
    lit.app.update();
    EXPECT_EQ(lanes(), glm::vec2(0, 0));
    w.res_mut<quarnel_world::dev_state::DebugState>()->lighting.fog_off = false;
    lit.app.update();
    EXPECT_EQ(lanes(), glm::vec2(1, 1));
}

}  // namespace
