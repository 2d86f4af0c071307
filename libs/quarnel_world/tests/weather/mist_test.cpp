// Weather mist: spawn rate and budget, the wall rejection, single-entry profiles and the sprites.
#include <gtest/gtest.h>

#include "quarnel_world/weather/mist.hpp"

namespace {

using namespace quarnel_world::weather;
using namespace quarnel_world::weather::precip;
using namespace quarnel_world::weather::precip::mist;

// Drives run_mist and push_mist directly with made-up weather, a computed ground and fixed random
// seeds, so spawn counts and vertex colours can be checked exactly. run_mist updates the Mist it
// is given: budget holds the unspent spawn credit and nodes the live sprites, which push_mist then
// turns into four vertices each. Runs within one test share the height cache and the random state,
// so their order matters.
WeatherState snowing(float density) {
    WeatherState s;
    s.kind = Snow;
    s.density = density;
    return s;
}

GroundRay flat(float ground) {
    return [ground](glm::vec3 o, float) -> std::optional<float> { return o.y - ground; };
}

TEST(WeatherMist, RateAndBudgetBound) {
    Mist mist;
    HeightCache heights;
    const WeatherWind wind;
    uint32_t rng = 0x9e3779b9u;
    run_mist(mist, snowing(0.75f), wind, heights, flat(-100), rng, 0.5f, {});  // 24 nodes per second
    EXPECT_EQ(mist.nodes.size(), 12u);
    for (const MistNode& n : mist.nodes) {
        EXPECT_GE(n.position.y, -100.0f + 6.0f);
        EXPECT_GE(n.profile.size(), 1u);
        EXPECT_LE(n.profile.size(), kMaxProfile);
    }
    Mist big;
    run_mist(big, snowing(1.0f), wind, heights, flat(-100), rng, 10.0f, {});
    EXPECT_LE(big.nodes.size(), kMaxNodes);
    EXPECT_LE(big.budget, 128.0f);
    Mist none;
    // At density 0.5 a whole second earns no credit at all, so mist needs heavier weather than
    // that.
    run_mist(none, snowing(0.5f), wind, heights, flat(-100), rng, 1.0f, {});
    EXPECT_EQ(none.budget, 0.0f);
}

TEST(WeatherMist, WallOneCellAheadRejectsTheNodeButSpendsItsCredit) {
    Mist mist;
    mist.budget = 1.0f;
    HeightCache heights;
    const WeatherWind wind;
    uint32_t rng = 5;
    int rays = 0;
    // The start cell is low; every other cell is a cliff.
    const GroundRay wall = [&](glm::vec3 o, float) -> std::optional<float> { return o.y - (rays++ == 0 ? 0.0f : 5.0f); };
    // A step of 0 s at density 0.5 adds no credit, so the preset 1.0 pays for the only attempt.
    // Rays after the first report ground at 5 instead of 0.
    run_mist(mist, snowing(0.5f), wind, heights, wall, rng, 0.0f, {});
    EXPECT_TRUE(mist.nodes.empty());
    EXPECT_LT(mist.budget, 1.0f);
}

TEST(WeatherMist, ProfileFloorAndFades) {
    MistNode slow;
    slow.profile = {10.0f};
    slow.position = {0, 0, 0};
    slow.velocity = {0.1f, 0, 0};
    slow.speed = 0.1f;
    slow.life = 3.0f;
    Mist mist;
    mist.nodes = {slow};
    HeightCache heights;
    uint32_t rng = 1;
    run_mist(mist, snowing(0.0f), WeatherWind{}, heights, flat(0), rng, 0.1f, {});
    ASSERT_EQ(mist.nodes.size(), 1u);
    EXPECT_FLOAT_EQ(mist.nodes[0].position.y, 3.0f);  // lifted by 3 towards its floor at 16
    EXPECT_FLOAT_EQ(mist.nodes[0].lift, 1.6666666f);

    std::vector<Vertex> out;
    MistNode shown = slow;
    shown.position = {0, 0, -30};
    shown.age = 0.2f;
    push_mist(out, {shown}, {1, 0, 0}, {0, 1, 0}, {}, {0.5f, 0.6f, 0.7f});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[0].color.a, 0.5f);  // fading in, far beyond 18 yd
    EXPECT_EQ(glm::vec3(out[0].color), glm::vec3(0.5f, 0.6f, 0.7f));
    out.clear();
    shown.position = {0, 0, -2};
    push_mist(out, {shown}, {1, 0, 0}, {0, 1, 0}, {}, {1, 1, 1});
    // The first corner lies 6 yd left of and below the centre, sqrt(76) = 8.72 yd from the eye, so
    // alpha is 0.5 * 2.72 / 12 = 0.11.
    EXPECT_FLOAT_EQ(out[0].color.a, 0.5f * ((glm::length(glm::vec3(-6, -6, -2)) - 6.0f) / 12.0f));
}

}  // namespace
