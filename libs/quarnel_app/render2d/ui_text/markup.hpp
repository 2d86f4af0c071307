// The text engine's reading of the served game's inline codes: a marked-up text becomes lines of
// coloured runs with their hyperlinks (`parse_markup`, `fontstring_lines`), or its plain visible
// text with a map back to source offsets (`visible_map`). Codes are read by the interface's token
// reader, so font strings and edit boxes agree on them; nothing here fails.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_app::ui_text::markup {

// Red, green, blue, alpha, each 0 to 1.
using Rgba = std::array<float, 4>;

struct LinkInfo {
    std::string data;    // between "|H" and "|h"
    std::string markup;  // "|H" data "|h" visible text "|h"
};

// One non-empty stretch of visible text in one colour and link state. Runs of one hyperlink share
// one `LinkInfo`; later stages compare links by that identity, not by content.
struct ColorRun {
    std::string text;
    Rgba color{};
    std::shared_ptr<const LinkInfo> link;
};

using Line = std::vector<ColorRun>;

// Lines of runs, always at least one (an empty text and a text ending in a line break end with an
// empty line). Red, green and blue come from the colour code in force or the base colour; alpha is
// always the base colour's.
std::vector<Line> parse_markup(std::string_view text, const Rgba& base);

// A font string's lines: none for an empty text, and a trailing empty line dropped.
std::vector<Line> fontstring_lines(std::string_view text, const Rgba& base);

// The visible text (every line break as one line feed) and, for each of its bytes and its end, the
// source offset it comes from: at a character boundary, the offset just after the visible character
// that ends there (0 at the start), so codes before the next visible character lie beyond it.
struct VisibleMap {
    std::string text;
    std::vector<size_t> offsets;  // text.size() + 1 entries
};

VisibleMap visible_map(std::string_view text);

}  // namespace quarnel_app::ui_text::markup
