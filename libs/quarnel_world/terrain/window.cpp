/*
 * Turns the far clip and a focus position into a square of chunks, and that square into tile
 * ranges. StreamWindow::at fixes the focus chunk and the half-size; wanted_tiles and keeps then
 * share one bounds helper, so loading and keeping differ only in the half-size they pass. A tile
 * that was just wanted therefore isn't dropped when the focus moves one chunk.
 */
#include "quarnel_world/terrain/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "quarnel_wdt/wdt.hpp"

namespace quarnel_world::terrain {

namespace {

// Range checks come before the cast, because converting NaN or an out-of-range double to int32_t
// is undefined.
int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

struct Bounds {
    int32_t x0, x1, y0, y1;  // tiles
};

// Sums are widened to 64 bits so a huge half-size can't overflow, then clamped to chunks 0..1023,
// which gives tiles 0..63. Chunk 500 with half-size 8 covers chunks 492..508, so tiles 30..31.
Bounds bounds(const StreamWindow& w, int32_t r) {
    auto lo = [](int32_t c, int32_t r) { return int32_t(std::clamp<int64_t>(int64_t(c) - r, 0, 1023)); };
    auto hi = [](int32_t c, int32_t r) { return int32_t(std::clamp<int64_t>(int64_t(c) + r, 0, 1023)); };
    return {lo(w.chunk_x, r) / 16, hi(w.chunk_x, r) / 16, lo(w.chunk_y, r) / 16, hi(w.chunk_y, r) / 16};
}

}  // namespace

StreamWindow StreamWindow::at(float far_clip, float x, float y) {
    StreamWindow w;
    const auto [cx, cy] = quarnel_wdt::world_to_chunk(x, y);
    w.chunk_x = int32_t(cx);
    w.chunk_y = int32_t(cy);
    const int32_t n = saturate(std::trunc(double(far_clip / quarnel_wdt::kChunkSize)));
    w.view_chunks = n == std::numeric_limits<int32_t>::max() ? n : n + 1;
    // The half-size is n + 3 but at least 8: n = 4 gives 8, n = 10 gives 13.
    w.radius = std::max(int32_t(std::min<int64_t>(int64_t(n) + 3, std::numeric_limits<int32_t>::max())), 8);
    return w;
}

std::vector<TileKey> StreamWindow::wanted_tiles() const {
    const Bounds b = bounds(*this, radius);
    std::vector<TileKey> out;
    out.reserve(size_t(b.x1 - b.x0 + 1) * size_t(b.y1 - b.y0 + 1));
    for (int32_t tx = b.x0; tx <= b.x1; ++tx)
        for (int32_t ty = b.y0; ty <= b.y1; ++ty) out.emplace_back(tx, ty);
    return out;
}

bool StreamWindow::keeps(int32_t tx, int32_t ty) const {
    // A half-size beyond the 32-bit range counts as 0 before clamping.
    const int32_t r = radius > 2147483646 ? 0 : radius + 1;
    const Bounds b = bounds(*this, r);
    return tx >= b.x0 && tx <= b.x1 && ty >= b.y0 && ty <= b.y1;
}

int32_t chebyshev(TileKey a, TileKey b) {
    return std::max(std::abs(a.first - b.first), std::abs(a.second - b.second));
}

}  // namespace quarnel_world::terrain
