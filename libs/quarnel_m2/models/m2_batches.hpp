// Builds the drawable submeshes of an M2 file: one per texture unit of view 0 (or several, when
// parts of a batch hang on billboarded bones that can be split off as cards), with texture,
// material switches, vertex colour, alpha, colour and texture-transform curves and skinning.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/models/key_anim.hpp"
#include "quarnel_m2/models/types.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2 {
struct M2Model;
}

namespace quarnel_m2::models::m2_batches {

using types::RenderSubmesh;

// `texture_dir` and `replaceable` (indexed by creature skin slot 0, 1, 2) name the textures of
// the creature-skin kinds; with none they keep their stored names.
engine::Result<std::vector<RenderSubmesh>> parse_m2_render_submeshes(
    Bytes bytes, std::string_view texture_dir, std::span<const std::optional<std::string>> replaceable);

// One flag per bone: its triangles can be drawn as a separate camera-facing card.
std::vector<bool> separable_billboard_bones(const M2Model& model, std::span<const uint16_t> triangles,
                                            std::span<const uint16_t> vertex_lookup);
// Bones with a billboard flag that cannot be split off, in bone order; empty for a bad file.
std::vector<uint16_t> non_separable_billboard_bones(Bytes bytes);
// Each byte over the sum of the four; (1, 0, 0, 0) when the sum is 0.
Vec4 normalize_weights(const std::array<uint8_t, 4>& weights);

// The texture names a model shows at the start of the first animation with `id`, in batch order
// (duplicates kept); none when the model or its skin does not parse or no animation has the id.
std::optional<std::vector<std::string>> m2_sequence_visible_textures(Bytes bytes, uint16_t id);
// How far from the origin the blended or additive parts of a built model lie (box centres).
float m2_owner_reach(std::span<const RenderSubmesh> submeshes);
// A reach rounded up to 4, 12 or 32.
float owner_last_rung_bucket(float reach);

// The sequence table as the bakers see it (stops at the first record not in the file).
std::vector<key_anim::SeqSlot> read_seq_slots(Bytes bytes);

}  // namespace quarnel_m2::models::m2_batches
