// Row-by-row placement of glyph cells and the apron of their uploads. Placement is constant time:
// one cursor, no search for holes; a full sheet is rewound by its owner, never rebuilt.
#include "quarnel_app/render2d/ui_text/pack.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"

namespace quarnel_app::ui_text::pack {

Sheet::Sheet(engine::Assets<engine::Image>& images) : image(images.reserve_handle()) {}

std::optional<CellRect> Sheet::alloc(uint32_t width, uint32_t height, CellPixels pixels) {
    if (width == 0 || height == 0 || width > kSheetSize || height > kSheetSize) return std::nullopt;
    // Both sides are at most 2048, so the byte counts fit easily.
    const size_t count = size_t(width) * height;
    const size_t per_pixel = pixels.form == CellPixels::Form::Rgba ? 4 : 1;
    // A short buffer would be read past its end: refuse it like a cell that does not fit.
    if (pixels.bytes.size() < count * per_pixel) return std::nullopt;

    const bool same_row = x + width <= kSheetSize;
    const uint32_t left = same_row ? x : 0;
    const uint32_t top = same_row ? y : y + row_height + 1;
    if (uint64_t(top) + height > kSheetSize) return std::nullopt;

    x = left + width + 1;
    y = top;
    row_height = same_row ? std::max(row_height, height) : height;
    created = true;

    // The cell grown by one pixel on each side, clipped to the sheet. Apron pixels repeat the colour
    // of the nearest cell pixel with alpha 0, so filtering at the cell's edge never blends in a
    // foreign colour.
    const uint32_t up_left = left == 0 ? 0 : left - 1;
    const uint32_t up_top = top == 0 ? 0 : top - 1;
    const uint32_t up_right = std::min(left + width + 1, kSheetSize);
    const uint32_t up_bottom = std::min(top + height + 1, kSheetSize);
    CellUpload up;
    up.image = image.id();
    up.x = up_left;
    up.y = up_top;
    up.width = up_right - up_left;
    up.height = up_bottom - up_top;
    up.pixels.resize(size_t(up.width) * up.height * 4);

    const uint8_t* src = pixels.bytes.data();
    for (uint32_t row = 0; row < up.height; ++row) {
        const uint32_t sy = up_top + row;
        const uint32_t cy = std::clamp(sy, top, top + height - 1) - top;
        const bool row_inside = sy >= top && sy < top + height;
        uint8_t* out = up.pixels.data() + size_t(row) * up.width * 4;
        for (uint32_t col = 0; col < up.width; ++col, out += 4) {
            const uint32_t sx = up_left + col;
            const uint32_t cx = std::clamp(sx, left, left + width - 1) - left;
            const bool inside = row_inside && sx >= left && sx < left + width;
            const size_t at = size_t(cy) * width + cx;
            uint8_t alpha;
            if (pixels.form == CellPixels::Form::Rgba) {
                const uint8_t* p = src + at * 4;
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                alpha = p[3];
            } else {
                out[0] = out[1] = out[2] = 255;
                alpha = src[at];
            }
            out[3] = inside ? alpha : 0;
        }
    }
    uploads.push_back(std::move(up));

    const float side = float(kSheetSize);
    return CellRect{float(left) / side, float(top) / side, float(left + width) / side, float(top + height) / side};
}

}  // namespace quarnel_app::ui_text::pack
