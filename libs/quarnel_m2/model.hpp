// The M2 container: parse_m2 validates the header of a ".m2" file (versions 256 to 263) and
// decodes the arrays every other M2 reader shares into an owned M2Model.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "quarnel_m2/camera.hpp"
#include "quarnel_m2/error.hpp"
#include "quarnel_m2/track.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2 {

struct Skin;

struct M2Vertex {
    Vec3 position{};
    std::array<uint8_t, 4> bone_weights{};
    std::array<uint8_t, 4> bone_indices{};
    Vec3 normal{};
    Vec2 uv{};
    bool operator==(const M2Vertex&) const = default;
};

// 0 names the texture by file; 11-13 are the creature skin slots; everything else is Other.
enum class TextureKind : uint8_t { File, Monster1, Monster2, Monster3, Other };

struct M2Texture {
    TextureKind kind = TextureKind::File;
    uint32_t raw_type = 0;
    std::vector<uint8_t> file_name;  // without NUL
    bool wrap_x = false;
    bool wrap_y = false;
    bool operator==(const M2Texture&) const = default;
};

struct M2Material {
    uint16_t flags = 0;
    uint16_t blend_mode = 0;
    bool operator==(const M2Material&) const = default;
};

struct M2Bone {
    uint32_t flags = 0;
    Vec3 pivot{};
    int16_t key_bone_id = -1;
    int16_t parent = -1;
    bool operator==(const M2Bone&) const = default;
};

struct M2Attachment {
    uint16_t id = 0;
    uint16_t bone = 0;
    Vec3 position{};
    bool operator==(const M2Attachment&) const = default;
};

struct M2EventMarker {
    std::array<uint8_t, 4> identifier{};
    uint16_t bone = 0;
    Vec3 position{};
    bool operator==(const M2EventMarker&) const = default;
};

struct M2TextureTransform {
    M2Track<Vec3> translation;
    M2Track<Vec4> rotation;  // quaternion x, y, z, w
    M2Track<Vec3> scaling;
    bool operator==(const M2TextureTransform&) const = default;
};

struct M2PlayableAnim {
    int16_t fallback_id = 0;
    uint16_t flags = 0;
    bool operator==(const M2PlayableAnim&) const = default;
};

struct M2RawData {
    std::vector<uint16_t> texture_lookup;
    std::vector<uint8_t> collision_triangles;  // u16 vertex indices, three per triangle, as stored
    std::vector<uint8_t> collision_vertices;   // three f32 per vertex, as stored
    bool operator==(const M2RawData&) const = default;
};

// The decoded lists of a model.
struct M2Format {
    std::vector<M2Vertex> vertices;
    std::vector<M2Texture> textures;
    std::vector<M2Material> materials;
    std::vector<M2Track<Vec3>> colors;
    std::vector<M2Track<float>> color_alphas;  // same length and order as colors
    std::vector<M2Track<float>> transparencies;
    std::vector<uint16_t> transparency_lookup;
    std::vector<uint16_t> texture_unit_lookup;
    std::vector<M2TextureTransform> texture_transforms;
    std::vector<uint16_t> texture_transform_lookup;
    std::vector<uint32_t> global_sequences;  // loop lengths in ms
    std::vector<M2Bone> bones;
    std::vector<M2Camera> cameras;
    std::vector<uint16_t> camera_lookup;
    M2RawData raw;
    std::vector<M2Attachment> attachments;     // only those that pass the id and bone checks
    std::vector<uint16_t> attachment_lookup;   // re-pointed at the kept attachments; 0xFFFF none
    std::vector<M2EventMarker> events;         // only those whose bone exists
    std::vector<uint16_t> animation_lookup;
    std::vector<M2PlayableAnim> playable_animations;
};

struct M2Model : M2Format {
    uint32_t version = 0;
    std::optional<float> attachment17_z;
    Vec3 bbox_min{}, bbox_max{};
    float bounding_radius = 0;
    Vec3 collision_bbox_min{}, collision_bbox_max{};
    float collision_radius = 0;
    ArrayRef views;  // the view array reference, unchanged

    // View `index` of the embedded skins (only Truncated arises).
    [[nodiscard]] std::expected<Skin, Error> parse_embedded_skin(Bytes bytes, uint32_t index) const;
};

std::expected<M2Model, Error> parse_m2(Bytes bytes);

}  // namespace quarnel_m2
