// The outline is the set of pixels within Chebyshev distance `pad` of any covered mask pixel. Growing
// it one ring per pass costs pad passes over the whole grid; a square dilation is separable, so two
// sweeps along the rows and two down the columns give the same set in time linear in the cell.
#include "quarnel_app/render2d/ui_text/outline.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "quarnel_app/render2d/ui_text/pack.hpp"

namespace quarnel_app::ui_text::outline {

namespace {

// Alpha of a labelled pixel by the number of labelled pixels in its 3 x 3 neighbourhood.
constexpr std::array<uint8_t, 10> kAlphaByNeighbours = {0, 17, 17, 51, 85, 119, 153, 187, 221, 255};

// Device pixels of the ring per interface pixel of outline: the scale rounded half away from zero,
// at least 1, saturated into 32 bits.
uint32_t outline_radius(float scale) {
    const float s = std::fmax(std::round(scale), 1.0f);
    if (s >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return uint32_t(s);
}

// Labels of the grown grid (1 = within pad of a covered pixel), row by row.
std::vector<uint8_t> grow_labels(std::span<const uint8_t> mask, uint32_t width, uint32_t height, uint32_t pad,
                                 uint32_t grid_w, uint32_t grid_h) {
    const int64_t reach = pad;
    const int64_t far = std::numeric_limits<int32_t>::min();
    // Rows: a grid pixel of a mask row is set when a covered pixel of that row lies within pad.
    std::vector<uint8_t> rows(size_t(grid_w) * grid_h, 0);
    for (uint32_t my = 0; my < height; ++my) {
        const uint8_t* src = mask.data() + size_t(my) * width;
        uint8_t* dst = rows.data() + size_t(my + pad) * grid_w;
        int64_t last = far;
        for (int64_t gx = 0; gx < grid_w; ++gx) {
            const int64_t mx = gx - reach;
            if (mx >= 0 && mx < width && src[mx] > 0) last = gx;
            if (gx - last <= reach) dst[gx] = 1;
        }
        last = std::numeric_limits<int32_t>::max();
        for (int64_t gx = int64_t(grid_w) - 1; gx >= 0; --gx) {
            const int64_t mx = gx - reach;
            if (mx >= 0 && mx < width && src[mx] > 0) last = gx;
            if (last - gx <= reach) dst[gx] = 1;
        }
    }
    // Columns: a grid pixel is labelled when a row-set pixel of its column lies within pad.
    std::vector<uint8_t> labels(size_t(grid_w) * grid_h, 0);
    std::vector<int64_t> last(grid_w, far);
    for (int64_t gy = 0; gy < grid_h; ++gy) {
        const uint8_t* r = rows.data() + size_t(gy) * grid_w;
        uint8_t* l = labels.data() + size_t(gy) * grid_w;
        for (uint32_t gx = 0; gx < grid_w; ++gx) {
            if (r[gx]) last[gx] = gy;
            if (gy - last[gx] <= reach) l[gx] = 1;
        }
    }
    std::fill(last.begin(), last.end(), int64_t(std::numeric_limits<int32_t>::max()));
    for (int64_t gy = int64_t(grid_h) - 1; gy >= 0; --gy) {
        const uint8_t* r = rows.data() + size_t(gy) * grid_w;
        uint8_t* l = labels.data() + size_t(gy) * grid_w;
        for (uint32_t gx = 0; gx < grid_w; ++gx) {
            if (r[gx]) last[gx] = gy;
            if (last[gx] - gy <= reach) l[gx] = 1;
        }
    }
    return labels;
}

}  // namespace

engine::Result<OutlinedCell> outlined_cell(std::span<const uint8_t> mask, uint32_t width, uint32_t height,
                                           uint8_t outline, float scale) {
    uint64_t pad = uint64_t(outline_radius(scale)) * outline;
    if (pad == 0) pad = 1;  // outline 0 still draws a one-pixel ring
    const uint64_t grid_w = uint64_t(width) + 2 * pad;
    const uint64_t grid_h = uint64_t(height) + 2 * pad;
    if (grid_w > pack::kSheetSize || grid_h > pack::kSheetSize)
        return engine::failf("outlined cell: {}x{} grown by {} is larger than the glyph sheet ({})", width, height,
                             pad, pack::kSheetSize);
    if (mask.size() < uint64_t(width) * height)
        return engine::failf("outlined cell: mask of {}x{} holds only {} bytes", width, height, mask.size());

    OutlinedCell cell;
    cell.width = uint32_t(grid_w);
    cell.height = uint32_t(grid_h);
    cell.pad = uint32_t(pad);
    const std::vector<uint8_t> labels = grow_labels(mask, width, height, cell.pad, cell.width, cell.height);

    cell.pixels.assign(size_t(grid_w) * grid_h * 4, 0);
    for (uint32_t gy = 0; gy < cell.height; ++gy) {
        for (uint32_t gx = 0; gx < cell.width; ++gx) {
            if (!labels[size_t(gy) * grid_w + gx]) continue;
            unsigned k = 0;
            for (uint32_t ny = gy == 0 ? 0 : gy - 1; ny <= gy + 1 && ny < cell.height; ++ny)
                for (uint32_t nx = gx == 0 ? 0 : gx - 1; nx <= gx + 1 && nx < cell.width; ++nx)
                    k += labels[size_t(ny) * grid_w + nx];
            uint8_t grey = 0;
            if (gx >= pad && gy >= pad && gx - pad < width && gy - pad < height)
                grey = mask[size_t(gy - pad) * width + (gx - pad)];
            uint8_t* out = cell.pixels.data() + (size_t(gy) * grid_w + gx) * 4;
            out[0] = out[1] = out[2] = grey;
            out[3] = kAlphaByNeighbours[k];
        }
    }
    return cell;
}

}  // namespace quarnel_app::ui_text::outline
