// What a text measures: its size unwrapped or wrapped in a width, its number of wrapped rows, where
// a one-line text starts in its box, and an edit box's caret metrics (the x of every byte offset and
// the offsets where its rows begin). Each operation prepares the font key and the cells of
// the text itself; the caller holds the engine's lock (UiFontAtlas::lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/render2d/ui_text/layout/box.hpp"
#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_app::ui_text::engine::gpu {
struct UiFontAtlas;
}

namespace quarnel_app::ui_text::layout::measure {

struct TextSize {
    float width = 0, height = 0;
    bool operator==(const TextSize&) const = default;
};

struct LineRows {
    std::vector<size_t> starts;  // never empty; the first is 0
    float line_height = 0;
    bool operator==(const LineRows&) const = default;
};

struct LineOrigin {
    float x = 0, y = 0, line_height = 0;
    bool operator==(const LineOrigin&) const = default;
};

// Width: the widest row rounded up, plus 1; height: one line height per row. (1, 0) for no row.
// Rows are wrapped only when `wrap` is set and the width exceeds 1.
TextSize measure_text(engine::TextEngine& engine, std::string_view text, bool wrap, float width, const FontSpec& font);

// The font string's rows at that width, at most `cap` (its lines when the width is 1 or less); the
// cells must be prepared. Counting stops at the cap.
size_t wrapped_rows_capped(const engine::TextEngine& engine, const FaceKey& key, std::string_view text, float width,
                           size_t cap);

// The rows of the text at that width, 1 to 65535.
uint16_t measure_wrapped_rows(engine::TextEngine& engine, std::string_view text, float width, const FontSpec& font);

// Pen position and line height of a one-line text in its box. Escape codes are measured as the
// characters they are written with.
LineOrigin line_origin(engine::TextEngine& engine, std::string_view text, const Box& box,
                       quarnel_ui::justify::Horizontal horizontal, quarnel_ui::justify::Vertical vertical,
                       const FontSpec& font);

// The caret's x at every byte offset of the text and at its end, the text read as one unwrapped
// line. An offset inside an escape code or a multi-byte character takes the x of the visible
// character before it.
std::vector<float> line_advances(engine::TextEngine& engine, std::string_view text, const FontSpec& font);

// The byte offsets where the text's rows begin, wrapped at that width when it exceeds 1, and the
// height of one row. A row starts where its first drawn character stands (an empty row where its
// line begins), except that the first row after a line feed starts right after the feed even when
// wrapping drops the white space there, so every offset belongs to the row it is typed into. A
// carriage return just before a line feed is one break with it, as the markup reads it.
LineRows line_rows(engine::TextEngine& engine, std::string_view text, float width, const FontSpec& font);

// The region's text cut short with "..." to the rows its box allows, or none when it fits or the box
// is 1 wide or high or less. Results are remembered per region in the atlas's memo; the engine's
// lock is taken only to measure on a miss, so the caller must not hold it.
std::optional<std::string> ellipsize_to_fit(engine::gpu::UiFontAtlas& atlas, quarnel_ui::widget::RegionHandle region,
                                            std::string_view text, const Box& box, const FontSpec& font);

}  // namespace quarnel_app::ui_text::layout::measure
