// Camera interior fog: the base fog, sphere weights, order of blending and skipped indices.
#include <gtest/gtest.h>

#include "quarnel_world/wmo_portal/fog.hpp"

namespace {

using quarnel_formats::models::wmo::root::WmoFog;
using quarnel_world::wmo_portal::fog_target_text;
using quarnel_world::wmo_portal::WmoFogTarget;
using quarnel_world::wmo_portal::fog::select_wmo_fog;

WmoFog sphere(glm::vec3 at, float inner, float outer, float end, uint32_t color, uint32_t flags = 0) {
    WmoFog f;
    f.flags = flags;
    f.position = {at.x, at.y, at.z};
    f.inner_radius = inner, f.outer_radius = outer;
    f.fog_end = end, f.fog_start_factor = end / 1000;
    f.fog_color = color;
    return f;
}

TEST(CameraFog, BlendsSpheresOverTheBase) {
    const std::vector<WmoFog> fogs = {
        sphere({0, 0, 0}, 0, 0, 100, 0xFF000000),        // base: black (top byte ignored)
        sphere({0, 0, 0}, 10, 20, 500, 0x00FF0000),      // red, fading from 10 to 20
        sphere({3, 0, 0}, 5, 5, 300, 0x000000FF),        // blue, full weight anywhere within 5
        sphere({0, 0, 0}, 0, 100, 900, 0x0000FF00, 0x1), // flagged: never used
    };
    EXPECT_FALSE(select_wmo_fog(std::span(fogs).first(1), {0, 0, 0, 0}, {0, 0, 0}));

    // Inside both at full weight: red applies first (farther), blue last and wins outright.
    auto both = select_wmo_fog(fogs, {1, 2, 3, 200}, {2.5f, 0, 0});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->color, glm::vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(both->end, 300);

    // At 15 from red's centre: half weight; blue out of reach.
    auto half = select_wmo_fog(fogs, {1, 2, 255, 255}, {0, 15, 0});
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->color.r, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(half->end, 300);
    EXPECT_FLOAT_EQ(half->start_scalar, 0.3f);

    // On red's outer radius: a candidate of weight 0; just outside, the base alone.
    const auto base = WmoFogTarget{{0, 0, 0}, 100, 0.1f};
    EXPECT_EQ(*select_wmo_fog(fogs, {1, 1, 1, 1}, {0, 20, 0}), base);
    EXPECT_EQ(*select_wmo_fog(fogs, {1, 3, 9, 9}, {0, 20.01f, 0}), base);
    EXPECT_EQ(base.text(), "WmoFogTarget { color: [0.0, 0.0, 0.0], end: 100.0, start_scalar: 0.1 }");
    EXPECT_EQ(fog_target_text(base), "Some(WmoFogTarget { color: [0.0, 0.0, 0.0], end: 100.0, start_scalar: 0.1 })");
    EXPECT_EQ(fog_target_text(std::nullopt), "None");
}

}  // namespace
