// What the tests of the unattended drivers share: a logon server on loopback that admits "acc" with
// "pw" (a wrong password is refused as a real server refuses it) and lists the realm Test, which
// answers every realm-list refresh; a world server for Test that serves Ann's character list to
// each connection; and the online client run as a child process against them, with the
// environment a script would give it, until it exits.
#pragma once

#if defined(QUARNEL_QUARNEL_EXE)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"

extern char** environ;

namespace client_run {

struct Servers {
    using Peer = quarnel_protocol::testing::Peer;
    static constexpr std::chrono::seconds kLifetime{60};
    std::promise<quarnel_srp::SessionKey> key_promise;
    std::shared_future<quarnel_srp::SessionKey> key = key_promise.get_future().share();
    std::once_flag key_set;
    std::atomic<int> lists{0};  // character lists the world server sent
    quarnel_protocol::testing::FakeLogonServer world{
        [this](std::unique_ptr<Peer>& peer, int) {
            quarnel_protocol::testing::WorldPeer s{*peer, key.get(), {}, {}};
            if (!s.handshake() || !s.expect(0x037)) return true;
            s.send(0x03B, quarnel_fixtures::world::char_enum({{.guid = 0x10, .name = "Ann", .race = 2}}));
            ++lists;
            // Held until the client leaves it: another realm pick, or the end of the run.
            while (s.read().first != 0xFFFF) {
            }
            return true;
        },
        false, kLifetime};
    quarnel_protocol::testing::FakeLogonServer logon{
        [this](std::unique_ptr<Peer>& peer, int) {
            quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
            account.refuse_wrong_proof = true;
            const std::vector<quarnel_fixtures::RealmFields> realms = {
                {0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}};
            const bool ok = account.serve(*peer, realms);
            if (ok) std::call_once(key_set, [&] { key_promise.set_value(account.key); });
            // Every refresh gets the list again, while the client keeps the connection.
            while (ok && peer->read(5) && peer->write(quarnel_fixtures::realm_list_reply(realms))) {
            }
            return true;
        },
        false, kLifetime};
};

struct Exited {
    int status = -1;  // the exit code; 128 + the signal when one ended it
    std::string err;  // what it wrote to standard error
    bool timed_out = false;
};

// Runs the online client with the process environment less every QUARNEL_… variable, plus
// SDL's off-screen video and dummy audio, a fresh per-user folder, an empty data folder and `vars`; kills it
// when it has not exited within `limit`.
inline Exited run_client(const std::vector<std::pair<std::string, std::string>>& vars, std::chrono::seconds limit) {
    quarnel_app_test::TempDir home, data, io;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("QUARNEL_") && !entry.starts_with("SDL_")) env.emplace_back(entry);
    }
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("QUARNEL_HOME=" + home.str());
    env.push_back("QUARNEL_DATA=" + data.str());
    for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string err = (io.path() / "err").string();
    const char* exe = QUARNEL_QUARNEL_EXE;
    char* const argv[] = {const_cast<char*>(exe), nullptr};

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        ::execve(exe, argv, envp.data());
        ::_exit(127);
    }
    Exited out;
    int st = 0;
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            out.timed_out = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    out.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    out.err = quarnel_app_test::slurp(err);
    return out;
}

}  // namespace client_run

#endif
