// Precipitation: spawn rates and the 1/60-s frame bound, batches and their release, overhangs,
// kind changes, splashes, the wind and the vertex writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "quarnel_world/collision.hpp"
#include "quarnel_world/weather/precip.hpp"
#include "quarnel_world/weather/precip_systems.hpp"

namespace {

using namespace quarnel_world::weather;
using namespace quarnel_world::weather::precip;

// Checks the precipitation code below the app: run_kind spawns drops into a pool's open batch,
// releases the batch after a delay, moves the drops and turns landings into splashes, while
// separate writers turn the results into vertices. The caller owns the pool, height cache, random
// state and clock, so a test must advance now by dt itself to see a batch released. The rest
// covers the wind average, the diagnostic text and the ray that finds the ground.
WeatherState raining(float density, uint8_t kind = Rain) {
    WeatherState s;
    s.kind = kind;
    s.density = density;
    return s;
}

// Gives the distance down to a flat ground, or no hit beyond the reach. A start below the ground
// gives a negative distance, which the overhang test uses.
const GroundRay flat_at(float ground) {
    return [ground](glm::vec3 o, float reach) -> std::optional<float> {
        if (o.y - ground > reach) return std::nullopt;
        return o.y - ground;
    };
}

TEST(Precip, RateSpawnsPerSixtiethAndNothingBelowOneDrop) {
    const WeatherWind wind;
    const GroundRay ground = flat_at(-1000.0f);
    // A tenth of a second must spawn no more than one sixtieth does, so a slow frame cannot flood
    // the pool.
    for (float dt : {1.0f / 60, 0.1f}) {
        Pool pool;
        HeightCache heights;
        uint32_t rng = 0x9e3779b9u;
        run_kind(pool, Rain, raining(0.2f), wind, heights, ground, rng, 1.0f, dt, {});
        ASSERT_TRUE(pool.pending);
        EXPECT_EQ(pool.pending->entries.size(), 58u) << dt;  // 3500/s: rint(58.33 - 0.5)
    }
    Pool pool;
    HeightCache heights;
    uint32_t rng = 1;
    // 52.5 drops a second are 0.875 a frame, and rint(0.875 - 0.5) is 0, so not even a batch is
    // opened.
    run_kind(pool, Rain, raining(0.003f), wind, heights, ground, rng, 1.0f, 1.0f / 60, {});  // 52.5/s
    EXPECT_FALSE(pool.pending);
    run_kind(pool, Snow, raining(0.5f), wind, heights, ground, rng, 1.0f, 1.0f / 60, {});  // not the falling kind
    EXPECT_FALSE(pool.pending);
}

TEST(Precip, BatchesReleaseLaterFallAndSplash) {
    const WeatherWind wind;
    const GroundRay ground = flat_at(0.0f);
    Pool pool;
    HeightCache heights;
    uint32_t rng = 7;
    const WeatherState w = raining(1.0f);
    const float dt = 1.0f / 60;
    float now = 0;
    run_kind(pool, Rain, w, wind, heights, ground, rng, now, dt, {0, 1, 0});
    ASSERT_TRUE(pool.pending);
    const float release = pool.pending->entries.front().release_at;
    // The delay is the time 6144 drops take at the full rate of 17500 a second, about 0.351 s
    // after now = 0.
    EXPECT_NEAR(release, 6144.0f / 17500.0f, 1e-4f);
    size_t max_live = 0, max_patters = 0;
    bool variants[4] = {};
    // Four seconds cover many batches, long enough for drops to land and for all four splash
    // variants to turn up.
    for (int f = 0; f < 240; ++f) {
        now += dt;
        run_kind(pool, Rain, w, wind, heights, ground, rng, now, dt, {0, 1, 0});
        max_live = std::max(max_live, pool.drops.size());
        max_patters = std::max(max_patters, pool.patters.size());
        for (const Patter& p : pool.patters) {
            variants[p.variant] = true;
            EXPECT_FLOAT_EQ(p.position.y, 0.02f);
            EXPECT_LT(p.age, kPatterLife);
        }
        // A drop that reaches its ground must leave the pool in that same step, so none is ever
        // seen at or below ground_y after run_kind.
        for (const Drop& d : pool.drops) EXPECT_GT(d.position.y, d.ground_y);
    }
    EXPECT_GT(max_live, 0u);
    EXPECT_GT(max_patters, 0u);
    EXPECT_TRUE(variants[0] && variants[1] && variants[2] && variants[3]);
    // The cap covers queued and falling drops together. Counting only the falling ones would let a
    // release overshoot it.
    EXPECT_LE(pool.drops.size() + pool.pending_len(), constants(Rain).cap);

    // A kind change cuts what is queued; drops already falling finish.
    const size_t falling = pool.drops.size();
    // cut drops the open batch but leaves drops alone, so the count taken just before must not
    // change.
    pool.cut(now);
    EXPECT_FALSE(pool.pending);
    EXPECT_EQ(pool.drops.size(), falling);
}

TEST(Precip, ThinningBelowADropPerFrameStillReleasesTheOpenBatch) {
    const WeatherWind wind;
    const GroundRay ground = flat_at(-1000.0f);
    Pool pool;
    HeightCache heights;
    uint32_t rng = 11;
    const float dt = 1.0f / 60;
    float now = 0;
    // Ten frames are 0.17 s, less than the 0.351 s release delay, so the batch is still open when
    // the rain thins out.
    for (int f = 0; f < 10; ++f, now += dt) run_kind(pool, Rain, raining(1.0f), wind, heights, ground, rng, now, dt, {});
    ASSERT_TRUE(pool.pending);
    ASSERT_GT(pool.pending->entries.size(), 0u);
    // The same rain, now too light to spawn: what it queued falls, nothing waits for the next shower.
    size_t most = 0;
    // Density 0.003 rounds to 0 new drops a frame, so the release has to run without a spawn to
    // trigger it. Ten seconds are far more than the delay needs.
    for (int f = 0; f < 600; ++f, now += dt) {
        run_kind(pool, Rain, raining(0.003f), wind, heights, ground, rng, now, dt, {});
        // The peak is kept because the released drops may be gone again by the last frame.
        most = std::max(most, pool.drops.size());
    }
    EXPECT_FALSE(pool.pending);
    EXPECT_EQ(pool.pending_len(), 0u);
    EXPECT_GT(most, 0u);
}

TEST(Precip, OverhangDropsAreNeverQueued) {
    // Ground above every spawn point: the drops would start inside it.
    const WeatherWind wind;
    Pool pool;
    HeightCache heights;
    uint32_t rng = 3;
    // The ground at 100 lies above the spawn points around an eye at the origin. The batch is
    // opened, but each candidate is refused and not counted.
    run_kind(pool, Rain, raining(1.0f), wind, heights, flat_at(100.0f), rng, 0, 1.0f / 60, {});
    ASSERT_TRUE(pool.pending);
    EXPECT_TRUE(pool.pending->entries.empty());
    EXPECT_EQ(pool.pending->count, 0u);
}

TEST(Precip, HeightCacheCellsAndRefill) {
    HeightCache cache;
    int rays = 0;
    const GroundRay ray = [&](glm::vec3 o, float) -> std::optional<float> {
        ++rays;
        return o.x > 100 ? std::nullopt : std::optional<float>(10.0f);
    };
    // A ray from y = 50 that hits after 10 yd puts the ground at 40. The ray counter then shows
    // which lookups came from the cache.
    EXPECT_FLOAT_EQ(cache.ground_y(0.5f, 0.5f, 50, ray), 40.0f);
    EXPECT_FLOAT_EQ(cache.ground_y(0.9f, 0.1f, 50, ray), 40.0f);  // same cell
    EXPECT_EQ(rays, 1);
    EXPECT_FLOAT_EQ(cache.ground_y(500, 0, 50, ray), -150.0f);  // no hit: 200 below the start
    // The cell was filled from a start of 50, and 59 is 9 away, so the stored height is dropped
    // and a third ray is cast.
    cache.ground_y(0.5f, 0.5f, 59, ray);                         // the start moved by more than 8
    EXPECT_EQ(rays, 3);
    // Converting NaN or an oversized float to an integer is undefined in C++, so cell_of must map
    // NaN to 0 and clamp large values first.
    EXPECT_EQ(cell_of(NAN), 0);
    EXPECT_EQ(cell_of(1e30f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(cell_of(-1.0f), -1);
}

TEST(PrecipWind, AverageTeleportTiltAndLean) {
    WeatherWind w;
    for (int i = 0; i <= 10; ++i) w.update({float(i) * 0.2f, 0, 0}, {0, 0, -1}, 12.0f, 0.02f);  // 10 yd/s along +x
    // Eight steps of 0.2 yd make 1.6 yd, and 8 * 0.02 s plus 0.001 make 0.161 s, so the average is
    // 9.94 yd/s, a little under the true 10.
    EXPECT_NEAR(w.velocity.x, 1.6f / 0.161f, 1e-3f);  // the last 8 samples of 0.02 s, 0.2 yd each
    EXPECT_NEAR(w.dir.x, 1.0f, 1e-5f);
    EXPECT_NEAR(w.yaw, std::atan2(-1.0f, 0.0f), 1e-5f);
    // The tilt grows with speed towards 45 degrees at 30 yd/s, here about 14.9. The lean below
    // depends on the wind strength instead: 65 * 12 / 18 = 43.3 degrees.
    EXPECT_NEAR(glm::angle(w.tilt), glm::radians(45.0f) * (glm::length(w.velocity) / 30.0f), 1e-4f);
    EXPECT_NEAR(glm::angle(w.lean), glm::radians(65.0f) * (12.0f / 18.0f), 1e-4f);
    // A jump of 498 yd in one step would give an absurd speed, so the history restarts with just
    // the new sample.
    w.update({500, 0, 0}, {0, 0, -1}, 0, 0.02f);  // a teleport
    EXPECT_EQ(w.velocity, glm::vec3(0.0f));
    EXPECT_EQ(w.samples.size(), 1u);
    EXPECT_EQ(w.dir, glm::vec3(0, 0, -1));  // slow: the fallback forward
}

TEST(PrecipDraw, StreaksSplashFramesAndFlakes) {
    std::vector<Vertex> out;
    Drop d;
    d.position = {0, 10, 0};
    d.velocity = {0, -30, 0};
    push_streaks({d}, glm::quat(1, 0, 0, 0), {0, 10, 10}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(glm::distance(out[0].position, out[1].position), 0.1f, 1e-6f);
    EXPECT_EQ(out[2].position, glm::vec3(0, 12, 0));  // the apex 2 yd back along the fall

    out.clear();
    std::vector<Patter> patters;
    // A splash frame lasts 0.0625 s and the index is rounded down: 0.125 starts frame 2, and 0.24
    // / 0.0625 = 3.84 stays in frame 3.
    for (float age : {0.0f, 0.0625f, 0.125f, 0.1875f, 0.24f}) patters.push_back({{}, age, 2});
    push_patters(patters, {1, 0, 0}, {0, 1, 0}, out);
    ASSERT_EQ(out.size(), 15u);
    const float frames[] = {0, 1, 2, 3, 3};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(out[3 * i].uv.x, 0.25f * frames[i]);
        EXPECT_FLOAT_EQ(out[3 * i].uv.y, 0.75f);
    }

    out.clear();
    FlakeCamera cam;
    cam.k = 0.41421357f / 800;
    push_flake(cam, {0, 0, 10}, 1, out);  // behind the camera
    EXPECT_TRUE(out.empty());
    push_flake(cam, {0, 0, -10}, 0.5f, out);
    ASSERT_EQ(out.size(), 4u);
    // Half the quad's width at depth 10, about 0.058 yd, measured from the centre to the corner
    // out[2].
    const float h = 10 * cam.k * 14 * 0.8f;
    EXPECT_NEAR(out[2].position.x, h, 1e-6f);
    EXPECT_NEAR(out[2].position.z, -10.0f, 1e-6f);  // camera-relative
    EXPECT_FLOAT_EQ(out[0].color.a, 0.5f);
}

TEST(PrecipDiagnostics, CensusAndProfile) {
    EXPECT_EQ(census({}, {}, {0, 0, 1}, 0, 0), "");
    std::vector<Drop> drops(2);
    drops[0].position = {0, 1, 5};
    // 20 yd up, this drop is outside the eye band and 20.6 yd away, so both counts leave it out.
    // Its -5 along the heading still cancels the other's +5 in the centroid.
    drops[1].position = {0, 20, -5};
    // The speed 3.25 prints as 3.2, because it is an exact tie and formatting rounds ties to the
    // even digit.
    EXPECT_EQ(census(drops, {}, {0, 0, 1}, 3.25f, 60),
              "2 live, eye-band fwd 1 / bwd 0, near(15 yd) 1, centroid +0.0 yd along heading (moving 3.2 yd/s, 60 fps)");
    EXPECT_EQ(profile(drops, {}, false),
              "ceiling +20.0 yd; \u03b1-weighted flakes/yd in 2-yd steps below it: 0 0 0 0 0 0 0 0 0 0; eye-band "
              "plateau 0/yd");
}

TEST(PrecipGround, TheGroundRayStopsAtAFaceFromEitherSide) {
    namespace coll = quarnel_world::collision;
    // A 10 x 10 floor at y = 2 wound to face down: a ray from above meets its back.
    auto floor = coll::build_mesh_collider({{{-5, 2, -5}, {5, 2, -5}, {5, 2, 5}, {-5, 2, 5}}, {{{0, 1, 2}}, {{0, 2, 3}}}});
    ASSERT_TRUE(floor);
    coll::CollisionWorld world;
    world.add_mesh(engine::Entity{1, 0}, *floor);
    const GroundRay ray = quarnel_world::weather::precip::ground_ray(&world);
    // The floor faces down, so a test of front faces alone would miss it from above. From y = 10
    // the hit comes after 8 yd.
    EXPECT_EQ(ray({0, 10, 0}, 250), std::optional(8.0f));
    EXPECT_EQ(ray({0, -10, 0}, 250), std::nullopt);  // nothing below
}

}  // namespace
