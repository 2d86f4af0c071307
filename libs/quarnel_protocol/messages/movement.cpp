/*
 * Decodes movement packets, speed changes, monster paths and the movement part of object updates,
 * and writes MovementInfo back to bytes. Flag words read early in a body decide which later fields
 * exist, so a wrongly handled flag shifts the fields after it. read_info, read_transport and
 * read_path work on a BodyReader that their caller owns and do not report errors themselves; the
 * public readers check ok() once the fields are read and turn a failure into an eof error.
 */
#include "quarnel_protocol/messages/movement.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages {

namespace {

constexpr size_t kMaxPointReserve = 65535;

// Takes 24 bytes, with a full 8-byte guid rather than a packed one. Both read_info and
// MovementBlock::read use it.
movement::TransportPose read_transport(BodyReader& in) {
    movement::TransportPose t;
    t.guid = in.u64();
    t.pos = in.vec3();
    t.orientation = in.f32();
    return t;
}

}  // namespace

namespace movement {

std::string_view to_string(SpeedKind k) {
    switch (k) {
        case SpeedKind::Walk: return "Walk";
        case SpeedKind::Run: return "Run";
        case SpeedKind::RunBack: return "RunBack";
        case SpeedKind::Swim: return "Swim";
        case SpeedKind::SwimBack: return "SwimBack";
        case SpeedKind::TurnRate: return "TurnRate";
    }
    return "?";
}

namespace {
// fall_time is present whatever the flags say and sits between the pitch and the jump data.
MovementInfo read_info(BodyReader& in) {
    MovementInfo m;
    m.flags = in.u32();
    m.time = in.u32();
    m.pos = in.vec3();
    m.orientation = in.f32();
    if (m.flags & kFlagTransport) m.transport = read_transport(in);
    if (m.flags & kFlagPitch) m.pitch = in.f32();
    m.fall_time = in.u32();
    // Braced initialisation evaluates left to right, which keeps the four floats in wire order.
    // The order matches the one write() uses: zspeed, cos_angle, sin_angle, xy_speed.
    if (m.flags & kFlagFalling) m.jump = JumpInfo{in.f32(), in.f32(), in.f32(), in.f32()};
    if (m.flags & kFlagExtra) in.skip(4);
    return m;
}
}  // namespace

ParseResult<MovementInfo> read_movement_info(wire::ReadCursor& c) {
    BodyReader in(c);
    auto m = read_info(in);
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return m;
}

void MovementInfo::write(std::vector<uint8_t>& body) const {
    using namespace wire;
    write_u32_le(body, flags);
    write_u32_le(body, time);
    write_vector3d(body, pos);
    write_f32_le(body, orientation);
    if (flags & kFlagTransport) {
        // The flag, not the optional, decides the layout. With the flag set and no transport
        // stored, a default pose fills the 24 bytes; a stored transport without the flag is not
        // written. The jump data below follows the same rule.
        const TransportPose t = transport.value_or(TransportPose{});
        write_u64_le(body, t.guid);
        write_vector3d(body, t.pos);
        write_f32_le(body, t.orientation);
    }
    if (flags & kFlagPitch) write_f32_le(body, pitch);
    write_u32_le(body, fall_time);
    if (flags & kFlagFalling) {
        const JumpInfo j = jump.value_or(JumpInfo{});
        write_f32_le(body, j.zspeed);
        write_f32_le(body, j.cos_angle);
        write_f32_le(body, j.sin_angle);
        write_f32_le(body, j.xy_speed);
    }
}

ParseResult<ForceSpeedChange> read_force_speed(wire::ReadCursor& c, SpeedKind kind) {
    BodyReader in(c);
    ForceSpeedChange r;
    r.guid = in.packed_guid();
    r.counter = in.u32();
    r.speed = in.f32();
    // The body does not say which speed it changes, so the caller supplies the kind.
    r.kind = kind;
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return r;
}

ParseResult<SplineSetSpeed> read_spline_speed(wire::ReadCursor& c, SpeedKind kind) {
    BodyReader in(c);
    SplineSetSpeed r;
    r.guid = in.packed_guid();
    r.speed = in.f32();
    r.kind = kind;
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return r;
}

ParseResult<MoveSetSpeed> read_move_set_speed(wire::ReadCursor& c, SpeedKind kind) {
    BodyReader in(c);
    MoveSetSpeed r;
    r.guid = in.packed_guid();
    // A whole movement block of flag-dependent length lies between guid and speed, so the speed
    // has no fixed offset.
    r.movement = read_info(in);
    r.speed = in.f32();
    r.kind = kind;
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return r;
}

ParseResult<MoveTimeSkipped> read_move_time_skipped(wire::ReadCursor& c) {
    BodyReader in(c);
    MoveTimeSkipped r;
    r.guid = in.packed_guid();
    r.time_ms = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return r;
}

}  // namespace movement

namespace monster_move {

namespace {

// Sign-extends the low `bits` bits of v.
int32_t signed_bits(uint32_t v, int bits) {
    // Flipping the sign bit and subtracting it extends the sign. With 11 bits, 0x7FF becomes 1023
    // - 1024 = -1, and 5 becomes 1029 - 1024 = 5. bits must be 1 to 31 to keep both shifts
    // defined.
    const uint32_t m = 1u << (bits - 1);
    v &= (1u << bits) - 1;
    return int32_t(v ^ m) - int32_t(m);
}

std::vector<Vector3d> read_path(BodyReader& in, bool all_floats) {
    const uint32_t n = in.u32();
    std::vector<Vector3d> points;
    // A count of 0 and a failed read both give an empty path; callers tell them apart with
    // in.ok().
    if (!in.ok() || n == 0) return points;
    if (all_floats) {
        points.reserve(reserve_hint(n, kMaxPointReserve, in.remaining(), 12));
        for (uint32_t i = 0; i < n && in.ok(); ++i) points.push_back(in.vec3());
        return points;
    }
    // In the packed form the destination comes first and counts as one of the n points; the other
    // n - 1 are single words holding offsets back from it.
    const Vector3d dest = in.vec3();
    // The added 4 stands for the destination already read: for n = 3, two words or 8 bytes remain,
    // and 8 + 4 makes room for three points.
    points.reserve(reserve_hint(n, kMaxPointReserve, in.remaining() + 4, 4));
    for (uint32_t i = 1; i < n && in.ok(); ++i) {
        const uint32_t v = in.u32();
        // Each word packs x, y and z as 11 + 11 + 10 signed bits in quarter units. An x field of 8
        // means 2.0, so the point lies at dest.x - 2. x and y reach from -256 to 255.75, z from
        // -128 to 127.75.
        const float dx = float(signed_bits(v, 11)) * 0.25f;
        const float dy = float(signed_bits(v >> 11, 11)) * 0.25f;
        const float dz = float(signed_bits(v >> 22, 10)) * 0.25f;
        points.push_back({dest.x - dx, dest.y - dy, dest.z - dz});
    }
    // Appended last so that the path ends at the destination, although it was read first.
    points.push_back(dest);
    return points;
}

}  // namespace

ParseResult<std::vector<Vector3d>> read_monster_move_spline(wire::ReadCursor& c, bool all_floats) {
    BodyReader in(c);
    auto points = read_path(in, all_floats);
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return points;
}

ParseResult<MonsterMove> read_monster_move(wire::ReadCursor& c, bool transport) {
    BodyReader in(c);
    MonsterMove m;
    m.guid = in.packed_guid();
    if (transport) m.transport = in.packed_guid();
    m.start = in.vec3();
    m.spline_id = in.u32();
    const uint8_t type = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // A stop ends here: no facing, flags, duration or path are read, and those members keep their
    // defaults.
    if (type == 1) {
        m.stop = true;
        return m;
    }
    switch (type) {
        case 2: m.facing = {MonsterFacing::Kind::Spot, in.vec3(), 0, 0}; break;
        case 3: m.facing = {MonsterFacing::Kind::Target, {}, in.u64(), 0}; break;
        case 4: m.facing = {MonsterFacing::Kind::Angle, {}, 0, in.f32()}; break;
        default: break;
    }
    const uint32_t flags = in.u32();
    m.duration_ms = in.u32();
    // This bit also sets the path format: flying paths send full float points, others the packed
    // form.
    m.flying = (flags & 0x200) != 0;
    m.flag_0100 = (flags & 0x100) != 0;
    auto path = read_path(in, m.flying);
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The start is put in front, so a path of three points gives four. Without a path, points
    // stays empty instead of holding the start alone.
    if (!path.empty()) {
        m.points.reserve(path.size() + 1);
        m.points.push_back(m.start);
        m.points.insert(m.points.end(), path.begin(), path.end());
    }
    return m;
}

}  // namespace monster_move

namespace update_object::movement {

ParseResult<MovementBlock> MovementBlock::read(wire::ReadCursor& c) {
    namespace mv = messages::movement;
    BodyReader in(c);
    MovementBlock b;
    const uint8_t update = in.u8();
    // 0x20 takes precedence: if 0x40 is set too, the plain position form is not read.
    if (update & 0x20) {
        const uint32_t flags = in.u32();
        in.skip(4);
        Position p;
        p.pos = in.vec3();
        p.orientation = in.f32();
        b.position = p;
        if (flags & mv::kFlagTransport) b.transport = read_transport(in);
        float pitch = 0;
        if (flags & mv::kFlagPitch) pitch = in.f32();
        in.skip(4);
        // Four floats, the same jump data read_info keeps, are passed over here.
        if (flags & mv::kFlagFalling) in.skip(16);
        if (flags & mv::kFlagExtra) in.skip(4);
        std::array<float, 6> speeds{};
        for (float& s : speeds) s = in.f32();
        b.speeds = speeds;
        if (flags & mv::kFlagSpline) {
            const uint32_t sf = in.u32();
            // Only the first matching bit counts, so one facing form of 4, 8 or 12 bytes is
            // skipped.
            if (sf & 0x00040000) in.skip(4);
            else if (sf & 0x00020000) in.skip(8);
            else if (sf & 0x00010000) in.skip(12);
            SplinePath s;
            s.elapsed_ms = in.u32();
            s.duration_ms = in.u32();
            s.id = in.u32();
            // The test below widens n to 64 bits because 0xFFFFFFFF + 1 would wrap to 0 in 32. For
            // n = 4 it asks for five points, 60 bytes.
            const uint32_t n = in.u32();
            if (!in.ok()) return std::unexpected(ParseError::eof());
            // Every wire point must be there (n points and the destination) before any is kept.
            if (uint64_t(n) + 1 > in.remaining() / 12) {
                in.fail();
                return std::unexpected(ParseError::eof());
            }
            // The first and last of the n points are left out: n = 5 keeps indexes 1 to 3. Below
            // four, the points are still consumed but no spline is stored.
            if (n >= 4) s.points.reserve(n - 2);
            for (uint32_t i = 0; i < n; ++i) {
                const Vector3d v = in.vec3();
                if (n >= 4 && i >= 1 && i + 1 < n) s.points.push_back(v);
            }
            // Steps over the destination that follows the n points.
            in.skip(12);
            s.flying = (sf & 0x200) != 0;
            s.cyclic = (sf & 0x00100000) != 0;
            s.flag_0100 = (sf & 0x100) != 0;
            if (n >= 4) b.spline = std::move(s);
        }
        b.living = Living{flags, pitch};
    } else if (update & 0x40) {
        Position p;
        p.pos = in.vec3();
        p.orientation = in.f32();
        b.position = p;
    }
    // These trailing fields follow wire order, not bit order: 0x08, 0x10, 0x04, then 0x02. Those
    // without a use are still consumed, or transport_time would be read from the wrong place.
    if (update & 0x08) in.skip(4);
    if (update & 0x10) in.skip(4);
    if (update & 0x04) (void)in.packed_guid();
    if (update & 0x02) b.transport_time = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return b;
}

}  // namespace update_object::movement

}  // namespace quarnel_protocol::messages
