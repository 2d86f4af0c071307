// The paint's diagnostics.
#include "quarnel_app/ui_script/extract/diagnostics.hpp"

#include "quarnel_app/ui_script/extract/convert.hpp"

namespace quarnel_app::ui_script::extract {

// This switch and the four below are constant, so code that tests them takes its "off" branch.
bool ui_cost_enabled() { return false; }
bool gate_log_enabled() { return false; }
bool ui_diff_enabled() { return false; }
bool splice_verify_enabled() { return false; }
bool text_probe_enabled() { return false; }

std::optional<PickPoint> parse_pick_point(std::string_view value) {
    (void)value;
    // No text is accepted as a point, so a caller must handle the empty result.
    return std::nullopt;
}
std::optional<PickPoint> ui_pick_point() { return std::nullopt; }

// The same word for every content; it views a literal, so it stays valid after the call.
std::string_view content_kind(const quarnel_ui::script::types::QuadContent& content) {
    (void)content;
    return "frame";
}

std::string entry_debug(const quarnel_ui::script::types::ExtractedQuad& entry) {
    (void)entry;
    return {};
}
std::string target_debug(const quarnel_ui::order::ZTarget& target) {
    (void)target;
    return {};
}
// substr limits the count to the text's length, so a shorter text comes back whole; "hello" cut to
// 3 gives "hel". The result views the caller's text and must not outlive it.
std::string_view cut_to_bytes(std::string_view text, size_t bytes) { return text.substr(0, bytes); }

std::string quad_summary(const ui_pass::UiQuad* quad) {
    (void)quad;
    // Given for every pointer; `quad` is not dereferenced, so null is accepted.
    return "<past the end>";
}

// Compares nothing and writes nothing to `out`.
void verify_splice(std::span<const quarnel_ui::script::types::ExtractedQuad> entries,
                   std::span<const uint32_t> span_ends, std::span<const ui_pass::UiQuad> spliced,
                   const ConversionContext& context, const quarnel_ui::script::UiScript& host, std::FILE* out) {
    (void)entries;
    (void)span_ends;
    (void)spliced;
    (void)context;
    (void)host;
    (void)out;
}

std::string quad_diff_line(std::span<const ui_pass::UiQuad> old_quads, std::span<const ui_pass::UiQuad> new_quads) {
    (void)old_quads;
    (void)new_quads;
    // An empty line whether the two lists match or differ.
    return {};
}

void report_ui_pick(const quarnel_ui::script::types::ExtractedQuad& entry, const ui_pass::UiRect& screen) {
    (void)entry;
    (void)screen;
}
bool report_pick_at(const PickPoint& point, const quarnel_ui::script::types::ExtractedQuad& entry,
                    const ui_pass::UiRect& screen, std::vector<uint64_t>& seen, std::string* line) {
    (void)point;
    (void)entry;
    (void)screen;
    (void)seen;
    (void)line;
    // Reports no hit, and leaves `seen` and `line` untouched.
    return false;
}

}  // namespace quarnel_app::ui_script::extract
