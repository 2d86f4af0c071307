/*
 * Reads three kinds of bone motion from M2 bytes: tracks that run on a global sequence, root bones
 * whose only motion in the first animation with id 0 is rotation, and the rotation of chosen bones
 * at the start of the first sequence with id 15. Records are reached through array references in
 * the header, and one that does not fit in the file is skipped or ends the walk. The bone record
 * layout is shared knowledge here: 28-byte tracks for translation, rotation and scale at 12, 40
 * and 68. An absent channel or an empty result stands for every kind of failure.
 */
#include "quarnel_m2/models/anim/global_bones.hpp"

#include <cmath>

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/skeleton.hpp"
#include "quarnel_m2/models/key_anim.hpp"

namespace quarnel_m2::models::anim {

namespace {

template <class T>
std::optional<GlobalSeqChannel<T>> global_channel(Bytes b, uint64_t at, ArrayRef gs, key_anim::KeyBudget& budget) {
    // One check covers all the fixed reads of the 28-byte track record; the last of them is the
    // four bytes at +24.
    if (!fits(b, at, 28)) return std::nullopt;
    const uint16_t g = rd_u16(b, at + 2);
    // 0xFFFF marks a track without a global sequence. Any other index must lie inside the table
    // before it is used to form an offset.
    if (g == 0xFFFF || g >= gs.count) return std::nullopt;
    const auto length = u32_at(b, gs.offset + 4 * uint64_t(g));
    // A zero length is refused here, which is what lets the channel promise a nonzero period.
    if (!length || *length == 0) return std::nullopt;
    const ArrayRef times = array_ref(b, at + 12);
    if (times.count < 2) return std::nullopt;
    const uint32_t values = rd_u32(b, at + 24);
    GlobalSeqChannel<T> c;
    c.period = *length;
    constexpr uint64_t size = sizeof(T);
    // Keys are read while they lie in the file: exactly these many, charged before the copy.
    const uint64_t n = std::min(quarnel_bytes::capped(times.count, 4, bytes_left(b, times.offset)),
                                quarnel_bytes::capped(times.count, size, bytes_left(b, values)));
    // Times and values are cut to the shorter of the two: 10 times with room for only 6 values
    // gives n = 6. The size test comes first, so a track with too few keys takes nothing from the
    // budget.
    if (n < 2 || !budget.take(n)) return std::nullopt;
    c.keys.reserve(n);
    for (uint64_t j = 0; j < n; ++j) {
        const uint64_t to = times.offset + 4 * j, vo = values + size * j;
        T v{};
        for (size_t k = 0; k < v.size(); ++k) v[k] = rd_f32(b, vo + 4 * k);
        c.keys.emplace_back(rd_u32(b, to), v);
    }
    return c;
}

}  // namespace

std::vector<GlobalSeqBone> parse_m2_global_sequence_bones(Bytes b) {
    std::vector<GlobalSeqBone> out;
    if (b.size() < 64 || !has_md20(b)) return out;
    const ArrayRef gs = array_ref(b, header::global_sequences);
    const ArrayRef bones = array_ref(b, header::bones);
    // Every bone may point at the same key bytes: the keys copied are charged to one budget for
    // the file, and the list ends once it is spent.
    auto budget = key_anim::KeyBudget::for_input(b.size());
    for (uint64_t i = 0; i < bones.count; ++i) {
        const uint64_t r = bones.offset + header::bone_size * i;
        // The scale track ends at 68 + 28 = 96. Later records lie further on, so once one does not
        // fit the walk can end.
        if (!fits(b, r, 96) || budget.exhausted()) break;
        GlobalSeqBone g;
        g.translation = global_channel<Vec3>(b, r + 12, gs, budget);
        g.rotation = global_channel<Vec4>(b, r + 40, gs, budget);
        g.scale = global_channel<Vec3>(b, r + 68, gs, budget);
        g.bone = uint16_t(i);
        // Bones without a global channel are left out, so a position in the result is not a bone
        // index; use the bone field.
        if (g.translation || g.rotation || g.scale) out.push_back(std::move(g));
    }
    return out;
}

std::map<uint16_t, types::BoneSpin> m2_bone_spins(Bytes b) {
    std::map<uint16_t, types::BoneSpin> out;
    const auto skeleton = parse_m2_skeleton(b);
    if (!skeleton) return out;
    const auto anims = parse_m2_animations(b);
    const auto stand = std::find_if(anims.begin(), anims.end(), [](const ModelAnimation& a) { return a.id == 0; });
    if (stand == anims.end()) return out;
    const ArrayRef bones = array_ref(b, header::bones);
    for (const BoneKeys& k : stand->bones) {
        // A spin is at least two rotation keys with no translation or scale keys. Roots alone
        // qualify, because a child would also take on its parent's motion.
        if (k.rotation.size() < 2 || !k.translation.empty() || !k.scale.empty()) continue;
        if (k.bone >= skeleton->bones.size() || skeleton->bones[k.bone].parent >= 0) continue;
        const uint64_t track = bones.offset + header::bone_size * uint64_t(k.bone) + 40;
        // The first u16 of the raw rotation track tells whether keys are blended; zero, or a track
        // outside the file, gives false.
        const bool interpolated = k.bone < bones.count && fits(b, track, 28) && rd_u16(b, track) != 0;
        out.emplace(k.bone, types::BoneSpin{k.rotation, skeleton->bones[k.bone].pivot, stand->duration, interpolated});
    }
    return out;
}

std::vector<std::pair<uint16_t, Vec4>> hand_grip_finger_poses(Bytes b, std::span<const uint16_t> bone_list) {
    std::vector<std::pair<uint16_t, Vec4>> out;
    if (b.size() < 64 || !has_md20(b)) return out;
    const ArrayRef seqs = array_ref(b, header::animations);
    std::optional<std::pair<size_t, uint32_t>> grip;  // (record index, start)
    for (uint64_t i = 0; i < seqs.count; ++i) {
        const uint64_t r = seqs.offset + header::sequence_size * i;
        if (!fits(b, r, header::sequence_size)) break;
        if (rd_u16(b, r) == 15) {
            // The record index later picks the key range, and the u32 at +4 is the time at which
            // the tracks are sampled.
            grip = {size_t(i), rd_u32(b, r + 4)};
            break;
        }
    }
    if (!grip) return out;
    const ArrayRef bones = array_ref(b, header::bones);
    // The caller's list may name one bone many times; each read is charged, and the list ends
    // once the budget for the file is spent.
    auto budget = key_anim::KeyBudget::for_input(b.size());
    for (uint16_t bone : bone_list) {
        const uint64_t r = bones.offset + header::bone_size * uint64_t(bone);
        if (bone >= bones.count || !fits(b, r, header::bone_size)) continue;
        if (!budget.take(1)) break;
        const auto ch = read_channel_track<Vec4>(b, r + 40, &budget);
        // A track on a global sequence is skipped, since the grip start is a time on the ordinary
        // timeline.
        if (ch.global_sequence != -1 || ch.keys.empty()) continue;
        size_t first = 0, last = ch.keys.size() - 1;
        // The window is the whole track unless it has a range for this sequence.
        if (grip->first < ch.ranges.size()) std::tie(first, last) = ch.ranges[grip->first];
        const std::span<const std::pair<uint32_t, Vec4>> keys(ch.keys);
        if (const auto v = key_anim::sample_window(keys, ch.step, first, last, grip->second, ch.sorted))
            out.emplace_back(bone, *v);
    }
    return out;
}

}  // namespace quarnel_m2::models::anim

