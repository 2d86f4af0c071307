#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace session_net_plugin_test_file {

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
                         w.has_resource<NetStatus>(), w.has_resource<handlers::NetHandlers>(),
                         w.has_resource<ServerTime>(), w.has_resource<ServerWallClock>(),
                         w.has_resource<Reputations>(), w.has_resource<PlayedTimeAnswer>(), w.has_resource<quarnel_app::items::Items>(),
                         w.has_resource<WorldTime>(), w.has_resource<engine::Messages<MoveModeMessage>>(),
                         w.has_resource<engine::Messages<ServerSaidMessage>>(),
                         w.has_resource<engine::Messages<PetDismissSoundMessage>>()})
        EXPECT_TRUE(present);
    EXPECT_EQ(w.res<GuidIndex>()->map.size(), 1u);  // an index already there is kept
    EXPECT_FALSE(w.res_mut<NetCommands>()->send(ClientCommand::make<ClientCommandKind::QueryTime>()));
    EXPECT_FALSE(w.res_mut<LoginSubmit>()->tx.send(io::LoginRequest{}).has_value());
    app.update();
    app.update();
    EXPECT_TRUE(w.res<NetRuntime>()->joined());
}

// Every handler the plug-in registers stands in the registration table under its kind, in the
// table's running order.
TEST(NetPlugin, RegistrationsFollowTheTable) {
    engine::App app;
    app.add_plugin(NetPlugin(false));
    const auto& registry = *app.world().res<handlers::NetHandlers>();
    size_t registered = 0;
    for (const auto& [kind, entries] : registry.by_kind) {
        const auto expected = handlers::handlers_of(kind);
        size_t at = 0;
        for (const auto& entry : entries) {
            ++registered;
            while (at < expected.size() && expected[at] != entry.name) ++at;
            EXPECT_LT(at, expected.size()) << entry.name << " for kind " << kind;
        }
    }
    EXPECT_GE(registered, 10u);
}

size_t count_messages(engine::World& w, auto tag) {
    using M = typename decltype(tag)::type;
    return w.res<engine::Messages<M>>()->len();
}
template <class M>
struct Tag {
    using type = M;
};

// Names go into the name cache as they came, an empty one too: the login's own name (a character
// missing from the list is entered empty) and the name answers. Only a creature answer without a
// name is the server's "no such one".
TEST(SessionHandlers, NamesEnterTheCacheAsGivenEvenEmpty) {
    for (const std::string name : {"Ann", ""}) {
        SCOPED_TRACE(name);
        engine::App app;
        app.add_plugin(NetPlugin(false));
        engine::World& w = app.world();
        std::vector<SessionEvent> events;
        events.emplace_back(K::Connected, ev::Connected{name, 7, std::nullopt, 0, std::nullopt});
        events.emplace_back(K::PlayerName, quarnel_protocol::messages::NameQueryResponse{9, name, 1, 0, 1});
        events.emplace_back(K::PetName, quarnel_protocol::messages::PetNameQueryResponse{3, name});
        handlers::dispatch(w, std::move(events));
        const auto& cache = *w.res<quarnel_app::names::NameCache>();
        EXPECT_EQ(cache.peek(7), std::optional<std::string>(name));
        EXPECT_EQ(cache.peek(9), std::optional<std::string>(name));
        EXPECT_TRUE(cache.player_traits(9));
        ASSERT_TRUE(cache.pets.answers().contains(3));
        EXPECT_EQ(cache.pets.answers().at(3), std::optional<std::string>(name));
    }
}

TEST(SessionHandlers, MilestonesTalliesAndTheWorldDroppedAtTheEnd) {
    engine::App app;
    app.add_plugin(NetPlugin(false));
    engine::World& w = app.world();
    const engine::Entity me = w.spawn(Guid{7});
    const engine::Entity other = w.spawn(Guid{8});
    // Each unit's model parts hang under it and go with it.
    const engine::Entity my_part = w.spawn(), other_part = w.spawn();
    engine::install_hierarchy_hooks(w);
    w.insert(my_part, engine::ChildOf{me});
    w.insert(other_part, engine::ChildOf{other});
    w.res_mut<GuidIndex>()->map = {{7, me}, {8, other}};
    std::vector<SessionEvent> events;
    events.emplace_back(K::LoginStage, ev::LoginStage{2});
    events.emplace_back(K::Connected, ev::Connected{"Ann", 7, std::nullopt, 0, std::nullopt});
    events.emplace_back(K::PacketDropped, ev::PacketDropped{0x1234, true});
    events.emplace_back(K::PacketDropped, ev::PacketDropped{0x1234, false});
    events.emplace_back(K::PacketDropped, ev::PacketDropped{0x1234, true});
    events.emplace_back(K::TransferPending, ev::TransferPending{530, 42u});
    events.emplace_back(K::Proficiency, ev::Proficiency{2, 0x3F});
    events.emplace_back(K::BindPoint, ev::BindPoint{1519});
    handlers::dispatch(w, std::move(events));
    ASSERT_TRUE(w.res<PendingTransfer>()->transfer);
    EXPECT_EQ(w.res<PendingTransfer>()->transfer->transport, std::optional<uint32_t>(42));
    EXPECT_EQ(w.res<Proficiencies>()->by_class.at(2), 0x3Fu);
    EXPECT_EQ(w.res<HomeBind>()->area, std::optional<uint32_t>(1519));
    EXPECT_EQ(count_messages(w, Tag<LoginStageMessage>{}), 1u);
    EXPECT_EQ(count_messages(w, Tag<EnteredWorldMessage>{}), 1u);
    EXPECT_EQ(w.res<SelfGuid>()->guid, std::optional<uint64_t>(7));
    EXPECT_EQ(w.res<quarnel_app::names::NameCache>()->peek(7), std::optional<std::string>("Ann"));
    EXPECT_EQ(w.res<DroppedOpcodes>()->by_opcode.at(0x1234).failed, 2u);
    EXPECT_EQ(w.res<DroppedOpcodes>()->by_opcode.at(0x1234).unparsed, 1u);

    // A refused character login is no error: the player's own entity stays, the rest goes.
    std::vector<SessionEvent> end;
    end.emplace_back(K::Disconnected, ev::Disconnected{"character login refused"});
    handlers::dispatch(w, std::move(end));
    EXPECT_TRUE(w.alive(me));
    EXPECT_FALSE(w.alive(other));
    EXPECT_FALSE(w.alive(other_part));
    EXPECT_EQ(w.res<NetStatus>()->state, 0);
    EXPECT_FALSE(w.res<PendingTransfer>()->transfer);
    EXPECT_EQ(w.res<NetStatus>()->last_end, std::optional<std::string>("character login refused"));
    const auto* said = w.res<engine::Messages<DisconnectedMessage>>()->at_id(0);
    ASSERT_NE(said, nullptr);
    EXPECT_FALSE(said->error);
    EXPECT_FALSE(said->show_dialog);

    // A logout takes the player's own entity out of the index.
    std::vector<SessionEvent> out;
    out.emplace_back(K::LoggedOut);
    handlers::dispatch(w, std::move(out));
    EXPECT_FALSE(w.alive(me));
    EXPECT_FALSE(w.alive(my_part));
    EXPECT_TRUE(w.res<GuidIndex>()->map.empty());
    EXPECT_FALSE(w.res<SelfGuid>()->guid);
}

// The end of a session forgets every cooldown: the list empties and counts one change, and an empty
// list counts none.
TEST(SessionHandlers, DisconnectEmptiesTheCooldowns) {
    namespace cd = quarnel_app::spell::cooldowns;
    engine::App app;
    app.add_plugin(NetPlugin(false));
    engine::World& w = app.world();
    auto& cooldowns = w.init_resource<cd::Cooldowns>();
    cooldowns.apply_wire_item_cooldown(1, 2, cd::Clock::now());
    cooldowns.apply_wire_item_cooldown(3, 4, cd::Clock::now());
    const uint64_t before = cooldowns.revision;
    for (int i = 0; i < 2; ++i) {
        std::vector<SessionEvent> end;
        end.emplace_back(K::Disconnected, ev::Disconnected{"disconnected: reset"});
        handlers::dispatch(w, std::move(end));
    }
    EXPECT_TRUE(w.res<cd::Cooldowns>()->records.empty());
    EXPECT_EQ(w.res<cd::Cooldowns>()->revision, before + 1);
}

// A logon server and a world server on loopback, and an application with the network plug-in that
// picks the first realm and the first character as soon as they are offered.
struct Loopback {
    std::promise<quarnel_srp::SessionKey> key_promise;
    std::shared_future<quarnel_srp::SessionKey> key = key_promise.get_future().share();
    std::atomic<bool> world_done{false};
    std::vector<K> seen;
    quarnel_protocol::testing::LogonAccount account{"acc", "pw"};
    quarnel_protocol::testing::FakeLogonServer world{[this](std::unique_ptr<quarnel_protocol::testing::Peer>& peer,
                                                            int) { return serve_world(*peer); }};
    quarnel_protocol::testing::FakeLogonServer logon{[this](std::unique_ptr<quarnel_protocol::testing::Peer>& peer, int) {
        const bool ok = account.serve(*peer, {{0, 0, "Test", fmt::format("127.0.0.1:{}", world.port()), 1.0f, 1, 1, 1}});
        key_promise.set_value(account.key);
        return ok && false;
    }};
    engine::App app;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        if (script == WorldScript::Silent) {
            // Accept and say nothing, until the client goes away.
            peer.set_read_timeout(30s);
            peer.read(1);
            world_done = true;
            return false;
        }
        quarnel_protocol::testing::WorldPeer s{peer, key.get(), {}, {}};
        if (!s.handshake() || !s.expect(0x037)) return false;
        s.send(0x03B, fx::char_enum({{.guid = 0x10, .name = "Ann", .race = 5}}));
        if (script == WorldScript::Creates) {
            // Never answer the creation: the client waits at the character screen.
            while (s.read().first < 0xFFFE) {
            }
            world_done = true;
            return false;
        }
        if (!s.expect(0x03D)) return false;
        fx::MovementPart living;
        living.update_flags = 0x20 | 0x01;
        fx::MovementPart still;
        still.update_flags = 0x40;
        s.send(0x236, fx::Out{}.u32(0).vec3(5, 6, 7).f32(0.5f).bytes);
        s.send(0x0A9, fx::UpdateObject{}
                          .create(0x10, 4, living, {{0, 0x10}, {2, 0x19}, {34, 60}, {131, 49}})
                          .create(0xF130000123000045ull, 3, still, {{0, 0x45}, {2, 0x09}, {4, 0x3F800000}, {131, 300}})
                          .body());
        if (script == WorldScript::HangsUp) {
            // Once the client has the objects, end the stream under it; close once it has seen that.
            const auto limit = std::chrono::steady_clock::now() + 10s;
            while (hang_up == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(5ms);
            peer.hang_up();
            while (hang_up == 1 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(5ms);
            world_done = true;
            return false;
        }
        // Then silence, until the client goes away (its stop shuts the socket).
        while (s.read().first < 0xFFFE) {
        }
        world_done = true;
        return false;
    }

    // What the world server does: lets the character in, waits on a creation it never answers,
    // never starts the handshake, or lets the character in and closes the connection once told to.
    enum class WorldScript { Enters, Creates, Silent, HangsUp };
    WorldScript script = WorldScript::Enters;
    std::atomic<int> hang_up{0};  // 1: end the stream now; 2: the client has seen the end

    explicit Loopback(io::WriterOptions writer = {}, WorldScript world_script = WorldScript::Enters,
                      std::chrono::milliseconds world_timeout = 3s) : script(world_script) {
        NetPluginOptions options;
        options.writer = writer;
        options.backend = [world_timeout] {
            quarnel_protocol::LogonOptions l;
            l.read_timeout = 3s;
            quarnel_protocol::world::session::SessionOptions s;
            s.read_timeout = world_timeout;
            s.operation_deadline = world_timeout;
            return io::protocol_backend(l, s);
        };
        app.add_plugin(NetPlugin(true, std::move(options)));
        handlers::NetHandlerApp(app)
            .net_handler(K::RealmList, "t::pick_realm",
                         [this](engine::In<SessionEvent> e, engine::ResMut<RealmChoice> choice) {
                             seen.push_back(e->kind());
                             choice->tx.send(RealmRequest{RealmRequest::Kind::Name, "Test"});
                         })
            .net_handler(K::CharacterList, "t::pick_character",
                         [this](engine::In<SessionEvent> e, engine::ResMut<CharPick> pick) {
                             seen.push_back(e->kind());
                             if (script == WorldScript::Creates) {
                                 CharRequest create{CharRequest::Kind::Create, 0, {}};
                                 create.create.name = "Neu";
                                 pick->tx.send(std::move(create));
                                 return;
                             }
                             pick->tx.send(CharRequest{CharRequest::Kind::Login,
                                                       e->get<ev::CharacterList>()->characters.at(0).guid, {}});
                         })
            .net_handler(K::Connected, "t::connected", [this](engine::In<SessionEvent> e) { seen.push_back(e->kind()); })
            .net_handler(K::Disconnected, "t::disconnected",
                         [this](engine::In<SessionEvent> e) { seen.push_back(e->kind()); });
    }

    engine::World& w() { return app.world(); }
    void submit() {
        w().res_mut<LoginSubmit>()->tx.send(io::LoginRequest{"acc", "pw", fmt::format("127.0.0.1:{}", logon.port()),
                                                              w().res<LoginAbandon>()->counter->load()});
    }
    size_t objects() {
        size_t n = 0;
        for (auto it : w().query<const Guid&, const NetEntity&>()) {
            (void)it;
            ++n;
        }
        return n;
    }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            app.update();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
};

// The whole road over loopback: logon, realm list, world handshake, character list, world entry;
// replicated objects become entities. The exit frame is the saves' only: the threads stop when the
// application is released, which drops the runtime.
TEST(NetPlugin, LogsOnEntersTheWorldAndStopsWhenReleased) {
    Loopback t;
    ASSERT_TRUE(t.world.ok() && t.logon.ok());
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return t.objects() == 2; }));
    t.app.update();  // the player's tag follows its creation
    EXPECT_EQ(t.seen, (std::vector<K>{K::RealmList, K::CharacterList, K::Connected}));
    engine::World& w = t.w();
    EXPECT_EQ(w.res<NetStatus>()->state, 1);
    EXPECT_EQ(w.res<SelfGuid>()->guid, std::optional<uint64_t>(0x10));
    const auto player = w.res<GuidIndex>()->find(0x10);
    const auto creature = w.res<GuidIndex>()->find(0xF130000123000045ull);
    ASSERT_TRUE(player && creature);
    EXPECT_EQ(w.get<NetEntity>(*player)->kind, ev::EntityKind::Player);
    EXPECT_TRUE(w.has<SelfPlayer>(*player));
    EXPECT_EQ(w.get<NetEntity>(*creature)->kind, ev::EntityKind::Unit);
    EXPECT_EQ(w.get<ObjectStore>(*creature)->object_type(), 3);

    w.write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(w.res<NetRuntime>()->running()) << "the exit frame leaves the threads to the release";
    (void)w.remove_resource<NetRuntime>();  // as releasing the application does
    t.world.join();
    EXPECT_TRUE(t.world_done);
}

// A server that closes the world connection ends the session with the read's own error, logged once
// as an error and shown as the reason.
TEST(NetPlugin, AWorldServerThatHangsUpEndsTheSessionWithTheReadsError) {
    Loopback t({}, Loopback::WorldScript::HangsUp);
    ASSERT_TRUE(t.world.ok() && t.logon.ok());
    engine::log::clear_recent();
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return t.objects() == 2; }));
    t.hang_up = 1;
    const bool ended = t.frames_until([&] { return t.w().res<NetStatus>()->last_end.has_value(); });
    t.hang_up = 2;
    ASSERT_TRUE(ended);
    EXPECT_EQ(*t.w().res<NetStatus>()->last_end, "disconnected: world stream closed: failed to fill whole buffer");
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ERROR quarnel_app::session::net::io::session: net: world stream closed: failed to fill whole buffer"), 1u);
    EXPECT_EQ(t.seen.back(), K::Disconnected);
    t.world.join();
    EXPECT_TRUE(t.world_done);
}

// Exits, then stops the runtime as the application's release does, while the network thread is
// blocked in a read, and expects the thread to be joined promptly, long before the read's own timeout.
void exit_while_blocked(Loopback& t) {
    std::this_thread::sleep_for(50ms);  // the blocking read has begun
    const auto before = std::chrono::steady_clock::now();
    t.w().write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(t.w().res_mut<NetRuntime>()->shutdown());
    EXPECT_TRUE(t.w().res<NetRuntime>()->joined());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    t.world.join();
    EXPECT_TRUE(t.world_done);
}

// The stop wakes the network thread from a character-screen read that would wait for a minute.
TEST(NetPlugin, TheStopWakesAThreadWaitingAtTheCharacterScreen) {
    Loopback t({}, Loopback::WorldScript::Creates, 60s);
    ASSERT_TRUE(t.world.ok() && t.logon.ok());
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return t.seen.size() == 2; }));
    exit_while_blocked(t);  // the creation is on the wire
}

// The stop wakes the network thread from the world handshake's first read, which a server that
// accepts and stays silent would hold for a minute.
TEST(NetPlugin, TheStopWakesAThreadWaitingForASilentWorldServer) {
    Loopback t({}, Loopback::WorldScript::Silent, 60s);
    ASSERT_TRUE(t.world.ok() && t.logon.ok());
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return t.world.accepted() == 1; }));
    exit_while_blocked(t);  // the handshake read is waiting
    EXPECT_EQ(t.seen, (std::vector<K>{K::RealmList})) << "the exit is no failure to report";
}

// A world server that falls silent leaves the session in the world: nothing times the reads out.
TEST(NetPlugin, ASilentWorldServerLeavesTheSessionInTheWorld) {
    Loopback t({.ping_interval = 1h});
    ASSERT_TRUE(t.world.ok() && t.logon.ok());
    t.submit();
    ASSERT_TRUE(t.frames_until([&] { return t.objects() == 2; }));
    EXPECT_FALSE(t.frames_until([&] { return t.w().res<NetStatus>()->last_end.has_value(); }, 600ms));
    EXPECT_EQ(t.w().res<NetStatus>()->state, 1);
    EXPECT_EQ(t.seen.back(), K::Connected);
    t.w().write(engine::AppExit::success());
    t.app.update();
    EXPECT_TRUE(t.w().res_mut<NetRuntime>()->shutdown());
    EXPECT_TRUE(t.w().res<NetRuntime>()->joined());
    t.world.join();
    EXPECT_TRUE(t.world_done);
}

}  // namespace
}  // namespace session_net_plugin_test_file
