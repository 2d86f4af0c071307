// Day curves: noon and midnight values, the midnight wrap, equal key times, the cloud glow's
// backward keys and the second moon's 1.7-day cycle.
#include <gtest/gtest.h>

#include "quarnel_world/lighting/daynight.hpp"

namespace {

namespace dn = quarnel_world::lighting::daynight;

void expect_vec(glm::vec3 got, glm::vec3 want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2e-6f) << what << " [" << i << "]";
}

TEST(DayCurves, NoonAndMidnight) {
    expect_vec(dn::sun_direction(720), {0.5647206f, -0.6018151f, 0.5647205f}, "sun");
    expect_vec(dn::celestial_sun_direction(720), {-0.0616284f, 0.9961947f, -0.0616284f}, "sun disc");
    expect_vec(dn::moon_direction(720), {-0.696364f, -0.173648f, -0.696364f}, "moon");
    struct Case {
        float (*curve)(float);
        float noon, midnight;
        const char* name;
    };
    const Case cases[] = {
        {dn::sun_disc_scale, 1, 2, "sun_disc_scale"},       {dn::sun_flare_dn, 1, 0, "sun_flare"},
        {dn::moon_disc_scale, 1.5f, 1.0f, "moon_disc"},     {dn::moon_flare_dn, 0, 1, "moon_flare"},
        {dn::star_alpha, 0, 1, "star_alpha"},               {dn::sidn_night_fraction, 0, 1, "sidn"},
        {dn::cloud_glow_track, 1, 1, "cloud_glow"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.curve(720), c.noon, 1e-6f) << c.name;
        EXPECT_NEAR(c.curve(0), c.midnight, 2e-3f) << c.name;
    }
    EXPECT_EQ(dn::sky_warp(720, 3.0f), 0.0f);
    EXPECT_TRUE(dn::cloud_glow_is_sun(720));
    EXPECT_FALSE(dn::cloud_glow_is_sun(0));
    EXPECT_TRUE(dn::cloud_glow_is_sun(290));
    EXPECT_FALSE(dn::cloud_glow_is_sun(1331));
}

TEST(DayCurves, WrapThroughMidnightIsContinuous) {
    for (auto curve : {dn::star_alpha, dn::moon_flare_dn, dn::moon_disc_scale, dn::sun_disc_scale, dn::sidn_night_fraction,
                       dn::sun_flare_dn, dn::cloud_glow_track})
        EXPECT_NEAR(curve(1439.5f), curve(0.0f), 6e-3f);  // half a minute of the steepest ramp (stars)
    EXPECT_NEAR(dn::moon_flare_dn(1439), 1.0f, 2e-5f);
    EXPECT_NEAR(dn::moon_flare_dn(60), 1.0f, 1e-6f);
    const glm::vec3 late = dn::sun_direction(1439.5f), early = dn::sun_direction(0);
    EXPECT_NEAR(glm::length(late - early), 0.0f, 2e-3f);
}

TEST(DayCurves, TrackSearchKeepsListOrder) {
    // Neighbouring keys sharing a time: the previous key's value (no span to interpolate over).
    const dn::Key same[] = {{0.5f, 1.0f}, {0.5f, 7.0f}};
    EXPECT_EQ(dn::sample_track(same, 0.7f), 7.0f);
    // Matching key 0 makes the last key the previous one, across midnight.
    const dn::Key wrap[] = {{0.25f, 2.0f}, {0.75f, 4.0f}};
    EXPECT_EQ(dn::sample_track(wrap, 0.0f), 3.0f);
    // Cloud glow: falls 240 -> 280, rises 290 -> 330, falls 1290 -> 1330, then 1 again at once.
    EXPECT_NEAR(dn::cloud_glow_track(260), 0.5f, 1e-3f);
    EXPECT_NEAR(dn::cloud_glow_track(285), 0.0f, 1e-6f);
    EXPECT_NEAR(dn::cloud_glow_track(310), 0.5f, 1e-3f);
    EXPECT_NEAR(dn::cloud_glow_track(1310), 0.5f, 1e-3f);
    EXPECT_NEAR(dn::cloud_glow_track(1335), 1.0f, 1e-6f);
}

TEST(DayCurves, SecondMoonRunsOnASevenTenthsLongerDay) {
    EXPECT_EQ(dn::moon02_state(0.0), dn::moon02_state(1.7));
    EXPECT_EQ(dn::moon02_state(-0.2), dn::moon02_state(1.5));
    // Rests at p = 1 for the cycle's last 0.7 day.
    EXPECT_EQ(dn::moon02_state(1.2), dn::moon02_state(1.6));
    EXPECT_NE(dn::moon02_state(0.3), dn::moon02_state(0.6));
    const auto s = dn::moon02_state(0.5);
    EXPECT_NEAR(glm::length(glm::vec3(s[0], s[1], s[2])), 1.0f, 1e-6f);
    EXPECT_NEAR(s[3], 1.5f, 1e-6f);
}

}  // namespace
