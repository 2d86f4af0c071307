/*
 * Bakes colour and alpha tracks into one curve per sequence slot and reads the alpha back at draw
 * time. Baking leaves out curves that would change nothing, and sampling reads a missing one as
 * 1.0. AlphaAnim holds the alpha pairs by sequence index.
 */
#include "quarnel_m2/models/mat_anim.hpp"

#include <cmath>
#include <limits>

namespace quarnel_m2::models::mat_anim {

namespace {
constexpr float epsilon = std::numeric_limits<float>::epsilon();  // 1.1920929e-7
}

std::vector<std::optional<KeyAnim<Vec3>>> bake_rgb_seqs(const M2Track<Vec3>& track,
                                                        std::span<const uint32_t> gs,
                                                        std::span<const SeqSlot> slots, key_anim::KeyBudget* budget) {
    const auto always = [](const Vec3&) { return true; };
    // Without a budget the list keeps one empty entry per slot, so its indexes still match the
    // slots.
    if (track.keys.empty()) return std::vector<std::optional<KeyAnim<Vec3>>>(budget ? 0 : slots.size());
    const auto prepared = key_anim::prepare_track<Vec3>(track, [](const Vec3& v) { return v; });
    return key_anim::bake_slots<Vec3>(slots, budget, key_anim::scan_cost(track), [&](const SeqSlot& s) {
        return key_anim::bake_prepared(prepared, gs, s, always, always);
    });
}

std::optional<KeyAnim<float>> bake_scalar_anim(const M2Track<float>& track, std::span<const uint32_t> gs,
                                               std::optional<SeqSlot> slot) {
    if (track.keys.empty()) return std::nullopt;
    return bake_scalar_anim(key_anim::prepare_track<float>(track, [](float v) { return v; }), gs, slot);
}

std::optional<KeyAnim<float>> bake_scalar_anim(const key_anim::PreparedTrack<float>& track,
                                               std::span<const uint32_t> gs, std::optional<SeqSlot> slot) {
    // A window held at 0 must stay a curve, since AlphaSeq::sample would read a missing one as
    // fully opaque.
    return key_anim::bake_prepared(
        track, gs, slot, [](float v) { return v <= 0 || std::fabs(v - 1) < epsilon; },
        [](float v) { return std::fabs(v - 1) < epsilon; });
}

float AlphaSeq::sample(float t, double clock) const {
    float product = 1.0f;
    for (const auto* c : {&color_alpha, &transparency}) {
        if (!*c) continue;
        const auto& curve = **c;
        // Wrapped in double before narrowing, so a large clock keeps its precision: clock 2500
        // with loop_len 1000 gives 500. A zero length would make fmod return NaN.
        const float time = curve.global && curve.loop_len > 0 ? float(std::fmod(clock, double(curve.loop_len))) : t;
        product *= curve.sample_or(time, 1.0f);
    }
    return product;
}

std::optional<AlphaAnim> AlphaAnim::create(std::vector<AlphaSeq> seqs) {
    // One curve anywhere keeps the whole list, empty entries included, so positions still match
    // sequences.
    for (const auto& s : seqs)
        if (s.color_alpha || s.transparency) return AlphaAnim{std::move(seqs)};
    return std::nullopt;
}

const AlphaSeq& AlphaAnim::seq(std::optional<size_t> sequence) const {
    // Static because a reference to it is returned.
    static const AlphaSeq none;
    if (seqs.empty()) return none;
    // An absent or out-of-range sequence falls back to entry 0.
    return sequence && *sequence < seqs.size() ? seqs[*sequence] : seqs.front();
}

bool AlphaAnim::ever_hides() const {
    for (const auto& s : seqs)
        for (const auto* c : {&s.color_alpha, &s.transparency})
            if (*c)
                for (const auto& k : (*c)->keys)
                    if (k.second <= 0) return true;
    return false;
}

}  // namespace quarnel_m2::models::mat_anim
