/*
 * Builds the client's network side: two background threads joined to the game world by channels,
 * and the systems that apply what arrives. `NetPlugin::build` makes the channels, gives one end of
 * each to the threads and puts the other in world resources, so the game and the threads talk
 * through queues. Events come in through `NetEvents` and are applied at the head of a fixed chain
 * of systems each frame. `NetRuntime` owns the threads and stops them at exit, on destruction or
 * when it is overwritten, waiting only for a bounded time.
 */
#include "quarnel_app/net/plugin.hpp"

#include <future>

#include "engine/app/main_schedule.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/go_templates/go_templates.hpp"
#include "quarnel_app/name_persist/name_persist.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/apply.hpp"
#include "quarnel_app/net/clock.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/net/motion/facing.hpp"
#include "quarnel_app/net/motion/ground.hpp"
#include "quarnel_app/net/motion/remote.hpp"
#include "quarnel_app/net/motion/spline.hpp"
#include "quarnel_app/net/object_motion.hpp"
#include "quarnel_app/net/objects.hpp"
#include "quarnel_app/net/session_handlers.hpp"
#include "quarnel_app/net/session_world.hpp"
#include "quarnel_app/net/state.hpp"
#include "quarnel_app/shutdown.hpp"

namespace quarnel_app::net {

// The fields are filled by position in `spawn_net`, so a change of their order or number has to be
// made there too.
struct NetRuntime::Threads {
    // Copies of the ends the threads wait on, closed to stop them.
    engine::Sender<ClientCommand> commands;
    // Closing these copies acts on the channel itself, so it wakes a waiting thread even though
    // the world's resources still hold senders of their own.
    engine::Sender<io::LoginRequest> login;
    engine::Sender<RealmRequest> realm;
    engine::Sender<CharRequest> chars;
    // Shared with the reader thread, which may outlive a bounded stop while blocked in a logon read.
    std::shared_ptr<io::SessionBackend> backend;
    std::thread writer, reader;
    // A `std::thread` has no timed join. Each thread fulfils its promise as its last act, and
    // waiting on the future gives `shutdown` its time limit.
    std::future<void> writer_done, reader_done;
    std::shared_ptr<io::Interrupt> interrupt;
    bool stopped = false;
    // A detached thread is no longer joinable, just like a joined one; this flag is what tells the
    // two apart.
    bool detached = false;
};

// The threads held so far are stopped before their record is replaced, because destroying a
// `std::thread` that is still joinable ends the program. Assigning an object to itself must not
// stop anything, hence the test.
NetRuntime& NetRuntime::operator=(NetRuntime&& other) noexcept {
    if (this != &other) {
        shutdown();
        threads = std::move(other.threads);
    }
    return *this;
}

NetRuntime::~NetRuntime() { shutdown(); }

// Turns false as soon as a stop is requested, even if a thread is still winding down. It does not
// notice a thread that returned by itself.
bool NetRuntime::running() const { return threads && !threads->stopped; }

// True as well when no threads were ever started. After a stop that had to detach a thread it
// stays false for good.
bool NetRuntime::joined() const {
    return !threads || (!threads->writer.joinable() && !threads->reader.joinable() && threads->stopped && !threads->detached);
}

// Returns false when a thread had to be left behind. Later calls return true at once whatever the
// first one did, so `joined` is the one to ask for the outcome. Repeated calls are expected: the
// exit hook stops the threads and the destructor calls this again.
bool NetRuntime::shutdown(std::chrono::milliseconds bound) {
    if (!threads || threads->stopped) return true;
    Threads& t = *threads;
    t.stopped = true;
    // Everything is closed before the first wait, so both threads wind down at the same time
    // instead of one after the other.
    t.commands.close();  // ends the writer, which shuts the world socket down
    t.login.close();
    t.realm.close();
    t.chars.close();
    if (t.interrupt) t.interrupt->fire();
    // One deadline serves both threads. With a bound of 1000 ms, a writer that needs 700 leaves
    // the reader 300, and the whole call stays near 1000.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool all = true;
    for (auto [thread, done, name] : {std::tuple{&t.writer, &t.writer_done, "quarnel-net-write"},
                                      std::tuple{&t.reader, &t.reader_done, "quarnel-net"}}) {
        if (!thread->joinable()) continue;
        // Ready means that the thread's loop has returned, so the join has only the end of the
        // thread function to wait for.
        if (done->wait_until(deadline) == std::future_status::ready) {
            thread->join();
        } else {
            // Blocked in a logon or handshake read: its own time-out ends it; the process exit must
            // not wait for that.
            engine::log::error("net: thread {} did not stop within {} ms", name, bound.count());
            // Without this the record's destructor would meet a joinable thread and end the
            // program.
            thread->detach();
            t.detached = true;
            all = false;
        }
    }
    return all;
}

namespace {

// Starts the writer first and then the reader, and gives the runtime its record only once both
// exist. The receivers are taken by value and moved on into the threads; the senders stay in the
// record as the means of stopping them.
void spawn_net(NetRuntime& runtime, NetPluginOptions& options, engine::Receiver<ClientCommand> commands,
               engine::Receiver<io::WriterHandover> handover_rx, io::NetContext context,
               engine::Sender<ClientCommand> commands_tx, engine::Sender<io::LoginRequest> login_tx,
               engine::Sender<RealmRequest> realm_tx, engine::Sender<CharRequest> chars_tx) {
    auto t = std::make_unique<NetRuntime::Threads>(NetRuntime::Threads{
        std::move(commands_tx), std::move(login_tx), std::move(realm_tx), std::move(chars_tx),
        std::shared_ptr<io::SessionBackend>(options.backend ? options.backend() : io::protocol_backend()), {}, {}, {}, {},
        {}, false, false});
    // The context carries a bare pointer and is made before the backend exists, so it is completed
    // here, before it moves into the reader's closure.
    context.backend = t->backend.get();
    t->interrupt = context.interrupt;
    std::promise<void> writer_done, reader_done;
    // The futures must be taken while the promises are still here; the closures below move the
    // promises away.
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
        // `keep` is not used in the body. It holds a share of the backend, so the pointer inside
        // `ctx` stays valid even if the runtime is destroyed while a detached reader is still
        // running.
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
    query_cache::register_owner<names::NameCache>(app, "quarnel_app::query_cache::release_on_enter<NameCache>");
    query_cache::register_owner<go_templates::GameObjectTemplates>(
        app, "quarnel_app::query_cache::release_on_enter<GameObjectTemplates>");
    query_cache::register_owner<Items>(app, "quarnel_app::query_cache::release_on_enter<Items>");
    // Events run from the threads to the world; commands, character picks, realm choices and
    // logins run the other way. The channels are unbounded, so a sender in the game's frame does
    // not wait for room.
    auto [events_tx, events_rx] = engine::unbounded<quarnel_protocol::events::SessionEvent>();
    auto [commands_tx, commands_rx] = engine::unbounded<ClientCommand>();
    auto [chars_tx, chars_rx] = engine::unbounded<CharRequest>();
    auto [realm_tx, realm_rx] = engine::unbounded<RealmRequest>();
    auto [login_tx, login_rx] = engine::unbounded<io::LoginRequest>();
    // Joins the two threads to each other: the reader's context holds the sending end and the
    // writer the receiving one.
    auto [handover_tx, handover_rx] = engine::unbounded<io::WriterHandover>();
    LoginAbandon abandon;
    PingShared ping;

    NetRuntime runtime;
    // Without threads the runtime stays empty: `running` is false, `joined` is true and a shutdown
    // has nothing to do.
    if (spawn_threads) {
        io::NetContext context{events_tx,  handover_tx, io::Parks{login_rx, realm_rx, chars_rx},
                               abandon.counter, ping.clock, nullptr, options.net, {}};
        // Receivers and senders are passed as copies, since the world's resources below still need
        // the senders.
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

    world.init_resource<WorldTime>();
    app.add_systems(engine::Update,
                    engine::system<&publish_world_time>("quarnel_app::net::publish_world_time").in_set(NetStage));

    // Handlers: the world's, the session's, the objects', the names'.
    clock::register_handlers(app);
    session::register_handlers(app);
    session::register_world_handlers(app);
    clock::register_clock_handlers(app);
    objects::register_handlers(app);
    names::net::register_handlers(app);

    // From here on the world holds the game's ends. `apply_net_updates` drains this one.
    world.insert_resource(NetEvents{std::move(events_rx)});
    world.insert_resource(NetCommands{std::move(commands_tx)});
    world.insert_resource(CharPick{std::move(chars_tx)});
    world.insert_resource(RealmChoice{std::move(realm_tx)});
    world.insert_resource(LoginSubmit{std::move(login_tx)});
    world.insert_resource(std::move(abandon));
    world.insert_resource(std::move(ping));
    // The world now owns the threads, so replacing or dropping this resource stops them.
    world.insert_resource(std::move(runtime));

    world.init_resource<GuidIndex>();
    // Starts without a guid, and `tag_self_player` does nothing until one is set.
    world.init_resource<SelfGuid>();
    world.init_resource<AddonInfoReply>();
    world.init_resource<PendingTransfer>();
    world.init_resource<NetStatus>();
    world.init_resource<DroppedOpcodes>();
    world.init_resource<ServerTime>();
    world.init_resource<ServerWallClock>();
    world.init_resource<Reputations>();
    world.init_resource<HomeBind>();
    world.init_resource<PlayedTimeAnswer>();
    world.init_resource<Proficiencies>();
    world.init_resource<names::NameCache>();
    world.init_resource<go_templates::GameObjectTemplates>();
    world.init_resource<Items>();
    world.init_resource<world_state::WorldStates>();
    world.init_resource<name_persist::SelectedRealm>();
    world.init_resource<handlers::NetHandlers>();

    // The session's messages, each registered once.
    app.add_message<TeleportMessage>();
    app.add_message<FieldChanged>();
    app.add_message<SelfMoveMessage>();
    app.add_message<SpeedChangeMessage>();
    app.add_message<ClientControlMessage>();
    app.add_message<MoveModeMessage>();
    app.add_message<KnockBackMessage>();
    app.add_message<ServerSoundMessage>();
    app.add_message<EmoteMessage>();
    app.add_message<AiReactionMessage>();
    app.add_message<PetTalkMessage>();
    app.add_message<PetDismissSoundMessage>();
    app.add_message<WorldportMessage>();
    app.add_message<RealmListMessage>();
    app.add_message<CharListMessage>();
    app.add_message<CharActionResultMessage>();
    app.add_message<CharacterLoginFailedMessage>();
    app.add_message<EnteredWorldMessage>();
    app.add_message<CinematicTriggeredMessage>();
    app.add_message<ServerSaidMessage>();
    app.add_message<LoggedOutMessage>();
    app.add_message<LoginStageMessage>();
    app.add_message<LoginQueuedMessage>();
    app.add_message<LoginFailedMessage>();
    app.add_message<DisconnectedMessage>();

    // Events are applied first so that the later links work on this frame's state. A unit's path
    // is sampled before it is clamped to the ground, and the displayed facing comes last, after
    // the systems that move units.
    app.add_systems(engine::Update, engine::group(engine::system<&apply::apply_net_updates>("quarnel_app::net::apply::apply_net_updates"),
                                                  engine::system<&apply::tag_self_player>("quarnel_app::net::apply::tag_self_player"),
                                                  engine::system<&motion::spline::sample_splines>("quarnel_app::net::motion::spline::sample_splines"),
                                                  engine::system<&motion::ground::mark_swimming_creatures>("quarnel_app::net::motion::spline::mark_swimming_creatures"),
                                                  engine::system<&motion::ground::ground_clamp_creatures>("quarnel_app::net::motion::spline::ground_clamp_creatures"),
                                                  engine::system<&motion::remote::drain_pending_moves>("quarnel_app::net::motion::remote::drain_pending_moves"),
                                                  engine::system<&motion::remote::extrapolate_remote_units>("quarnel_app::net::motion::remote::extrapolate_remote_units"),
                                                  engine::system<&motion::facing::drive_display_facing>("quarnel_app::net::motion::facing::drive_display_facing"))
                                        .chain()
                                        .in_set(NetStage)
                                        .in_set(NetChain));
    // These two share the stage but are outside the chain, and no order between them or against it
    // is asked for here.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&send_query_time>("quarnel_app::net::send_query_time"),
                                  engine::system<&population_pulse>("quarnel_app::net::population_pulse"))
                        .in_set(NetStage));
    // Objects whose despawn clip ended are torn down after the chain has unindexed the others; the
    // model fade then fades and despawns them all.
    app.add_systems(engine::Update,
                    engine::system<&objects::release_despawn_pin>("quarnel_app::net::objects::release_despawn_pin")
                        .in_set(NetStage)
                        .after(NetChain));
    // Stopping the threads goes around change detection, so it does not mark the resource as
    // changed. The result is not needed, because `shutdown` logs a thread that fails to stop.
    shutdown::on_app_exit(app, engine::system("quarnel_app::net::stop_network", [](engine::ResMut<NetRuntime> r) {
                              r.bypass_change_detection().shutdown();
                          }));
}

}  // namespace quarnel_app::net
