// A GPU test without a device: skipped on a developer's machine, failed where CI or
// QUARNEL_REQUIRE_GPU asks for a device. The end-to-end case runs one GPU test of this binary in a
// child process whose video driver cannot exist, so no GL device can be made there.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"

extern char** environ;

namespace engine::gpu::testing {
namespace {

TEST(GpuRequired, CiOrTheProjectVariableAsksForADevice) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> vars;
        bool required;
    };
    const Case cases[] = {
        {{}, false},
        {{{"CI", "true"}}, true},
        {{{"CI", "1"}}, true},
        {{{"QUARNEL_REQUIRE_GPU", "1"}}, true},
        {{{"CI", ""}}, false},
        {{{"CI", "0"}}, false},
        {{{"CI", "false"}, {"QUARNEL_REQUIRE_GPU", "1"}}, true},
        {{{"QUARNEL_REQUIRE_GPU", "0"}}, false},
    };
    for (const auto& c : cases) {
        env::ScopedEnv scoped(c.vars);
        EXPECT_EQ(gpu_required(), c.required) << (c.vars.empty() ? "(none)" : c.vars[0].first + "=" + c.vars[0].second);
    }
}

struct Child {
    int status = -1;
    std::string out;
};

// Runs one test of this binary with the process environment minus the variables that decide the
// outcome, plus `extra`.
Child run_self(const std::string& filter, const std::vector<std::string>& extra) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (v.starts_with("CI=") || v.starts_with("QUARNEL_REQUIRE_GPU=") || v.starts_with("SDL_VIDEODRIVER=")) continue;
        vars.emplace_back(v);
    }
    vars.insert(vars.end(), extra.begin(), extra.end());
    char out_path[] = "/tmp/quarnel_gpu_required_XXXXXX";
    int fd = ::mkstemp(out_path);
    if (fd < 0) return {};
    std::string exe = "/proc/self/exe", arg = "--gtest_filter=" + filter;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        char* argv[] = {exe.data(), arg.data(), nullptr};
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(fd);
    int st = 0;
    ::waitpid(pid, &st, 0);
    std::ifstream in(out_path);
    std::stringstream ss;
    ss << in.rdbuf();
    ::unlink(out_path);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128, ss.str()};
}

TEST(GpuRequired, WithoutADeviceAGpuTestFailsWhenOneIsRequiredAndIsSkippedOtherwise) {
    const std::string test = "DrawTest.TriangleLandsWithTheTopLeftOrigin";
    const std::string no_driver = "SDL_VIDEODRIVER=no-such-driver";
    for (const char* ask : {"QUARNEL_REQUIRE_GPU=1", "CI=true"}) {
        Child c = run_self(test, {no_driver, ask});
        EXPECT_NE(c.status, 0) << ask << "\n" << c.out;
        EXPECT_NE(c.out.find("[  FAILED  ] " + test), std::string::npos) << ask << "\n" << c.out;
        EXPECT_NE(c.out.find("asks for one"), std::string::npos) << c.out;
    }
    Child c = run_self(test, {no_driver});
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_NE(c.out.find("[  SKIPPED ] " + test), std::string::npos) << c.out;
}

}  // namespace
}  // namespace engine::gpu::testing
