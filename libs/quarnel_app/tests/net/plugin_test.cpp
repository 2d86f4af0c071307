/*
 * Runs the net plugin inside an engine::App twice: with threads off, where the resources exist but
 * sends are refused, and with threads on against two loopback servers. In the second test the
 * logon script passes the session key to the world script through a promise, while the test thread
 * steps the app. Handlers answer the realm list and the character list by sending the choice that
 * lets the login go on. The exit event has to be handled before the world server is joined,
 * because its script keeps reading until the client disconnects.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "quarnel_app/net/apply.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/plugin.hpp"
#include "quarnel_app/net/state.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"

namespace {

using namespace quarnel_app::net;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using ev::SessionEvent;
namespace fx = quarnel_fixtures::world;

TEST(NetPlugin, WithoutThreadsEverythingExistsAndCommandsAreRefused) {
    engine::App app;
    GuidIndex kept;
    kept.map[42] = engine::Entity{};
    app.world().insert_resource(std::move(kept));
    app.add_plugin(NetPlugin(false));
    engine::World& w = app.world();
    for (bool present : {w.has_resource<NetEvents>(), w.has_resource<NetCommands>(), w.has_resource<CharPick>(),
                         w.has_resource<RealmChoice>(), w.has_resource<LoginSubmit>(),
                         w.has_resource<LoginAbandon>(), w.has_resource<PingShared>(), w.has_resource<SelfGuid>(),
                         w.has_resource<NetStatus>(), w.has_resource<handlers::NetHandlers>()})
        EXPECT_TRUE(present);
    EXPECT_EQ(w.res<GuidIndex>()->map.size(), 1u);  // an index already there is kept
    EXPECT_FALSE(w.res_mut<NetCommands>()->send(ClientCommand::make<ClientCommandKind::QueryTime>()));
    EXPECT_FALSE(w.res_mut<LoginSubmit>()->tx.send(io::LoginRequest{}).has_value());
    // With no threads started, updates still have to run, and the runtime has to report itself as
    // joined.
    app.update();
    app.update();
    EXPECT_TRUE(w.res<NetRuntime>()->joined());
}

// The whole road over loopback: logon, realm list, world handshake, character list, world entry;
// replicated objects become entities; the exit frame leaves no thread running.
TEST(NetPlugin, LogsOnEntersTheWorldAndStopsAtExit) {
    // Promise and future are one-shot, so the scene relies on one logon and one world connection.
    std::promise<quarnel_srp::SessionKey> key_promise;
    auto key_future = key_promise.get_future();
    std::atomic<bool> world_done{false};

    // Declared before the logon server, whose script puts this server's port into the realm
    // address.
    quarnel_protocol::testing::FakeLogonServer world([&](std::unique_ptr<quarnel_protocol::testing::Peer>& peer, int) {
        // get() blocks until the logon script has published the key, so the handshake cannot start
        // without it.
        quarnel_protocol::testing::WorldPeer s{*peer, key_future.get(), {}, {}};
        if (!s.handshake() || !s.expect(0x037)) return false;
        s.send(0x03B, fx::char_enum({{.guid = 0x10, .name = "Ann", .race = 5}}));
        if (!s.expect(0x03D)) return false;
        fx::MovementPart living;
        living.update_flags = 0x20 | 0x01;
        fx::MovementPart still;
        still.update_flags = 0x40;
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 7).f32(0.5f).bytes);
        // Guid 0x10 is the character listed above, which is how the client can recognise this
        // object as its own. Types 4 and 3 are expected back as Player and Unit.
        s.send(0x0A9, fx::UpdateObject{}
                          .create(0x10, 4, living, {{0, 0x10}, {2, 0x19}, {34, 60}, {131, 49}})
                          .create(0xF130000123000045ull, 3, still, {{0, 0x45}, {2, 0x09}, {4, 0x3F800000}, {131, 300}})
                          .body());
        // Stay until the client goes away (the exit shuts its socket).
        while (s.read().first < 0xFFFE) {
        }
        // Reached only past the read loop, so it stays false if the handshake or either expected
        // message fails.
        world_done = true;
        return false;
    });
    quarnel_protocol::testing::LogonAccount account("acc", "pw");
    quarnel_protocol::testing::FakeLogonServer logon([&](std::unique_ptr<quarnel_protocol::testing::Peer>& peer, int) {
        const bool ok = account.serve(
            *peer, {{0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}});
        // Set even when serve() failed; otherwise a world script waiting in get() would never
        // wake.
        key_promise.set_value(account.key);
        return ok && false;
    });
    ASSERT_TRUE(world.ok() && logon.ok());

    engine::App app;
    NetPluginOptions options;
    // The three-second limits are shorter than the ten-second deadline below, so a stalled read
    // gives up while the app is still being stepped.
    options.backend = [] {
        quarnel_protocol::LogonOptions l;
        l.read_timeout = 3s;
        quarnel_protocol::world::session::SessionOptions s;
        s.read_timeout = 3s;
        s.operation_deadline = 3s;
        return io::protocol_backend(l, s);
    };
    app.add_plugin(NetPlugin(true, std::move(options)));
    std::vector<K> seen;
    // The handlers are registered before the login is submitted, so the first event already has
    // its receiver.
    handlers::NetHandlerApp(app)
        .net_handler(K::RealmList, "t::pick_realm",
                     [&](engine::In<SessionEvent> e, engine::ResMut<RealmChoice> choice) {
                         seen.push_back(e->kind());
                         // The name must match the realm the logon script lists, "Test".
                         choice->tx.send(RealmRequest{RealmRequest::Kind::Name, "Test"});
                     })
        .net_handler(K::CharacterList, "t::pick_character",
                     [&](engine::In<SessionEvent> e, engine::ResMut<CharPick> pick) {
                         seen.push_back(e->kind());
                         // at(0) throws on an empty list; here it yields guid 0x10.
                         pick->tx.send(CharRequest{CharRequest::Kind::Login, e->get<ev::CharacterList>()->characters.at(0).guid, {}});
                     })
        .net_handler(K::Connected, "t::connected", [&](engine::In<SessionEvent> e) { seen.push_back(e->kind()); });
    engine::World& w = app.world();
    w.res_mut<LoginSubmit>()->tx.send(
        io::LoginRequest{"acc", "pw", fmt::format("127.0.0.1:{}", logon.port()), w.res<LoginAbandon>()->counter->load()});

    const auto end = std::chrono::steady_clock::now() + 10s;
    auto objects = [&] {
        size_t n = 0;
        for (auto it : w.query<const Guid&, const NetEntity&>()) {
            (void)it;
            ++n;
        }
        return n;
    };
    // Running out of time does not fail here: the loop just ends, and the count assertion below
    // reports it.
    while (objects() < 2 && std::chrono::steady_clock::now() < end) {
        app.update();
        std::this_thread::sleep_for(5ms);
    }
    app.update();  // the player's tag follows its creation
    EXPECT_EQ(seen, (std::vector<K>{K::RealmList, K::CharacterList, K::Connected}));
    ASSERT_EQ(objects(), 2u);
    EXPECT_EQ(w.res<NetStatus>()->state, 1);
    EXPECT_EQ(w.res<SelfGuid>()->guid, std::optional<uint64_t>(0x10));
    const auto player = w.res<GuidIndex>()->find(0x10);
    const auto creature = w.res<GuidIndex>()->find(0xF130000123000045ull);
    // Both lookups are optional, and the checks below dereference them, so a miss must stop the
    // test here.
    ASSERT_TRUE(player && creature);
    EXPECT_EQ(w.get<NetEntity>(*player)->kind, ev::EntityKind::Player);
    EXPECT_TRUE(w.has<SelfPlayer>(*player));
    EXPECT_EQ(w.get<NetEntity>(*creature)->kind, ev::EntityKind::Unit);
    EXPECT_EQ(w.get<ObjectStore>(*creature)->object_type(), 3);

    // A single update after the exit event must be enough to bring every network thread to its
    // end.
    w.write(engine::AppExit::success());
    app.update();
    EXPECT_TRUE(w.res<NetRuntime>()->joined());
    // Joining first ensures that the script has finished writing the flag before it is read.
    world.join();
    EXPECT_TRUE(world_done);
}

}  // namespace
