// One drawable part of a model or of a building batch: the shared render submesh, its texture
// handle, billboard data, ground quad, and each material animation track in its own shared
// allocation so that materials and animation systems can hold a track without the whole submesh.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_assets::model {

using quarnel_m2::Vec2;
using quarnel_m2::Vec3;
using quarnel_m2::Vec4;
using quarnel_m2::models::key_anim::KeyAnim;
using quarnel_m2::models::key_anim::SeqLoops;

// The render submesh's byte-sized material and draw fields, copied unchanged (the wrap flags are
// not: they are part of the texture's path).
struct RenderFlags {
    uint8_t two_sided = 0, interior = 0, unlit = 0, texture_type_14 = 0, window = 0, additive = 0,
            no_depth_write = 0, no_depth_test = 0, non_separable_billboard = 0, env_mapped = 0;
    uint8_t wmo_batch_class = 0xFF, character_texture_slot = 0xFF, blend_mode = 0, fog_policy = 0;
    uint16_t section_id = 0;
    bool operator==(const RenderFlags&) const = default;
};
RenderFlags render_flags_of(const RenderSubmesh& s);

struct ModelSubmesh {
    std::shared_ptr<const RenderSubmesh> submesh;
    std::optional<engine::Handle<engine::Image>> texture;
    std::optional<BillboardInfo> billboard;
    std::shared_ptr<const quarnel_m2::models::mat_anim::AlphaAnim> alpha_track;
    std::shared_ptr<const KeyAnim<Vec2>> uv_offset_global;
    std::shared_ptr<const SeqLoops<Vec2>> uv_offset_seq;
    std::shared_ptr<const SeqLoops<Vec4>> uv_rotation_seq;
    std::shared_ptr<const SeqLoops<Vec2>> uv_scale_seq;
    std::shared_ptr<const KeyAnim<Vec3>> colour_global;
    std::shared_ptr<const SeqLoops<Vec3>> colour_seq;
    std::optional<quarnel_m2::models::types::GroundQuad> ground_quad;
    RenderFlags flags;
    // Set at load, not read from the file.
    uint8_t slot_a = 0, slot_b = 0, slot_c = 0, slot_d = 255;
};

}  // namespace quarnel_assets::model
