// The auto-play driver through the arena's whole start-up, in a child of the test on the headless
// driver: an idle Priest (the class that falls soonest, in about eighty seconds of play) over the
// fixture installation, with a fixed seed, frames of 1/60 s and one scripted find, plays to its
// death; its named screenshots of the menu, the loadout, the second level-up and the results match
// the golden pictures within the viewer's tolerance. The level-up and the results count their waits
// from the driver's last reset, so those two are taken in their phase's first frame.
//
// To take new golden pictures, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/skarrow_auto_*.png and commit them.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "quarnel_app/lib.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/game/skarrow/auto_screens.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::skarrow {
namespace {

namespace fs = std::filesystem;
namespace golden = quarnel_app::testing::golden;
using quarnel_app_test::slurp;
using quarnel_app_test::TempDir;

constexpr std::uint64_t kSeed = 0x5EED5EED5EED5EEDull;

BuildId build() { return {"0.0.1", "v0.0.1-0-gabcdef1", std::string(40, 'a'), "abcdef1", "2026-12-04", "release", "", false}; }

// Runs the arena in a forked child with `vars`, the fixed seed and frames of 1/60 s until the
// results are captured; the child's log.
std::string play_in_child(const golden::EnvVars& vars, const fs::path& shots, const fs::path& log) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::env::ScopedEnv env(vars);
        const fs::path over = shots / "over.png";
        auto extra = [over](engine::App& app) {
            app.insert_resource(Rng{kSeed});
            app.insert_resource(engine::TimeUpdateStrategy::manual_duration(engine::Duration(16'666'667)));
            app.add_systems(engine::Update, engine::system("auto_screens_test::leave", [over](engine::MessageWriter<engine::AppExit> exit) {
                                if (fs::exists(over)) exit.write(engine::AppExit::success());
                            }));
        };
        const int status = run_skarrow(build(), extra);
        std::fflush(nullptr);
        ::_exit(status);
    }
    const auto status = auto_testing::wait_for(pid, [] { return false; }, 900.0);
    std::string text = slurp(log);
    if (!status) text += "\n(ended by the test: no results within the time allowed)";
    return text;
}

TEST(SkarrowAutoScreens, AnIdlePriestPlaysToDeathAndItsScreensMatchTheGoldens) {
    const bool update = golden::update_requested();
    auto data = quarnel_fixtures::installation::write_temp_installation("quarnel-auto-screens");
    ASSERT_TRUE(data) << data.error().to_string();
    TempDir home, io;
    const fs::path shots = io.path() / "shots";
    golden::EnvVars vars{{"QUARNEL_DATA", data->string()},     {"QUARNEL_HOME", home.str()},
                         {"QUARNEL_WIN", "320x180"},           {"QUARNEL_NOVSYNC", "1"},
                         {"QUARNEL_CLOCK", "720"},             {"QUARNEL_NO_PARTICLES", "1"},
                         {"QUARNEL_CAPTURE", "1"},             {"QUARNEL_SKARROW_AUTO", "priest:idle"},
                         {"QUARNEL_SKARROW_FIND", "flatwood_club"}, {"QUARNEL_SKARROW_SHOTS", shots.string()}};
    for (auto& v : golden::gpu_passthrough()) vars.push_back(std::move(v));
    const std::string log = play_in_child(vars, shots, io.path() / "log");
    if (!fs::exists(shots / "menu.png") && log.find("no GL") != std::string::npos) QUARNEL_NO_GPU(log);
    for (const char* name : {"menu", "loadout", "levelup-2", "over"}) {
        const auto shot = golden::read_png(shots / (std::string(name) + ".png"));
        ASSERT_TRUE(shot) << name << " was not captured\n" << log;
        golden::match_golden(*shot, std::string("skarrow_auto_") + name + "_320x180.png", update);
    }
    EXPECT_NE(log.find("skarrow auto: run begins as Priest at The Barrens"), std::string::npos) << log;
}

}  // namespace
}  // namespace quarnel_app::skarrow
