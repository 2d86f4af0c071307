#include "quarnel_m2/models/records.hpp"

#include <algorithm>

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
