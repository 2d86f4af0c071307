// A map's WDL: coarse heights of every tile for the distant horizon (17 x 17 outer and 16 x 16 inner
// points per tile), their meshes, and a height lookup where no streamed terrain answers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::wdl {

struct MareTile {
    std::array<int16_t, 289> outer{};  // 17 x 17, row-major
    std::array<int16_t, 256> inner{};  // 16 x 16
};

struct WdlMesh {
    std::vector<std::array<float, 3>> positions;  // 545: outer points, then inner points
    std::vector<uint32_t> indices;                // 3072
};

class WdlFile {
public:
    // Reads "World\Maps\{dir}\{dir}.wdl" through the chain.
    static engine::Result<WdlFile> load(const chain::Chain& chain, std::string_view dir);
    // The same over bytes already read (errors without the path context).
    static engine::Result<WdlFile> parse(std::span<const uint8_t> bytes);

    [[nodiscard]] size_t present_count() const;
    // (column, row) of the tiles with heights within `radius` tiles of the point's tile, per axis,
    // rows ascending then columns ascending.
    [[nodiscard]] std::vector<std::pair<uint32_t, uint32_t>> tiles_in_ring(float x, float y, int32_t radius) const;
    [[nodiscard]] std::optional<WdlMesh> tile_mesh(uint32_t column, uint32_t row) const;
    [[nodiscard]] std::optional<float> height_at(float x, float y) const;
    // Heights of a tile, or null.
    [[nodiscard]] const MareTile* tile(uint32_t column, uint32_t row) const;

    // 4096 entries, index row * 64 + column; null where the tile has no heights.
    std::vector<std::unique_ptr<MareTile>> tiles;
};

}  // namespace quarnel_formats::wdl
