// The embedded skins (level-of-detail views) of M2 versions 256 to 263: the vertex lookup, the
// triangle list, the submeshes and the texture units of one view, kept exactly as stored.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_m2 {

struct SkinSection {
    uint16_t id = 0;
    uint16_t index_start = 0;
    uint16_t index_count = 0;
    bool operator==(const SkinSection&) const = default;
};

struct SkinBatch {
    uint16_t flags = 0;  // flags byte and priority plane together
    uint16_t shader_id = 0;
    uint16_t section = 0;
    uint16_t color = 0;  // 0xFFFF none
    uint16_t material = 0;
    uint16_t texture_count = 0;
    uint16_t texture_combo = 0;
    uint16_t texcoord_combo = 0;
    uint16_t weight_combo = 0;
    uint16_t transform_combo = 0;
    bool operator==(const SkinBatch&) const = default;
};

struct Skin {
    std::vector<uint16_t> vertex_lookup;
    std::vector<uint16_t> triangles;
    std::vector<SkinSection> sections;
    std::vector<SkinBatch> batches;
    bool operator==(const Skin&) const = default;
};

// Submesh record size: 32 bytes before version 260, 48 from 260 on (a sort centre and radius
// were appended).
inline constexpr uint64_t skin_section_size(uint32_t version) { return version < 260 ? 32 : 48; }

}  // namespace quarnel_m2
