/*
 * Crashes a forked child process in different ways and checks, from the parent, what the crash
 * hook left on disk. crash_in_child forks, installs the hook over a temporary home folder, runs
 * the given crash and returns the wait status; reports and lines_of then read the Diagnostics
 * folder, and expect_report compares one report line by line. The child shares nothing with the
 * parent afterwards except files and that status, so the expectations stand in the parent. The
 * last test needs no child, since it formats a report head directly.
 */
#include "quarnel_app/crash.hpp"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace crash_test_file {

namespace {

using quarnel_app_test::slurp;
using quarnel_app_test::TempDir;
namespace fs = std::filesystem;

quarnel_world::build_id::BuildId build() {
    return {"0.0.1", "v0.0.1-0-gabcdef1", std::string(40, 'f'), "abcdef1", "2026-12-04", "release", "", false};
}

// Runs `crash` in a child process with the hook installed over `home` (in a capture run there is
// no per-user folder); returns the child's wait status.
// The child's standard error goes to `stderr_to` (else nowhere, to keep the test's output readable).
int crash_in_child(const fs::path& home, std::function<void()> crash, bool capture = false,
                   const fs::path& stderr_to = "/dev/null") {
    // Flushed before the fork, because the child gets a copy of every stdio buffer and unwritten
    // text could come out twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QUARNEL_HOME", home.c_str(), 1);
        // Set or cleared explicitly, so a value inherited from the shell running the tests cannot
        // change the outcome.
        if (capture) ::setenv("QUARNEL_CAPTURE", "1", 1);
        else ::unsetenv("QUARNEL_CAPTURE");
        ::close(STDERR_FILENO);
        ::open(stderr_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The fork copies the parent's recent log lines too; without this the log tail of a report
        // would also hold lines from earlier tests.
        engine::log::clear_recent();
        engine::log::set_console(false);
        quarnel_app::crash::install(build());
        // Nothing of the test framework may catch what the crash throws.
        [&crash]() noexcept { crash(); }();
        ::_exit(0);
    }
    // A normal return of the crash ends in _exit(0), which the caller sees as no signal; _exit
    // also skips the exit handlers copied from the parent.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::vector<fs::path> reports(const fs::path& home) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error code overload a missing folder gives an empty range instead of throwing, so
    // "no Diagnostics folder" reads as no reports.
    for (auto& e : fs::directory_iterator(home / "Diagnostics", ec)) out.push_back(e.path());
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Takes only text closed by a newline: "a\n\nb" gives "a" and "", and the unfinished "b" is
    // dropped.
    for (size_t i; (i = text.find('\n', start)) != std::string::npos; start = i + 1) out.push_back(text.substr(start, i - start));
    return out;
}

// Requires exactly one report in `home`. `at_prefix` is only a prefix, so an empty one accepts any
// place, and `log_tail` must be the whole tail, oldest first.
void expect_report(const fs::path& home, const std::string& thread, const std::string& at_prefix,
                   const std::string& panic, const std::vector<std::string>& log_tail) {
    auto files = reports(home);
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(name.starts_with("crash-") && name.ends_with(".txt")) << name;
    const std::string text = slurp(files[0]);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    auto l = lines_of(text);
    ASSERT_GE(l.size(), 10u);
    EXPECT_EQ(l[0], "quarnel crash report");
    EXPECT_EQ(l[1], "build:     0.0.1 \u00b7 abcdef1 \u00b7 2026-12-04 \u00b7 release (sha " + std::string(40, 'f') + ")");
    // Cuts "crash-" (6) and ".txt" (4) off the name, leaving the seconds. The time line is
    // compared without their last digit: crash-1700000005.txt asks for a time starting with
    // 170000000.
    const std::string secs = name.substr(6, name.size() - 10);
    EXPECT_TRUE(l[2].starts_with("time:      " + secs.substr(0, secs.size() - 1))) << l[2];
    EXPECT_TRUE(l[2].ends_with(" s after launch")) << l[2];
    EXPECT_EQ(l[3], "platform:  linux x86_64");
    EXPECT_EQ(l[4], "thread:    " + thread);
    EXPECT_TRUE(l[5].starts_with("at:        " + at_prefix)) << l[5];
    EXPECT_EQ(l[6], "panic:     " + panic);
    EXPECT_EQ(l[7], "");
    EXPECT_EQ(l[8], "backtrace:");
    // The number of backtrace lines varies, so the log heading is searched for from the line after
    // "backtrace:".
    size_t heading = 9;
    while (heading < l.size() && !l[heading].starts_with("last ")) ++heading;
    ASSERT_LT(heading, l.size());
    EXPECT_GT(heading, 9u);  // some frames
    EXPECT_EQ(l[heading], "last " + std::to_string(log_tail.size()) + " log lines (oldest first):");
    ASSERT_EQ(l.size() - heading - 1, log_tail.size());
    // Only the end of a log line is compared; whatever the logger puts before the level is left
    // open.
    for (size_t i = 0; i < log_tail.size(); ++i) EXPECT_TRUE(l[heading + 1 + i].ends_with(log_tail[i])) << l[heading + 1 + i];
}

TEST(CrashHook, UncaughtExceptionWritesOneReportAndEndsAbnormally) {
    TempDir dir;
    const auto home = dir.path() / "not" / "yet";  // created by the hook
    const int status = crash_in_child(home, [] {
        engine::log::info("one");
        engine::log::warn("two");
        throw std::runtime_error("it broke");
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    // The exception carries no source place, hence "<unknown>", while its what() text becomes the
    // panic line.
    expect_report(home, "main", "<unknown>", "it broke", {"INFO  quarnel_app::tests::crash_test: one", "WARN  quarnel_app::tests::crash_test: two"});
}

TEST(CrashHook, FatalErrorOnAnUnnamedThreadNamesItsPlace) {
    TempDir dir;
    crash_in_child(dir.path(), [] {
        std::thread([] { engine::fatal("invariant gone"); }).join();
    });
    expect_report(dir.path(), "<unnamed>", "", "invariant gone", {});
    const std::string at = lines_of(slurp(reports(dir.path())[0]))[5];
    EXPECT_NE(at.find("crash_test.cpp:"), std::string::npos) << at;
}

TEST(CrashHook, FatalSignalOnANamedThreadAndASecondCrashWritesNothingMore) {
    TempDir dir;
    const int status = crash_in_child(dir.path(), [] {
        std::thread([] {
            // Linux limits a thread name to 15 characters plus the terminator, so the name must
            // stay short.
            pthread_setname_np(pthread_self(), "io-3");
            engine::log::error("before the fall");
            ::raise(SIGSEGV);
        }).join();
        throw 42;  // not reached: the signal ends the process
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    expect_report(dir.path(), "io-3", "<unknown>", "fatal signal 11 (SIGSEGV)", {"ERROR quarnel_app::tests::crash_test: before the fall"});
}

TEST(CrashHook, NonTextPayload) {
    TempDir dir;
    crash_in_child(dir.path(), [] { throw 42; });
    expect_report(dir.path(), "main", "<unknown>", "<non-string panic payload>", {});
}

TEST(CrashHook, TwoThreadsCrashingAtOnceWriteOneReport) {
    TempDir dir;
    crash_in_child(dir.path(), [] {
        std::atomic<int> ready{0};
        auto crash = [&ready](const char* what) {
            ++ready;
            // Each thread spins until both have arrived, so the two fatal calls start as close
            // together as possible. Either message may win, but only one file may exist.
            while (ready.load() < 2) {
            }
            engine::fatal(what);
        };
        std::thread a(crash, "first"), b(crash, "second");
        a.join();
        b.join();
    });
    ASSERT_EQ(reports(dir.path()).size(), 1u);
    const std::string panic = lines_of(slurp(reports(dir.path())[0]))[6];
    EXPECT_TRUE(panic == "panic:     first" || panic == "panic:     second") << panic;
}

// The line that sends the user to the report is printed only when every byte of it went out: a
// report on a device that refuses writes (each second's file name there is /dev/full) prints none.
TEST(CrashHook, AReportThatCannotBeWrittenIsNotAnnounced) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        TempDir dir;
        const fs::path folder = dir.path() / "Diagnostics";
        if (refused) {
            fs::create_directories(folder);
            const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
            // The child picks its file name from the clock a little later than `now`, so a range
            // of seconds is covered. Opening /dev/full works, but writes to it fail with "no space
            // left".
            for (long long t = now - 2; t <= now + 30; ++t)
                fs::create_symlink("/dev/full", folder / ("crash-" + std::to_string(t) + ".txt"));
        }
        const fs::path err = dir.path() / "stderr.txt";
        crash_in_child(dir.path(), [] { throw std::runtime_error("x"); }, false, err);
        const std::string printed = slurp(err);
        EXPECT_EQ(printed.find("crash report written to ") != std::string::npos, !refused) << printed;
    }
}

TEST(CrashHook, NoHomeFolderMeansNoReport) {
    TempDir dir;
    // QUARNEL_HOME is still set here; the capture flag alone must suppress the report.
    crash_in_child(dir.path(), [] { throw std::runtime_error("x"); }, true);
    EXPECT_TRUE(reports(dir.path()).empty());
}

TEST(CrashHook, HeadFormatsBothSecondCounts) {
    // The negative unix time is printed as 0 and 12.34 is cut to one decimal, 12.3. The head ends
    // with an empty line, which the backtrace follows.
    quarnel_app::crash::Facts f{"s", "c", -5, 12.34, "<unnamed>", "a.cpp:1:2", "m"};
    EXPECT_EQ(quarnel_app::crash::report_head(f),
              "quarnel crash report\nbuild:     s (sha c)\ntime:      0 unix, 12.3 s after launch\nplatform:  linux "
              "x86_64\nthread:    <unnamed>\nat:        a.cpp:1:2\npanic:     m\n\n");
}

}  // namespace
}  // namespace crash_test_file
