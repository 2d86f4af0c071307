// The paint's developer diagnostics, each off unless its environment variable switches it on (read
// once per process, on first use): cost lines, gate and splice miss lines, the quad diff report,
// the check of every splice against a full conversion, the report of the entries under a chosen
// screen point, and the text placement probes. Only QUARNEL_UI_DIFF changes what the paint does (it
// pins the full path); nothing here changes what is drawn.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_ui/script/extract.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::extract {

struct ConversionContext;

// QUARNEL_UI_COST exactly "1": cost measuring and one "[ui-cost]" line per painted frame.
[[nodiscard]] bool ui_cost_enabled();
// QUARNEL_UI_GATE exactly "1": the gate's and the splice's miss lines.
[[nodiscard]] bool gate_log_enabled();
// QUARNEL_UI_DIFF set (even empty): the full path always, and a "[ui-diff-base]" line per replacement.
[[nodiscard]] bool ui_diff_enabled();
// QUARNEL_UI_SPLICE_VERIFY set (even empty): every applied splice checked against a full conversion.
[[nodiscard]] bool splice_verify_enabled();
// QUARNEL_TEXT_PROBE exactly "1": the text and seat probes.
[[nodiscard]] bool text_probe_enabled();

// A pick point in logical window pixels (origin top left) with its radius.
struct PickPoint {
    float x = 0;
    float y = 0;
    float r = 0;
    bool operator==(const PickPoint&) const = default;
};
// "x, y[, r]": the first two comma-separated pieces (trimmed) must be decimal numbers; a third that
// parses is the radius, anything else there gives 0; further pieces are ignored.
[[nodiscard]] std::optional<PickPoint> parse_pick_point(std::string_view value);
// QUARNEL_UI_PICK parsed once.
[[nodiscard]] std::optional<PickPoint> ui_pick_point();

// "frame", "minimap", "modelpane", "texture", "colorwheel", "colorvalue", "backdrop", "text".
[[nodiscard]] std::string_view content_kind(const quarnel_ui::script::types::QuadContent& content);

// Debug forms: every field shown.
[[nodiscard]] std::string entry_debug(const quarnel_ui::script::types::ExtractedQuad& entry);
[[nodiscard]] std::string target_debug(const quarnel_ui::order::ZTarget& target);
// At most `bytes` bytes of the text, cut back to a character boundary.
[[nodiscard]] std::string_view cut_to_bytes(std::string_view text, size_t bytes);

// "z=… rect=(…)-(…) color=… uv=… tex=…", or "<past the end>" for none.
[[nodiscard]] std::string quad_summary(const ui_pass::UiQuad* quad);

// The first difference between the quads a splice left and a full conversion of the same entries,
// written to `out` (one report at most); nothing when they agree. `span_ends` is the splice's span
// table; the context is the paint's (its capture flag is turned off here).
void verify_splice(std::span<const quarnel_ui::script::types::ExtractedQuad> entries,
                   std::span<const uint32_t> span_ends, std::span<const ui_pass::UiQuad> spliced,
                   const ConversionContext& context, const quarnel_ui::script::UiScript& host, std::FILE* out);

// The diff report of a replacement: the first differing position of the two lists, or the count change.
[[nodiscard]] std::string quad_diff_line(std::span<const ui_pass::UiQuad> old_quads,
                                         std::span<const ui_pass::UiQuad> new_quads);

// Reports an entry whose screen rectangle holds the pick point (edges included), once per draw key
// per process.
void report_ui_pick(const quarnel_ui::script::types::ExtractedQuad& entry, const ui_pass::UiRect& screen);
// The same against a given point and report set; true when a line was logged. For tests.
bool report_pick_at(const PickPoint& point, const quarnel_ui::script::types::ExtractedQuad& entry,
                    const ui_pass::UiRect& screen, std::unordered_set<uint64_t>& seen, std::string* line);

// The text probe's line for one text entry before its layout: the layout rectangle's left and top,
// the entry rectangle's size, the font height and pixel size, the outline, the face, for the focused
// edit box its caret x and ink width in pixels, and the first 60 bytes of the drawn text.
struct TextProbe {
    ui_pass::UiRect layout_rect;
    ui_pass::UiRect rect;
    std::optional<float> font_height;
    float pixel_size = 0;
    quarnel_ui::script::types::Outline outline{};
    std::optional<std::string> font;
    std::optional<std::pair<float, float>> caret_ink;
    std::string_view drawn;
};
[[nodiscard]] std::string text_probe_line(const TextProbe& probe);
// The seat probe's line after a layout: the rectangle's top, the glyphs' ink span (absolute and
// relative to the top) and the first 20 characters; none without glyphs.
[[nodiscard]] std::optional<std::string> seat_probe_line(float top, std::span<const ui_pass::UiQuad> glyphs,
                                                         std::string_view drawn);
// The world-seat trace line (tag "vpl") of a plate text: left, top, the glyphs' top, its offset from
// the top and the first 16 characters; none without glyphs.
[[nodiscard]] std::optional<std::string> world_seat_line(const ui_pass::UiRect& rect,
                                                         std::span<const ui_pass::UiQuad> glyphs,
                                                         std::string_view drawn);

}  // namespace quarnel_app::ui_script::extract
