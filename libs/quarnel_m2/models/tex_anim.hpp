// Texture-coordinate animation of a batch: the texture transform's translation, rotation and
// scaling tracks baked per sequence slot (or once for a global sequence).
#pragma once

#include <optional>
#include <span>

#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/key_anim.hpp"

namespace quarnel_m2::models::tex_anim {

using key_anim::KeyAnim;
using key_anim::SeqLoops;
using key_anim::SeqSlot;

std::optional<KeyAnim<Vec2>> bake_uv_anim(const M2Model& model, uint16_t index, std::optional<SeqSlot> slot);
// The per-slot bakers charge their work to `budget` when one is given (key_anim::KeyBudget).
std::optional<SeqLoops<Vec2>> bake_uv_seqs(const M2Model& model, uint16_t index, std::span<const SeqSlot> slots,
                                           key_anim::KeyBudget* budget = nullptr);
std::optional<SeqLoops<Vec4>> bake_uv_rot_seqs(const M2Model& model, uint16_t index, std::span<const SeqSlot> slots,
                                               key_anim::KeyBudget* budget = nullptr);
std::optional<SeqLoops<Vec2>> bake_uv_scale_seqs(const M2Model& model, uint16_t index,
                                                 std::span<const SeqSlot> slots,
                                                 key_anim::KeyBudget* budget = nullptr);

}  // namespace quarnel_m2::models::tex_anim
