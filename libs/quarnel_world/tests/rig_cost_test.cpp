// The timing lines of QUARNEL_RIG_COST.
#include <gtest/gtest.h>

#include "quarnel_world/rig_cost.hpp"

namespace {

namespace rc = quarnel_world::rig_cost;

TEST(RigCostLines, TimesHaveThreeDecimals) {
    struct Case {
        std::string got, want;
    };
    // Times are rounded, not cut: 12.3456 prints as 12.346, and 0.0004 as 0.000 instead of
    // switching to an exponent. Counts stay whole numbers, and each line carries its own newline.
    const Case cases[] = {
        {rc::finalize_line(4, 12.3456), "[rig-finalize] refreshed=4 ms=12.346\n"},
        {rc::finalize_line(1, 0.0004), "[rig-finalize] refreshed=1 ms=0.000\n"},
        {rc::publish_line(2, 30, 1, 1234.5), "[rig-cost] ranges=2 rows=30 copies=1 copy_ms=1234.500\n"},
        {rc::upload_line(3, 16, 0.25), "[rig-upload] calls=3 kb=16 ms=0.250\n"},
        {rc::gate_line(5, 2, 1), "[rig-gate] rigs=5 parked=2 room_out=1\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
