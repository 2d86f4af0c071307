/*
 * Converts baked bone keys to engine axes and stores them twice: as curves in an engine clip and
 * as tracks in a pose clip. A bone's translation, rotation and scale are handled independently,
 * and each listed bone gets a pose entry even when it yields no curve. The grip clip follows the
 * same scheme with one rotation per finger bone.
 */
#include "quarnel_assets/model/clips.hpp"

#include <algorithm>
#include <bit>

#include "quarnel_assets/coords.hpp"

namespace quarnel_assets::model {

namespace {

// Maps a float's bits to an integer that sorts in the same order, giving not-a-number a fixed
// place too, so the sort always has a consistent ordering. Negative values get their lower 31 bits
// flipped: -2.0 becomes 0xBFFFFFFF, which as a signed number is below 0xC07FFFFF, the key of -1.0.
int32_t total_key(float f) {
    int32_t b = std::bit_cast<int32_t>(f);
    return b ^ int32_t(uint32_t(b >> 31) >> 1);
}

template <class T>
std::optional<engine::KeyframeCurve<T>> curve_of(float duration, std::vector<std::pair<float, T>> keys) {
    if (keys.empty()) return std::nullopt;
    engine::KeyframeCurve<T> c;
    if (keys.size() == 1) {
        c.times = {0.0f, std::max(duration, 0.001f)};
        c.values = {keys[0].second, keys[0].second};
        return c;
    }
    // The sort is stable, so of several keys with the same time the one given first survives the
    // loop below.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return total_key(a.first) < total_key(b.first); });
    for (auto& [t, v] : keys) {
        if (!c.times.empty() && t == c.times.back()) continue;
        c.times.push_back(t);
        c.values.push_back(v);
    }
    // Two keys both at time 0 collapse to one here and give no curve, unlike a single key, which
    // is held.
    if (c.times.size() < 2) return std::nullopt;
    return c;
}

}  // namespace

std::optional<engine::Vec3Curve> keyframe_curve(float duration, std::vector<std::pair<float, glm::vec3>> keys) {
    return curve_of(duration, std::move(keys));
}
std::optional<engine::QuatCurve> keyframe_curve(float duration, std::vector<std::pair<float, glm::quat>> keys) {
    return curve_of(duration, std::move(keys));
}

BuiltClip build_animation_clip(const ModelAnimation& animation, std::span<const ModelJoint> joints) {
    BuiltClip out;
    for (const auto& bk : animation.bones) {
        const auto target = bone_target_id(bk.bone);
        const glm::vec3 rest = bk.bone < joints.size() ? joints[bk.bone].rest_translation : glm::vec3(0.0f);
        std::vector<std::pair<float, glm::vec3>> tr, sc;
        std::vector<std::pair<float, glm::quat>> rot;
        tr.reserve(bk.translation.size());
        // Translation keys are offsets from the bone's rest position, so the rest is added after
        // the axis change. A bone index past the joint list uses a rest of zero.
        for (const auto& [t, v] : bk.translation) tr.push_back({t, rest + coords::game_to_engine(v)});
        rot.reserve(bk.rotation.size());
        for (const auto& [t, q] : bk.rotation) rot.push_back({t, coords::game_quat_to_engine(q)});
        sc.reserve(bk.scale.size());
        for (const auto& [t, v] : bk.scale) sc.push_back({t, coords::game_scale_to_engine(v)});

        // The pose track and a curve of several keys hold the same sorted, distinct keys: build
        // the track once and give the curve a copy; a single key becomes a held curve.
        pose::PoseBone pb;
        pb.bone = bk.bone;
        auto add = [&](auto& track, auto&& keys, engine::AnimatedField field) {
            const bool single = keys.size() == 1;
            // The lone key is copied out first, because the next line moves the key list into the
            // track.
            auto one = single ? std::optional(keys[0]) : std::nullopt;
            track = std::remove_reference_t<decltype(track)>::make(std::move(keys));
            std::optional<engine::KeyframeCurve<typename decltype(track.values)::value_type>> curve;
            if (single)
                curve = keyframe_curve(animation.duration, std::vector{*one});
            else if (track.times.size() >= 2)
                curve = engine::KeyframeCurve<typename decltype(track.values)::value_type>{track.times, track.values};
            if (curve) {
                out.clip.add_curve_to_target(target, {field, std::move(*curve)});
                out.has_curves = true;
            }
        };
        add(pb.translation, std::move(tr), engine::AnimatedField::Translation);
        add(pb.rotation, std::move(rot), engine::AnimatedField::Rotation);
        add(pb.scale, std::move(sc), engine::AnimatedField::Scale);
        out.pose.push(std::move(pb));
    }
    // A clip without curves still needs a length: a duration of 0 becomes 0.001 s.
    if (!out.has_curves) out.clip.duration = std::max(animation.duration, 0.001f);
    return out;
}

BuiltClip build_grip_clip(std::span<const std::pair<uint16_t, quarnel_m2::Vec4>> finger_poses) {
    BuiltClip out;
    for (const auto& [bone, q] : finger_poses) {
        const glm::quat r = coords::game_quat_to_engine(q);
        // One key always yields a curve, held from 0 to 0.033 s, so each finger bone gets both a
        // curve and a pose track.
        if (auto c = keyframe_curve(0.033f, std::vector<std::pair<float, glm::quat>>{{0.0f, r}})) {
            out.clip.add_curve_to_target(bone_target_id(bone), {engine::AnimatedField::Rotation, std::move(*c)});
            out.has_curves = true;
        }
        pose::PoseBone pb;
        pb.bone = bone;
        pb.rotation = pose::RotTrack::make({{0.0f, r}});
        out.pose.push(std::move(pb));
    }
    return out;
}

}  // namespace quarnel_assets::model
