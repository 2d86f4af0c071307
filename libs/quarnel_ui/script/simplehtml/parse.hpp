// The markup of a SimpleHTML frame: a small subset of HTML read as an XML document and turned into
// an ordered list of blocks (paragraphs, headers, line breaks and images) with the warnings met on
// the way. The reader never fails: a text that is not the expected markup comes back as one block of
// plain text holding the whole input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarnel_ui::xml {
struct Node;
}  // namespace quarnel_ui::xml

namespace quarnel_ui::script::simplehtml::parse {

// The hyperlink format a frame uses until a script changes it.
inline constexpr std::string_view kDefaultHyperlinkFormat = "|H%s|h%s|h";

// A paragraph, a header or a line break. `level` is the text style: 0 paragraph, 1 to 3 headers.
struct Text {
    uint32_t justify = 1;  // justification bits; LEFT unless the markup says otherwise
    uint32_t level = 0;
    std::string text;      // a line break inside a paragraph is "|n"; links already expanded
    bool operator==(const Text&) const = default;
};

// An image. A floating image does not push the following blocks down.
struct Image {
    bool floats = false;
    float width = 0;
    float height = 0;
    uint32_t align = 1;
    std::optional<std::string> src{};  // absent without a "src" attribute
    bool operator==(const Image&) const = default;
};

using Block = std::variant<Text, Image>;

struct Parse {
    std::vector<Block> blocks{};
    std::vector<std::string> warnings{};
    bool is_html = false;  // an "html" root with a "body" child was read
    bool operator==(const Parse&) const = default;
};

// Reads `text`; `frame_name` only serves the warning texts, `hyperlink_format` expands the links.
[[nodiscard]] Parse parse_markup(std::string_view text, std::string_view frame_name,
                                 std::string_view hyperlink_format);

// The number reader of image sizes: leading blanks, a decimal number with an optional exponent,
// correctly rounded to single precision; anything after the number is ignored, no number gives 0.
[[nodiscard]] float atof(std::string_view text);

// The whitespace rule of a paragraph: runs of blanks become one space, none at either end and none
// beside a "|n" line break.
[[nodiscard]] std::string collapse_whitespace(std::string_view raw);

// The hyperlink format with its first "%s" replaced by the target, the second by the link text.
[[nodiscard]] std::string expand_hyperlink(std::string_view format, std::string_view target,
                                           std::string_view link_text);

}  // namespace quarnel_ui::script::simplehtml::parse
