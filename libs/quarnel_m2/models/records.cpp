#include "quarnel_m2/models/records.hpp"

#include <algorithm>
#include <cstring>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/capped.hpp"
#include "quarnel_m2/header.hpp"

namespace quarnel_m2::models::records {

namespace {

Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// Moves when there are two or more keys and some key differs from the first (NaN differs).
template <class V>
bool moves(const M2Track<M2SplineKey<V>>& t) {
    if (t.keys.size() < 2) return false;
    const V& first = t.keys.front().second.value;
    for (const auto& k : t.keys)
        if (!(k.second.value == first)) return true;
    return false;
}

}  // namespace

M2CameraPose still_pose(const M2Camera& c) {
    M2CameraPose p;
    p.fov = c.fov;
    p.far_clip = c.far_clip;
    p.near_clip = c.near_clip;
    p.position = c.positions.keys.empty() ? c.position_base : add(c.position_base, c.positions.keys[0].second.value);
    p.target = c.targets.keys.empty() ? c.target_base : add(c.target_base, c.targets.keys[0].second.value);
    p.roll = c.roll.keys.empty() ? 0.0f : c.roll.keys[0].second.value;
    return p;
}

std::optional<M2CameraPose> parse_m2_camera(Bytes b, size_t index) {
    const auto cams = parse_cameras(b);
    if (index >= cams.size()) return std::nullopt;
    return still_pose(cams[index]);
}

std::optional<M2CameraPose> parse_m2_portrait_camera(Bytes b) {
    const auto lookup = parse_camera_lookup(b);
    if (lookup.empty()) return std::nullopt;
    return parse_m2_camera(b, lookup[0]);
}

std::vector<M2PaneCamera> parse_m2_pane_cameras(Bytes b) {
    auto cams = parse_cameras(b);
    std::vector<M2PaneCamera> out;
    out.reserve(cams.size());
    for (auto& c : cams) {
        const M2CameraPose s = still_pose(c);
        M2PaneCamera p;
        p.fov = s.fov;
        p.far_clip = s.far_clip;
        p.near_clip = s.near_clip;
        p.position = s.position;
        p.target = s.target;
        p.roll = s.roll;
        p.kind = c.kind;
        if (moves(c.roll) || moves(c.positions) || moves(c.targets))
            p.tracks = M2CameraTracks{std::move(c.positions), c.position_base, std::move(c.targets), c.target_base,
                                      std::move(c.roll)};
        out.push_back(std::move(p));
    }
    return out;
}

M2CameraPose M2PaneCamera::at(uint32_t t) const {
    M2CameraPose p{fov, far_clip, near_clip, position, target, roll};
    if (!tracks) return p;
    const auto pos = tracks->positions.sample_ms(t);
    p.position = pos ? add(tracks->position_base, *pos) : tracks->position_base;
    const auto tgt = tracks->targets.sample_ms(t);
    p.target = tgt ? add(tracks->target_base, *tgt) : tracks->target_base;
    if (const auto r = tracks->roll.sample_ms(t)) p.roll = *r;
    return p;
}

}  // namespace quarnel_m2::models::records

namespace quarnel_m2::models::records {

namespace {

// Hamilton product of quaternions stored x, y, z, w.
Vec4 hamilton(const Vec4& a, const Vec4& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// The first value of a light track when it has one that lies in the file.
std::optional<uint64_t> first_value(Bytes b, uint64_t track, uint64_t size) {
    const uint32_t count = rd_u32(b, track + 20);
    const uint32_t offset = rd_u32(b, track + 24);
    if (count == 0 || !fits(b, offset, size)) return std::nullopt;
    return offset;
}

// Absent when the walk does not fit in what remains of the budget.
std::optional<Vec3> light_direction(Bytes b, int16_t start, quarnel_bytes::Budget& budget) {
    const ArrayRef bones = array_ref(b, header::bones);
    std::vector<Vec4> rotations;
    int64_t bone = start;
    // A parent chain that loops on itself stops after bone count + 1 steps. The count is taken as
    // the number of bone records that really lie in the file, so a lying header cannot make one
    // looping chain walk billions of steps.
    const uint64_t fitting = bones.offset <= b.size()
                                 ? quarnel_bytes::capped(bones.count, header::bone_size, b.size() - bones.offset)
                                 : 0;
    for (uint64_t steps = 0; steps <= fitting; ++steps) {
        if (bone < 0 || bone >= int64_t(bones.count)) break;
        if (!budget.take(1)) return std::nullopt;
        const uint64_t r = bones.offset + header::bone_size * uint64_t(bone);
        if (fits(b, r, 68) && rd_u32(b, r + 60) != 0 && fits(b, rd_u32(b, r + 64), 16))
            rotations.push_back(rd_vec4_unchecked(b, rd_u32(b, r + 64)));
        if (fits(b, r, 8) && (b[r + 4] & 0x4)) break;
        bone = fits(b, r, 10) ? rd_i16(b, r + 8) : -1;
    }
    Vec4 q{0, 0, 0, 1};
    for (const Vec4& r : rotations) q = hamilton(r, q);
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return Vec3{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
}

}  // namespace

std::vector<M2Light> parse_m2_lights(Bytes b) {
    std::vector<M2Light> out;
    if (b.size() < 292) return out;
    const ArrayRef ref = array_ref(b, header::lights);
    if (ref.count == 0) return out;
    out.reserve(std::min<uint32_t>(ref.count, 256));
    // Each light walks its bone's parent chain; every light may hang on the same long chain, so
    // the steps are charged to a budget for the file and the list ends once it is spent.
    auto budget = quarnel_bytes::Budget::for_input(b.size());
    for (uint64_t i = 0; i < ref.count; ++i) {
        const uint64_t r = ref.offset + header::light_size * i;
        if (!fits(b, r, header::light_size)) break;
        M2Light l;
        l.kind = rd_u16(b, r);
        l.bone = rd_i16(b, r + 2);
        l.position = rd_vec3_unchecked(b, r + 4);
        const auto track = [&](int k) { return r + 16 + 28 * uint64_t(k); };
        if (auto o = first_value(b, track(0), 12)) l.ambient_color = rd_vec3_unchecked(b, *o);
        if (auto o = first_value(b, track(1), 4)) l.ambient_intensity = rd_f32(b, *o);
        if (auto o = first_value(b, track(2), 12)) l.diffuse_color = rd_vec3_unchecked(b, *o);
        if (auto o = first_value(b, track(3), 4)) l.diffuse_intensity = rd_f32(b, *o);
        if (auto o = first_value(b, track(4), 4)) l.attenuation_start = rd_f32(b, *o);
        if (auto o = first_value(b, track(5), 4)) l.attenuation_end = rd_f32(b, *o);
        if (auto o = first_value(b, track(6), 1)) l.hidden = b[*o] == 0;
        const auto direction = light_direction(b, l.bone, budget);
        if (!direction) break;
        l.direction = *direction;
        out.push_back(l);
    }
    return out;
}

std::vector<WmoLight> parse_wmo_lights(Bytes b) {
    std::vector<WmoLight> out;
    uint64_t at = 0;
    for (;;) {
        if (!fits(b, at, 8)) return out;
        // Chunk tags are stored with their letters reversed; accept either order.
        if (std::memcmp(b.data() + at, "TLOM", 4) == 0 || std::memcmp(b.data() + at, "MOLT", 4) == 0) break;
        at += 8 + uint64_t(rd_u32(b, at + 4));
    }
    const uint64_t n = rd_u32(b, at + 4) / 48;
    out.reserve(std::min<uint64_t>(n, 256));
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t r = at + 8 + 48 * i;
        if (!fits(b, r, 48)) break;
        WmoLight l;
        l.kind = b[r];
        l.use_attenuation = b[r + 1] != 0;
        l.color = {b[r + 6] / 255.0f, b[r + 5] / 255.0f, b[r + 4] / 255.0f};
        l.position = rd_vec3_unchecked(b, r + 8);
        l.intensity = rd_f32(b, r + 20);
        l.attenuation_start = rd_f32(b, r + 40);
        l.attenuation_end = rd_f32(b, r + 44);
        out.push_back(l);
    }
    return out;
}

}  // namespace quarnel_m2::models::records
