// What the road tests share: a logon server on loopback that admits one account and names one realm
// on a world server the test serves, and the client side, an application over a written fixture
// installation with the world group, the network plug-in and the client's realm and roster
// policies, which enter the realm "Test" and the character Ann as soon as they are offered;
// `RoadWorld` holds the three for one test.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/net/motion/systems.hpp"
#include "quarnel_app/screens/char_select/policy.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/screens/realm_select/plugin.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace road_test {

// The character a road test plays: Ann (race 2), whose unit has the guid kMe.
inline constexpr uint64_t kMe = 0x10;
inline quarnel_fixtures::world::CharacterEntry own_character() { return {.guid = kMe, .name = "Ann", .race = 2}; }

// The account is "acc" with the password "pw"; `serve` answers the world connection.
struct LoopbackServers {
    using Peer = quarnel_protocol::testing::Peer;
    std::promise<quarnel_srp::SessionKey> key_promise;
    std::shared_future<quarnel_srp::SessionKey> key = key_promise.get_future().share();
    quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
    std::function<bool(Peer&)> serve;
    quarnel_protocol::testing::FakeLogonServer world{[this](std::unique_ptr<Peer>& peer, int) { return serve(*peer); }};
    quarnel_protocol::testing::FakeLogonServer logon{[this](std::unique_ptr<Peer>& peer, int) {
        const bool ok = account.serve(*peer, {{0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}});
        key_promise.set_value(account.key);
        return ok && false;
    }};

    explicit LoopbackServers(std::function<bool(Peer&)> serve_world) : serve(std::move(serve_world)) {}
};

// The network plug-in's options of a road test: the programs' motion systems, and every read and
// operation gives up after 3 seconds, so a server side that went another way fails the test quickly.
inline quarnel_app::net::NetPluginOptions short_timeouts() {
    using namespace std::chrono_literals;
    quarnel_app::net::NetPluginOptions options;
    options.motion = &quarnel_app::net::motion::register_motion_systems;
    options.backend = [] {
        quarnel_protocol::LogonOptions l;
        l.read_timeout = 3s;
        quarnel_protocol::world::session::SessionOptions s;
        s.read_timeout = 3s;
        s.operation_deadline = 3s;
        return quarnel_app::net::io::protocol_backend(l, s);
    };
    return options;
}

// The client's network side: the network plug-in with short timeouts, and the realm and roster
// policies with the realm and the character of the road tests chosen beforehand.
inline void add_road_session(engine::App& app) {
    app.add_plugin(quarnel_app::net::NetPlugin(true, short_timeouts()));
    // The realm and the character are chosen by the client's own policies: the realm list answers
    // with the realm last chosen, "Test", and the roster enters the road tests' character, Ann, as
    // soon as the first list names her.
    quarnel_app::realm_select::Realms realms;
    realms.chosen = "Test";
    app.insert_resource(std::move(realms));
    quarnel_app::char_select::Roster roster;
    roster.wanted = "Ann";
    roster.wanted_resolved = true;
    app.insert_resource(std::move(roster));
    app.add_systems(engine::Update,
                    engine::group(engine::system<&quarnel_app::realm_select::apply_realm_policy>(),
                                  engine::system<&quarnel_app::char_select::apply_roster_policy>())
                        .chain()
                        .after(quarnel_world::schedule::WorldStage::Net));
}

// Writes the fixture installation into `folder` and builds the client on it: default and asset
// plug-ins, the world group and the network side (`add_road_session`).
inline void add_road_client(engine::App& app, const std::filesystem::path& folder) {
    EXPECT_TRUE(quarnel_fixtures::installation::write_installation(folder));
    quarnel_world::model_mat::parked::reset_for_tests();
    EXPECT_TRUE(quarnel_assets_test::mount_data_folder(app, folder));
    app.add_plugins(engine::default_plugins());
    app.add_plugin(engine::AssetPlugin{});
    quarnel_assets::register_asset_loaders(app);
    app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
    add_road_session(app);
}

// The world server's side up to the player's login: the handshake, the character list with the one
// character, and the login request; false when the client went another way.
inline bool enter_world(quarnel_protocol::testing::WorldPeer& s, const quarnel_fixtures::world::CharacterEntry& character) {
    if (!s.handshake() || !s.expect(0x037)) return false;
    s.send(0x03B, quarnel_fixtures::world::char_enum({character}));
    return s.expect(0x03D).has_value();
}

// `enter_world`, then the login's place: served (x, y, 0) facing +x.
inline bool enter_world_at(quarnel_protocol::testing::WorldPeer& s, const quarnel_fixtures::world::CharacterEntry& character,
                           float x, float y) {
    if (!enter_world(s, character)) return false;
    s.send(0x236, quarnel_fixtures::world::Out{}.u32(0).vec3(x, y, 0).f32(0.0f).bytes);
    return true;
}

using UnitFields = std::vector<std::pair<uint16_t, uint32_t>>;
inline constexpr uint32_t kScaleOne = 0x3F800000;  // the float 1.0
// The update fields of the player's own unit: a player of scale 1 and full health whose unit he
// controls (unit flag 0x8), showing display 49; then `extra`.
inline UnitFields own_unit_fields(uint64_t guid, UnitFields extra = {}) {
    UnitFields f = {{0, uint32_t(guid)}, {2, 0x19}, {4, kScaleOne}, {22, 100}, {28, 100}, {46, 0x8}, {131, 49}};
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}
// The update fields of a living creature of scale 1 without a faction template showing the display;
// then `extra`.
inline UnitFields creature_fields(uint64_t guid, uint32_t display, UnitFields extra = {}) {
    UnitFields f = {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x09}, {4, kScaleOne},
                    {22, 100},           {28, 100},                 {131, display}};
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}

// The movement part of an object standing still at (x, y).
inline quarnel_fixtures::world::MovementPart still_at(float x, float y) {
    quarnel_fixtures::world::MovementPart still;
    still.update_flags = 0x40;
    still.living.x = x, still.living.y = y;
    return still;
}

// Runs frames until `done` holds or the wall-clock limit passes; whether it holds.
template <class F>
bool frames_until(engine::App& app, F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// The movement part of the player's own unit at (x, y).
inline quarnel_fixtures::world::MovementPart living_at(float x, float y) {
    quarnel_fixtures::world::MovementPart living;
    living.update_flags = 0x20 | 0x01;
    living.living.x = x, living.living.y = y;
    return living;
}

// The entity display: the entities plug-in and a light binding standing for the shared light buffer
// of a device.
inline void add_entity_display(engine::App& app) {
    app.add_plugin(quarnel_app::entities::EntitiesPlugin{});
    app.insert_resource(quarnel_world::model_mat::LightBinding{1});
}

// The road client with the entity display and a world camera at the origin (returned).
inline engine::Entity add_entity_client(engine::App& app, const std::filesystem::path& folder) {
    add_road_client(app, folder);
    add_entity_display(app);
    return app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::Transform{},
                             engine::GlobalTransform{});
}

// The input state and a 200 × 200 primary window (returned), the pointer at `cursor` or outside it.
inline engine::Entity add_pointer_window(engine::App& app, std::optional<glm::dvec2> cursor = std::nullopt) {
    app.insert_resource(engine::platform::InputState{});
    engine::platform::Window win;
    win.physical = {200, 200};
    win.cursor_physical = cursor;
    return app.world().spawn(std::move(win), engine::platform::PrimaryWindow{});
}

// What a road test leaves behind: the parked materials' shared store and the written installation.
inline void clean_up_road_client(const std::filesystem::path& folder) {
    quarnel_world::model_mat::parked::reset_for_tests();
    std::filesystem::remove_all(folder);
}

// Submits the account's login to the logon server.
inline void log_in(engine::World& w, const LoopbackServers& servers) {
    using namespace quarnel_app::net;
    w.res_mut<LoginSubmit>()->tx.send(io::LoginRequest{"acc", "pw", fmt::format("127.0.0.1:{}", servers.logon.port()),
                                                       w.res<LoginAbandon>()->counter->load()});
}

// What a road test over the fixture installation holds: its installation folder (named for the
// test and the process), the loopback servers with the test's world side, and the application,
// which the test builds (`add_road_client`, `add_entity_client`) and extends. On the way out the
// application is told to exit and runs one last frame, then the servers stop and the installation
// is removed. A test declares it after everything its world side reads, so that the servers stop
// before those go.
struct RoadWorld {
    std::filesystem::path folder;
    LoopbackServers servers;
    engine::App app;

    RoadWorld(std::string_view name, std::function<bool(LoopbackServers::Peer&)> serve_world)
        : folder(std::filesystem::temp_directory_path() / fmt::format("quarnel-{}-{}", name, ::getpid())),
          servers(std::move(serve_world)) {}
    ~RoadWorld() {
        app.world().write(engine::AppExit::success());
        app.update();
        clean_up_road_client(folder);
    }
    RoadWorld(const RoadWorld&) = delete;
    RoadWorld& operator=(const RoadWorld&) = delete;

    engine::World& w() { return app.world(); }
    // Both servers listen; then the account's login is submitted.
    void log_in() {
        ASSERT_TRUE(servers.world.ok() && servers.logon.ok());
        road_test::log_in(app.world(), servers);
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return road_test::frames_until(app, done, limit);
    }
};

}  // namespace road_test
