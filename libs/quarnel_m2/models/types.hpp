// The drawable unit the format layer hands to the engine (RenderSubmesh) with its companions,
// the compacting builder shared by M2 and WMO batches, and the geometric queries on a submesh.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/models/key_anim.hpp"
#include "quarnel_m2/models/mat_anim.hpp"

namespace quarnel_m2 {
struct M2Model;
}

namespace quarnel_m2::models::types {

using key_anim::KeyAnim;

// How a billboarded bone turns to the camera; from the bone flags 0x08, 0x10, 0x20, 0x40 in this
// order of precedence.
enum class BillboardKind : uint8_t { Spherical = 0, LockX = 1, LockY = 2, LockZ = 3 };
std::optional<BillboardKind> billboard_kind_of(uint32_t bone_flags);
const char* to_string(BillboardKind k);

// A looping three-component key curve in milliseconds.
struct BoneScaleAnim {
    std::vector<std::pair<uint32_t, Vec3>> keys;
    uint32_t period = 0;
    bool interpolated = false;
    bool operator==(const BoneScaleAnim&) const = default;
    [[nodiscard]] Vec3 sample(uint32_t t) const;
};

// A root bone's rotation loop (sky boxes spin their models with it).
struct BoneSpin {
    std::vector<std::pair<float, Vec4>> keys;  // seconds, quaternion x, y, z, w
    Vec3 pivot{};
    float period = 0;  // seconds
    bool interpolated = false;
    bool operator==(const BoneSpin&) const = default;
    [[nodiscard]] Vec4 sample(float t) const;
};

struct Billboard {
    std::vector<std::pair<uint16_t, BoneScaleAnim>> sequence_translations;  // (animation id, curve)
    std::optional<BoneScaleAnim> global_scale;
    Vec3 pivot{};
    uint16_t bone = 0;
    BillboardKind kind = BillboardKind::Spherical;
    bool operator==(const Billboard&) const = default;
};

struct RenderSubmesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    std::vector<std::array<uint16_t, 4>> joints;
    std::vector<Vec4> weights;
    std::vector<Vec4> colors;
    std::optional<std::string> texture;
    std::optional<Billboard> billboard;
    std::optional<mat_anim::AlphaAnim> alpha_seqs;
    std::optional<KeyAnim<Vec2>> uv_translation;
    std::optional<key_anim::SeqLoops<Vec2>> uv_translation_seqs;  // only when the sequences differ
    std::optional<key_anim::SeqLoops<Vec4>> uv_rotation_seqs;
    std::optional<key_anim::SeqLoops<Vec2>> uv_scale_seqs;
    std::optional<KeyAnim<Vec3>> color_anim;
    std::optional<key_anim::SeqLoops<Vec3>> color_seqs;  // only when the sequences differ
    std::optional<uint16_t> section_index;
    std::optional<std::array<uint8_t, 3>> emissive_color;
    std::optional<uint8_t> creature_skin;
    uint16_t section_id = 0;
    bool wrap_x = true;
    bool wrap_y = true;
    bool two_sided = false;
    bool interior = false;
    bool unlit = false;
    bool texture_type_14 = false;
    bool window = false;
    bool additive = false;
    bool no_depth_write = false;
    bool no_depth_test = false;
    bool non_separable_billboard = false;
    bool env_mapped = false;
    uint8_t wmo_batch_class = 0xFF;
    uint8_t character_texture_slot = 0xFF;
    uint8_t blend_mode = 0;  // 0 opaque, 1 alpha-keyed, 2 alpha-blended, 3 modulate, 4 modulate x2
    uint8_t fog_policy = 0;  // 0 scene, 1 black, 2 white, 3 grey, 4 none
    bool operator==(const RenderSubmesh&) const = default;
};

// One vertex as a vertex source gives it.
struct SourceVertex {
    Vec3 position{};
    Vec3 normal{};
    Vec2 uv{};
    Vec4 color{1, 1, 1, 1};
};

// A vertex list the builder can read: its length and a reader of one index below it.
struct VertexSource {
    size_t count = 0;
    std::function<SourceVertex(uint32_t)> at;
};

VertexSource m2_vertex_source(const M2Model& model);
// A WMO group's lists; missing normals read (0, 1, 0), missing uvs (0, 0), missing colours white;
// colours are stored blue, green, red, alpha.
VertexSource wmo_vertex_source(std::span<const Vec3> positions, std::span<const Vec3> normals,
                               std::span<const Vec2> uvs, std::span<const std::array<uint8_t, 4>> colors_bgra);

struct RemappedSubmesh {
    RenderSubmesh submesh;
    std::vector<uint32_t> source_vertices;  // source index of each output vertex
};

// Turns a triangle list over a source into a compact submesh that lists each source vertex once,
// in first-use order. An index beyond the source is refused with an error rather than read.
std::expected<RemappedSubmesh, engine::Error> remap_submesh(std::span<const uint32_t> indices,
                                                            const VertexSource& source,
                                                            std::optional<std::string> texture, uint8_t blend_mode,
                                                            bool two_sided, bool interior, bool unlit);

struct GroundQuad {
    std::array<Vec2, 4> uvs{};
    std::array<Vec3, 4> corners{};  // 0 (min x, min y), 1 (max x, min y), 2 (min x, max y), 3 (max x, max y)
    Vec3 color{};
    uint16_t bone = 0;
    float height = 0;
    bool operator==(const GroundQuad&) const = default;
};

std::optional<GroundQuad> ground_quad_hover(const RenderSubmesh& s, float max_height);
inline std::optional<GroundQuad> ground_quad(const RenderSubmesh& s) { return ground_quad_hover(s, 1.0f); }
std::optional<Vec3> plane_normal(const RenderSubmesh& s);
bool billboard_card_faces_away(const RenderSubmesh& s);

}  // namespace quarnel_m2::models::types
