/*
 * Runs a table of environments through the run-mode decisions: whether a run is unattended, plays
 * a scenario or has a login to use, and whether a login failure ends it. Each row is put in place
 * as the environment for one pass of the loop; the decisions are then read, and the log and a
 * fresh app show the side effects. Rows don't depend on each other, because every pass sets its
 * own environment and clears the recent log lines first.
 */
#include "quarnel_app/game/run_mode.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/game/capture_mode.hpp"

namespace interface_run_mode_test_file {

namespace {

using namespace quarnel_app::run_mode;
using Vars = std::vector<std::pair<std::string, std::string>>;

TEST(RunMode, DecisionsOverTheEnvironment) {
    struct Case {
        Vars env;
        bool unattended, scenario, login, fatal;
        const char* logged;  // the start of the line logged by fatal_when_driverless, or ""
    };
    // Being set is what counts, not the value: QUARNEL_UNATTENDED at "0" still makes the run
    // unattended. The byte 0xff is not valid UTF-8, so that capture row is unattended but has no
    // scenario. A user or a password alone is no login.
    const Case cases[] = {
        {{}, false, false, false, false, ""},
        {{{"QUARNEL_UNATTENDED", "0"}}, true, false, false, true, "login: FATAL — boom; exiting"},
        {{{"QUARNEL_CAPTURE", ""}}, true, true, false, true, "login: FATAL — boom"},
        {{{"QUARNEL_CAPTURE", "\xff"}}, true, false, false, true, "login: FATAL"},
        {{{"QUARNEL_RIG", ""}, {"QUARNEL_USER", "a"}, {"QUARNEL_PASS", "b"}}, true, false, true, true, "login: FATAL"},
        {{{"QUARNEL_USER", "a"}, {"QUARNEL_PASS", ""}}, false, false, true, false, "login: boom — leaving the dialog up"},
        {{{"QUARNEL_USER", "a"}}, false, false, false, false, ""},
        {{{"QUARNEL_PASS", "b"}}, false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        engine::env::ScopedEnv env(c.env);
        // Without this, a line logged for an earlier row would break the count of exactly one
        // below.
        engine::log::clear_recent();
        EXPECT_EQ(unattended(), c.unattended);
        EXPECT_EQ(scenario_active(), c.scenario);
        EXPECT_EQ(env_login(), c.login);
        EXPECT_EQ(fatal_when_driverless("boom"), c.fatal);
        // Only a capture run (the switch set as text) carries the marker.
        engine::App app;
        mark_capture_run(app);
        EXPECT_EQ(app.world().has_resource<quarnel_app::CaptureMode>(), c.scenario);
        auto lines = engine::log::recent();
        if (*c.logged == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
    }
    EXPECT_FALSE(account_guard());
}

}  // namespace
}  // namespace interface_run_mode_test_file
