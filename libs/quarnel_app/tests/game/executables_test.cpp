// Both programs start, open their window (off screen), mount the data folder QUARNEL_DATA names and
// end with the main loop's status when asked to quit.
#if defined(QUARNEL_KELVANE_EXE) && defined(QUARNEL_QUARNEL_EXE)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_executables_test_file {

namespace {

using quarnel_app_test::slurp;
using quarnel_app_test::TempDir;

struct Exited {
    int status = -1;
    std::string err;
};

// Starts the program, waits until its start banner is logged, asks it to quit as the desktop
// would (the terminate signal becomes a quit request) and collects its status.
Exited start_and_quit(const char* exe, const std::string& home, const std::string& data) {
    TempDir io;
    const auto err = io.path() / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        ::setenv("QUARNEL_HOME", home.c_str(), 1);
        ::setenv("QUARNEL_DATA", data.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::execl(exe, exe, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (slurp(err).find("quarnel build ") == std::string::npos && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGTERM);
    int st = 0;
    ::waitpid(pid, &st, 0);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), slurp(err)};
}

TEST(Executables, BothStartWithTheDataFolderAndExitWithTheLoopsStatus) {
    quarnel_fixtures::MemoryChain data;
    data.archive("dbc.MPQ", {{"DBFilesClient\\Map.dbc", quarnel_fixtures::text_bytes("map")}});
    data.archive("patch.MPQ", {{"Interface\\x.txt", quarnel_fixtures::text_bytes("x")}});
    for (const char* exe : {QUARNEL_KELVANE_EXE, QUARNEL_QUARNEL_EXE}) {
        TempDir home;
        auto r = start_and_quit(exe, home.str(), data.folder().string());
        EXPECT_EQ(r.status, 0) << exe << "\n" << r.err;
        EXPECT_EQ(r.err.find("no game install found"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("mpq:// source unavailable"), std::string::npos) << r.err;
        // The window module's own lines, not texts that merely end in "window" ("no talent window: ").
        EXPECT_EQ(r.err.find(" WARN window: "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("ERROR window: "), std::string::npos) << r.err;
    }
}

TEST(Executables, WithoutArchivesTheProgramStillRuns) {
    TempDir home, empty;
    auto r = start_and_quit(QUARNEL_KELVANE_EXE, home.str(), empty.str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("quarnel-assets: mpq:// source unavailable ("), std::string::npos) << r.err;
}

}  // namespace

#endif
}  // namespace game_executables_test_file
