#include "quarnel_app/session/net/plugin.hpp"

#include <future>

#include "engine/app/main_schedule.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/session_handlers.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/state.hpp"

namespace quarnel_app::net {

struct NetRuntime::Threads {
    // Copies of the ends the threads wait on, closed to stop them.
    engine::Sender<ClientCommand> commands;
    engine::Sender<io::LoginRequest> login;
    engine::Sender<RealmRequest> realm;
    engine::Sender<CharRequest> chars;
    // Shared with the reader thread, which may outlive a bounded stop.
    std::shared_ptr<io::SessionBackend> backend;
    std::thread writer, reader;
    std::future<void> writer_done, reader_done;
    std::shared_ptr<io::Interrupt> interrupt;
    bool stopped = false;
    bool detached = false;
};

NetRuntime::NetRuntime(NetRuntime&&) noexcept = default;

NetRuntime& NetRuntime::operator=(NetRuntime&& other) noexcept {
    if (this != &other) {
        shutdown();
        threads = std::move(other.threads);
    }
    return *this;
}

NetRuntime::~NetRuntime() { shutdown(); }

bool NetRuntime::running() const { return threads && !threads->stopped; }

bool NetRuntime::joined() const {
    return !threads || (!threads->writer.joinable() && !threads->reader.joinable() && threads->stopped && !threads->detached);
}

bool NetRuntime::shutdown(std::chrono::milliseconds bound) {
    if (!threads || threads->stopped) return true;
    Threads& t = *threads;
    t.stopped = true;
    t.commands.close();  // ends the writer, which shuts the world socket down
    t.login.close();
    t.realm.close();
    t.chars.close();
    if (t.interrupt) t.interrupt->fire();
    // The dials and reads of a logon and of a world handshake, which no channel and no held session
    // reach.
    if (t.backend) t.backend->stop_reads();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool all = true;
    for (auto [thread, done, name] : {std::tuple{&t.writer, &t.writer_done, "quarnel-net-write"},
                                      std::tuple{&t.reader, &t.reader_done, "quarnel-net"}}) {
        if (!thread->joinable()) continue;
        if (done->wait_until(deadline) == std::future_status::ready) {
            thread->join();
        } else {
            // Every read and dial is woken above; only a stop that landed in the instant between
            // a dial's watch and its connect is left. The process exit must not wait for that.
            engine::log::error("net: thread {} did not stop within {} ms", name, bound.count());
            thread->detach();
            t.detached = true;
            all = false;
        }
    }
    return all;
}

namespace {

void spawn_net(NetRuntime& runtime, NetPluginOptions& options, engine::Receiver<ClientCommand> commands,
               engine::Receiver<WorldWriter> handover_rx, io::NetContext context,
               engine::Sender<ClientCommand> commands_tx, engine::Sender<io::LoginRequest> login_tx,
               engine::Sender<RealmRequest> realm_tx, engine::Sender<CharRequest> chars_tx) {
    auto t = std::make_unique<NetRuntime::Threads>(NetRuntime::Threads{
        std::move(commands_tx), std::move(login_tx), std::move(realm_tx), std::move(chars_tx),
        std::shared_ptr<io::SessionBackend>(options.backend ? options.backend() : io::protocol_backend()), {}, {}, {}, {},
        {}, false, false});
    context.backend = t->backend.get();
    t->interrupt = context.interrupt;
    std::promise<void> writer_done, reader_done;
    t->writer_done = writer_done.get_future();
    t->reader_done = reader_done.get_future();
    try {
        t->writer = std::thread([rx = std::move(commands), hv = std::move(handover_rx), ping = context.ping,
                                 o = options.writer, done = std::move(writer_done)]() mutable {
            io::writer_loop(std::move(rx), std::move(hv), ping, o);
            done.set_value();
        });
        pthread_setname_np(t->writer.native_handle(), "quarnel-net-write");
    } catch (const std::system_error& e) {
        engine::fatal(std::string("spawn quarnel-net-write thread: ") + e.what());
    }
    try {
        t->reader = std::thread([ctx = std::move(context), keep = t->backend, done = std::move(reader_done)]() mutable {
            io::sequencer(ctx);
            done.set_value();
        });
        pthread_setname_np(t->reader.native_handle(), "quarnel-net");
    } catch (const std::system_error& e) {
        engine::fatal(std::string("spawn quarnel-net thread: ") + e.what());
    }
    runtime.threads = std::move(t);
}

}  // namespace

void NetPlugin::build(engine::App& app) {
    engine::World& world = app.world();
    // The query caches, released on entering the world.
    names::net::register_cache(app);
    go_templates::register_cache(app);
    objects::register_item_cache(app);
    auto [events_tx, events_rx] = engine::unbounded<quarnel_protocol::events::SessionEvent>();
    auto [commands_tx, commands_rx] = engine::unbounded<ClientCommand>();
    auto [chars_tx, chars_rx] = engine::unbounded<CharRequest>();
    auto [realm_tx, realm_rx] = engine::unbounded<RealmRequest>();
    auto [login_tx, login_rx] = engine::unbounded<io::LoginRequest>();
    auto [handover_tx, handover_rx] = engine::unbounded<WorldWriter>();
    LoginAbandon abandon;
    PingShared ping;

    NetRuntime runtime;
    if (spawn_threads) {
        io::NetContext context{events_tx,  handover_tx, io::Parks{login_rx, realm_rx, chars_rx},
                               abandon.counter, ping.clock, nullptr, options.net, {}};
        spawn_net(runtime, options, commands_rx, handover_rx, std::move(context), commands_tx, login_tx, realm_tx,
                  chars_tx);
    }
    // Whatever the threads did not take goes now: without threads a command finds no receiver and
    // an event never arrives.
    { [[maybe_unused]] auto drop = std::move(events_tx); }
    { [[maybe_unused]] auto drop = std::move(commands_rx); }
    { [[maybe_unused]] auto drop = std::move(chars_rx); }
    { [[maybe_unused]] auto drop = std::move(realm_rx); }
    { [[maybe_unused]] auto drop = std::move(login_rx); }
    { [[maybe_unused]] auto drop = std::move(handover_tx); }
    { [[maybe_unused]] auto drop = std::move(handover_rx); }

    clock::register_world_time(app);

    // Handlers (with the resources and messages of their parts): the world's, the session's, the
    // objects', the names'.
    clock::register_handlers(app);
    session::register_handlers(app);
    session::register_world_handlers(app);
    clock::register_clock_handlers(app);
    objects::register_handlers(app);
    names::net::register_handlers(app);

    // The plug-in's own: the channel ends, the threads and the handler table.
    world.insert_resource(NetEvents{std::move(events_rx)});
    world.insert_resource(NetCommands{std::move(commands_tx)});
    world.insert_resource(CharPick{std::move(chars_tx)});
    world.insert_resource(RealmChoice{std::move(realm_tx)});
    world.insert_resource(LoginSubmit{std::move(login_tx)});
    world.insert_resource(std::move(abandon));
    world.insert_resource(std::move(ping));
    world.insert_resource(std::move(runtime));
    world.init_resource<handlers::NetHandlers>();

    apply::register_net_chain(app);
    if (options.motion) options.motion(app);
    clock::register_periodic_systems(app);
}

}  // namespace quarnel_app::net
