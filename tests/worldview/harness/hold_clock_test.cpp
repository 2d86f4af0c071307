// The harness's clock hold: released after ten loaded frames in a row, a frame not loaded starting
// the count again, and never held again once released.
#include <gtest/gtest.h>

#include "tests/worldview/harness/hold_clock.hpp"

namespace {

namespace wh = worldview_harness;

TEST(HarnessHoldClock, ReleasedAfterTenLoadedFramesInARow) {
    wh::ClockHold hold;
    for (uint32_t i = 0; i + 1 < wh::kLoadedFrames; ++i) EXPECT_TRUE(wh::count_loaded_frame(hold, true)) << i;
    EXPECT_TRUE(wh::count_loaded_frame(hold, false)) << "a frame still loading starts the count again";
    for (uint32_t i = 0; i + 1 < wh::kLoadedFrames; ++i) EXPECT_TRUE(wh::count_loaded_frame(hold, true)) << i;
    EXPECT_FALSE(wh::count_loaded_frame(hold, true)) << "the tenth loaded frame in a row releases it";
    EXPECT_FALSE(wh::count_loaded_frame(hold, false)) << "released for good";
}

}  // namespace
