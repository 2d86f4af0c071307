/*
 * Checks how environment variables decide whether a run opens in the background and whether it
 * produces no pixels, and that the plug-in logs the background case. The first test feeds a table
 * of environments to both decisions; the second builds the plug-in twice and counts the captured
 * lines.
 */
#include "quarnel_world/bgwin.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "quarnel_world/build_id.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

TEST(BackgroundRun, DecidedByQuarnelBgThenByInstrumentedNames) {
    struct Case {
        Vars env;
        bool background, no_pixels;
    };
    // Any readable QUARNEL_BG value settles the first answer, and only "0" means no: empty and
    // "false" still mean background. Without it, instrumented names decide by presence, so
    // QUARNEL_UNATTENDED counts even at "0". A shot, capture or pick name beside them keeps the
    // run in the background but makes no_pixels false.
    const Case cases[] = {
        {{}, false, false},
        {{{"QUARNEL_BG", "1"}}, true, false},
        {{{"QUARNEL_BG", ""}}, true, false},
        {{{"QUARNEL_BG", "false"}}, true, false},
        {{{"QUARNEL_BG", "0"}, {"QUARNEL_WORLDVIEW_CHECK", "1"}}, false, false},
        {{{"QUARNEL_BG", "\xff"}, {"QUARNEL_PROBE", "1"}}, true, true},  // not text: the names decide
        {{{"QUARNEL_WORLDVIEW_CHECK", "1"}}, true, true},
        {{{"QUARNEL_WORLDVIEW_CHECK", "1"}, {"QUARNEL_WORLDVIEW_SHOT", "1"}}, true, false},
        {{{"QUARNEL_CAPTURE_UI", "x"}}, true, false},
        {{{"QUARNEL_CAPTUR", "x"}}, false, false},
        {{{"QUARNEL_LIVE_FPSX", "1"}}, true, true},
        {{{"QUARNEL_LIVE_SHOT", "1"}}, true, false},
        {{{"QUARNEL_PROBEZ", ""}}, true, true},
        {{{"QUARNEL_UNATTENDED", "0"}, {"HOME", "/h"}}, true, true},
        {{{"QUARNEL_UNATTENDED", "0"}, {"QUARNEL_PICK", "1"}}, true, false},
    };
    // The label carries the variables into the failure message, since the table rows have no
    // names.
    for (const auto& c : cases) {
        engine::env::ScopedEnv env(c.env);
        std::string label;
        for (auto& [k, v] : c.env) label += k + "=" + v + " ";
        EXPECT_EQ(quarnel_world::bgwin::background_run(), c.background) << label;
        EXPECT_EQ(quarnel_world::bgwin::no_pixel_run(), c.no_pixels) << label;
    }
}

// The plug-in says an instrumented run opens behind the user's work, under the module's target.
TEST(BackgroundRun, ThePlugInSaysSoUnderItsTarget) {
    const quarnel_fixtures::TargetLines lines("quarnel_world::bgwin", engine::log::Level::Info);
    {
        engine::env::ScopedEnv env(Vars{{"QUARNEL_WORLDVIEW_CHECK", "1"}});
        engine::App app;
        quarnel_world::bgwin::BgWinPlugin{}.build(app);
    }
    EXPECT_EQ(quarnel_fixtures::log_lines_with("quarnel_world::bgwin: bgwin: instrumented run — window opens unfocused"), 1u);
    {
        engine::env::ScopedEnv env(Vars{{"QUARNEL_BG", "0"}});
        engine::App app;
        quarnel_world::bgwin::BgWinPlugin{}.build(app);
    }
    // The count is still 1 because the line from the first block remains captured; a second one
    // would mean the normal run had logged.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("bgwin:"), 1u) << "a normal run says nothing";
}

}  // namespace
