// `kelvane` itself plays the arena unattended: started with QUARNEL_SKARROW_AUTO=mage:late, a
// screenshot folder, a per-user folder of its own and fixed 100 ms frames over the fixture
// installation, it starts a run, plays the late game to the fifteen-minute victory, captures the
// results and writes the progress file; the test ends it by its pid once "over.png" is there.
#if defined(QUARNEL_KELVANE_EXE)

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/game/skarrow/auto_screens.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::skarrow {
namespace {

namespace fs = std::filesystem;
using quarnel_app_test::slurp;
using quarnel_app_test::TempDir;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(SkarrowAutoProgram, KelvanePlaysAMageLateToVictoryAndRecordsIt) {
    auto data = quarnel_fixtures::installation::write_temp_installation("quarnel-auto-program");
    ASSERT_TRUE(data) << data.error().to_string();
    TempDir home, io;
    const fs::path shots = io.path() / "shots", err = io.path() / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        ::setenv("QUARNEL_HOME", home.str().c_str(), 1);
        ::setenv("QUARNEL_DATA", data->c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("QUARNEL_SKARROW_AUTO", "mage:late", 1);
        ::setenv("QUARNEL_SKARROW_SHOTS", shots.c_str(), 1);
        ::setenv("QUARNEL_WIN", "320x180", 1);
        ::setenv("QUARNEL_NOVSYNC", "1", 1);
        ::setenv("QUARNEL_FIXED_DT", "100,0", 1);
        ::execl(QUARNEL_KELVANE_EXE, QUARNEL_KELVANE_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto over = shots / "over.png";
    // Fifteen minutes of play in frames of 100 ms, with some thirty level-ups on top.
    const auto status = auto_testing::wait_for(pid, [&] { return fs::exists(over); }, 480.0);
    const std::string log = slurp(err);
    ASSERT_TRUE(fs::exists(over)) << "ended with " << (status ? std::to_string(*status) : "no status") << "\n" << log;
    EXPECT_FALSE(status) << "the program ended by itself\n" << log;
    EXPECT_TRUE(fs::exists(shots / "menu.png"));
    EXPECT_NE(log.find("skarrow auto: run begins as Mage at The Barrens"), std::string::npos) << log;

    // The victory on The Barrens at Normal: the header, the cell line and the tasks it did.
    const auto lines = lines_of(slurp(home.path() / "skarrow-progress.txt"));
    ASSERT_GE(lines.size(), 3u) << log;
    EXPECT_EQ(lines[0], "skarrow-progress 1");
    EXPECT_EQ(lines[1], "1 1 900 The Barrens Normal");
    EXPECT_TRUE(lines[2].starts_with("done ")) << lines[2];
    EXPECT_NE((lines[2] + " ").find(" five "), std::string::npos) << lines[2];
    EXPECT_NE((lines[2] + " ").find(" ten "), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace quarnel_app::skarrow

#endif
