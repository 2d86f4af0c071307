// A text engine without fonts whose character cells the test writes itself, so that widths are
// whole numbers chosen per character. Characters left out have no cell (width 0); control
// characters get the engine's own empty cells when a measuring operation prepares them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/engine.hpp"
#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_app/render2d/ui_text/markup.hpp"

namespace quarnel_app_tests::ui_text {

namespace te = quarnel_app::ui_text::engine;

struct FixedCells {
    engine::Assets<engine::Image> images;
    te::TextEngine engine;

    // Every printable ASCII character one glyph `width` device pixels wide at size 12.
    explicit FixedCells(float scale = 1, float width = 6)
        : engine(te::faces::FontSystem("en-US"), {}, 0, std::nullopt, scale, quarnel_app::ui_text::pack::Sheet(images)) {
        for (char32_t c = 0x21; c < 0x7F; ++c) give(c, width);
    }
    // One character at the pixel size of size 12 at this scale: `glyphs` glyphs of `width` each.
    void give(char32_t ch, float width, size_t glyphs = 1) {
        te::CharCell cell;
        for (size_t i = 0; i < glyphs; ++i) {
            cell.glyphs.push_back(te::GlyphRef{width, 0, {}, uint16_t(ch)});
            cell.advance += width;
        }
        engine.char_cells[te::CharKey{0, ppem(), ch}] = cell;
    }
    uint16_t ppem() { return engine.ppem(12); }
    quarnel_app::ui_text::layout::FaceKey key(quarnel_app::ui_text::layout::FontSpec font = {}) {
        return quarnel_app::ui_text::layout::face_key(engine, font);
    }
};

inline constexpr quarnel_app::ui_text::markup::Rgba kWhite{1, 1, 1, 1};
inline constexpr quarnel_app::ui_text::markup::Rgba kRed{1, 0, 0, 1};
inline constexpr quarnel_app::ui_text::markup::Rgba kGreen{0, 1, 0, 1};

inline quarnel_app::ui_text::markup::ColorRun run(std::string text, quarnel_app::ui_text::markup::Rgba color = kWhite) {
    return {std::move(text), color, nullptr};
}

// A row as its plain text.
inline std::string joined(const std::vector<quarnel_app::ui_text::markup::ColorRun>& row) {
    std::string out;
    for (const auto& r : row) out += r.text;
    return out;
}

}  // namespace quarnel_app_tests::ui_text
