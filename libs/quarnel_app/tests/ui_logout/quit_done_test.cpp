// Quitting end to end: the whole client over the generated fixture installation and a per-user
// folder whose AddOns folder holds FixtureQuit, a quit button and a logout countdown.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann. A
// click on the addon's button calls Quit: the world server hears the logout request and answers
// that the logout is accepted, with the countdown of a player out of an inn. The interface hears
// "PLAYER_QUITING" and the addon's countdown runs down with the frames. When the server then
// confirms the logout, the client leaves with a success status, and the connection ends.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "tests/fixtures/installation/quit_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_logout::quit_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace scene = quarnel_app::testing::addon_scene;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;

constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

constexpr uint16_t kLogoutRequest = 0x04B;   // CMSG_LOGOUT_REQUEST
constexpr uint16_t kLogoutResponse = 0x04C;  // SMSG_LOGOUT_RESPONSE: reason, instant
constexpr uint16_t kLogoutComplete = 0x04D;  // SMSG_LOGOUT_COMPLETE

// The world server after the login: Ann; the answer to her name query; the acceptance of every
// logout request, counted.
struct QuitWorld {
    int logout_requests = 0;  // under the link's lock

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!scene::enter_as_own_character(s, link, {kAnnX, kAnnY, kAnnZ})) return false;
        const scene::QueryAnswers answers{.self = fx::NameAnswer{.guid = kMe, .name = "Ann"}, .creature = {}, .item = {}};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            if (answers.answer(s, op, body)) return;
            if (op != kLogoutRequest) return;
            ++logout_requests;
            s.send(kLogoutResponse, fx::Out{}.u32(0).u8(0).bytes);
        });
        return true;
    }
};

TEST(QuitDone, QuitCountsDownAndTheClientLeavesWithSuccessOnTheServersConfirmation) {
    QuitWorld world_side;
    scene::AddonClient c({.tag = "quit-done",
                          .write_home = [](const fs::path& home) { return inst::write_quit_addon(home / "AddOns"); },
                          .world_side = [&world_side](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kQuitAddon})) FAIL() << *failed;
    const auto heard = [&] { return c.eval("return FixtureQuit_Heard()"); };
    const auto left = [&] { return std::strtod(c.eval("return FixtureQuit_Left()").c_str(), nullptr); };
    const auto requests = [&] {
        std::lock_guard lock(c.servers.link.mutex);
        return world_side.logout_requests;
    };
    ASSERT_EQ(c.eval("return FixtureQuit_Left()"), "none");
    ASSERT_EQ(c.app.exit_status(), std::nullopt) << "the client left before the quit";

    // The click on the button calls Quit; the server accepts; the interface counts down.
    ASSERT_TRUE(scene::click_frame(c, "local x, y = FixtureQuitButton:GetCenter(); return x .. ' ' .. y"))
        << "the quit button has no place";
    ASSERT_TRUE(c.frames_until([&] { return heard() == "PLAYER_QUITING"; }, 20s)) << "heard: " << heard();
    EXPECT_EQ(requests(), 1);
    const double started = left();
    EXPECT_GT(started, inst::kQuitCountdownSecs - 1.0);
    c.frames(20);
    const double later = left();
    EXPECT_LT(later, started) << "the countdown stands still";
    EXPECT_GT(later, 0.0);
    EXPECT_EQ(c.eval("return FixtureQuitCountdownText:GetText()"), fmt::format("Quitting in {}", int(std::ceil(later))));
    const auto* awaited = c.w().res<LogoutState>();
    ASSERT_NE(awaited, nullptr);
    EXPECT_TRUE(awaited->awaiting_response && awaited->quitting);
    EXPECT_EQ(c.app.exit_status(), std::nullopt) << "the client left before the server's confirmation";

    // A second click while the quit is awaited asks nothing more of the server.
    ASSERT_TRUE(scene::click_frame(c, "local x, y = FixtureQuitButton:GetCenter(); return x .. ' ' .. y"));
    c.frames(5);
    EXPECT_EQ(requests(), 1);

    EXPECT_EQ(heard(), "PLAYER_QUITING") << "nothing else was told";
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});

    // The server confirms (and the session ends with it): the client leaves, with success.
    c.servers.link.send(kLogoutComplete, {});
    std::optional<int> status;
    ASSERT_TRUE(c.frames_until([&] {
        if (!status) status = c.app.exit_status();  // the status is handed over once
        return status.has_value();
    }, 20s))
        << "the client never left";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace quarnel_app::ui_logout::quit_done_test
