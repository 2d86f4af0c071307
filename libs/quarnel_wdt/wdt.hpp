// A map's WDT index: which of the 64 x 64 terrain tiles exist as ADT files and, for a map that is one
// large WMO, where that WMO stands. Also the two conversions from game-world yards to the tile and
// chunk grid that every terrain consumer shares.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_wdt {

// The grid constants as the game stores them (single precision, exact bit patterns).
inline constexpr float kGridOrigin = 17066.666015625f;   // 0x46855555
inline constexpr float kTileSize = 533.3333129882812f;   // 0x44055555
inline constexpr float kChunkSize = 33.33333206176758f;  // 0x42055555

struct Error {
    enum class Kind { UnexpectedEof, InvalidInput };
    Kind kind;
    std::string message;
    [[nodiscard]] const std::string& to_string() const { return message; }
};

struct GlobalWmo {
    std::string name;
    std::array<float, 3> position{};  // placement coordinates of the file, as stored
    std::array<float, 3> rotation{};  // degrees, as stored
    uint16_t doodad_set = 0;
    uint16_t name_set = 0;
};

struct WdtFile {
    // The MPHD header flags: those of the last MPHD of at least 4 bytes, 0 without one.
    uint32_t flags = 0;
    // Index row * 64 + column (row = second tile index, column = first).
    std::vector<bool> tiles;
    std::optional<GlobalWmo> global_wmo;

    [[nodiscard]] bool has_tile(uint32_t first, uint32_t second) const {
        return first < 64 && second < 64 && tiles.size() == 4096 && tiles[second * 64 + first];
    }
};

// Reads a WDT from an owned in-memory stream, from its position to the end.
class WdtReader {
public:
    explicit WdtReader(std::vector<uint8_t> bytes, uint64_t position = 0)
        : bytes_(std::move(bytes)), pos_(position) {}
    explicit WdtReader(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    std::expected<WdtFile, Error> read();

private:
    std::expected<std::vector<uint8_t>, Error> read_payload(uint64_t size, uint64_t length);

    std::vector<uint8_t> bytes_;
    uint64_t pos_ = 0;
};

// The little-endian value at `offset`, or 0 when it does not fit (also when offset + width overflows).
float f32_at(std::span<const uint8_t> bytes, uint64_t offset);
uint16_t u16_at(std::span<const uint8_t> bytes, uint64_t offset);

// (first, second): first from world y (the x of a tile file name), second from world x; clamped to
// the grid, so a position beyond it lands on the nearest edge tile.
std::pair<uint32_t, uint32_t> world_to_tile(float x, float y);
// The same on the 1024 x 1024 chunk grid; a chunk's tile is its coordinate divided by 16.
std::pair<uint32_t, uint32_t> world_to_chunk(float x, float y);

}  // namespace quarnel_wdt
