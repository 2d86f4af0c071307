// One ADT terrain tile as stored: 256 MCNK chunks with heights, normals, texture layers, alpha maps,
// baked shadows, holes and old-style MCLQ liquids, plus the tile's texture list and its doodad and WMO
// placements. Values stay nearly as stored; geometry is made from them by the tile-mesh builder.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_adt {

struct Error {
    // OverBudget: the tile would build more than its work budget allows (many records naming the
    // same long bytes); `part` names the list that ran past it.
    enum class Kind { Truncated, OverBudget };
    Kind kind = Kind::Truncated;
    std::string part;  // the part that was cut short ("MCNK header") or ran past the budget
    [[nodiscard]] std::string to_string() const {
        if (kind == Kind::OverBudget) return "ADT exceeds its work budget: " + part;
        return "truncated ADT: " + part;
    }
};

struct DoodadPlacement {
    uint32_t name_id = 0;
    uint32_t unique_id = 0;
    std::array<float, 3> position{};  // placement coordinates of the file
    std::array<float, 3> rotation{};  // degrees
    uint16_t scale = 0;               // 1024 = 1.0
    uint16_t flags = 0;
};

struct WmoPlacement {
    uint32_t name_id = 0;
    uint32_t unique_id = 0;
    std::array<float, 3> position{};
    std::array<float, 3> rotation{};
    uint16_t flags = 0;
    uint16_t doodad_set = 0;
    uint16_t name_set = 0;
};

using VertexNormal = std::array<int8_t, 3>;

struct MclyLayer {
    uint32_t texture_id = 0;
    uint32_t flags = 0;  // 0x200: the layer's alpha map is compressed
    uint32_t offset_in_mcal = 0;
    uint32_t effect_id = 0;
};

// The 8 stored bytes of one liquid vertex: kind-specific head (water: depth at 0; magma: u16 s, t),
// then the f32 height at 4.
struct LiquidVertex {
    std::array<uint8_t, 8> raw{};
    [[nodiscard]] uint8_t depth() const { return raw[0]; }
    [[nodiscard]] uint16_t s() const { return uint16_t(raw[0] | (raw[1] << 8)); }
    [[nodiscard]] uint16_t t() const { return uint16_t(raw[2] | (raw[3] << 8)); }
    [[nodiscard]] float height() const;
};

struct MclqChunk {
    std::vector<LiquidVertex> vertices;  // 81, 9 x 9 row-major
    std::array<uint8_t, 64> tiles{};     // low nibble = liquid type, 15 = none
    std::array<float, 2> height_range{};
};

struct McnkChunk {
    std::vector<MclqChunk> liquids;
    std::optional<std::vector<float>> heights;
    std::optional<std::vector<VertexNormal>> normals;
    std::optional<std::vector<MclyLayer>> layers;
    std::optional<std::vector<uint8_t>> alpha;
    std::optional<std::array<uint8_t, 512>> shadow;
    std::array<uint8_t, 16> low_quality_layer_map{};
    std::array<uint8_t, 8> no_effect_doodad{};
    uint32_t flags = 0;
    uint32_t index_x = 0;
    uint32_t index_y = 0;
    uint32_t area_id = 0;
    std::array<float, 3> position{};
    uint16_t holes = 0;
};

struct RootAdt {
    std::vector<std::string> textures;
    std::vector<std::string> doodad_names;
    std::vector<std::string> wmo_names;
    std::vector<DoodadPlacement> doodads;
    std::vector<WmoPlacement> wmos;
    std::vector<McnkChunk> chunks;
};

// What one tile builds (name bytes, alpha bytes, layers and liquids) is charged to a work budget
// proportional to its size (quarnel_bytes::Budget::for_input); a tile past it is an OverBudget
// error, never gigabytes of names resolved from a few hundred kilobytes.
std::expected<std::unique_ptr<RootAdt>, Error> parse_adt(std::span<const uint8_t> bytes);

// Text from min(offset, size) to the first NUL or the end, invalid UTF-8 replaced.
std::string cstring_at(std::span<const uint8_t> blob, uint64_t offset);
// Split at every NUL, empty pieces dropped.
std::vector<std::string> split_strings(std::span<const uint8_t> bytes);
// One value per whole 4 bytes; `part` names the list for an error (whole records never fail).
std::expected<std::vector<uint32_t>, Error> read_u32_list(std::span<const uint8_t> bytes, std::string_view part);

}  // namespace quarnel_adt
