// The font request every text operation takes (`FontSpec`), the measuring key derived from it
// (`FaceKey`), and the one width rule of interface text: a character is its cell's summed glyph
// widths (each rounded down) plus `glyph_extra` per glyph, in device pixels; a text is the sum over
// its characters divided by the engine's scale. No kerning, no other spacing. Wrapping, measuring,
// the ellipsis and the layout all measure through these, so they agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/utf8.hpp"
#include "quarnel_app/render2d/ui_text/engine.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_text::layout {

inline constexpr float kDefaultFontSize = 12;

struct FontSpec {
    std::optional<float> size;             // interface pixels; 12 when absent
    std::optional<std::string> path;       // absent or empty: the default face
    std::optional<std::pair<float, float>> gradient;  // alpha over character positions (start, length)
    quarnel_ui::script::types::Outline outline = quarnel_ui::script::types::Outline::None;
};

struct FaceKey {
    size_t face = 0;
    float line_height = 0;  // ppem / scale: one row's interface height
    float glyph_extra = 1;  // device pixels per glyph: 2 for a thick outline, else 1
    uint16_t ppem = 0;
    uint8_t outline = 0;
};

// The key of a font: its face (registering the file on first use), pixel size and extras.
FaceKey face_key(engine::TextEngine& engine, const FontSpec& font);
// The key, with every character of the text (escape codes included) shaped for measuring.
FaceKey prepare(engine::TextEngine& engine, const FontSpec& font, std::string_view text);

// Device pixels of one character; 0 without a cell.
float char_width(const engine::TextEngine& engine, const FaceKey& key, char32_t ch);
// Device pixels of a text, read character by character as the engine shapes it.
float text_device_width(const engine::TextEngine& engine, const FaceKey& key, std::string_view text);
// Interface pixels of a text.
float text_width(const engine::TextEngine& engine, const FaceKey& key, std::string_view text);

// Walks UTF-8 as the engine does: each ill-formed sequence is one U+FFFD. `f` gets the character,
// its bytes as they should be copied (U+FFFD's own bytes for an ill-formed sequence) and the byte
// offset just after it in the text.
template <class F>
void each_char(std::string_view text, F&& f) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    size_t at = 0;
    while (at < text.size()) {
        const auto n = ::engine::utf8::next(text, at);
        const size_t length = n.ok ? n.length : n.invalid_length;
        f(n.ok ? n.value : char32_t(0xFFFD), n.ok ? text.substr(at, length) : kReplacement, at + length);
        at += length;
    }
}

}  // namespace quarnel_app::ui_text::layout
