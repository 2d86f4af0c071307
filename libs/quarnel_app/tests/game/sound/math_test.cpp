// Decibel conversion with its silence floor, and the distance gain of kit sounds.
#include "quarnel_app/game/sound/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quarnel_app::sound::math {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(SoundMath, DecibelsFloorAtSilence) {
    struct Case {
        float gain;
        float db;
    };
    // A gain becomes 20·log10(gain) dB, so 0.5 gives −6.0206. The floor is −60 dB, which a gain of
    // 0.001 reaches exactly; zero, negative and NaN gains have no usable logarithm and land on it
    // too.
    const Case cases[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {2.0f, 6.0206f}, {0.001f, -60.0f}, {0.0f, -60.0f}, {-1.0f, -60.0f}, {NaN, -60.0f}};
    for (const Case& c : cases) EXPECT_NEAR(db_from_gain(c.gain), c.db, 1e-4) << c.gain;
}

TEST(SoundMath, DistanceGainRollsOffAndFadesNearTheCutoff) {
    struct Case {
        float distance, min_distance, cutoff;
        float rolloff, near_field;
    };
    // The rolloff values fit min / (min + 4·(distance − min)): at 90 with min 10 that is 10 / (10
    // + 320) = 10/330. It stays 1 inside the min distance and for a zero, negative or NaN input.
    // The fade is linear over the last tenth before the cutoff, so 95 of 100 leaves (100 − 95) /
    // 10 = 0.5.
    const Case cases[] = {
        {90, 10, 100, 10.0f / 330.0f, 1.0f},
        {95, 0, 100, 1.0f, 0.5f},
        {100, 0, 100, 1.0f, 0.0f},
        {150, 0, 100, 1.0f, 0.0f},
        {20, 10, 0, 0.2f, 1.0f},  // twice the min distance; a cutoff of 0 never fades
        {5, 10, 100, 1.0f, 1.0f},
        {500, 0, 0, 1.0f, 1.0f},
        {95, 10, NaN, 10.0f / 350.0f, 1.0f},
        {NaN, 10, 100, 1.0f, 1.0f},
        {50, -3, -100, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << c.min_distance << " " << c.cutoff);
        EXPECT_NEAR(rolloff(c.distance, c.min_distance), c.rolloff, 1e-6);
        // The fade takes the squared distance, unlike the other two functions.
        EXPECT_NEAR(near_field_atten(c.distance * c.distance, c.cutoff), c.near_field, 1e-5);
        EXPECT_NEAR(distance_gain(c.distance, c.min_distance, c.cutoff), c.rolloff * c.near_field, 1e-5);
    }
}

}  // namespace
}  // namespace quarnel_app::sound::math
