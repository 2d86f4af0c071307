// The animated values of a particle emitter baked per sequence slot: how many particles per
// second and whether the emitter is on (EmitTiming), and the nine launch parameters (EmitParams).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_m2/models/key_anim.hpp"
#include "quarnel_m2/track.hpp"

namespace quarnel_m2::emit_timing {

using models::key_anim::KeyAnim;
using models::key_anim::SeqSlot;
using Curve = std::optional<KeyAnim<float>>;
using Keys = std::vector<std::pair<float, float>>;

// Channel order of EmitParams and EmitSample.
inline constexpr std::array<std::string_view, 9> channel_names{
    "speed", "speedVar", "latitude", "longitude", "gravity", "lifespan", "areaLength", "areaWidth", "zSource"};
inline constexpr size_t lifespan_channel = 5;

struct EmitSample {
    float speed = 0, speed_var = 0, latitude = 0, longitude = 0, gravity = 0, lifespan = 1, area_length = 0,
          area_width = 0, z_source = 0;
    bool operator==(const EmitSample&) const = default;
};

struct SlotView {
    bool looping = true;
    std::optional<Keys> rate, enabled;
};

struct EmitTiming {
    std::vector<Curve> rate_curves;     // per slot: particles per second
    std::vector<Curve> enabled_curves;  // per slot: on when the sample exceeds 0.5
    std::vector<bool> looping;          // per slot; its length is the slot count

    // With a budget (models::key_anim::KeyBudget), baking stops once it is spent.
    static EmitTiming bake(const M2Track<float>& rate, const M2Track<float>& enabled, std::span<const SeqSlot> slots,
                           std::span<const uint32_t> global_sequences,
                           models::key_anim::KeyBudget* budget = nullptr);
    static EmitTiming constant(float rate);

    [[nodiscard]] float rate(std::optional<size_t> slot, float t, double global_time) const;
    [[nodiscard]] bool emitting(std::optional<size_t> slot, float t, double global_time) const;
    [[nodiscard]] float peak_rate() const;
    [[nodiscard]] std::optional<float> constant_rate() const;
    // The first time (stepping at 60 Hz) the slot emits, with the whole particle count then.
    [[nodiscard]] std::optional<std::pair<float, float>> first_burst(std::optional<size_t> slot) const;
    [[nodiscard]] std::vector<SlotView> slot_views() const;
};

struct EmitParams {
    std::array<std::vector<Curve>, 9> channels;  // per channel, one curve per slot

    static EmitParams bake(const std::array<M2Track<float>, 9>& tracks, std::span<const SeqSlot> slots,
                           std::span<const uint32_t> global_sequences,
                           models::key_anim::KeyBudget* budget = nullptr);
    static EmitParams constant(const EmitSample& sample);

    [[nodiscard]] EmitSample sample(std::optional<size_t> slot, float t, double global_time) const;
    [[nodiscard]] float peak_lifespan() const;
    [[nodiscard]] std::vector<std::pair<std::string_view, std::vector<std::optional<Keys>>>> channel_views() const;
};

// The emitter variant of bake_track: nothing is ever dropped.
Curve bake_emitter_track(const M2Track<float>& track, std::span<const uint32_t> global_sequences,
                         std::optional<SeqSlot> slot);
Curve bake_emitter_prepared(const models::key_anim::PreparedTrack<float>& track,
                            std::span<const uint32_t> global_sequences, std::optional<SeqSlot> slot);

}  // namespace quarnel_m2::emit_timing
