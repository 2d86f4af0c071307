// Outlined glyph cells: a glyph's coverage mask turned into an RGBA cell that shows the glyph grey
// by coverage over a dark ring that fades at its outer edge.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_app::ui_text::outline {

struct OutlinedCell {
    std::vector<uint8_t> pixels;  // RGBA, width x height x 4, rows top to bottom
    uint32_t width = 0;           // the mask's width + 2 x pad
    uint32_t height = 0;          // the mask's height + 2 x pad
    uint32_t pad = 0;             // the ring's thickness in device pixels
};

// `mask` holds width x height coverage bytes row by row; `outline` is the thickness in interface
// pixels and `scale` the device pixels per interface pixel. Fails when the mask is shorter than its
// size or the grown cell would be wider or taller than the glyph sheet, which could never hold it.
[[nodiscard]] engine::Result<OutlinedCell> outlined_cell(std::span<const uint8_t> mask, uint32_t width, uint32_t height,
                                                         uint8_t outline, float scale);

}  // namespace quarnel_app::ui_text::outline
