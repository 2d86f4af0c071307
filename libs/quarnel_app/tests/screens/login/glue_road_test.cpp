// The online client's road from the login screen to the character list, walked as a player walks
// it over the fixture installation: the account and the password typed, Login clicked, the realm
// picked in the realm-list dialog with the arrow keys and Enter, and the character list arriving,
// its first row selected.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/char_select/plugin.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/login/form.hpp"
#include "quarnel_app/screens/login/plugin.hpp"
#include "quarnel_app/screens/realm_select/plugin.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"

namespace screens_login_glue_road_test_file {

namespace {

namespace pl = engine::platform;
using quarnel_app::char_select::ClientState;
using quarnel_app::login::LoginAction;

// The logon server admits "acc" with "pw" and lists two realms: Busy, where the account already has
// two characters (so it sorts first), and Test, on the world server of the test, which lists Ann
// and Bea.
struct TwoRealms {
    using Peer = quarnel_protocol::testing::Peer;
    // Carries the session key from the logon handler to the world handler. The two servers share
    // no other state for it, so the order is fixed: the logon has to finish before the world
    // handshake can start.
    std::promise<quarnel_srp::SessionKey> key_promise;
    // Initialised from key_promise, so it has to be declared after it. Being shared, it lets the
    // world handler call get() more than once, where a plain future would give up its value at the
    // first call.
    std::shared_future<quarnel_srp::SessionKey> key = key_promise.get_future().share();
    quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
    std::atomic<bool> listed{false};
    // Declared before logon, because the logon handler puts this server's port into the realm
    // list.
    quarnel_protocol::testing::FakeLogonServer world{[this](std::unique_ptr<Peer>& peer, int) {
        // key.get() blocks here until the logon handler has set the key, so a client that connects
        // early waits instead of failing its handshake.
        quarnel_protocol::testing::WorldPeer s{*peer, key.get(), {}, {}};
        if (!s.handshake() || !s.expect(0x037)) return false;
        s.send(0x03B, quarnel_fixtures::world::char_enum({{.guid = 0x10, .name = "Ann", .race = 2},
                                                          {.guid = 0x11, .name = "Bea", .race = 1}}));
        listed = true;
        s.expect(0x03D);  // waits for the client until it goes
        return false;
    }};
    quarnel_protocol::testing::FakeLogonServer logon{[this](std::unique_ptr<Peer>& peer, int) {
        // Busy points at port 1, where this test starts no server, and Test at the world server's
        // real port. The road reaches the character list only through Test, so the arrow key has
        // to do its work.
        const bool ok = account.serve(*peer, {{0, 0, "Busy", "127.0.0.1:1", 1.0f, 2, 1, 2},
                                              {0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 0, 1, 1}});
        // Set after serve() has returned, when the account's key is there to hand on, and even
        // when serve() reports failure, so that a waiting world handler is released. A promise
        // takes one value only: a second logon connection in the same fixture would throw here.
        key_promise.set_value(account.key);
        return ok && false;
    }};
};

// Members are built top to bottom and destroyed in reverse, and the fixture relies on it: the home
// folder exists before the environment names it, and the app goes away before the servers it talks
// to.
struct GlueRoad {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    // The process id keeps two test processes running at once from writing and deleting each
    // other's installation.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / fmt::format("quarnel-glue-road-{}", ::getpid());
    // Stands before app, so both ports are known when the constructor fills in the realmlist.
    TwoRealms servers;
    engine::App app;
    engine::World& w = app.world();
    engine::Entity window;

    GlueRoad() {
        // The files have to be on disk before mount_data_folder is given the folder.
        EXPECT_TRUE(quarnel_fixtures::installation::write_installation(folder));
        // This state lives outside the app, so a test that ran earlier in the process could have
        // left something in it. It is cleared here and again in the destructor.
        quarnel_world::model_mat::parked::reset_for_tests();
        EXPECT_TRUE(quarnel_assets_test::mount_data_folder(app, folder));
        app.add_plugins(engine::default_plugins());
        app.add_plugin(pl::InputPlugin{});
        app.add_plugin(engine::UiPlugin{});
        app.add_plugin(engine::AssetPlugin{});
        quarnel_assets::register_asset_loaders(app);
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        auto options = road_test::short_timeouts();
        app.add_plugin(quarnel_app::net::NetPlugin(true, std::move(options)));
        // Sends the client to the loopback logon server. It is in place before the first frame,
        // since the constructor itself runs none.
        app.insert_resource(quarnel_app::realmlist::Realmlist{fmt::format("127.0.0.1:{}", servers.logon.port()), false});
        app.add_plugin(quarnel_app::glue::GluePlugin{});
        app.add_plugin(quarnel_app::char_select::CharSelectPlugin{});
        app.add_plugin(quarnel_app::login::LoginPlugin{});
        app.add_plugin(quarnel_app::realm_select::RealmSelectPlugin{});
        app.add_plugin(quarnel_app::realmlist::RealmlistPlugin{});
        // The window is spawned by hand with a fixed size, which gives the layout its room. The
        // cursor starts in the corner, and the entity is kept so that click_at can move it.
        pl::Window win;
        win.physical = {1024, 768};
        win.cursor_physical = glm::dvec2(1, 1);
        window = w.spawn(std::move(win), pl::PrimaryWindow{});
    }
    ~GlueRoad() {
        // The exit message is followed by one frame so that the systems can read it while the
        // servers are still up. The folder is removed only after that frame.
        w.write(engine::AppExit::success());
        app.update();
        quarnel_world::model_mat::parked::reset_for_tests();
        std::filesystem::remove_all(folder);
    }

    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return road_test::frames_until(app, done, limit);
    }
    ClientState state() { return w.res<engine::State<ClientState>>()->current; }
    const quarnel_app::login::LoginForm& form() { return *w.res<quarnel_app::login::LoginForm>(); }
    const quarnel_app::realm_select::Realms& realms() { return *w.res<quarnel_app::realm_select::Realms>(); }

    // One key pressed and released, each in a frame of its own; `text` is what the press typed.
    void key(pl::KeyCode code, pl::LogicalKey logical, std::optional<std::string> text = std::nullopt) {
        w.write(pl::KeyboardInput{code, logical, true, text, false});
        app.update();
        w.write(pl::KeyboardInput{code, logical, false, std::nullopt, false});
        app.update();
    }
    void type(std::string_view letters) {
        for (char c : letters) {
            const std::string s(1, c);
            // Knows the letters a, c, p and w, which is all that "acc" and "pw" need. Any other
            // letter would go out with the code of W, so a new account or password needs its
            // letters added here.
            key(c == 'a' ? pl::KeyCode::KeyA : c == 'c' ? pl::KeyCode::KeyC : c == 'p' ? pl::KeyCode::KeyP : pl::KeyCode::KeyW,
                pl::LogicalKey::character(s), s);
        }
    }
    void named(pl::KeyCode code, pl::NamedKey key_name) { key(code, pl::LogicalKey::of(key_name)); }

    // The laid-out button carrying this action, once the screen stands.
    std::optional<glm::vec2> centre_of(LoginAction::Value action) {
        // A button can exist before the layout has given it a size. Its centre would then be
        // meaningless, so a node of zero width is passed over and the caller polls again.
        for (auto [a, node] : w.query<const LoginAction&, const engine::ComputedNode&>())
            if (a.v == action && node.size.x > 0) return node.center();
        return std::nullopt;
    }
    // A press and a release of the left button over a point, in frames of their own.
    void click_at(glm::vec2 at) {
        // The window's own cursor and the move message are set to the same point, and a frame
        // passes before the press, so the button can be found under the cursor first.
        w.get_mut<pl::Window>(window)->cursor_physical = glm::dvec2(at);
        w.write(pl::CursorMoved{glm::dvec2(at)});
        app.update();
        w.write(pl::MouseButtonInput{pl::MouseButton::Left, true, 0});
        app.update();
        w.write(pl::MouseButtonInput{pl::MouseButton::Left, false, 0});
        app.update();
        app.update();
    }
};

TEST(GlueRoad, TypedAccountClickedLoginAndARealmPickedWithTheKeysReachTheCharacterList) {
    GlueRoad road;
    // Without both servers every later wait would run to its limit and hide the real cause.
    ASSERT_TRUE(road.servers.world.ok() && road.servers.logon.ok());
    std::optional<glm::vec2> login;
    // The condition also stores the centre it finds, and the click further down uses that stored
    // point.
    ASSERT_TRUE(road.frames_until([&] { return (login = road.centre_of(LoginAction::Login)).has_value(); }))
        << "the login screen stands: " << [&] {
               // Evaluated only when the wait fails. The first loop lists actions with their node
               // sizes, the second every action, so the message tells a button that was never
               // spawned from one that was not laid out.
               std::string out;
               for (auto [a, node] : road.w.query<const LoginAction&, const engine::ComputedNode&>())
                   out += fmt::format("{}:{}x{} ", int(a.v), node.size.x, node.size.y);
               for (auto [a] : road.w.query<const LoginAction&>()) out += fmt::format("a{} ", int(a.v));
               return out;
           }();
    EXPECT_EQ(road.state(), ClientState::Login);
    EXPECT_FALSE(road.form().password_focused) << "nothing remembered: the account field has the keyboard";

    road.type("acc");
    road.named(pl::KeyCode::Tab, pl::NamedKey::Tab);
    road.type("pw");
    EXPECT_EQ(road.form().account.text, "acc");
    EXPECT_EQ(road.form().password.text, "pw");
    road.click_at(*login);

    // The list comes over the network, so the frame in which the dialog opens is not fixed and has
    // to be waited for.
    ASSERT_TRUE(road.frames_until([&] { return road.realms().is_open; })) << "the realm-list dialog opens";
    EXPECT_EQ(road.realms().realms.size(), 2u);
    EXPECT_TRUE(road.form().password.text.empty()) << "the password left its field at the submit";
    // Gives the newly opened dialog a frame of its own before the first key reaches it.
    road.app.update();
    road.named(pl::KeyCode::ArrowDown, pl::NamedKey::ArrowDown);
    EXPECT_EQ(road.realms().highlight, std::optional<std::string>("Test")) << "Busy sorts first, Test second";
    road.named(pl::KeyCode::Enter, pl::NamedKey::Enter);
    // Checked without waiting: named() has already run the press and release frames, and closing
    // the dialog needs no answer from a server.
    EXPECT_FALSE(road.realms().is_open);
    EXPECT_EQ(road.realms().chosen, std::optional<std::string>("Test"));

    // Behind this wait the client dials Test, completes the handshake with the key from the logon
    // and receives the list of two.
    ASSERT_TRUE(road.frames_until([&] { return road.state() == ClientState::CharSelect; }))
        << "the character list moves the client on";
    const auto& roster = *road.w.res<quarnel_app::char_select::Roster>();
    ASSERT_EQ(roster.characters.size(), 2u);
    EXPECT_EQ(roster.selected, std::optional<size_t>(0));
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(roster.selected_character(), nullptr);
    EXPECT_EQ(roster.selected_character()->name, "Ann");
    EXPECT_EQ(roster.pending, std::nullopt) << "nothing entered without the player";
}

}  // namespace
}  // namespace screens_login_glue_road_test_file
