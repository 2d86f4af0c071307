/*
 * Turns failures and notices into the text shown on standard error, and runs outside programs for
 * the rest of the updater. run_tool spawns a child, waits for it and folds its end into one
 * number, leaving the caller to judge that number; only a child that cannot be started or waited
 * for comes back as an error.
 */
#include "quarnel_app/arena/skarrow/update/common.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

extern char** environ;

namespace quarnel_app::skarrow::update {

// The release signing key's public half; the private half is kept off this repository.
const PublicKey BUILT_IN_KEY = {0x69, 0xbb, 0x9d, 0x82, 0xb6, 0x6d, 0xfd, 0x73, 0xb6, 0xd9, 0x4f,
                                0x19, 0x1f, 0x55, 0x7b, 0x3d, 0x14, 0xf9, 0x17, 0x7d, 0x1a, 0xc1,
                                0x2c, 0x85, 0x35, 0xbd, 0xef, 0x7f, 0xc9, 0x43, 0xcf, 0xe9};

std::string printed(const FetchError& error) {
    switch (error.kind) {
        case FetchError::Kind::Channel: return "Channel";
        case FetchError::Kind::Name: return "Name";
        case FetchError::Kind::Status: return fmt::format("Status({})", error.status);
        case FetchError::Kind::Io: break;
    }
    return fmt::format("Io({})", quoted_text(error.text));
}

std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Only these two characters gain a backslash; a line feed or other control character
        // passes through unchanged.
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string ready_text(std::string_view version) {
    return fmt::format("{} is ready \u2014 it installs when you quit.", version);
}

void print_line(std::string_view text) {
    std::fputs(fmt::format("update: {}\n", text).c_str(), stderr);
    std::fflush(stderr);
}

std::expected<int32_t, FetchError> run_tool(const Path& program, const std::vector<std::string>& args) {
    // argv holds raw pointers into these strings, so the vector must be complete before the first
    // pointer is taken; a later insertion could move them.
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program.string());
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn (not posix_spawnp): the program is a fixed path, never looked up in PATH; a
    // program that cannot be executed fails here with its errno.
    const int rc = posix_spawn(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (rc != 0) return std::unexpected(FetchError::io(std::strerror(rc)));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A caught signal interrupts the wait without ending the child, so the wait starts again.
        if (errno != EINTR) return std::unexpected(FetchError::io(std::strerror(errno)));
    }
    // Exit 3 gives 3; death by signal 9 gives 137, the same number as a plain exit with 137.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace quarnel_app::skarrow::update
