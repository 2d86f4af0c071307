// The zoom limit's accepted range and the wheel's step toward its target.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/camera_zoom.hpp"

namespace game_player_camera_zoom_test_file {

namespace {

using namespace quarnel_app::player;
using camera_zoom::ZoomLimit;

TEST(ZoomLimit, DistanceMaxRange) {
    struct Case {
        float value;
        bool accepted;
    };
    for (const Case c : {Case{50.0f, true}, {0.0f, true}, {50.5f, false}, {-1.0f, false}, {std::nanf(""), false}}) {
        ZoomLimit z;
        // Set first, so the product must also be renewed when the distance changes: an accepted 50
        // gives 25, and a refused value keeps 15 and gives 7.5. NaN needs an explicit refusal,
        // since it is neither below 0 nor above 50.
        z.set_max_factor(0.5f);
        EXPECT_EQ(z.set_distance_max(c.value), c.accepted) << c.value;
        EXPECT_EQ(z.max, c.accepted ? c.value : 15.0f) << c.value;
        EXPECT_EQ(z.effective_max, z.max * 0.5f) << c.value;
    }
    ZoomLimit z;
    z.set_distance_max(40.0f);
    z.set_max_factor(2.0f);
    // 40 * 2 = 80 is cut to 50, and the negative factor below gives 0 instead of a negative limit.
    EXPECT_EQ(z.effective_max, 50.0f) << "never past 50";
    z.set_max_factor(-1.0f);
    EXPECT_EQ(z.effective_max, 0.0f);
}

TEST(ZoomScroll, TargetBoundsAndRate) {
    struct Case {
        const char* what;
        float scroll, dt, max;
        float want_target, want_zoom;
    };
    // From a distance and target of 10 yards.
    const Case cases[] = {
        {"zoom in, one frame", 4.0f, 0.1f, 15.0f, 6.0f, 10.0f - 0.833f},
        {"zoom in, long enough", 4.0f, 1.0f, 15.0f, 6.0f, 6.0f},
        {"never below 0", 30.0f, 10.0f, 15.0f, 0.0f, 0.0f},
        {"out, capped by the limit", -30.0f, 10.0f, 15.0f, 15.0f, 15.0f},
        {"a lowered limit pulls in without a scroll", 0.0f, 0.1f, 5.0f, 5.0f, 10.0f - 0.833f},
        {"a scroll that is not a number", std::nanf(""), 10.0f, 15.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        camera::CameraControl control;
        control.zoom = control.zoom_target = 10.0f;
        camera_zoom::apply_zoom_scroll(c.scroll, c.dt, control, c.max);
        EXPECT_EQ(control.zoom_target, c.want_target) << c.what;
        EXPECT_NEAR(control.zoom, c.want_zoom, 1e-5f) << c.what;
    }
}

}  // namespace
}  // namespace game_player_camera_zoom_test_file
