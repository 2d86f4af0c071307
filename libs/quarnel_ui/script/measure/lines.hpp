// Measuring message lines: which lines of the visible message frames need their row count (the
// rows a line wraps to at the frame's width and font), and storing the counts the host measured.
// Also the font a message frame draws with and how many rows its viewport holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::measure {

// The font a message frame draws its lines with: that of its first live font string.
struct MessageFrameFont {
    std::optional<std::string> font_file{};
    std::optional<float> font_height{};
    std::optional<types::Shadow> shadow{};
    uint8_t outline = 0;
    uint8_t justify_h = 0;  // 0 left, 1 centre, 2 right
    bool operator==(const MessageFrameFont&) const = default;
};

// One message line whose row count is wanted: its text wrapped at `width` in the frame's font.
struct LineMeasureRequest {
    std::string text{};
    std::optional<std::string> font_file{};
    std::optional<float> font_height{};
    uint64_t line_key = 0;     // what the line carries once measured
    ids::ScriptId frame = 0;   // the message frame's script id
    uint32_t line_index = 0;   // counted from the oldest line kept
    float width = 0;           // the frame's resolved width
    float scale = 1;           // the frame's effective scale
    uint8_t outline = 0;
    bool operator==(const LineMeasureRequest&) const = default;
};

// The host's answer for one line.
struct LineRows {
    ids::ScriptId frame = 0;
    uint32_t line_index = 0;
    uint16_t rows = 1;  // 0 is stored as 1
    uint64_t line_key = 0;
    bool operator==(const LineRows&) const = default;
};

// The frame's font; the default (no file, no height, no shadow, outline 0, left) when it has no
// live font string or that one has no data record.
MessageFrameFont message_frame_font(const model::Model& model, widget::FrameHandle frame);

// Whole text rows that fit the frame's resolved height: rows of max(font height, 1), or 14
// without a height; 0 without a rectangle.
uint32_t message_viewport_rows(const model::Model& model, widget::FrameHandle frame);

// The keys lines are measured under: the frame's inputs, and one line's text with them.
uint64_t message_frame_key(const MessageFrameFont& font, float width, float scale);
uint64_t message_line_key(std::string_view text, const MessageFrameFont& font, float width, float scale);

// The lines of the live, visible message frames wider than 1 whose stored key is not their
// current one, oldest first per frame. Frames whose lines were all current are remembered and cost
// one key computation until their lines, font, width or scale change.
std::vector<LineMeasureRequest> message_lines_needing_measure(model::Model& model);

// Stores the host's row counts. Rows for ids that name no live message frame are skipped; a live
// message frame's line revision rises for each of its rows, in range or not.
void set_message_line_rows(model::Model& model, std::span<const LineRows> rows);

// Lends `message_viewport_rows` to the tick's message ageing (idempotent).
void install_viewport_rows_step();

}  // namespace quarnel_ui::script::measure
