// Material animation of a batch: the colour track and the alpha curves (colour alpha times
// texture weight) baked per sequence slot.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "quarnel_m2/models/key_anim.hpp"

namespace quarnel_m2::models::mat_anim {

using key_anim::KeyAnim;
using key_anim::SeqSlot;

// One curve per slot; a colour that does not change within a slot gives none for it. With a
// budget (key_anim::KeyBudget) the work is charged to it, and a track without keys gives an empty
// list.
std::vector<std::optional<KeyAnim<Vec3>>> bake_rgb_seqs(const M2Track<Vec3>& track,
                                                        std::span<const uint32_t> global_sequences,
                                                        std::span<const SeqSlot> slots,
                                                        key_anim::KeyBudget* budget = nullptr);
// A track holding one value gives none when it is <= 0 or 1; a window holding one value gives
// none only when it is 1.
std::optional<KeyAnim<float>> bake_scalar_anim(const M2Track<float>& track,
                                               std::span<const uint32_t> global_sequences,
                                               std::optional<SeqSlot> slot);
// The same for a track prepared once for many slots.
std::optional<KeyAnim<float>> bake_scalar_anim(const key_anim::PreparedTrack<float>& track,
                                               std::span<const uint32_t> global_sequences,
                                               std::optional<SeqSlot> slot);

struct AlphaSeq {
    std::optional<KeyAnim<float>> color_alpha;
    std::optional<KeyAnim<float>> transparency;
    bool operator==(const AlphaSeq&) const = default;

    // The product of both curves (1.0 for a missing one); a global curve runs on the clock.
    [[nodiscard]] float sample(float t, double clock) const;
};

struct AlphaAnim {
    std::vector<AlphaSeq> seqs;
    bool operator==(const AlphaAnim&) const = default;

    // Absent when every entry has both curves absent.
    static std::optional<AlphaAnim> create(std::vector<AlphaSeq> seqs);
    [[nodiscard]] const AlphaSeq& seq(std::optional<size_t> sequence) const;
    [[nodiscard]] float sample(std::optional<size_t> sequence, float t, double clock) const {
        return seq(sequence).sample(t, clock);
    }
    // Some key of some curve is at or below 0 (NaN does not count).
    [[nodiscard]] bool ever_hides() const;
};

}  // namespace quarnel_m2::models::mat_anim
