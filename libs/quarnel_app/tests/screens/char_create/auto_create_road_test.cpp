// The online client as a process, driven by its creation instruments against a logon and a world
// server on loopback: logged in through the environment's account, it finds an empty character
// list, moves on to character creation by itself and sends the create request for the name it was
// given, which the world server receives; the server's success brings the client back for the list
// that holds the new character.
#if defined(QUARNEL_QUARNEL_EXE)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"

namespace screens_char_create_auto_create_road_test_file {

namespace {

using namespace std::chrono_literals;
using quarnel_app_test::slurp;
using quarnel_app_test::TempDir;
using Bytes = std::vector<uint8_t>;

namespace fx = quarnel_fixtures::world;

// The first create request the world server read, and whether the client then asked for the list
// again.
struct Recorded {
    std::mutex mutex;
    std::optional<Bytes> create;
    bool listed_again = false;
};

// Starts the client with `vars` set (and its errors in `err`), waits until `done` holds or the time
// is up, then asks it to quit and returns its status.
template <class F>
int run_client(const std::vector<std::pair<std::string, std::string>>& vars, const std::filesystem::path& err, F done) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        for (const auto& [name, value] : vars) ::setenv(name.c_str(), value.c_str(), 1);
        ::execl(QUARNEL_QUARNEL_EXE, QUARNEL_QUARNEL_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + 45s;
    int status = 0;
    bool exited = false;
    while (!done() && std::chrono::steady_clock::now() < give_up) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    if (!exited) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(CreateRunRoad, TheClientSendsTheCreateRequestForTheGivenName) {
    Recorded recorded;
    road_test::LoopbackServers servers([&](quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        if (!s.handshake() || !s.expect(fx::kCharEnumRequestOpcode)) return false;
        s.send(fx::kCharEnumOpcode, fx::char_enum({}));
        // The request comes about nine seconds later; each read gives up after five quiet seconds,
        // so the server reads again until its own time is up.
        const auto give_up = std::chrono::steady_clock::now() + 40s;
        std::optional<Bytes> create;
        while (!create && std::chrono::steady_clock::now() < give_up) {
            create = s.expect(fx::kCharCreateOpcode);
            if (!create) std::this_thread::sleep_for(10ms);
        }
        if (!create) return false;
        s.send(fx::kCharCreateResultOpcode, fx::char_action_result(fx::kCreateSuccess));
        const bool again = s.expect(fx::kCharEnumRequestOpcode).has_value();
        if (again) s.send(fx::kCharEnumOpcode, fx::char_enum({{.guid = 0x100, .name = "Zed", .race = 2, .class_ = 3}}));
        std::lock_guard lock(recorded.mutex);
        recorded.create = std::move(create);
        recorded.listed_again = again;
        return false;
    });
    TempDir home, data, io;
    const auto err = io.path() / "err";
    const int status = run_client(
        {{"QUARNEL_HOME", home.str()},
         {"QUARNEL_DATA", data.str()},
         {"SDL_VIDEODRIVER", "offscreen"},
         {"QUARNEL_HOST", fmt::format("127.0.0.1:{}", servers.logon.port())},
         {"QUARNEL_USER", "acc"},
         {"QUARNEL_PASS", "pw"},
         {"QUARNEL_REALM", "Test"},
         {"QUARNEL_CHARCREATE_SHOT", "1"},
         {"QUARNEL_CHARCREATE_PICK", "2,1,3"},
         {"QUARNEL_CHARCREATE_NAME", "Zed"}},
        err, [&] {
            std::lock_guard lock(recorded.mutex);
            return recorded.create.has_value();
        });
    servers.world.join();
    const std::string log = slurp(err);
    EXPECT_EQ(status, 0) << log;
    std::lock_guard lock(recorded.mutex);
    ASSERT_TRUE(recorded.create) << log;
    // Without an installation there is no catalog: every class is open to the Orc, every look count
    // is 1.
    EXPECT_EQ(fx::parse_char_create(*recorded.create),
              (fx::CharCreateFields{.name = "Zed", .race = 2, .class_ = 3, .gender = 1, .look = {}, .outfit = 0}))
        << log;
    EXPECT_TRUE(recorded.listed_again) << log;
    EXPECT_NE(log.find("char create: auto-create fired for \"Zed\""), std::string::npos) << log;
}

}  // namespace

#endif
}  // namespace screens_char_create_auto_create_road_test_file
