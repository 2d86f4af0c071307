// The one movement block of the world protocol (both directions), the movement part of update
// blocks, monster moves and the three families of speed changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_protocol/messages/parse_error.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::messages {

// The readers declared below return a finished record or a ParseError through this alias, so a
// caller has to test the result before it dereferences it.
template <class T>
using ParseResult = std::expected<T, ParseError>;

using wire::Vector3d;

namespace movement {

inline constexpr uint32_t kFlagFalling = 0x00002000;
inline constexpr uint32_t kFlagPitch = 0x00200000;
inline constexpr uint32_t kFlagSpline = 0x00400000;
inline constexpr uint32_t kFlagTransport = 0x02000000;
inline constexpr uint32_t kFlagExtra = 0x04000000;

struct TransportPose {
    uint64_t guid = 0;
    Vector3d pos;
    float orientation = 0;
    bool operator==(const TransportPose&) const = default;
};

struct JumpInfo {
    float zspeed = 0;
    float cos_angle = 0;
    float sin_angle = 0;
    float xy_speed = 0;
    bool operator==(const JumpInfo&) const = default;
};

// An empty transport or jump is not the same as one filled with zeros, and the defaulted
// operator== keeps the two apart. Floats compare by value, so a block that holds a NaN is not
// equal even to itself.
struct MovementInfo {
    std::optional<TransportPose> transport;
    std::optional<JumpInfo> jump;
    uint32_t flags = 0;
    uint32_t time = 0;
    Vector3d pos;
    float orientation = 0;
    float pitch = 0;
    uint32_t fall_time = 0;

    // Appends the block as the client writes it; the 0x04000000 value is never written.
    void write(std::vector<uint8_t>& body) const;
    bool operator==(const MovementInfo&) const = default;
};

// The values run from 0 to 5 and index the six floats of MovementBlock::speeds, so speeds[3] is
// the swim speed. Moving or inserting an entry would shift the meaning of that array.
enum class SpeedKind : uint8_t { Walk = 0, Run, RunBack, Swim, SwimBack, TurnRate };
// The movement mode whose server-forced change the client acknowledges.
enum class MoveMode : uint8_t { Root = 0, WaterWalk, FeatherFall, Hover };
std::string_view to_string(SpeedKind k);

struct ForceSpeedChange {
    uint64_t guid = 0;
    uint32_t counter = 0;
    float speed = 0;
    SpeedKind kind = SpeedKind::Run;
};
struct SplineSetSpeed {
    uint64_t guid = 0;
    float speed = 0;
    SpeedKind kind = SpeedKind::Run;
};
struct MoveSetSpeed {
    MovementInfo movement;
    uint64_t guid = 0;
    float speed = 0;
    SpeedKind kind = SpeedKind::Run;
};
struct MoveTimeSkipped {
    uint64_t guid = 0;
    uint32_t time_ms = 0;
};

ParseResult<MovementInfo> read_movement_info(wire::ReadCursor& c);
// The caller supplies kind, which it derives from the opcode: 0x0E2 gives SpeedKind::Run. The two
// readers below work the same way.
ParseResult<ForceSpeedChange> read_force_speed(wire::ReadCursor& c, SpeedKind kind);
ParseResult<SplineSetSpeed> read_spline_speed(wire::ReadCursor& c, SpeedKind kind);
ParseResult<MoveSetSpeed> read_move_set_speed(wire::ReadCursor& c, SpeedKind kind);
ParseResult<MoveTimeSkipped> read_move_time_skipped(wire::ReadCursor& c);

}  // namespace movement

namespace monster_move {

// kind tells which one of spot, target and angle counts; with Kind::None none of them does. Test
// it first, since a zero angle that was sent looks the same as the default.
struct MonsterFacing {
    enum class Kind : uint8_t { None, Spot, Target, Angle };
    Kind kind = Kind::None;
    Vector3d spot;       // Spot
    uint64_t target = 0;  // Target
    float angle = 0;      // Angle
};

struct MonsterMove {
    uint64_t guid = 0;
    std::optional<uint64_t> transport;
    Vector3d start;
    uint32_t spline_id = 0;
    MonsterFacing facing;
    std::vector<Vector3d> points;
    uint32_t duration_ms = 0;
    bool stop = false;
    bool flying = false;
    bool flag_0100 = false;
};

// The caller passes true for opcode 0x2AE and false for 0x0DD; both give the same record type.
ParseResult<MonsterMove> read_monster_move(wire::ReadCursor& c, bool transport);
ParseResult<std::vector<Vector3d>> read_monster_move_spline(wire::ReadCursor& c, bool all_floats);

}  // namespace monster_move

namespace update_object::movement {

struct SplinePath {
    std::vector<Vector3d> points;
    uint32_t id = 0;
    uint32_t elapsed_ms = 0;
    uint32_t duration_ms = 0;
    bool flying = false;
    bool cyclic = false;
    bool flag_0100 = false;
};

struct Position {
    Vector3d pos;
    float orientation = 0;
};
struct Living {
    uint32_t flags = 0;
    float pitch = 0;
};

// Each part is optional by itself, so test a part before using it. Absent speeds mean that none
// were given, not that all six are zero.
struct MovementBlock {
    std::optional<messages::movement::TransportPose> transport;
    std::optional<SplinePath> spline;
    std::optional<uint32_t> transport_time;
    std::optional<Position> position;
    std::optional<Living> living;
    std::optional<std::array<float, 6>> speeds;  // by SpeedKind

    static ParseResult<MovementBlock> read(wire::ReadCursor& c);
};

}  // namespace update_object::movement

}  // namespace quarnel_protocol::messages
