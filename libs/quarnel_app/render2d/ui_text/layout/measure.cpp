#include "quarnel_app/render2d/ui_text/layout/measure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/overflow.hpp"
#include "quarnel_app/render2d/ui_text/layout/wrap.hpp"
#include "quarnel_app/render2d/ui_text/markup.hpp"

namespace quarnel_app::ui_text::layout::measure {

namespace {

constexpr markup::Rgba kWhite{1, 1, 1, 1};
// A box lower than this has no height to place a line in.
constexpr float kMinBoxHeight = 1.1920929e-7f;

// The first visible offset at or after `at` that holds no white space.
size_t skip_white_space(const std::string& visible, size_t at) {
    while (at < visible.size()) {
        const auto n = ::engine::utf8::next(visible, at);
        if (!n.ok || !wrap::is_white_space(n.value)) break;
        at += n.length;
    }
    return at;
}

bool starts_with_white_space(const markup::Line& row) {
    if (row.empty() || row.front().text.empty()) return true;
    const auto n = ::engine::utf8::next(row.front().text, 0);
    return n.ok && wrap::is_white_space(n.value);
}

// The row starts of one stretch between line feeds, which begins at `base` in the whole text. The
// rows are the stretch's markup lines, wrapped when `width` exceeds 1. Each line begins after its
// line break in the visible text; within a wrapped line the white space at a break is dropped, so a
// row's first drawn character is the first non-white one after the row before it. A row that is
// empty or begins with white space is a whole line as it stands (unwrapped, or without any word).
// The stretch's first row starts at `base` itself, so the white space that wrapping drops before it
// still belongs to it.
void add_segment_rows(const engine::TextEngine& engine, const FaceKey& key, std::string_view segment, size_t base,
                      float width, std::vector<size_t>& starts) {
    const std::vector<markup::Line> lines = markup::parse_markup(segment, kWhite);
    const markup::VisibleMap map = markup::visible_map(segment);
    const bool wrapping = width > 1;
    const size_t first = starts.size();
    size_t line_start = 0;
    for (const markup::Line& line : lines) {
        const std::vector<markup::Line> rows = wrapping ? wrap::wrap_line(engine, key, line, width)
                                                        : std::vector<markup::Line>{line};
        size_t at = line_start;
        for (const markup::Line& row : rows) {
            if (!starts_with_white_space(row)) at = skip_white_space(map.text, at);
            const size_t visible = std::min(at, map.text.size());
            starts.push_back(base + (starts.size() == first ? 0 : map.offsets[visible]));
            for (const markup::ColorRun& run : row) at += run.text.size();
        }
        line_start = std::min(map.text.find('\n', line_start), map.text.size()) + 1;
    }
    if (starts.size() == first) starts.push_back(base);
}

}  // namespace

TextSize measure_text(engine::TextEngine& engine, std::string_view text, bool wrap_rows, float width,
                      const FontSpec& font) {
    const FaceKey key = prepare(engine, font, text);
    std::vector<markup::Line> rows = markup::fontstring_lines(text, kWhite);
    if (wrap_rows && width > 1) {
        std::vector<markup::Line> wrapped;
        for (const markup::Line& line : rows)
            for (markup::Line& row : wrap::wrap_line(engine, key, line, width)) wrapped.push_back(std::move(row));
        rows = std::move(wrapped);
    }
    if (rows.empty()) return {1, 0};
    float widest = 0;
    for (const markup::Line& row : rows) {
        float row_width = 0;
        for (const markup::ColorRun& run : row) row_width += text_width(engine, key, run.text);
        widest = std::max(widest, row_width);
    }
    return {std::ceil(widest) + 1, key.line_height * float(rows.size())};
}

size_t wrapped_rows_capped(const engine::TextEngine& engine, const FaceKey& key, std::string_view text, float width,
                           size_t cap) {
    const std::vector<markup::Line> lines = markup::fontstring_lines(text, kWhite);
    // A width that is not above 1 (not-a-number included) does not wrap, as in measure_text.
    if (!(width > 1)) return std::min(lines.size(), cap);
    size_t count = 0;
    for (const markup::Line& line : lines) {
        count += wrap::wrap_line_rows(engine, key, line, width, cap - count);
        if (count >= cap) return cap;
    }
    return count;
}

uint16_t measure_wrapped_rows(engine::TextEngine& engine, std::string_view text, float width, const FontSpec& font) {
    const FaceKey key = prepare(engine, font, text);
    const size_t n = wrapped_rows_capped(engine, key, text, width, std::numeric_limits<size_t>::max());
    if (n == 0) return 1;
    return uint16_t(std::min<size_t>(n, std::numeric_limits<uint16_t>::max()));
}

LineOrigin line_origin(engine::TextEngine& engine, std::string_view text, const Box& box,
                       quarnel_ui::justify::Horizontal horizontal, quarnel_ui::justify::Vertical vertical,
                       const FontSpec& font) {
    using quarnel_ui::justify::Horizontal;
    using quarnel_ui::justify::Vertical;
    const FaceKey key = prepare(engine, font, text);
    const float g = horizontal == Horizontal::Left ? 0.0f : text_width(engine, key, text);
    float x = box.left;
    if (horizontal == Horizontal::Center) x = box.left + std::fmax(0.0f, (box.right - box.left - g) / 2);
    if (horizontal == Horizontal::Right) x = box.right - g;

    const float height = box.height();
    float y = box.top;
    if (height > kMinBoxHeight) {
        float e = 0;
        if (vertical == Vertical::Middle) e = (height - key.line_height) / 2;
        if (vertical == Vertical::Bottom) e = height - key.line_height;
        y = std::ceil(box.top + e - 0.5f) + 1;
    }
    return {x, y, key.line_height};
}

std::vector<float> line_advances(engine::TextEngine& engine, std::string_view text, const FontSpec& font) {
    std::vector<float> x(text.size() + 1, 0.0f);
    if (text.empty()) return x;
    const FaceKey key = prepare(engine, font, text);
    const markup::VisibleMap map = markup::visible_map(text);
    std::vector<bool> set(x.size(), false);
    set[0] = true;
    float device = 0;
    each_char(map.text, [&](char32_t c, std::string_view, size_t end) {
        device += char_width(engine, key, c);
        const size_t p = map.offsets[std::min(end, map.text.size())];
        x[p] = device / engine.scale;
        set[p] = true;
    });
    for (size_t i = 1; i < x.size(); ++i)
        if (!set[i]) x[i] = x[i - 1];
    return x;
}

LineRows line_rows(engine::TextEngine& engine, std::string_view text, float width, const FontSpec& font) {
    const FaceKey key = prepare(engine, font, text);
    LineRows rows{{}, key.line_height};
    size_t start = 0;
    for (;;) {
        const size_t feed = text.find('\n', start);
        std::string_view segment = text.substr(start, feed == std::string_view::npos ? feed : feed - start);
        // The markup reads a carriage return and a line feed as one break: no empty row between them.
        if (feed != std::string_view::npos && segment.ends_with('\r')) segment.remove_suffix(1);
        add_segment_rows(engine, key, segment, start, width, rows.starts);
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    return rows;
}

std::optional<std::string> ellipsize_to_fit(engine::gpu::UiFontAtlas& atlas, quarnel_ui::widget::RegionHandle region,
                                            std::string_view text, const Box& box, const FontSpec& font) {
    const float w = box.width(), h = box.height();
    if (!(w > 1) || !(h > 1)) return std::nullopt;
    if (const std::optional<std::string>* hit = atlas.memo.get(region, text, w, h, font)) return *hit;
    std::optional<std::string> result;
    {
        const auto guard = atlas.lock();
        engine::TextEngine& e = *guard;
        const FaceKey key = face_key(e, font);
        e.ensure_metrics(key.face, key.ppem, text);
        e.ensure_metrics(key.face, key.ppem, ".");
        // One row more than the box allows is all the cut needs to know.
        const size_t cap = overflow::saturating_count(
                               std::floor((std::fmax(h, key.line_height) + 0.25f) / key.line_height)) +
                           1;
        result = overflow::ellipsize_in_box(text, h, key.line_height, [&](std::string_view t) {
            return wrapped_rows_capped(e, key, t, w, cap);
        });
    }
    atlas.memo.put(region, text, w, h, font, result);
    return result;
}

}  // namespace quarnel_app::ui_text::layout::measure
