// A card of plain text drawn into an image with a built-in 5 × 7 pixel font, for the one message the
// arena shows when it has no game installation: without one there are no game fonts, so the text
// engine cannot draw anything.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/image.hpp"

namespace quarnel_app::skarrow::notice_card {

// Texels of one glyph cell at scale 1: the glyph, a column after it and three rows under it (two
// for the tails of the letters that descend).
inline constexpr uint32_t kCellWidth = 6, kCellHeight = 10;
// The card's margin around the text, in cells.
inline constexpr uint32_t kMargin = 2;

// The seven rows of a printable ASCII character, five bits each (the leftmost column is bit 4);
// every other byte draws as a hollow box.
std::array<uint8_t, 7> glyph(char c);
// The letters drawn two rows lower, their tails in the gap under the line.
bool descends(char c);

// An sRGB card `scale` texels per font pixel: a dark panel with a thin border, the first line in
// gold and the others in pale grey, each line left-aligned.
engine::Image card(std::span<const std::string> lines, uint32_t scale);

}  // namespace quarnel_app::skarrow::notice_card
