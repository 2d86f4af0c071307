// Breaking one line of coloured runs into rows at a width: words at Unicode white space, greedy
// packing against the width plus a quarter pixel, and a word wider than that cut at its longest
// fitting prefix. Reads only the engine's character cells and scale; the caller has prepared the
// cells (layout::prepare).
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_app/render2d/ui_text/markup.hpp"

namespace quarnel_app::ui_text::layout::wrap {

using markup::ColorRun;
using Row = std::vector<ColorRun>;

// One word of a line being wrapped: its characters (never white space) and the white space that
// stood before it.
struct WrapWord {
    std::vector<ColorRun> runs;
    std::string lead;
    std::string text() const;
};

// The Unicode White_Space characters.
bool is_white_space(char32_t c);

// The rows of one line at width `width`; none at all when its first character does not fit.
std::vector<Row> wrap_line(const engine::TextEngine& engine, const FaceKey& key, std::span<const ColorRun> line,
                           float width);
// How many rows `wrap_line` gives, but no more than `cap`: packing stops once the cap is reached.
size_t wrap_line_rows(const engine::TextEngine& engine, const FaceKey& key, std::span<const ColorRun> line,
                      float width, size_t cap = std::numeric_limits<size_t>::max());

// One row's runs: the white space between words takes the run before it, the first word's lead is
// dropped, and neighbouring runs of one colour and link become one.
Row words_to_runs(std::span<const WrapWord> words);
// The finished rows and a current row that holds words, each made a row of runs.
std::vector<Row> finish_pack(std::vector<std::vector<WrapWord>> finished, std::vector<WrapWord> current);

}  // namespace quarnel_app::ui_text::layout::wrap
