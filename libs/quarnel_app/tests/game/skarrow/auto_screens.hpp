// What the auto-play runs of the whole program share: the wait for a child process with a
// deadline.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace quarnel_app::skarrow::auto_testing {

// Waits for the child until `done` holds, it ends, or `seconds` pass; then ends it by its pid if it
// still runs. Its exit status, or none when it had to be ended.
template <class Done>
std::optional<int> wait_for(pid_t pid, Done done, double seconds) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int st = 0;
    while (std::chrono::steady_clock::now() < give_up) {
        if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        if (done()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGTERM);
    const auto hard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < hard) {
        if (::waitpid(pid, &st, WNOHANG) == pid) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    return std::nullopt;
}

}  // namespace quarnel_app::skarrow::auto_testing
