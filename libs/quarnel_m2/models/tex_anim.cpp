#include "quarnel_m2/models/tex_anim.hpp"

#include <cmath>

namespace quarnel_m2::models::tex_anim {

namespace {

const M2TextureTransform* transform_at(const M2Model& m, uint16_t index) {
    if (index >= m.texture_transform_lookup.size()) return nullptr;
    const uint16_t t = m.texture_transform_lookup[index];
    return t < m.texture_transforms.size() ? &m.texture_transforms[t] : nullptr;
}

Vec2 xy(const Vec3& v) { return {v[0], v[1]}; }
bool is_zero(const Vec2& v) { return std::fabs(v[0]) < 1e-6f && std::fabs(v[1]) < 1e-6f; }
bool is_scale_identity(const Vec2& v) { return std::fabs(v[0] - 1) < 1e-6f && std::fabs(v[1] - 1) < 1e-6f; }
bool is_quat_identity(const Vec4& q) {
    return std::fabs(q[0]) < 1e-6f && std::fabs(q[1]) < 1e-6f && std::fabs(q[2]) < 1e-6f && std::fabs(q[3] - 1) < 1e-6f;
}

std::optional<KeyAnim<Vec2>> bake_translation(const M2Model& m, const M2Track<Vec3>& t, std::optional<SeqSlot> s) {
    return key_anim::bake_track<Vec2>(t, m.global_sequences, s, xy, is_zero, is_zero);
}

template <class T, class S, class Bake>
std::optional<SeqLoops<T>> per_slot(std::span<const SeqSlot> slots, const M2Track<S>& track,
                                    key_anim::KeyBudget* budget, Bake&& bake) {
    if (track.keys.empty()) return std::nullopt;  // no slot can bake anything
    return SeqLoops<T>::create(key_anim::bake_slots<T>(slots, budget, key_anim::scan_cost(track), bake));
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
    return per_slot<Vec2>(slots, t->translation, budget,
                          [&](const SeqSlot& s) { return bake_translation(m, t->translation, s); });
}

std::optional<SeqLoops<Vec4>> bake_uv_rot_seqs(const M2Model& m, uint16_t index, std::span<const SeqSlot> slots,
                                               key_anim::KeyBudget* budget) {
    const auto* t = transform_at(m, index);
    if (!t) return std::nullopt;
    return per_slot<Vec4>(slots, t->rotation, budget, [&](const SeqSlot& s) {
        return key_anim::bake_track<Vec4>(t->rotation, m.global_sequences, s, [](const Vec4& q) { return q; },
                                          is_quat_identity, is_quat_identity);
    });
}

std::optional<SeqLoops<Vec2>> bake_uv_scale_seqs(const M2Model& m, uint16_t index, std::span<const SeqSlot> slots,
                                                 key_anim::KeyBudget* budget) {
    const auto* t = transform_at(m, index);
    if (!t) return std::nullopt;
    return per_slot<Vec2>(slots, t->scaling, budget, [&](const SeqSlot& s) {
        return key_anim::bake_track<Vec2>(t->scaling, m.global_sequences, s, xy, is_scale_identity,
                                          is_scale_identity);
    });
}

}  // namespace quarnel_m2::models::tex_anim
