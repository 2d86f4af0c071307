/*
 * Coarse terrain heights for a map of 64 x 64 tiles are parsed from a chunked file and served as
 * meshes or single heights. parse finds the table of tile offsets and copies each listed tile, so
 * nothing refers to the input bytes afterwards. Queries go through tile, which returns null for an
 * absent one. A tile has 17 x 17 outer heights at cell corners and 16 x 16 inner ones at cell
 * centres; tile_mesh and height_at split a cell into the same four triangles.
 */
#include "quarnel_formats/wdl.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "quarnel_bytes/cursor.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_wdt/wdt.hpp"

namespace quarnel_formats::wdl {

namespace {

using quarnel_bytes::load_u32;

constexpr double kOrigin = 17066.666015625;        // the single-precision grid constants, widened
constexpr double kChunk = 33.33333206176758;
// (289 + 256) heights of two bytes each.
constexpr uint32_t kMareBytes = 1090;
constexpr uint32_t kMaofBytes = 16384;
constexpr char kShort[] = "failed to fill whole buffer";

// Tags are stored with their letters reversed: MVER lies in the file as R, E, V, M.
bool is(const uint8_t* stored, const char (&name)[5]) {
    return stored[0] == uint8_t(name[3]) && stored[1] == uint8_t(name[2]) && stored[2] == uint8_t(name[1]) &&
           stored[3] == uint8_t(name[0]);
}

// A tag as its letters in name order, shown as a list of byte values.
std::string tag_list(const uint8_t* stored) {
    return fmt::format("{}", std::array<int, 4>{stored[3], stored[2], stored[1], stored[0]});
}

// The offset is tested first so the subtraction cannot wrap, and no sum can overflow. With size
// 100, offset 96 and length 8 there are 4 bytes left, so it is false.
bool fits(uint64_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

}  // namespace

engine::Result<WdlFile> WdlFile::parse(std::span<const uint8_t> b) {
    const uint64_t n = b.size();
    if (n < 8) return engine::fail(kShort);
    if (!is(b.data(), "MVER")) return engine::failf("expected MVER first, got {}", tag_list(b.data()));
    if (n < 12) return engine::fail(kShort);
    if (const uint32_t v = load_u32(b.data() + 8); v != 18)
        return engine::failf("unexpected WDL version {} (expected 18)", v);

    // The first chunk is skipped by its stated size: 4 gives position 12.
    uint64_t p = 8 + uint64_t(load_u32(b.data() + 4));
    // Other chunks are passed over until the offset table turns up. Each round advances by at
    // least the 8 header bytes, even for an empty chunk, so a file without the table ends in the
    // short-buffer error.
    for (;;) {
        if (!fits(n, p, 8)) return engine::fail(kShort);
        if (is(b.data() + p, "MAOF")) break;
        const uint64_t size = load_u32(b.data() + p + 4);
        if (std::numeric_limits<uint64_t>::max() - p - 8 < size)
            return engine::fail("invalid seek to a negative or overflowing position");
        p += 8 + size;
    }
    const uint32_t maof_size = load_u32(b.data() + p + 4);
    if (maof_size != kMaofBytes) return engine::failf("MAOF is {} B, expected {} (4096 u32)", maof_size, kMaofBytes);
    if (!fits(n, p + 8, kMaofBytes)) return engine::fail(kShort);

    WdlFile out;
    out.tiles.resize(4096);
    for (uint32_t i = 0; i < 4096; ++i) {
        // Offsets count from the start of the file and are stored row by row; 0 means the tile is
        // absent and leaves a null entry.
        const uint64_t o = load_u32(b.data() + p + 8 + 4 * i);
        if (o == 0) continue;
        if (!fits(n, o, 8)) return engine::fail(kShort);
        if (!is(b.data() + o, "MARE"))
            return engine::failf("MAOF[{}] offset {} points at {}, expected MARE", i, o, tag_list(b.data() + o));
        const uint32_t size = load_u32(b.data() + o + 4);
        // A larger chunk is accepted, but just its first 1090 bytes are read.
        if (size < kMareBytes) return engine::failf("MARE[{}] is {} B, expected \u2265 {}", i, size, kMareBytes);
        if (!fits(n, o + 8, kMareBytes)) return engine::fail(kShort);
        auto t = std::make_unique<MareTile>();
        const uint8_t* h = b.data() + o + 8;
        // The cast restores the sign: 0xFFFF is a height of -1. The inner grid starts at byte 578,
        // after 289 outer heights.
        for (size_t k = 0; k < 289; ++k) t->outer[k] = int16_t(quarnel_bytes::load_u16(h + 2 * k));
        for (size_t k = 0; k < 256; ++k) t->inner[k] = int16_t(quarnel_bytes::load_u16(h + 578 + 2 * k));
        out.tiles[i] = std::move(t);
    }
    return out;
}

engine::Result<WdlFile> WdlFile::load(const chain::Chain& chain, std::string_view dir) {
    const std::string path = fmt::format("World\\Maps\\{}\\{}.wdl", dir, dir);
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading {}", path)));
    return engine::with_context(parse(*bytes), fmt::format("parsing {}", path));
}

size_t WdlFile::present_count() const {
    return size_t(std::count_if(tiles.begin(), tiles.end(), [](const auto& t) { return t != nullptr; }));
}

// The size test keeps an unfilled object from being indexed. The pointer stays owned by the file
// object.
const MareTile* WdlFile::tile(uint32_t column, uint32_t row) const {
    if (column > 63 || row > 63 || tiles.size() != 4096) return nullptr;
    return tiles[row * 64 + column].get();
}

// Gives the full square around the position's tile, not just its border, row by row and without
// absent tiles. Radius 0 yields at most the tile itself.
std::vector<std::pair<uint32_t, uint32_t>> WdlFile::tiles_in_ring(float x, float y, int32_t radius) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    if (radius < 0) return out;
    const auto [tx, ty] = quarnel_wdt::world_to_tile(x, y);
    // Signed 64-bit bounds clamped to the grid: a huge radius walks the 64 x 64 tiles once at most.
    const int64_t r = radius;
    const int64_t row_lo = std::max<int64_t>(0, int64_t(ty) - r), row_hi = std::min<int64_t>(63, int64_t(ty) + r);
    const int64_t col_lo = std::max<int64_t>(0, int64_t(tx) - r), col_hi = std::min<int64_t>(63, int64_t(tx) + r);
    for (int64_t row = row_lo; row <= row_hi; ++row)
        for (int64_t col = col_lo; col <= col_hi; ++col)
            if (tile(uint32_t(col), uint32_t(row))) out.emplace_back(uint32_t(col), uint32_t(row));
    return out;
}

std::optional<WdlMesh> WdlFile::tile_mesh(uint32_t column, uint32_t row) const {
    const MareTile* t = tile(column, row);
    if (!t) return std::nullopt;
    WdlMesh m;
    // 289 corners come first, then 256 centres, which is why centre indices start at 289. World x
    // falls as the row grows and y falls as the column grows.
    m.positions.reserve(545);
    for (uint32_t j = 0; j <= 16; ++j)
        for (uint32_t k = 0; k <= 16; ++k)
            m.positions.push_back({float(kOrigin - double(row * 16 + j) * kChunk),
                                   float(kOrigin - double(column * 16 + k) * kChunk), float(t->outer[j * 17 + k])});
    for (uint32_t j = 0; j < 16; ++j)
        for (uint32_t k = 0; k < 16; ++k)
            m.positions.push_back({float(kOrigin - (double(row * 16 + j) + 0.5) * kChunk),
                                   float(kOrigin - (double(column * 16 + k) + 0.5) * kChunk),
                                   float(t->inner[j * 16 + k])});
    m.indices.reserve(3072);
    for (uint32_t j = 0; j < 16; ++j)
        for (uint32_t k = 0; k < 16; ++k) {
            // For j = 1, k = 2 the corner tl is 19, bl is 36 and the centre is 307. The four
            // triangles run counter-clockwise seen from above.
            const uint32_t tl = 17 * j + k, tr = tl + 1, bl = tl + 17, br = tl + 18, c = 289 + 16 * j + k;
            m.indices.insert(m.indices.end(), {c, tl, bl, c, bl, br, c, br, tr, c, tr, tl});
        }
    return m;
}

std::optional<float> WdlFile::height_at(float x, float y) const {
    const double gx = (kOrigin - double(x)) / kChunk, gy = (kOrigin - double(y)) / kChunk;
    // Written as a negated test so NaN is turned away too; 1024 is 64 tiles of 16 cells.
    if (!(gx >= 0 && gx < 1024 && gy >= 0 && gy < 1024)) return std::nullopt;
    const uint32_t ix = uint32_t(gx), iy = uint32_t(gy);
    const MareTile* t = tile(iy / 16, ix / 16);
    if (!t) return std::nullopt;
    const uint32_t r = ix % 16, c = iy % 16;
    const double a = gx - std::floor(gx), b = gy - std::floor(gy);
    auto outer = [&](uint32_t j, uint32_t k) { return double(t->outer[j * 17 + k]); };
    const double tl = outer(r, c), tr = outer(r, c + 1), bl = outer(r + 1, c), br = outer(r + 1, c + 1);
    const double m = double(t->inner[r * 16 + c]);
    double p0, p1, tt, s;
    // The cell's diagonals decide which triangle holds the point. Here tt is the distance from
    // that triangle's outer edge and s the place along it.
    if (a <= b && a <= 1 - b) {
        p0 = tl, p1 = tr, tt = a, s = b;  // top edge
    } else if (a >= b && a >= 1 - b) {
        p0 = bl, p1 = br, tt = 1 - a, s = b;  // bottom edge
    } else if (a > b) {
        p0 = tl, p1 = bl, tt = b, s = a;  // left edge
    } else {
        p0 = tr, p1 = br, tt = 1 - b, s = a;  // right edge
    }
    // Only the centre itself has tt = 0.5, where the division below would be by zero.
    if (tt >= 0.5) return float(m);
    // Projects the point from the centre onto the edge, then blends from there towards the centre.
    // With a = 0.25, b = 0.5, corners 10 and 20 and centre 30, e is 0.5, the edge height 15 and
    // the result 22.5.
    const double e = (s - tt) / (1 - 2 * tt);
    const double edge = p0 + e * (p1 - p0);
    return float(edge + (m - edge) * 2 * tt);
}

}  // namespace quarnel_formats::wdl
