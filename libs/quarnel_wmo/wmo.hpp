// The low-level reader of 1.12 WMO files (world map objects: buildings, caves, dungeons). A root
// file gives texture names, materials and the group count; a group file its geometry, batches,
// per-face flags and liquid grid. Tolerant: short or oversized chunks are clamped, unknown chunks
// skipped, and only a short MOHD or MLIQ header is an error.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "quarnel_wmo/chunks.hpp"

namespace quarnel_wmo {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
struct Uv {
    float u = 0, v = 0;
    bool operator==(const Uv&) const = default;
};
// MOCV bytes as stored: blue, green, red, alpha.
struct Color {
    uint8_t b = 0, g = 0, r = 0, a = 0;
    bool operator==(const Color&) const = default;
};

struct Material {
    uint32_t flags = 0;
    uint32_t blend_mode = 0;
    uint32_t texture1 = 0;  // byte offset of the first texture name inside MOTX
    uint32_t ground_type = 0;
    std::array<uint8_t, 3> emissive_color{};  // red, green, blue
    std::array<uint8_t, 3> diffuse_color{};

    // The index stored for `texture1`, or 0xFFFFFFFF; it may still be past the name list.
    [[nodiscard]] uint32_t get_texture1_index(const std::unordered_map<uint32_t, uint32_t>& slots) const;
};

struct WmoRoot {
    std::vector<std::string> texture_names;
    std::unordered_map<uint32_t, uint32_t> texture_slots;  // MOTX byte offset -> name index
    std::vector<Material> materials;
    uint32_t group_count = 0;
};

struct Batch {
    uint32_t start_index = 0;
    uint16_t index_count = 0;
    uint8_t material_id = 0;
};

struct MopyEntry {
    uint8_t flags = 0;
    uint8_t material_id = 0;
};

struct WmoLiquid {
    uint32_t x_verts = 0, y_verts = 0, x_tiles = 0, y_tiles = 0;
    Vec3 corner;
    uint16_t material = 0;
    std::vector<float> heights;  // row-major, x fastest
    std::vector<uint8_t> depths;
    std::vector<uint8_t> tile_flags;
};

struct WmoGroup {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Uv> uvs;
    std::vector<Color> colors;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
    std::vector<MopyEntry> mopy;
    std::optional<WmoLiquid> liquid;
    uint32_t flags = 0;
    uint32_t group_liquid = 15;
};

using ParsedWmo = std::variant<WmoRoot, WmoGroup>;

struct Error {
    enum class Kind { NotWmo, Truncated };
    Kind kind = Kind::NotWmo;
    const char* tag = "";  // MOHD or MLIQ for Truncated
    [[nodiscard]] std::string to_string() const;
};

std::expected<ParsedWmo, Error> parse_wmo(std::span<const uint8_t> bytes);

}  // namespace quarnel_wmo
