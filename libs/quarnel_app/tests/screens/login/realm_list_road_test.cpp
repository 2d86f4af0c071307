// The realm list over the login screen walked as a player walks it against the fake logon and world
// servers, in the programs' frame order: the key that closes the list is the list's alone, so the
// Escape that cancels it does not also quit the program from the login screen below; and the cancel
// ends that logon, so the form starts the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/screens/login/form.hpp"
#include "quarnel_app/tests/screens/screens_road.hpp"

namespace screens_login_realm_list_road_test_file {

namespace {

using screens_road::ClientState;
using screens_road::ScreensRoad;
namespace pl = engine::platform;

TEST(LoginRealmListRoad, TheEscapeThatCancelsTheListDoesNotQuitFromTheLoginScreen) {
    ScreensRoad road("login-road-realm-cancel", {{.guid = 0x10, .name = "Ann", .race = 2, .level = 12}});
    // The road keeps the programs' order (their recorded schedule shows the same).
    const std::vector<std::string> order = road.w.schedules().entry(engine::Update).order(road.w);
    const auto at = [&](std::string_view name) { return std::find(order.begin(), order.end(), name); };
    ASSERT_NE(at("quarnel_app::login::login_input"), order.end());
    ASSERT_LT(at("quarnel_app::realm_select::input::keys"), at("quarnel_app::login::login_input"));

    ASSERT_TRUE(road.log_on_to_realm_list());
    ASSERT_EQ(road.state(), ClientState::Login);
    road.named(pl::KeyCode::Escape, pl::NamedKey::Escape);
    EXPECT_FALSE(road.realms().is_open);
    EXPECT_FALSE(road.w.res<quarnel_app::login::QuitArm>()) << "the Escape that closed the list is the list's alone";
    EXPECT_EQ(road.state(), ClientState::Login);
}

TEST(LoginRealmListRoad, CancellingTheListEndsTheLogonSoTheFormLogsOnAgain) {
    using quarnel_app::login::LoginAction;
    ScreensRoad road("login-road-realm-relogon", {{.guid = 0x10, .name = "Ann", .race = 2, .level = 12}});
    ASSERT_TRUE(road.log_on_to_realm_list());
    road.named(pl::KeyCode::Escape, pl::NamedKey::Escape);
    ASSERT_FALSE(road.realms().is_open);
    EXPECT_FALSE(road.dialog().kind) << "the login screen stands idle again";

    // The password went with the first logon; the focus is still in its field.
    road.type("pw");
    ASSERT_TRUE(road.click<LoginAction>([](const LoginAction& a) { return a.v == LoginAction::Login; }));
    ASSERT_TRUE(road.frames_until([&] { return road.realms().is_open; })) << "the second logon reaches the realm list";
    EXPECT_EQ(road.servers.logons.load(), 2);
    EXPECT_EQ(road.state(), ClientState::Login);
}

}  // namespace
}  // namespace screens_login_realm_list_road_test_file
