#include "quarnel_world/bgwin.hpp"

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_world/build_id.hpp"

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

TEST(BackgroundRun, DecidedByWowBgThenByInstrumentedNames) {
    struct Case {
        Vars env;
        bool background, no_pixels;
    };
    const Case cases[] = {
        {{}, false, false},
        {{{"WOW_BG", "1"}}, true, false},
        {{{"WOW_BG", ""}}, true, false},
        {{{"WOW_BG", "false"}}, true, false},
        {{{"WOW_BG", "0"}, {"WOW_WORLDVIEW_CHECK", "1"}}, false, false},
        {{{"WOW_BG", "\xff"}, {"WOW_PROBE", "1"}}, true, true},  // not text: the names decide
        {{{"WOW_WORLDVIEW_CHECK", "1"}}, true, true},
        {{{"WOW_WORLDVIEW_CHECK", "1"}, {"WOW_WORLDVIEW_SHOT", "1"}}, true, false},
        {{{"WOW_CAPTURE_UI", "x"}}, true, false},
        {{{"WOW_CAPTUR", "x"}}, false, false},
        {{{"WOW_LIVE_FPSX", "1"}}, true, true},
        {{{"WOW_LIVE_SHOT", "1"}}, true, false},
        {{{"WOW_PROBEZ", ""}}, true, true},
        {{{"WOW_UNATTENDED", "0"}, {"HOME", "/h"}}, true, true},
        {{{"WOW_UNATTENDED", "0"}, {"WOW_PICK", "1"}}, true, false},
    };
    for (const auto& c : cases) {
        engine::env::ScopedEnv env(c.env);
        std::string label;
        for (auto& [k, v] : c.env) label += k + "=" + v + " ";
        EXPECT_EQ(quarnel_world::bgwin::background_run(), c.background) << label;
        EXPECT_EQ(quarnel_world::bgwin::no_pixel_run(), c.no_pixels) << label;
    }
}

}  // namespace
