#include "quarnel_app/render2d/smart_rect.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quarnel_app::smart_rect {
namespace {

enum Dir : uint8_t { Up, Left, Right, Down };

// The order in which a candidate is moved past an obstacle, by which edges and bands its start
// touches: never towards the side it already touches. Rows keep their repeated entries; the search
// uses them as listed.
constexpr std::array<std::array<Dir, 4>, 9> kDirections{{
    {Up, Right, Down, Left},     // 0: nothing
    {Left, Up, Right, Up},       // 1: bottom band
    {Left, Down, Right, Down},   // 2: top band
    {Up, Left, Down, Left},      // 3: right edge
    {Up, Right, Down, Right},    // 4: left edge
    {Up, Left, Up, Left},        // 5: right edge and bottom band
    {Up, Right, Up, Right},      // 6: left edge and bottom band
    {Down, Left, Down, Left},    // 7: top band and right edge
    {Down, Right, Down, Right},  // 8: left edge and top band
}};

// Bounds the search of a degenerate, tiny rectangle (whose budget would otherwise reach the 64-bit
// limit); a rectangle of two pixels on a 1920 × 1080 screen stays well under it.
constexpr int64_t kMaxSteps = int64_t(1) << 20;

// Top band: 0.0375 of the screen's diagonal; bottom band: half that.
constexpr float kTopBand = 0.0375f;
constexpr float kBottomBand = 0.01875f;

bool finite(const Rect& r) {
    return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y);
}

void shift(Rect& r, float dx, float dy) {
    r.min_x += dx;
    r.max_x += dx;
    r.min_y += dy;
    r.max_y += dy;
}

// Vertically first (bottom, then top), then horizontally (left, then right): a rectangle larger
// than the screen ends flush with its top and its right edge.
Rect clamp_to_screen(Rect r, float w, float h) {
    if (r.max_y > h) shift(r, 0, -(r.max_y - h));
    if (r.min_y < 0) shift(r, 0, -r.min_y);
    if (r.min_x < 0) shift(r, -r.min_x, 0);
    if (r.max_x > w) shift(r, -(r.max_x - w), 0);
    return r;
}

// ⌊q⌋ + 1 as a 64-bit integer, saturating; a quotient that is not a number counts as 0.
int64_t cells(float q) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    int64_t n = 0;
    if (std::isnan(q)) n = 0;
    else if (q >= 9.2233720368547758e18f) n = top;
    else if (q < -9.2233720368547758e18f) n = bottom;
    else n = int64_t(std::floor(q));
    return n == top ? top : n + 1;
}

int64_t search_steps(float screen_w, float screen_h, float w, float h) {
    int64_t a = cells(screen_w / w), b = cells(screen_h / h), steps = 0;
    if (__builtin_mul_overflow(a, b, &steps))
        steps = (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return std::min(steps, kMaxSteps);
}

bool overlaps(const Rect& c, const Rect& p) {
    return c.max_x > p.min_x && p.max_x > c.min_x && c.max_y > p.min_y && p.max_y > c.min_y;
}

// Moves c, keeping its size, just past the obstacle p in one direction.
Rect past(Rect c, const Rect& p, Dir d, float w, float h) {
    switch (d) {
        case Up: return Rect{c.min_x, p.min_y - h, c.max_x, p.min_y};
        case Left: return Rect{p.min_x - w, c.min_y, p.min_x, c.max_y};
        case Right: return Rect{p.max_x, c.min_y, p.max_x + w, c.max_y};
        case Down: return Rect{c.min_x, p.max_y, c.max_x, p.max_y + h};
    }
    return c;
}

// Bounds whose upper end is at least the lower one, so no NaN is left by then.
float clamp_between(float v, float lo, float hi) { return std::min(std::max(v, lo), std::max(hi, lo)); }

}  // namespace

Rect SmartBucket::resolve(const Rect& r, float screen_w, float screen_h) const {
    if (!finite(r) || !std::isfinite(screen_w) || !std::isfinite(screen_h)) return r;
    const float w = r.max_x - r.min_x, h = r.max_y - r.min_y;

    const Rect s = clamp_to_screen(r, screen_w, screen_h);

    const float diagonal = std::sqrt(screen_w * screen_w + screen_h * screen_h);
    const float top = kTopBand * diagonal;
    const float bottom = screen_h - kBottomBand * diagonal;
    const bool L = s.min_x < 0, R = s.max_x > screen_w, T = s.min_y < top, B = s.max_y > bottom;

    // The start: flush with whatever edge or band the clamped rectangle reaches into (B over T,
    // R over L).
    Rect start = s;
    if (L) start = Rect{0, start.min_y, w, start.max_y};
    if (R) start = Rect{screen_w - w, start.min_y, screen_w, start.max_y};
    if (T) start = Rect{start.min_x, top, start.max_x, top + h};
    if (B) start = Rect{start.min_x, bottom - h, start.max_x, bottom};

    const size_t row = L ? (T ? 8 : B ? 6 : 4) : T ? (R ? 7 : 2) : R ? (B ? 5 : 3) : (B ? 1 : 0);

    // Breadth first from the start: each blocked candidate is moved past its first obstacle in the
    // row's directions. Sizes that are not positive and finite give no meaningful budget.
    Rect chosen = s;
    const bool sized = std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
    const int64_t steps = sized ? search_steps(screen_w, screen_h, w, h) : 0;
    if (steps > 0) {
        // Only the first `steps` candidates can ever be taken, so the queue holds no more.
        const size_t limit = size_t(steps);
        std::vector<Rect> queue{start};
        size_t head = 0;
        for (size_t step = 0; step < limit && head < queue.size(); ++step) {
            const Rect c = queue[head++];
            if (c.max_y > bottom || c.min_y < top || c.max_x > screen_w || c.min_x < 0) continue;
            auto obstacle = std::find_if(placed_.begin(), placed_.end(), [&](const Rect& p) { return overlaps(c, p); });
            if (obstacle == placed_.end()) {
                chosen = c;
                break;
            }
            for (Dir d : kDirections[row])
                if (queue.size() < limit) queue.push_back(past(c, *obstacle, d, w, h));
        }
    }

    // The anchor (horizontal centre, top) is kept half a size inside the screen: the top, not the
    // centre, is held at least half the height below the screen's top.
    const float hw = w / 2, hh = h / 2;
    const float ax = clamp_between((chosen.min_x + chosen.max_x) / 2, hw, screen_w - hw);
    const float ay = clamp_between(chosen.min_y, hh, screen_h - hh);
    return clamp_to_screen(Rect{ax - hw, ay, ax + hw, ay + h}, screen_w, screen_h);
}

}  // namespace quarnel_app::smart_rect
