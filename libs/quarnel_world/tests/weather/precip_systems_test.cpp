// Precipitation in a small app on a 60-Hz manual clock over a flat collision floor: drops land on
// the ray's ground, flakes wait for a known viewport, a second world camera or an interior claim
// stops both simulation and drawing, and the draws carry the lane settings of their kind.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/weather/precip_systems.hpp"
#include "quarnel_world/weather/state.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

using namespace quarnel_world::weather;
using namespace quarnel_world::weather::precip;
namespace lane = quarnel_world::lane;

// Runs the weather plugin in a small app and checks what reaches the effect lane. Each test sets
// the QUARNEL_WEATHER script before it builds the app, then steps frames of 16667 us, so a frame
// count stands for a fixed simulated time. The script drives WeatherState, the pools in Precip
// follow it, and the draws in EffectQuads show the result. Both simulation and drawing depend on
// there being exactly one world camera and on the interior claim, which the tests change between
// frames.
struct PrecipApp {
    engine::App app;
    engine::Entity camera;

    PrecipApp() {
        app.add_plugin(engine::TimePlugin{});
        app.world().insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::microseconds(16667)));
        app.init_resource<quarnel_world::collision::CollisionWorld>();
        // A floor whose top is y = 0 under a camera 2 yd above it.
        app.world().res_mut<quarnel_world::collision::CollisionWorld>()->add_box({0, -1, 0}, {400, 1, 400});
        quarnel_world::lighting::GameLighting light;
        // The three channels differ, so a mist vertex with blue 0.75 can only have taken its
        // colour from the fog in the right channel order.
        light.fog_color = {0.25f, 0.5f, 0.75f};
        app.world().insert_resource(light);
        lane::add_effect_frame(app);
        app.add_plugin(WeatherPlugin{});
        const engine::Transform t = engine::Transform::from_translation({0, 2, 0});
        camera = app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, t, engine::GlobalTransform::from(t));
    }
    engine::World& w() { return app.world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.update();
    }
    // Returns a reference to the live resource, so a test that compares two moments has to copy
    // the pool first.
    const Precip& precip() { return *w().res<Precip>(); }
    // Picks out the draws with this blend and primitive kind and keeps their submission order,
    // which the tests rely on to tell streaks from splashes and flakes from mist. The results are
    // copies, but start and end still index the lane's own vertices.
    std::vector<lane::EffectDraw> draws(lane::EffectBlend blend, bool tris) {
        std::vector<lane::EffectDraw> out;
        for (const auto& d : w().res<lane::EffectQuads>()->draws)
            if (d.blend == blend && d.tris == tris) out.push_back(d);
        return out;
    }
};

TEST(PrecipSystems, RainLandsOnTheRayGroundAndDrawsStreaksSplashesAndMist) {
    // Declared before the app, so the script is set when the app is built and outlives it, as
    // locals are destroyed in reverse order.
    engine::env::ScopedEnv env({{"QUARNEL_WEATHER", "1,1"}});
    PrecipApp a;
    a.frames(150);  // 2.5 s: the first batch released (0.35 s) and fallen 39.5 yd
    const Precip& p = a.precip();
    ASSERT_FALSE(p.rain.drops.empty());
    ASSERT_FALSE(p.rain.patters.empty());
    // Splashes sit 0.02 yd above the surface that was hit, here the box top at y = 0.
    for (const Patter& s : p.rain.patters) EXPECT_NEAR(s.position.y, 0.02f, 1e-4f);
    EXPECT_TRUE(p.snow.drops.empty());

    const auto& assets = *a.w().res<PrecipAssets>();
    const auto mod2x = a.draws(lane::EffectBlend::Mod2x, true);
    ASSERT_EQ(mod2x.size(), 2u);  // streaks, then splashes
    // Three vertices per streak, and the number of streaks is capped at kMaxDrawnDrops even when
    // more drops are live. Splashes have no such cap in the next check.
    EXPECT_EQ(mod2x[0].end - mod2x[0].start, 3 * std::min(p.rain.drops.size(), kMaxDrawnDrops));
    EXPECT_EQ(mod2x[1].end - mod2x[1].start, 3 * p.rain.patters.size());
    for (const auto& d : mod2x) {
        EXPECT_EQ(d.fog, lane::EffectFog::Rain);
        EXPECT_EQ(d.view, a.camera);
        EXPECT_FALSE(d.no_rebase);
        EXPECT_EQ(d.depth_bias, 0);
        // The anchor is the camera's position, the 2 yd height set in PrecipApp.
        EXPECT_EQ(d.anchor, glm::vec3(0, 2, 0));
    }
    EXPECT_EQ(mod2x[0].texture, assets.streak.id());
    EXPECT_EQ(mod2x[1].texture, assets.splash.id());

    // Density 1 feeds the mist: fog-coloured quads, not camera-relative.
    ASSERT_FALSE(p.mist.nodes.empty());
    const auto alpha = a.draws(lane::EffectBlend::Alpha, false);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0].texture, assets.mist.id());
    EXPECT_FALSE(alpha[0].no_rebase);
    EXPECT_EQ(a.w().res<lane::EffectQuads>()->vertices[alpha[0].start].color.b, 0.75f);
}

TEST(PrecipSystems, FlakesWaitForAViewportAndASecondCameraOrAnInteriorStopsEverything) {
    engine::env::ScopedEnv env({{"QUARNEL_WEATHER", "2,1"}});
    PrecipApp a;
    a.frames(90);  // 1.5 s: the first snow batch is live
    ASSERT_FALSE(a.precip().snow.drops.empty());
    // The camera entity has no engine::Camera yet, so there is no viewport to size flakes by. The
    // pool fills all the same, and only the drawing waits.
    EXPECT_TRUE(a.draws(lane::EffectBlend::Alpha, false).size() == 1u) << "only the mist: the viewport is unknown";

    engine::Camera cam;
    cam.viewport = engine::Viewport{{0, 0}, {320, 180}};
    a.w().insert(a.camera, cam);
    // A single frame is enough, because the flakes are already in the pool and were just not
    // drawn.
    a.frames(1);
    const auto quads = a.draws(lane::EffectBlend::Alpha, false);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, a.w().res<PrecipAssets>()->flake.id());
    EXPECT_TRUE(quads[0].no_rebase);
    EXPECT_EQ(quads[0].fog, lane::EffectFog::Off);

    // Indoors: nothing moves and nothing is drawn; outdoors again the pools carry on unchanged.
    quarnel_world::wmo_portal::CameraInteriorClaim claim;
    claim.claim = quarnel_world::wmo_portal::InteriorClaim{};
    a.w().insert_resource(claim);
    a.frames(1);
    // A deliberate copy: a reference would follow the live pool and the comparison below could not
    // fail.
    const auto frozen = a.precip().snow.drops;
    // Five frames would visibly move any flake that was still simulated, so an equal position
    // proves the pool stood still and was not cleared.
    a.frames(5);
    EXPECT_TRUE(a.w().res<WeatherIndoors>()->value);
    EXPECT_TRUE(a.w().res<lane::EffectQuads>()->draws.empty());
    ASSERT_EQ(a.precip().snow.drops.size(), frozen.size());
    EXPECT_EQ(a.precip().snow.drops.front().position, frozen.front().position);
    claim.claim->exterior_visible = true;  // a room that shows the outside lets the weather in
    a.w().insert_resource(claim);
    a.frames(1);
    EXPECT_FALSE(a.w().res<WeatherIndoors>()->value);
    EXPECT_FALSE(a.w().res<lane::EffectQuads>()->draws.empty());

    // Two world cameras: no camera to fall around.
    const engine::Transform t{};
    a.w().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, t, engine::GlobalTransform::from(t));
    a.frames(1);
    // Taken after the frame that first sees both cameras, so the three frames that follow must
    // leave the count alone.
    const auto still = a.precip().snow.drops.size();
    a.frames(3);
    EXPECT_TRUE(a.w().res<lane::EffectQuads>()->draws.empty());
    EXPECT_EQ(a.precip().snow.drops.size(), still);
}

TEST(PrecipSystems, KindChangeCutsQueuedRainButLetsFallingDropsFinish) {
    engine::env::ScopedEnv env({{"QUARNEL_WEATHER", "1,1;2,1@1"}});
    PrecipApp a;
    // 58 frames are about 0.97 s and the script turns to snow at 1 s, so the next eight frames, up
    // to about 1.1 s, cross the change.
    a.frames(58);  // just before the change: drops falling, a batch queued
    const size_t falling = a.precip().rain.drops.size();
    ASSERT_GT(falling, 0u);
    ASSERT_GT(a.precip().rain.pending_len(), 0u);
    a.frames(8);
    EXPECT_EQ(a.w().res<WeatherState>()->kind, Snow);
    EXPECT_FALSE(a.precip().rain.pending) << "the open batch is dropped";
    EXPECT_GT(a.precip().rain.drops.size(), 0u) << "drops in the air keep falling";
    // At about 1.6 s the longest wait of a rain batch, 0.35 s, has passed since the change, so
    // anything still queued now would have been added by mistake.
    a.frames(30);
    EXPECT_EQ(a.precip().rain.pending_len(), 0u) << "no rain is queued after the change";
    // Two more seconds let the last drops reach the floor and the first snow batch come out.
    a.frames(120);
    EXPECT_TRUE(a.precip().rain.drops.empty());
    EXPECT_FALSE(a.precip().snow.drops.empty());
}

// Being inside is not enough to stop the weather: no claim counts as outdoors, a closed room as
// indoors, and a room with the exterior in view as outdoors again.
TEST(PrecipSystems, InteriorClaimTable) {
    using quarnel_world::wmo_portal::CameraInteriorClaim;
    using quarnel_world::wmo_portal::InteriorClaim;
    EXPECT_FALSE(indoors_for_weather(CameraInteriorClaim{}));
    EXPECT_TRUE(indoors_for_weather(CameraInteriorClaim{InteriorClaim{{}, false}}));
    EXPECT_FALSE(indoors_for_weather(CameraInteriorClaim{InteriorClaim{{}, true}}));
}

TEST(PrecipSystems, DiagnosticLines) {
    Precip p;
    // Measured along the forward axis -z, the drops lie at 0 and 5, which gives the centroid of
    // +2.5 yd. They are 3 and 5.1 yd from the eye, so both count as near.
    p.rain.drops = {Drop{0, 0, {0, 3, 0}, {0, -30, 0}, 0, 0.5f}, Drop{0, 0, {0, 1, -5}, {0, -30, 0}, 0, 0.5f}};
    p.rain.patters.resize(3);
    WeatherState weather;
    weather.density = 0.5f;
    WeatherWind wind;
    const auto lines = diagnostics(p, weather, wind, {0, 0, 0}, {0, 0, -1}, 60);
    ASSERT_EQ(lines.size(), 3u) << "no snow lines for an empty snow pool";
    EXPECT_EQ(lines[0], "weather pools: rain 2 (+0 pipe, +3 ground) snow 0 (+0 pipe, +0 ground), density 0.50");
    EXPECT_EQ(lines[1], "weather field (rain): 2 live, eye-band fwd 1 / bwd 0, near(15 yd) 2, centroid +2.5 yd along "
                        "heading (moving 0.0 yd/s, 60 fps)")
        << "still: the heading is the camera's forward";
    // rfind with position 0 tests only the start of the line. The ceiling is the highest drop, at
    // y = 3.
    EXPECT_EQ(lines[2].rfind("weather column (rain): ceiling +3.0 yd;", 0), 0u) << lines[2];
}

}  // namespace
