// Ribbon emitters of an M2 model (trails drawn behind a bone): one RibbonEmitterDef per 220-byte
// record, with colour, opacity and height tracks kept in ms from the first animation's start,
// and the per-animation on/off steps of the visibility track. Never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_m2/particles.hpp"
#include "quarnel_m2/value_track.hpp"

namespace quarnel_m2::ribbons {

using particles::ParticleBlend;
using value_track::ValueTrack;

struct RibbonVisibility {
    // animation id -> (seconds since the animation's start, visible), rising, the first at 0
    std::unordered_map<uint16_t, std::vector<std::pair<float, bool>>> steps;

    [[nodiscard]] bool at(uint16_t animation, float t) const;
    [[nodiscard]] const auto& per_anim() const { return steps; }
};

struct RibbonEmitterDef {
    ValueTrack<Vec3> color;
    ValueTrack<float> alpha;
    ValueTrack<float> height_above, height_below;
    std::optional<std::string> texture;
    std::optional<RibbonVisibility> visibility;  // absent for a ribbon that never hides
    std::optional<uint16_t> blend_mode;
    Vec3 position{};
    float edges_per_second = 0, gravity = 0;
    float edge_lifetime = 0.25f;  // at least 0.25
    uint16_t bone = 0;
    uint16_t tile_rows = 1, tile_columns = 1;
    uint16_t texture_slot = 0;
    ParticleBlend blend = ParticleBlend::Add;
};

std::vector<RibbonEmitterDef> parse_m2_ribbon_emitters(Bytes bytes);

}  // namespace quarnel_m2::ribbons
