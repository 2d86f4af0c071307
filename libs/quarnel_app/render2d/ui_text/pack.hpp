// The glyph sheet: one square 2048 x 2048 RGBA image that glyph cells are placed into row by row,
// never moved, evicted or grown. Every placed cell records the small rectangle of pixels (the cell
// with a transparent one-pixel apron) that the GPU copy of the sheet must receive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/assets/handle.hpp"

namespace engine {
struct Image;
template <class A>
class Assets;
}  // namespace engine

namespace quarnel_app::ui_text::pack {

// Side of the sheet in pixels.
inline constexpr uint32_t kSheetSize = 2048;

// A cell's pixels as the caller has them: a coverage mask (one byte per pixel) or RGBA (four bytes
// per pixel), rows top to bottom. Only the first width x height pixels are read.
struct CellPixels {
    enum class Form : uint8_t { Mask, Rgba };
    Form form = Form::Mask;
    std::span<const uint8_t> bytes;

    static CellPixels mask(std::span<const uint8_t> b) { return {Form::Mask, b}; }
    static CellPixels rgba(std::span<const uint8_t> b) { return {Form::Rgba, b}; }
};

// One rectangle to write into the GPU image of the sheet.
struct CellUpload {
    std::vector<uint8_t> pixels;  // RGBA, width x height x 4, rows top to bottom
    engine::AssetId<engine::Image> image;
    uint32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
};

// A placed cell in sheet coordinates normalised to 0..1, without its apron.
struct CellRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool operator==(const CellRect&) const = default;
};

struct Sheet {
    // Uploads recorded since the last publication, in allocation order.
    std::vector<CellUpload> uploads;
    // The sheet's image asset: reserved here, inserted by the publication step.
    engine::Handle<engine::Image> image;
    uint32_t x = 0;           // where the next cell of the current row may start
    uint32_t y = 0;           // top of the current row
    uint32_t row_height = 0;  // tallest cell of the current row
    bool created = false;  // a first cell was allocated in the sheet's life; never cleared
    // The image asset still has to be inserted: set from the start, so the texture exists before
    // the first cell (a text laid out while a frame is extracted finds it already there).
    bool publish_pending = true;

    // Reserves the image handle without inserting an image.
    explicit Sheet(engine::Assets<engine::Image>& images);

    // Places a cell of that size, records its upload and returns its rectangle; none when it cannot
    // be placed (a size of 0 or above the sheet's side, no room below the last row, or fewer pixel
    // bytes than the size needs), and then the sheet is unchanged.
    std::optional<CellRect> alloc(uint32_t width, uint32_t height, CellPixels pixels);
};

}  // namespace quarnel_app::ui_text::pack
