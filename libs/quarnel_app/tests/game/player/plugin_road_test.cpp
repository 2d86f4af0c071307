// The local player against the fake logon and world servers over loopback: the bindings walk,
// strafe, jump and turn the player over a floor; the world server sees each movement message, and
// acks for a teleport, a forced speed change and a knock-back that it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <cstdlib>
#include <filesystem>

#include "quarnel_app/tests/session/temp_dir.hpp"
#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/tests/game/player/world_loaded.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "quarnel_world/schedule.hpp"

namespace player_plugin_road_test {
namespace {

using namespace quarnel_app;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
namespace fx = quarnel_fixtures::world;
namespace testing_ = quarnel_protocol::testing;
using K = ev::SessionEventKind;

constexpr uint64_t kMe = 0x10;
using bindings::Input;

// The ground the player walks on: a wide slab whose top is at the placement height (engine y 7).
quarnel_world::collision::CollisionWorld floor_world() {
    quarnel_world::collision::CollisionWorld w;
    w.add_box(engine::Entity{900, 0}, {0, 6.5f, 0}, {500, 0.5f, 500});
    return w;
}

struct PlayerSession {
    // Two logins: each world connection uses the key of its logon.
    std::array<std::promise<quarnel_srp::SessionKey>, 2> key_promises;
    std::array<std::shared_future<quarnel_srp::SessionKey>, 2> keys = {key_promises[0].get_future().share(),
                                                                       key_promises[1].get_future().share()};
    testing_::LogonAccount account{"acc", "pw"};
    std::mutex mutex;
    std::vector<uint16_t> received;  // client opcodes, in arrival order
    testing_::WorldPeer* peer = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> world_done{false};
    double t = 0;
    quarnel_app_test::TempDir home;

    testing_::FakeLogonServer world{
        [this](std::unique_ptr<testing_::Peer>& p, int index) { return serve_world(*p, index) && index < 1; }};
    testing_::FakeLogonServer logon{[this](std::unique_ptr<testing_::Peer>& p, int index) {
        const bool ok = account.serve(*p, {{0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}});
        key_promises[size_t(std::min(index, 1))].set_value(account.key);
        return ok && index < 1;
    }};
    engine::App app;

    std::mutex send_mutex;
    static void enter(testing_::WorldPeer& s) {
        fx::MovementPart living;
        living.update_flags = 0x20 | 0x01;
        living.living.x = 5, living.living.y = 6, living.living.z = 7, living.living.orientation = 0.5f;
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 7).f32(0.5f).bytes);
        s.send(0x0A9, fx::UpdateObject{}.create(kMe, 4, living, {{0, uint32_t(kMe)}, {2, 0x19}}).body());
    }
    void send(uint16_t opcode, const fx::Bytes& body) {
        std::lock_guard lock(send_mutex);
        if (peer) peer->send(opcode, body);
    }
    // The server ends the world connection (the client keeps its write half open after a logout).
    void cut_world() {
        std::lock_guard lock(send_mutex);
        if (peer) peer->peer.cut();
    }
    void submit() {
        w().res_mut<net::LoginSubmit>()->tx.send(net::io::LoginRequest{
            "acc", "pw", fmt::format("127.0.0.1:{}", logon.port()), w().res<net::LoginAbandon>()->counter->load()});
    }

    bool serve_world(testing_::Peer& raw, int index) {
        testing_::WorldPeer s{raw, keys[size_t(std::min(index, 1))].get(), {}, {}};
        if (!s.handshake() || !s.expect(0x037)) return false;
        s.send(0x03B, fx::char_enum({{.guid = kMe, .name = "Ann", .race = 5}}));
        if (!s.expect(0x03D)) return false;
        {
            std::lock_guard lock(send_mutex);
            enter(s);
            peer = &s;
        }
        ready = true;
        // From here the test thread sends too (the encrypting half) while this thread reads; after a
        // logout the client asks for the characters and logs in again.
        while (true) {
            auto [op, body] = s.read();
            if (op >= 0xFFFE) break;
            {
                std::lock_guard lock(mutex);
                received.push_back(op);
            }
            std::lock_guard lock(send_mutex);
            if (op == 0x037) s.send(0x03B, fx::char_enum({{.guid = kMe, .name = "Ann", .race = 5}}));
            if (op == 0x03D) enter(s);
        }
        {
            std::lock_guard lock(send_mutex);
            peer = nullptr;
        }
        world_done = true;
        return true;
    }

    PlayerSession() {
        ::setenv("QUARNEL_HOME", home.str().c_str(), 1);
        net::NetPluginOptions options;
        options.backend = [] {
            quarnel_protocol::LogonOptions l;
            l.read_timeout = 3s;
            quarnel_protocol::world::session::SessionOptions s;
            s.read_timeout = 3s;
            s.operation_deadline = 3s;
            return net::io::protocol_backend(l, s);
        };
        app.world().insert_resource(player::PlayerClock{[this] { return t; }});
        app.world().insert_resource(floor_world());
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        app.add_plugin(net::NetPlugin(true, std::move(options)));
        app.add_plugin(player::PlayerPlugin{});
        app.world().init_resource<char_select::Roster>();
        net::handlers::NetHandlerApp(app)
            .net_handler(K::RealmList, "t::pick_realm",
                         [](engine::ResMut<net::RealmChoice> choice) {
                             choice->tx.send(net::RealmRequest{net::RealmRequest::Kind::Name, "Test"});
                         })
            // The character screen's part: the list and its realm on the roster, the first one entered.
            .net_handler(K::CharacterList, "t::pick_character",
                         [](engine::In<ev::SessionEvent> e, engine::ResMut<net::CharPick> pick,
                            engine::ResMut<char_select::Roster> roster) {
                             const auto* list = e->get<ev::CharacterList>();
                             roster->characters = list->characters;
                             roster->realm = list->realm;
                             roster->pending = list->characters.at(0).guid;
                             pick->tx.send(net::CharRequest{net::CharRequest::Kind::Login, *roster->pending, {}});
                         });
    }
    ~PlayerSession() { ::unsetenv("QUARNEL_HOME"); }
    engine::World& w() { return app.world(); }
    player::Player& p() { return *w().res_mut<player::Player>(); }
    // The streamed world around the placed player is resident, so the placement's hold ends.
    void world_loaded() {
        player_test::world_loaded(w());
        frames_until([&] { return !p().snap_hold; });
    }
    bindings::BindingsState& bindings() { return *w().res_mut<bindings::BindingsState>(); }
    void hold(Input i, bool on) {
        auto& held = bindings().inputs_held;
        std::erase(held, i);
        if (on) held.push_back(i);
    }
    // One frame of 50 ms of game time.
    void frame() {
        t += 0.05;
        app.update();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    std::vector<uint16_t> seen() {
        std::lock_guard lock(mutex);
        return received;
    }
    // Waits until the server has read a message with this opcode (at or after `from`).
    bool server_saw(uint16_t opcode, size_t from = 0) {
        return frames_until([&] {
            const auto s = seen();
            return std::find(s.begin() + std::min(from, s.size()), s.end(), opcode) != s.end();
        });
    }
};

TEST(PlayerSession, ScriptedMovementAndServerMovesReachTheServer) {
    PlayerSession t;
    ASSERT_TRUE(t.world.ok() && t.logon.ok());
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return t.ready && !t.p().inactive; }));
    EXPECT_TRUE(t.p().snap_hold) << "the placed body waits for the world around it";
    t.world_loaded();
    ASSERT_FALSE(t.p().snap_hold);
    t.frames(2);
    const glm::vec3 start = t.p().position;
    EXPECT_NEAR(start.x, -6.0f, 1e-4f);
    EXPECT_NEAR(start.z, -5.0f, 1e-4f);

    // What the placement sends (the first position, the skipped time) is in before the walk starts.
    ASSERT_TRUE(t.server_saw(0x0EE));
    ASSERT_TRUE(t.server_saw(0x2CE));

    // Walk forward for a second: facing 0.5 in the served frame is (cos, sin) there.
    size_t mark = t.seen().size();
    t.hold(Input::MoveForward, true);
    t.frames(20);
    t.hold(Input::MoveForward, false);
    t.frame();
    const glm::vec3 walked = t.p().position - start;
    EXPECT_NEAR(walked.z, -7.0f * std::cos(0.5f), 0.4f) << "about a second at run speed";
    EXPECT_NEAR(walked.x, -7.0f * std::sin(0.5f), 0.4f);
    ASSERT_TRUE(t.server_saw(0x0B7, mark));
    {
        const auto s = t.seen();
        const std::vector<uint16_t> got(s.begin() + mark, s.end());
        const auto first_move = std::find_if(got.begin(), got.end(), [](uint16_t op) { return op >= 0x0B5 && op <= 0x0EE; });
        ASSERT_NE(first_move, got.end());
        EXPECT_EQ(*first_move, 0x0B5) << "StartForward first";
        EXPECT_GE(std::count(got.begin(), got.end(), uint16_t(0x0EE)), 1) << "heartbeats while walking";
    }

    // A capture run holds the control loop: the held key moves nothing until it ends.
    t.w().insert_resource(CaptureMode{});
    const glm::vec3 held_at = t.p().position;
    t.hold(Input::MoveForward, true);
    t.frames(3);
    EXPECT_EQ(t.p().position, held_at);
    t.w().remove_resource<CaptureMode>();
    t.frames(3);
    t.hold(Input::MoveForward, false);
    t.frame();
    EXPECT_GT(glm::length(t.p().position - held_at), 0.5f);

    // Strafe left, jump, turn.
    mark = t.seen().size();
    t.hold(Input::StrafeLeft, true);
    t.frames(4);
    t.hold(Input::StrafeLeft, false);
    t.frame();
    ASSERT_TRUE(t.server_saw(0x0BA, mark));
    mark = t.seen().size();
    t.bindings().inputs_fired = {Input::Jump};
    t.frame();
    t.bindings().inputs_fired.clear();
    EXPECT_TRUE(t.p().airborne);
    t.frames(25);
    EXPECT_FALSE(t.p().airborne) << "back on the ground";
    ASSERT_TRUE(t.server_saw(0x0C9, mark));
    mark = t.seen().size();
    const float facing = t.p().facing;
    t.hold(Input::TurnLeft, true);
    t.frames(5);
    t.hold(Input::TurnLeft, false);
    t.frame();
    EXPECT_GT(t.p().facing, facing + 0.5f);
    ASSERT_TRUE(t.server_saw(0x0BE, mark));
    {
        // The stop carries the new facing in its movement block.
        const auto s = t.seen();
        const std::vector<uint16_t> got(s.begin() + mark, s.end());
        EXPECT_EQ(got, (std::vector<uint16_t>{0x0BC, 0x0BE}));
    }

    // The server's moves: a teleport, a forced run speed and a knock-back, each acknowledged.
    mark = t.seen().size();
    fx::Movement there;
    there.x = 20, there.y = 30, there.z = 7;
    t.send(0x0C7, fx::Out{}.packed_guid(kMe).u32(1).raw(fx::movement_info(there)).bytes);
    ASSERT_TRUE(t.server_saw(0x0C7, mark));
    EXPECT_NEAR(t.p().position.x, -30.0f, 1e-4f);
    EXPECT_NEAR(t.p().position.z, -20.0f, 1e-4f);
    t.send(0x0E2, fx::Out{}.packed_guid(kMe).u32(2).f32(10.0f).bytes);
    ASSERT_TRUE(t.server_saw(0x0E3, mark));
    std::vector<float> runs;
    for (auto [speeds] : t.w().query<const net::UnitSpeeds&, engine::With<net::Embodied>>()) runs.push_back(speeds.run);
    EXPECT_EQ(runs, std::vector<float>{10.0f}) << "the body runs at the forced speed";
    t.send(0x0EF, fx::Out{}.packed_guid(kMe).u32(3).f32(1).f32(0).f32(4).f32(-6).bytes);
    ASSERT_TRUE(t.server_saw(0x0F0, mark));
    EXPECT_TRUE(t.p().airborne) << "launched";
    ASSERT_TRUE(t.server_saw(0x0C9, t.seen().size() - 1)) << "and landed";

    // The camera stays behind the player, and a wall behind him pulls it in.
    t.frames(30);
    auto camera = [&] {
        for (auto [tr, cam] : t.w().query<const engine::Transform&, const player::FlyCam&>()) return tr.translation;
        return glm::vec3(NAN);
    };
    const float f = t.p().facing;
    const glm::vec3 behind(std::sin(f), 0.0f, std::cos(f));
    glm::vec3 offset = camera() - t.p().position;
    EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(offset.x, 0, offset.z)), behind), 1.0f, 1e-3f);
    EXPECT_NEAR(glm::length(glm::vec3(offset.x, 0, offset.z)), 15.0f * std::cos(0.45f), 0.05f) << "zoom 15, pitch −0.45";
    quarnel_world::collision::CollisionWorld walls = floor_world();
    const glm::vec3 wall = t.p().position + behind * 4.5f;
    walls.add_box(wall, {6, 10, 0.25f});
    t.w().insert_resource(std::move(walls));
    t.frame();
    offset = camera() - t.p().position;
    EXPECT_LT(glm::length(glm::vec3(offset.x, 0, offset.z)), 4.5f) << "pulled in front of the wall";
    EXPECT_TRUE(t.w().res<player::camera::CameraControl>()->blocked);

    // The camera file written at the logout is read back at the next login.
    t.w().res_mut<player::camera::CameraControl>()->zoom_target = 8.0f;
    for (auto [cam] : t.w().query<engine::Mut<player::FlyCam>>()) cam.edit().pitch = -0.2f;
    const auto file = t.home.path() / "camera" / "Test-Ann.txt";
    t.send(0x04D, {});
    ASSERT_TRUE(t.frames_until([&] { return std::filesystem::exists(file); }));
    EXPECT_TRUE(t.p().inactive) << "the session's end resets the player";
    for (auto [cam] : t.w().query<engine::Mut<player::FlyCam>>()) cam.edit().pitch = 0.0f;
    t.cut_world();  // this server answers one connection at a time
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return !t.p().inactive; })) << "logged in again";
    EXPECT_EQ(t.w().res<player::camera::CameraControl>()->zoom, 8.0f);
    for (auto [cam] : t.w().query<const player::FlyCam&>()) EXPECT_NEAR(cam.pitch, -0.2f, 1e-5f);

    t.w().write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(t.w().res_mut<net::NetRuntime>()->shutdown());  // as the application's release does
    t.world.join();
    EXPECT_TRUE(t.world_done);
}

// The server drives the player's own body along a spline: the player follows the body, is back
// under local control at its end, and the server hears the end exactly once.
TEST(PlayerSession, ServerRideEndsWithOneSplineDone) {
    PlayerSession t;
    ASSERT_TRUE(t.world.ok() && t.logon.ok());
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return t.ready && !t.p().inactive; }));
    t.frames(2);
    const size_t mark = t.seen().size();
    // From (5, 6, 7) to (8, 6, 7) in 0.3 s, running.
    t.send(0x0DD, fx::Out{}.packed_guid(kMe).vec3(5, 6, 7).u32(42).u8(0).u32(0x100).u32(300).u32(1).vec3(8, 6, 7).bytes);
    ASSERT_TRUE(t.frames_until([&] { return t.p().server_ride; }));
    EXPECT_EQ(t.p().ride_spline, 42u);
    EXPECT_FALSE(t.p().walking);
    ASSERT_TRUE(t.server_saw(0x2C9, mark));
    EXPECT_FALSE(t.p().server_ride) << "back under local control";
    EXPECT_NEAR(t.p().position.x, -6.0f, 1e-3f);
    EXPECT_NEAR(t.p().position.z, -8.0f, 1e-3f);
    t.frames(10);
    const auto s = t.seen();
    EXPECT_EQ(std::count(s.begin() + mark, s.end(), uint16_t(0x2C9)), 1);

    // A capture run holds the ride as it holds the controller: a spline that comes meanwhile never
    // takes the player, which stays where it was, and no spline done is sent for it.
    t.w().insert_resource(CaptureMode{});
    const glm::vec3 held_at = t.p().position;
    const size_t again = t.seen().size();
    t.send(0x0DD, fx::Out{}.packed_guid(kMe).vec3(8, 6, 7).u32(43).u8(0).u32(0x100).u32(300).u32(1).vec3(11, 6, 7).bytes);
    EXPECT_FALSE(t.frames_until([&] { return t.p().server_ride || t.p().position != held_at; }, 600ms));
    const auto during = t.seen();
    EXPECT_EQ(std::count(during.begin() + again, during.end(), uint16_t(0x2C9)), 0);
    t.w().remove_resource<CaptureMode>();

    t.w().write(engine::AppExit::success());
    t.app.update();
}

}  // namespace
}  // namespace player_plugin_road_test
