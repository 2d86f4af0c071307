/*
 * Turns a font request into a measuring key and adds up character cells into text widths. The
 * width functions only read the engine, so the cells must be there first, through prepare or
 * ensure_metrics; a character without one silently counts as 0.
 */
#include "quarnel_app/render2d/ui_text/layout/font.hpp"

namespace quarnel_app::ui_text::layout {

FaceKey face_key(engine::TextEngine& engine, const FontSpec& font) {
    FaceKey key;
    key.face = engine.face_for(font.path ? std::string_view(*font.path) : std::string_view());
    key.ppem = engine.ppem(font.size.value_or(kDefaultFontSize));
    // Rows follow the pixel size the engine settled on, not the requested size: 18 ppem at scale
    // 1.5 gives 12.
    key.line_height = float(key.ppem) / engine.scale;
    key.glyph_extra = font.outline == quarnel_ui::script::types::Outline::Thick ? 2.0f : 1.0f;
    key.outline = uint8_t(font.outline);
    return key;
}

FaceKey prepare(engine::TextEngine& engine, const FontSpec& font, std::string_view text) {
    const FaceKey key = face_key(engine, font);
    engine.ensure_metrics(key.face, key.ppem, text);
    return key;
}

float char_width(const engine::TextEngine& engine, const FaceKey& key, char32_t ch) {
    const engine::CharCell* cell = engine.char_cell(key.face, key.ppem, ch);
    if (!cell) return 0;
    // An advance of 9 with two glyphs makes 13 under a thick outline, otherwise 11.
    return cell->advance + key.glyph_extra * float(cell->glyphs.size());
}

float text_device_width(const engine::TextEngine& engine, const FaceKey& key, std::string_view text) {
    float sum = 0;
    each_char(text, [&](char32_t c, std::string_view, size_t) { sum += char_width(engine, key, c); });
    return sum;
}

float text_width(const engine::TextEngine& engine, const FaceKey& key, std::string_view text) {
    return text_device_width(engine, key, text) / engine.scale;
}

}  // namespace quarnel_app::ui_text::layout
