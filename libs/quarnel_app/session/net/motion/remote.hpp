// Units moved by relayed movement blocks (other players, creatures without server paths): a jitter
// buffer decides when each block is shown, queued blocks wait for their time, and between blocks the
// unit is extrapolated from its last block (walking, running, strafing, turning, swimming, jump arcs).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/ground_world.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::net::motion::relay {

inline constexpr double kMinOffsetMs = -500.0;
inline constexpr double kMaxOffsetMs = 1000.0;

// The jitter buffer of one unit. Times are local milliseconds of the real clock.
struct RelayChain {
    double play_time = 0;
    std::array<double, 32> delays{};
    uint64_t cursor = 0;
    double base_delay = 0;
    uint32_t last_server_time = 0;
    bool started = false;

    // The local instant at which a block with this server timestamp is shown. The base delay is
    // re-learnt (the largest recent lateness) only when `rebase` is set and the unit stands.
    double schedule(uint32_t server_time, uint32_t current_flags, bool rebase, double now);
};

}  // namespace quarnel_app::net::motion::relay

namespace quarnel_app::net::motion::remote {

using quarnel_protocol::messages::movement::MovementInfo;

inline constexpr float kGravity = 19.291105f;
inline constexpr float kTerminalSpeed = 60.148f;
inline constexpr float kSlowFallTerminal = 7.0f;

// Which relayed message carried a block: 0 root released, 1 rooted, 2 other, 3 heartbeat, 4 teleport.
enum class RelayKind : uint8_t { Unroot = 0, Root = 1, Move = 2, Heartbeat = 3, Teleport = 4 };

struct PendingMove {
    MovementInfo record;
    RelayKind kind = RelayKind::Move;
    double play_at = 0;
};

struct Step {
    std::array<float, 3> position{};
    float facing = 0;
    float vertical_speed = 0;
    float ground_speed = 0;
};

struct RemoteMotion {
    std::deque<PendingMove> pending;
    bool airborne = false;
    float fall_start_z = 0;
    relay::RelayChain chain;
    std::array<float, 2> jump_velocity{0, 0};
    double applied_at = 0;
    std::array<float, 3> position{};
    float facing = 0;
    uint32_t flags = 0;
    float pitch = 0;
    float speed = 0;
    float vertical_speed = 0;
    std::array<float, 3> anchor{};

    // The free extrapolation over dt seconds; the motion itself is not changed.
    [[nodiscard]] Step advance(const UnitSpeeds* speeds, float dt) const;
};

// A unit that landed from a fall that started while it was watched, and how far it fell: the
// message the landing dust reads.
using creature_anim::env_damage::HardLanding;

// Applies one block to the motion; returns the height of a fall that ended with it, if any.
std::optional<float> apply_move(RemoteMotion& motion, const MovementInfo& block, RelayKind kind, double now);

// QUARNEL_REMOTE_SNAP set to text: every relayed block is applied on arrival (read once, again only
// after the environment seam changes).
[[nodiscard]] bool arrival_snap();

void trace_relay(uint64_t guid, const MovementInfo& block, RelayKind kind, double play_at, double now, size_t queued,
                 std::string_view outcome);

// The local clock of relayed motion: real elapsed seconds × 1000.
double local_ms(const engine::RealTime* real);

// The deck a block stands on, or nothing when it is off any transport.
std::optional<quarnel_app::transport::TransportRider> rider_of(const MovementInfo& block);

void drain_pending_moves(engine::Commands commands, engine::Option<engine::Res<engine::RealTime>> real,
                         engine::MessageWriter<HardLanding> landings,
                         engine::Query<engine::Entity, engine::Mut<RemoteMotion>,
                                       engine::Without<spline::Spline, ActiveMover>>
                             units);

// QUARNEL_REMOTE_FLAT: units are never stepped through collision. QUARNEL_REMOTE_IDLE_GATE "0" or "off":
// standing units are stepped too. Both read once.
[[nodiscard]] bool remote_flat();
[[nodiscard]] bool idle_gate();

// Whether a unit with these movement flags and server-set mode bits stands on liquid surfaces.
[[nodiscard]] constexpr bool walks_on_water(uint32_t flags, uint32_t modes) {
    return ((flags | modes) & 0x10000000u) != 0;
}

// What a frame's collision step of one unit needs: the ground (none: no step), whether it stands on
// a transport deck, its server-set mode bits, and for a water walker the liquid surface under its
// position as the world's liquid records give it (none: nothing to stand on).
struct StepContext {
    const ground::GroundWorld* ground = nullptr;
    bool on_transport = false;
    uint32_t modes = 0;
    std::optional<float> water_floor;
};

struct Extrapolated {
    std::optional<float> facing_step;  // the facing delta of a unit turning in place
    float display_yaw = 0;             // the yaw the transform shows
    float tilt = 0;                    // the swim pitch the transform shows about the side axis (0 when none)
    float held = 0;                    // how far the collision step held the unit back (yards)
};

// One frame of a unit's extrapolation on its transform: the free step, the collision step, the blend
// toward the next block, and the displayed yaw.
Extrapolated extrapolate(RemoteMotion& motion, const UnitSpeeds* speeds, float dt, double now,
                         engine::Transform& transform, const StepContext& context = {});

// A unit moving on a block older than two seconds with nothing queued: the whole seconds it has
// been silent, or nothing.
std::optional<uint64_t> runaway_seconds(const RemoteMotion& motion, double now);

// Runaway units by entity, with the silent seconds last reported.
struct RunawayWatch {
    std::unordered_map<uint64_t, uint64_t> reported;
};
struct RemoteTraceClock {
    std::unordered_map<uint64_t, double> last;
};
}  // namespace quarnel_app::net::motion::remote
