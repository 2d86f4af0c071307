// The network plug-in: the session's channels, its two threads, its shared resources and messages,
// and the per-frame chain that delivers session events. Arena and capture runs build everything but
// the threads; commands then go nowhere.
//
// Files:
//   apply             the per-frame delivery of session events, the self mark and the delivery chain
//   clock             the server's two clocks, the time query, the population pulse, world states
//   messages          the session's milestones as per-frame messages
//   object_motion     the handlers that move known objects and change how they move
//   objects           the life cycle of a mirrored server object, the item cache, the despawn release
//   plugin            this plug-in: channels, threads, and the order of its parts' registrations
//   session_handlers  the handlers of the session state (login, characters, entering, the end)
//   session_world     the handlers of the world's own state (reputations, teleports, control)
//   state             what the session handlers keep for the rest of the game
//   types             the shared unit types: how the program sees a replicated server object
//   handlers/         the handler registry and the table of which handler takes which event
//   io/               the session threads: commands, the writer loop, the ping clock, the trace
//   motion/           unit motion: server paths, relayed moves, facing, modes, what it asks of collision
//   motion/ (game floor)  the motion that steps on the world's collision: ground seating, relayed steps
// Systems, in order (Update, the network stage): publish_world_time; the delivery chain
// apply_net_updates -> tag_self_player -> sample_splines -> mark_swimming_creatures ->
// ground_clamp_creatures -> drain_pending_moves -> extrapolate_remote_units -> drive_display_facing
// (NetChain; apply_net_updates runs the registered handlers as one-shot systems); send_query_time,
// population_pulse; after the chain the query caches' release_on_enter.
// The threads stop when the application is released (NetRuntime), not in the exit frame.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_app/session/net/io/session.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::net {

// The network chain's set in the per-frame update (the world's first stage): it runs in every
// client state.
inline const engine::SetLabel NetStage = quarnel_world::schedule::WorldStage::Net;
// The delivery chain inside it (apply_net_updates, then tag_self_player).
inline const engine::SetLabel NetChain = engine::declare_set("quarnel_app::net::NetChain");

struct CharPick {
    engine::Sender<CharRequest> tx;
};
struct RealmChoice {
    engine::Sender<RealmRequest> tx;
};
struct LoginSubmit {
    engine::Sender<io::LoginRequest> tx;
};
struct LoginAbandon {
    io::AbandonCounter counter = std::make_shared<std::atomic<uint64_t>>(0);
};

// Owns the two network threads. When the world is dropped (the application's release, after its
// main loop) it closes the channels the threads wait on and ends every read blocked on a
// connection: the logon's and the world handshake's through the backend's stop, the character
// screen's through the interrupt; in the world the writer shuts the socket down, which wakes the
// reader. Both are joined within a bound rather
// than left to end with the process: a thread still running while the program's statics (the log,
// the trace sinks) are torn down would run into them, and a thread object still joinable when it is
// destroyed ends the program.
class NetRuntime {
public:
    NetRuntime() = default;
    NetRuntime(NetRuntime&&) noexcept;
    NetRuntime& operator=(NetRuntime&&) noexcept;
    ~NetRuntime();

    struct Threads;
    // Stops the threads; true when both ended within the bound.
    bool shutdown(std::chrono::milliseconds bound = std::chrono::seconds(3));
    [[nodiscard]] bool running() const;
    // True when no thread of it is left (never started, or both joined).
    [[nodiscard]] bool joined() const;

    std::unique_ptr<Threads> threads;
};

struct NetPluginOptions {
    io::WriterOptions writer{};
    io::NetOptions net{};
    // Made when the threads start (the protocol library's logon and world session by default).
    std::function<std::unique_ptr<io::SessionBackend>()> backend;
    // Registered right after the plug-in's own chain: the replicated units' motion that needs the
    // world's collision, which the game side provides (net/motion/systems.hpp); none without it.
    void (*motion)(engine::App&) = nullptr;
};

struct NetPlugin final : engine::Plugin {
    bool spawn_threads = true;
    NetPluginOptions options;

    NetPlugin() = default;
    explicit NetPlugin(bool spawn, NetPluginOptions o = {}) : spawn_threads(spawn), options(std::move(o)) {}
    std::string name() const override { return "quarnel_app::net::NetPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::net
