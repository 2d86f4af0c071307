// The camera-view functions over a real host: view numbers through Lua's coercion, the requests in
// call order, and the flip angle.
#include "quarnel_ui/script/camera_view/state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::camera_view::CameraViewRequest;
using ViewHost = quarnel_ui::script::testing::EvalHost;
using Requests = std::vector<CameraViewRequest>;

TEST(CameraViewApi, EachCallQueuesItsRequestOrNothing) {
    struct Case {
        const char* call;
        Requests want;
    };
    // Scripts count views from 1 to 5 and requests from 0. The fraction is dropped first: 5.99
    // becomes 5 and is stored as 4, while 0.5 becomes 0 and is refused. Strings that read as
    // numbers are accepted, even with blanks around them. NextView and PrevView ignore their
    // arguments. A flip by 0 is still queued, but one without a number is not.
    const Case cases[] = {
        {"SetView(1) SetView(5)", {{CameraViewRequest::Set{0}}, {CameraViewRequest::Set{4}}}},
        {"SetView(0) SetView(6) SetView() SetView(nil) SetView('x') SetView({}) SetView(0/0) SetView(-1e300)", {}},
        {"SaveView('2') ResetView(3.9) ResetView(' 4 ')", {{CameraViewRequest::Save{1}}, {CameraViewRequest::Reset{2}},
                                                           {CameraViewRequest::Reset{3}}}},
        {"SetView(5.99) SetView(0.5)", {{CameraViewRequest::Set{4}}}},
        {"NextView(7) PrevView('x')", {{CameraViewRequest::Next{}}, {CameraViewRequest::Prev{}}}},
        {"SetView(2) NextView()", {{CameraViewRequest::Set{1}}, {CameraViewRequest::Next{}}}},
        {"FlipCameraYaw(180) FlipCameraYaw('-90') FlipCameraYaw(0) FlipCameraYaw('left') FlipCameraYaw()",
         {{CameraViewRequest::FlipYaw{180.0f}}, {CameraViewRequest::FlipYaw{-90.0f}}, {CameraViewRequest::FlipYaw{0.0f}}}},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps requests from carrying over.
        ViewHost h;
        ASSERT_TRUE(h.host.run(c.call)) << c.call;
        EXPECT_EQ(h.host.take_camera_view_requests(), c.want) << c.call;
        // The first take must have emptied the queue.
        EXPECT_TRUE(h.host.take_camera_view_requests().empty()) << c.call;
        // Unusable view numbers are dropped silently, unlike the angles in the next test.
        EXPECT_TRUE(h.host.take_warnings().empty()) << c.call;
    }
}

// A NaN or infinite yaw would spoil the camera for good: it is refused with a warning.
TEST(CameraViewApi, NonFiniteFlipAnglesQueueNothingAndWarn) {
    // 1e300 is finite as a Lua number but too large for the float in the request, so it counts as
    // infinite.
    for (const char* call : {"FlipCameraYaw(1/0)", "FlipCameraYaw(-1/0)", "FlipCameraYaw(0/0)", "FlipCameraYaw(1e300)"}) {
        ViewHost h;
        // The call must not raise, so the calling script carries on after a refused angle.
        ASSERT_TRUE(h.host.run(call)) << call;
        EXPECT_TRUE(h.host.take_camera_view_requests().empty()) << call;
        EXPECT_EQ(h.host.take_warnings().size(), 1u) << call;
    }
}

}  // namespace
