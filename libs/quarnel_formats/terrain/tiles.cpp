/*
 * Finds and loads the terrain tiles of a map directory. A world point is turned into a tile pair,
 * the WDT says which tiles exist around it, and load_tile_mesh reads a tile's ADT and hands the
 * bytes to adt_to_tile_mesh. MapTiles keeps its WDT for repeated queries, while find_tile_near and
 * load_tiles_around read it afresh on each call. Pairs hold the column first, but the searches
 * loop over rows outside and columns inside.
 */
#include "quarnel_formats/terrain/tiles.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_formats::terrain {

namespace {

// Rows and columns of the square around (tx, ty), clamped to the grid and computed in signed 64-bit
// so that no radius makes a loop run past the 64 x 64 tiles or wrap.
struct Square {
    int64_t row_lo, row_hi, col_lo, col_hi;
};

// Both ends are inclusive. Tile (2, 60) with radius 5 gives rows 55..63 and columns 0..7. A radius
// of 64 already spans the grid from any tile on it, so the cap loses nothing.
Square square(TilePair t, int64_t radius) {
    radius = std::min<int64_t>(radius, 64);
    return {std::max<int64_t>(0, int64_t(t.second) - radius), std::min<int64_t>(63, int64_t(t.second) + radius),
            std::max<int64_t>(0, int64_t(t.first) - radius), std::min<int64_t>(63, int64_t(t.first) + radius)};
}

}  // namespace

// A failed read keeps the chain's error and adds the path as context. The parser has its own error
// type, so only its message is carried into a new error.
engine::Result<quarnel_wdt::WdtFile> read_wdt(const chain::Chain& chain, std::string_view dir) {
    const std::string path = fmt::format("World\\Maps\\{}\\{}.wdt", dir, dir);
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading {}", path)));
    auto wdt = quarnel_wdt::WdtReader(std::move(*bytes)).read();
    if (!wdt) return engine::failf("parsing WDT {}: {}", path, wdt.error().message);
    return std::move(*wdt);
}

engine::Result<MapTiles> MapTiles::load(const chain::Chain& chain, std::string_view dir) {
    auto wdt = read_wdt(chain, dir);
    if (!wdt) return std::unexpected(std::move(wdt.error()));
    return MapTiles{std::string(dir), std::move(*wdt)};
}

TilePair MapTiles::tile_at(float x, float y) const { return quarnel_wdt::world_to_tile(x, y); }

std::vector<TilePair> MapTiles::existing_in_radius(float x, float y, int32_t radius) const {
    // A negative radius gives an empty list, while 0 still tests the point's own tile.
    if (radius < 0) return {};
    const TilePair t = quarnel_wdt::world_to_tile(x, y);
    const Square s = square(t, radius);
    std::vector<std::pair<int64_t, TilePair>> found;
    for (int64_t row = s.row_lo; row <= s.row_hi; ++row)
        for (int64_t col = s.col_lo; col <= s.col_hi; ++col)
            if (wdt.has_tile(uint32_t(col), uint32_t(row))) {
                const int64_t dx = col - int64_t(t.first), dy = row - int64_t(t.second);
                // The squared distance in tiles is enough for ordering and stays in integers: a
                // diagonal neighbour scores 2, and a tile two columns away scores 4.
                found.push_back({dx * dx + dy * dy, {uint32_t(col), uint32_t(row)}});
            }
    // Stability settles ties in scan order, so of the four direct neighbours, all scoring 1, the
    // one in the lower row comes first.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TilePair> out;
    out.reserve(found.size());
    for (const auto& f : found) out.push_back(f.second);
    return out;
}

engine::Result<TilePair> find_tile_near(const chain::Chain& chain, std::string_view dir, float x, float y) {
    auto wdt = read_wdt(chain, dir);
    if (!wdt) return std::unexpected(std::move(wdt.error()));
    const TilePair t = quarnel_wdt::world_to_tile(x, y);
    if (wdt->has_tile(t.first, t.second)) return t;
    // Each pass rescans the whole square, but the inner tiles were already found absent, so a hit
    // lies on the new outer ring. Within that ring scan order decides, not distance: at r = 1 an
    // existing (-1, -1) corner wins over a direct neighbour. Use existing_in_radius where nearest
    // matters.
    for (int64_t r = 1; r <= 4; ++r) {
        const Square s = square(t, r);
        for (int64_t row = s.row_lo; row <= s.row_hi; ++row)
            for (int64_t col = s.col_lo; col <= s.col_hi; ++col)
                if (wdt->has_tile(uint32_t(col), uint32_t(row))) return TilePair{uint32_t(col), uint32_t(row)};
    }
    return engine::failf("no existing ADT tile near world ({}, {}) on map {}", quarnel_bytes::display_float(x),
                         quarnel_bytes::display_float(y), dir);
}

// The WDT is not consulted, so asking for a tile the map lacks shows up as a read error naming the
// path.
engine::Result<TileMesh> load_tile_mesh(const chain::Chain& chain, std::string_view dir, uint32_t x, uint32_t y) {
    const std::string path = fmt::format("World\\Maps\\{}\\{}_{}_{}.adt", dir, dir, x, y);
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading {}", path)));
    return adt_to_tile_mesh(*bytes);
}

engine::Result<std::vector<std::pair<TilePair, TileMesh>>> load_tiles_around(const chain::Chain& chain,
                                                                             std::string_view dir, float x, float y,
                                                                             uint32_t radius) {
    auto wdt = read_wdt(chain, dir);
    if (!wdt) return std::unexpected(std::move(wdt.error()));
    const TilePair t = quarnel_wdt::world_to_tile(x, y);
    const Square s = square(t, radius);
    std::vector<std::pair<TilePair, TileMesh>> out;
    for (int64_t row = s.row_lo; row <= s.row_hi; ++row)
        for (int64_t col = s.col_lo; col <= s.col_hi; ++col) {
            if (!wdt->has_tile(uint32_t(col), uint32_t(row))) continue;
            // A tile that fails to read or build is left out and its error dropped, so the result
            // can hold fewer tiles than the WDT lists. Only a wholly empty result becomes an
            // error.
            if (auto mesh = load_tile_mesh(chain, dir, uint32_t(col), uint32_t(row)))
                out.emplace_back(TilePair{uint32_t(col), uint32_t(row)}, std::move(*mesh));
        }
    if (out.empty()) {
        return engine::failf("no loadable tiles within {} of world ({}, {}) on {}", radius, quarnel_bytes::display_float(x),
                             quarnel_bytes::display_float(y), dir);
    }
    return out;
}

}  // namespace quarnel_formats::terrain
