// What the road tests of the character screens share: the client with its pre-game screens over the
// fixture installation, the network's threads and the input and interface plug-ins, driven as a
// player drives it (keys through the input plug-in, clicks on the laid-out glue buttons), against a
// logon server that admits "acc" with "pw" and lists two realms, Test and Other, both on the world
// server of the test (its refreshes can be slowed). Every world connection is served by a roster server: the first connection by
// `first`, every later one by `later`; after a character login `in_world` serves the world.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/screens/char_create/plugin.hpp"
#include "quarnel_app/screens/char_select/plugin.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/login/form.hpp"
#include "quarnel_app/screens/login/plugin.hpp"
#include "quarnel_app/screens/realm_select/plugin.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "tests/fixtures/logon_packets.hpp"

namespace screens_road {

namespace pl = engine::platform;
using quarnel_app::char_select::ClientState;
using quarnel_protocol::testing::Peer;
using quarnel_protocol::testing::RosterServer;
using quarnel_protocol::testing::WorldPeer;

// The logon and world servers. The logon connection stays open and answers every refresh of the
// realm list, and a later logon is served as the first was; the world server takes one connection
// after another.
struct ScreenServers {
    std::promise<quarnel_srp::SessionKey> key_promise;
    std::shared_future<quarnel_srp::SessionKey> key = key_promise.get_future().share();
    quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
    RosterServer first, later;
    std::function<void(WorldPeer&)> in_world;
    std::atomic<int> connections{0};
    // How long the logon server takes over each refresh of the realm list, and how many it answered.
    std::atomic<int> refresh_delay_ms{0};
    std::atomic<int> refreshes{0};
    // Logons that got the realm list; the world server knows only the first one's session key.
    std::atomic<int> logons{0};
    quarnel_protocol::testing::FakeLogonServer world{[this](std::unique_ptr<Peer>& peer, int index) {
        connections = index + 1;
        WorldPeer s{*peer, key.get(), {}, {}};
        if ((index == 0 ? first : later).serve(s) && in_world) in_world(s);
        return true;
    }};
    quarnel_protocol::testing::FakeLogonServer logon{[this](std::unique_ptr<Peer>& peer, int index) {
        const std::vector<quarnel_fixtures::RealmFields> realms = {
            {0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 2, 1, 1},
            {0, 0, "Other", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 0, 1, 2}};
        const bool ok = account.serve(*peer, realms);
        if (ok) ++logons;
        if (index == 0) key_promise.set_value(account.key);
        while (ok && peer->read(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(refresh_delay_ms.load()));
            if (!peer->write(quarnel_fixtures::realm_list_reply(realms))) break;
            ++refreshes;
        }
        return true;
    }};

    ScreenServers(std::vector<RosterServer::Entry> first_roster, std::vector<RosterServer::Entry> later_roster)
        : first(std::move(first_roster)), later(std::move(later_roster)) {}
};

struct ScreensRoad {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    std::filesystem::path folder;
    ScreenServers servers;
    engine::App app;
    engine::World& w = app.world();
    engine::Entity window;

    ScreensRoad(std::string_view name, std::vector<RosterServer::Entry> first_roster,
                std::vector<RosterServer::Entry> later_roster = {})
        : folder(std::filesystem::temp_directory_path() / fmt::format("quarnel-{}-{}", name, ::getpid())),
          servers(std::move(first_roster), std::move(later_roster)) {
        EXPECT_TRUE(quarnel_fixtures::installation::write_installation(folder));
        quarnel_world::model_mat::parked::reset_for_tests();
        EXPECT_TRUE(quarnel_assets_test::mount_data_folder(app, folder));
        app.add_plugins(engine::default_plugins());
        app.add_plugin(pl::InputPlugin{});
        app.add_plugin(engine::UiPlugin{});
        app.add_plugin(engine::AssetPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        app.add_plugin(quarnel_app::net::NetPlugin(true, road_test::short_timeouts()));
        app.insert_resource(quarnel_app::realmlist::Realmlist{fmt::format("127.0.0.1:{}", servers.logon.port()), false});
        app.add_plugin(quarnel_app::glue::GluePlugin{});
        app.add_plugin(quarnel_app::char_select::CharSelectPlugin{});
        app.add_plugin(quarnel_app::char_create::CharCreatePlugin{});
        app.add_plugin(quarnel_app::login::LoginPlugin{});
        app.add_plugin(quarnel_app::realm_select::RealmSelectPlugin{});
        app.add_plugin(quarnel_app::realmlist::RealmlistPlugin{});
        // The programs' interface plug-in, installed after the screens, chains its input set after
        // its feed and the feed after the network stage, and ticks its host in that input set. The
        // same sets with a stand-in for the tick give the road the programs' order: the realm
        // list's input runs before the character screen's in the frame.
        app.configure_sets(engine::Update, engine::sets({quarnel_app::UiFeed, quarnel_app::UiInput}).chain());
        app.configure_sets(engine::Update, engine::sets({quarnel_app::UiFeed}).after(quarnel_world::schedule::WorldStage::Net));
        app.add_systems(engine::Update, engine::system("screens_road::interface_tick", [] {}).in_set(quarnel_app::UiInput));
        pl::Window win;
        win.physical = {1024, 768};
        win.cursor_physical = glm::dvec2(1, 1);
        window = w.spawn(std::move(win), pl::PrimaryWindow{});
    }
    ~ScreensRoad() {
        w.write(engine::AppExit::success());
        app.update();
        quarnel_world::model_mat::parked::reset_for_tests();
        std::filesystem::remove_all(folder);
    }
    ScreensRoad(const ScreensRoad&) = delete;
    ScreensRoad& operator=(const ScreensRoad&) = delete;

    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        return road_test::frames_until(app, done, limit);
    }
    ClientState state() { return w.res<engine::State<ClientState>>()->current; }
    const quarnel_app::char_select::Roster& roster() { return *w.res<quarnel_app::char_select::Roster>(); }
    const quarnel_app::realm_select::Realms& realms() { return *w.res<quarnel_app::realm_select::Realms>(); }
    const quarnel_app::glue::dialog::GlueDialog& dialog() { return *w.res<quarnel_app::glue::dialog::GlueDialog>(); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& c : roster().characters) out.push_back(c.name);
        return out;
    }

    // One key pressed and released, each in a frame of its own; `text` is what the press typed.
    void key(pl::KeyCode code, pl::LogicalKey logical, std::optional<std::string> text = std::nullopt) {
        w.write(pl::KeyboardInput{code, logical, true, text, false});
        app.update();
        w.write(pl::KeyboardInput{code, logical, false, std::nullopt, false});
        app.update();
    }
    // Lower-case letters, one key each.
    void type(std::string_view letters) {
        for (char c : letters) {
            const std::string s(1, c);
            const char lower = char(c | 0x20);
            key(pl::KeyCode(int(pl::KeyCode::KeyA) + (lower - 'a')), pl::LogicalKey::character(s), s);
        }
    }
    void named(pl::KeyCode code, pl::NamedKey key_name) { key(code, pl::LogicalKey::of(key_name)); }

    // The centre of the first shown, laid-out node with an action that `wanted` accepts.
    template <class Action, class Pred>
    std::optional<glm::vec2> centre_of(Pred wanted) {
        for (auto [a, node, shown] : w.query<const Action&, const engine::ComputedNode&, const engine::InheritedVisibility&>())
            if (wanted(a) && node.displayed && node.size.x > 0 && shown.get()) return node.center();
        return std::nullopt;
    }
    // Frames until such a node stands, then a press and a release of the left button over it;
    // false when none came.
    template <class Action, class Pred>
    bool click(Pred wanted) {
        std::optional<glm::vec2> at;
        if (!frames_until([&] { return (at = centre_of<Action>(wanted)).has_value(); }, std::chrono::seconds(5))) return false;
        click_at(*at);
        return true;
    }
    void click_at(glm::vec2 at) {
        w.get_mut<pl::Window>(window)->cursor_physical = glm::dvec2(at);
        w.write(pl::CursorMoved{glm::dvec2(at)});
        app.update();
        w.write(pl::MouseButtonInput{pl::MouseButton::Left, true, 0});
        app.update();
        w.write(pl::MouseButtonInput{pl::MouseButton::Left, false, 0});
        app.update();
        app.update();
    }

    // In the open realm list, the arrow keys move the highlight to the realm of that name and Enter
    // takes it; false when the highlight never reached it.
    bool pick_realm(std::string_view name) {
        app.update();
        for (int i = 0; i < 4 && realms().highlight != std::optional<std::string>(name); ++i)
            named(pl::KeyCode::ArrowDown, pl::NamedKey::ArrowDown);
        if (realms().highlight != std::optional<std::string>(name)) return false;
        named(pl::KeyCode::Enter, pl::NamedKey::Enter);
        return !realms().is_open;
    }

    // The login screen stands, the account and the password are typed and Login is clicked; the
    // realm policy then meets an unchosen realm and opens the realm list over the login screen.
    bool log_on_to_realm_list() {
        using quarnel_app::login::LoginAction;
        EXPECT_TRUE(servers.world.ok() && servers.logon.ok());
        if (!frames_until([&] { return centre_of<LoginAction>([](const LoginAction& a) { return a.v == LoginAction::Login; }).has_value(); }))
            return false;
        type("acc");
        named(pl::KeyCode::Tab, pl::NamedKey::Tab);
        type("pw");
        if (!click<LoginAction>([](const LoginAction& a) { return a.v == LoginAction::Login; })) return false;
        return frames_until([&] { return realms().is_open; });
    }

    // Logged on up to the realm list, where Test is picked; the first character list moves the
    // client on.
    bool log_in_to_test() {
        if (!log_on_to_realm_list() || !pick_realm("Test")) return false;
        return frames_until([&] { return state() == ClientState::CharSelect && roster().characters.size() == servers.first.roster().size(); });
    }
};

}  // namespace screens_road
