/*
 * Bakes the translation, rotation and scaling tracks of one texture transform into key curves, for
 * a single slot or a list of slots. Each public baker first resolves its index through
 * transform_at and returns nullopt when that finds nothing. The three list versions then share
 * per_slot and differ only in the track, the converter and the identity test they hand it. The
 * model is only read, and no state is kept between calls.
 */
#include "quarnel_m2/models/tex_anim.hpp"

#include <cmath>

namespace quarnel_m2::models::tex_anim {

namespace {

// The index goes through the lookup table first: with a lookup of {4, 0}, index 1 gives transform
// 0. Both steps are bounds-checked, so a bad index at either one gives null. The pointer refers
// into the model and is not owned.
const M2TextureTransform* transform_at(const M2Model& m, uint16_t index) {
    if (index >= m.texture_transform_lookup.size()) return nullptr;
    const uint16_t t = m.texture_transform_lookup[index];
    return t < m.texture_transforms.size() ? &m.texture_transforms[t] : nullptr;
}

Vec2 xy(const Vec3& v) { return {v[0], v[1]}; }
// These tests tell whether a value leaves the coordinates unchanged, within 1e-6 per component.
// The neutral value depends on the kind of track: offset 0, scale 1, quaternion (0, 0, 0, 1), so
// each test must stay paired with its own track.
bool is_zero(const Vec2& v) { return std::fabs(v[0]) < 1e-6f && std::fabs(v[1]) < 1e-6f; }
bool is_scale_identity(const Vec2& v) { return std::fabs(v[0] - 1) < 1e-6f && std::fabs(v[1] - 1) < 1e-6f; }
bool is_quat_identity(const Vec4& q) {
    return std::fabs(q[0]) < 1e-6f && std::fabs(q[1]) < 1e-6f && std::fabs(q[2]) < 1e-6f && std::fabs(q[3] - 1) < 1e-6f;
}

std::optional<KeyAnim<Vec2>> bake_translation(const M2Model& m, const M2Track<Vec3>& t, std::optional<SeqSlot> s) {
    return key_anim::bake_track<Vec2>(t, m.global_sequences, s, xy, is_zero, is_zero);
}

// The track is prepared once for all slots.
template <class T, class S, class Convert, class Drop>
std::optional<SeqLoops<T>> per_slot(const M2Model& m, std::span<const SeqSlot> slots, const M2Track<S>& track,
                                    key_anim::KeyBudget* budget, Convert&& convert, Drop&& drop) {
    if (track.keys.empty()) return std::nullopt;  // no slot can bake anything
    const auto prepared = key_anim::prepare_track<T>(track, convert);
    return SeqLoops<T>::create(key_anim::bake_slots<T>(slots, budget, key_anim::scan_cost(track), [&](const SeqSlot& s) {
        return key_anim::bake_prepared(prepared, m.global_sequences, s, drop, drop);
    }));
}

}  // namespace

std::optional<KeyAnim<Vec2>> bake_uv_anim(const M2Model& m, uint16_t index, std::optional<SeqSlot> slot) {
    const auto* t = transform_at(m, index);
    if (!t) return std::nullopt;
    return bake_translation(m, t->translation, slot);
}

std::optional<SeqLoops<Vec2>> bake_uv_seqs(const M2Model& m, uint16_t index, std::span<const SeqSlot> slots,
                                           key_anim::KeyBudget* budget) {
    const auto* t = transform_at(m, index);
    if (!t) return std::nullopt;
    return per_slot<Vec2>(m, slots, t->translation, budget, xy, is_zero);
}

std::optional<SeqLoops<Vec4>> bake_uv_rot_seqs(const M2Model& m, uint16_t index, std::span<const SeqSlot> slots,
                                               key_anim::KeyBudget* budget) {
    const auto* t = transform_at(m, index);
    if (!t) return std::nullopt;
    // A quaternion needs all four components, so it passes through unconverted, while the other
    // two tracks lose their z through xy.
    return per_slot<Vec4>(m, slots, t->rotation, budget, [](const Vec4& q) { return q; }, is_quat_identity);
}

std::optional<SeqLoops<Vec2>> bake_uv_scale_seqs(const M2Model& m, uint16_t index, std::span<const SeqSlot> slots,
                                                 key_anim::KeyBudget* budget) {
    const auto* t = transform_at(m, index);
    if (!t) return std::nullopt;
    return per_slot<Vec2>(m, slots, t->scaling, budget, xy, is_scale_identity);
}

}  // namespace quarnel_m2::models::tex_anim
