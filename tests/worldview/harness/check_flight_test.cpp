// The harness's check flight: out to the reach along the served game's +x (the engine's −z), across
// to the other side and home in one period, then round again; a camera moved by it keeps its height.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/worldview/harness/check_flight.hpp"

namespace {

namespace wh = worldview_harness;

void expect_vec(glm::vec3 got, glm::vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-2f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-2f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-2f) << what;
}

TEST(HarnessCheckFlight, PathAndTheCameraItMoves) {
    const float r = wh::kFlightReach;
    const double p = wh::kFlightPeriod;
    const std::pair<double, float> path[] = {{-1, 0},        {0, 0},             {p / 8, -r / 2}, {p / 4, -r}, {p / 2, 0},
                                             {3 * p / 4, r}, {7 * p / 8, r / 2}, {p, 0},          {p + p / 4, -r}};
    for (const auto& [t, z] : path) expect_vec(wh::check_flight_offset(t), glm::vec3(0, 0, z), "at " + std::to_string(t));

    engine::World w;
    w.insert_resource(engine::FrameTime{});
    w.insert_resource(wh::CheckFlight{});
    const glm::vec3 start(10, 70, 20);
    const engine::Entity cam = w.spawn(engine::Transform{start}, quarnel_world::worldview::ViewCam{});
    auto at = [&](double secs) {
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(secs));
        wh::fly_check_path(w);
        return w.get<engine::Transform>(cam)->translation;
    };
    expect_vec(at(2.0), start, "the flight starts where the camera stands");
    expect_vec(at(2.0 + p / 4), start + glm::vec3(0, 0, -r), "a quarter in");
    expect_vec(at(2.0 + p), start, "home after one period");
}

}  // namespace
