// How much of an M2 model moves and by what: animation counts, moving bones of the first
// animation, global-sequence bones, emitters on moving bones, and the animated track counts.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2::models::anim_summary {

struct EmitterBoneLink {
    uint32_t flags = 0;
    uint16_t bone = 0;
    bool on_animated_bone = false;
    bool on_global_bone = false;
    bool operator==(const EmitterBoneLink&) const = default;
};

struct M2AnimSummary {
    std::vector<std::tuple<uint16_t, std::string, uint32_t>> global_channels;  // (bone, "T"/"R"/"S", period ms)
    std::vector<EmitterBoneLink> emitter_links;
    size_t animation_count = 0;
    size_t animated_bones = 0;
    bool first_moves = false;
    size_t first_id_sequences = 0;
    size_t color_alpha_tracks = 0, animated_color_alphas = 0;
    size_t color_tracks = 0, animated_colors = 0;
    size_t transparency_tracks = 0, animated_transparencies = 0;
    uint32_t texture_transform_count = 0;
    size_t emitter_count = 0;
    uint32_t ribbon_emitter_count = 0;
};

engine::Result<M2AnimSummary> parse_m2_animation_summary(Bytes bytes);
// Header fields at 116 and 308: 0 for a file too short to hold them or without the magic.
uint32_t m2_texture_transform_count(Bytes bytes);
uint32_t m2_ribbon_emitter_count(Bytes bytes);

}  // namespace quarnel_m2::models::anim_summary
