// Runs a piece of a test in a forked child and hands back the text it wrote. The seating fills
// per-process game-data caches once; tests that must see them empty or filled by a given
// installation run in a child, so no other test of the process finds them changed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace harness_test {

// `facts` runs in a child with QUARNEL_DATA set to `data`; its text comes back, or "the child did
// not exit" when the child died.
inline std::string child_facts(const std::string& data, const std::function<std::string()>& facts) {
    static int serial = 0;
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("quarnel-child-facts-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QUARNEL_DATA", data.c_str(), 1);
        std::ofstream(out) << facts();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return WIFEXITED(status) ? text.str() : "the child did not exit";
}

}  // namespace harness_test
