// The installed interpreter's camera-view and screenshot requests reach the game side: SetView and
// FlipCameraYaw move the player's camera through the view queue, Screenshot() is counted for the
// capture.
#include "quarnel_app/interface/ui_script/camera_feed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/camera_views.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/camera_view/state.hpp"

namespace interface_ui_script_view_capture_seam_test_file {

namespace {

namespace cv = quarnel_app::player::camera_view;
using Request = quarnel_ui::script::camera_view::CameraViewRequest;
using K = cv::ViewRequest::Kind;

// Reduces the requests to pairs that can be compared in one go. The degrees are left out, so a
// test on a flip has to check them separately.
std::vector<std::pair<K, uint32_t>> kinds_and_slots(const std::vector<cv::ViewRequest>& requests) {
    std::vector<std::pair<K, uint32_t>> out;
    for (const cv::ViewRequest& r : requests) out.emplace_back(r.kind, r.slot);
    return out;
}

TEST(ViewCaptureSeam, RequestsConvertWithTheViewIndexAsSlotAndTheFlipInDegrees) {
    // The view index is carried over unchanged as the slot, so Save{4} becomes slot 4. Requests
    // that name no view, Next, Prev and the flip, come out with slot 0.
    const std::vector<cv::ViewRequest> out = quarnel_app::ui_script::to_view_requests(
        {{Request::Set{0}}, {Request::Save{4}}, {Request::Reset{2}}, {Request::Next{}}, {Request::Prev{}},
         {Request::FlipYaw{-90.0f}}});
    EXPECT_EQ(kinds_and_slots(out), (std::vector<std::pair<K, uint32_t>>{{K::SetView, 0}, {K::SaveView, 4},
                                                                          {K::ResetView, 2}, {K::NextView, 0},
                                                                          {K::PrevView, 0}, {K::FlipCameraYaw, 0}}));
    EXPECT_EQ(out.back().degrees, -90.0f);
}

TEST(ViewCaptureSeam, SetViewFromAScriptMovesTheCameraInTheSameFrame) {
    engine::World w;
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm);
    // The interpreter has to be installed in the world before the script runs, because the feed
    // collects the requests from the installed one.
    quarnel_app::ui_script::install_vm(w, std::move(*vm));
    w.init_resource<cv::CameraViews>();
    w.init_resource<quarnel_app::player::camera::CameraControl>();
    w.insert_resource(quarnel_app::cvars::Cvars{});
    quarnel_app::player::Player p;
    p.facing = 0.5f;
    w.insert_resource(p);
    const auto cam = w.spawn(quarnel_app::player::FlyCam{});
    // The two systems are run by hand in this order: the feed moves the script's requests to the
    // view queue and the drain applies them to the camera. Drained first, the queue would be empty
    // and the view would change a frame late.
    const auto feed = w.register_system("feed", &quarnel_app::ui_script::feed_view_requests);
    const auto drain = w.register_system("drain", &cv::drain_view_requests);

    ASSERT_TRUE(quarnel_app::ui_script::installed_vm(w)->run("SetView(5) FlipCameraYaw(180)"));
    ASSERT_TRUE(w.run_system(feed));
    ASSERT_TRUE(w.run_system(drain));
    // Scripts count views from 1 and the game side from 0, so SetView(5) selects index 4.
    EXPECT_EQ(w.res<cv::CameraViews>()->current, 4);
    EXPECT_EQ(w.res<quarnel_app::player::camera::CameraControl>()->zoom_target, 13.88f);
    // The flip turns the camera relative to the player's facing: 0.5 plus half a turn is about
    // 3.64, which is past pi, so the expected yaw is wrapped first.
    EXPECT_NEAR(w.get<quarnel_app::player::FlyCam>(cam)->yaw,
                quarnel_app::player::wrap_pi(0.5f + quarnel_app::player::kPi), 1e-5f);
    // Taken once: the next frame has nothing to replay.
    ASSERT_TRUE(w.run_system(feed));
    // The drain is left out after the second feed, so a request passed on twice would still be
    // lying in the queue.
    EXPECT_TRUE(w.res<cv::ViewRequests>()->queue->take().empty());
}

TEST(ViewCaptureSeam, ScreenshotCallsReachTheCapturesCount) {
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm);
    quarnel_app::ui_script::InstalledHost seam(std::move(*vm));
    ASSERT_TRUE(seam.vm().run("Screenshot() Screenshot()"));
    // Taking the count also resets it, so two calls give 2 once and then 0, and one request is not
    // captured again on a later frame.
    EXPECT_EQ(seam.seam().take_screenshot_asks(), 2u);
    EXPECT_EQ(seam.seam().take_screenshot_asks(), 0u);
    // A world without an interpreter is a valid source too and reports no requests.
    engine::World without_interface;
    EXPECT_EQ(quarnel_app::ui_script::InstalledHost(without_interface).take_screenshot_asks(), 0u);
}

}  // namespace
}  // namespace interface_ui_script_view_capture_seam_test_file
