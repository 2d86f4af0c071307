/*
 * Turns a frame's markup into layout blocks by walking a parsed XML tree. parse_markup makes one
 * HtmlReader per call; document checks the html and body levels, then body hands paragraphs and
 * headers to paragraph and pictures to image, which append to the shared out member in document
 * order. Links are expanded while a paragraph's text is gathered, and blanks collapse once the
 * whole paragraph is joined. When document gives up, the raw input replaces the blocks but the
 * warnings stay.
 */
#include "quarnel_ui/script/simplehtml/parse.hpp"

#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::script::simplehtml::parse {

namespace {

using xml::Node;
using xml::NodeKind;

bool html_tag_is(const Node& node, std::string_view name) {
    return node.kind == NodeKind::element && xml::equals_ignoring_case(node.name, name);
}

// The value of the first attribute of that local name, whatever namespace a prefix gives it.
std::optional<std::string_view> html_attribute(const Node& element, std::string_view name) {
    // The returned view points into the attribute's own value, so it must not outlive the node. A
    // present but empty attribute gives an empty view rather than none, which lets image tell
    // src="" from a missing src.
    for (const xml::Attribute& attribute : element.attributes)
        if (xml::equals_ignoring_case(attribute.name, name)) return std::string_view(attribute.value);
    return std::nullopt;
}

struct HtmlReader {
    // Both views borrow the caller's strings, which must outlive the reader; parse_markup keeps it
    // within its own call.
    std::string_view frame_name;
    std::string_view hyperlink_format;
    Parse out{};

    void warn_unknown(const Node& tag, std::string_view suffix) {
        std::string text = "Frame ";
        text += frame_name;
        text += ": Unknown element type: ";
        text += tag.name;
        text += suffix;
        out.warnings.push_back(std::move(text));
    }

    // An align value that is missing, empty or not recognised leaves the text at LEFT without a
    // warning. Child elements other than br and a add a warning and lose their text, while the
    // text around them is kept.
    void paragraph(const Node& tag, uint32_t level) {
        uint32_t justify = justify::kLeft;
        if (const auto align = html_attribute(tag, "align"); align && !align->empty()) {
            if (const auto bits = justify::parse_bits(*align)) justify = *bits;
        }
        std::string raw;
        for (const Node& child : tag.children) {
            if (child.kind != NodeKind::element) {
                raw += child.text;
            } else if (html_tag_is(child, "br")) {
                raw += "|n";
            } else if (html_tag_is(child, "a")) {
                const auto target = html_attribute(child, "href");
                const std::string link_text = xml::direct_text(child);
                // A link without a target or without text of its own vanishes from the paragraph,
                // and no warning tells of it.
                if (target && !target->empty() && !link_text.empty()) {
                    raw += expand_hyperlink(hyperlink_format, *target, link_text);
                }
            } else {
                warn_unknown(child, "");
            }
        }
        // Collapsing comes last because blanks can meet across child nodes: "a " followed by a br
        // and " b" joins to "a |n b" and ends as "a|nb". It also reaches blanks inside expanded
        // links.
        out.blocks.emplace_back(Text{justify, level, collapse_whitespace(raw)});
    }

    void image(const Node& tag) {
        Image block;
        if (const auto align = html_attribute(tag, "align"); align && !align->empty()) {
            const auto bits = justify::parse_bits(*align);
            // LEFT, and a value parse_bits refuses, both float the image and keep the default
            // align. RIGHT floats too, any other justification places the image without floating,
            // and no align at all means neither.
            if (!bits || *bits == justify::kLeft) {
                block.floats = true;
            } else if (*bits == justify::kRight) {
                block.floats = true;
                block.align = justify::kRight;
            } else {
                block.align = *bits;
            }
        }
        if (const auto src = html_attribute(tag, "src")) block.src = std::string(*src);
        // A missing size becomes an empty view, which atof reads as 0.
        block.width = atof(html_attribute(tag, "width").value_or(std::string_view{}));
        block.height = atof(html_attribute(tag, "height").value_or(std::string_view{}));
        out.blocks.emplace_back(std::move(block));
    }

    void body(const Node& tag) {
        static constexpr std::pair<std::string_view, uint32_t> levels[] = {{"p", 0}, {"h1", 1}, {"h2", 2}, {"h3", 3}};
        for (const Node& child : tag.children) {
            // Text placed directly under the body is dropped silently; only elements make blocks
            // or warnings.
            if (child.kind != NodeKind::element) continue;
            bool handled = false;
            for (const auto& [name, level] : levels) {
                if (html_tag_is(child, name)) {
                    paragraph(child, level);
                    handled = true;
                    break;
                }
            }
            if (handled) continue;
            if (html_tag_is(child, "br")) {
                // This block bypasses collapse_whitespace, which would strip the newline as a
                // leading blank and leave nothing.
                out.blocks.emplace_back(Text{justify::kLeft, 0, "\n"});
            } else if (html_tag_is(child, "img")) {
                image(child);
            } else {
                warn_unknown(child, "");
            }
        }
    }

    // Reads the document; false when the fallback is due.
    bool document(std::string_view text) {
        auto root = xml::parse(text);
        if (!root) return false;
        if (!html_tag_is(*root, "html")) {
            warn_unknown(*root, " (expected HTML)");
            return false;
        }
        // Only the first body counts. Other elements ahead of it are warned about and passed over,
        // and whatever follows it is never looked at. An empty body still succeeds, with no
        // blocks.
        for (const Node& child : root->children) {
            if (child.kind != NodeKind::element) continue;
            if (!html_tag_is(child, "body")) {
                warn_unknown(child, " (expected BODY)");
                continue;
            }
            out.is_html = true;
            body(child);
            return true;
        }
        return false;
    }
};

// Form feed is not a blank here, although atof skips it, so it stays in paragraph text.
bool html_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Parse parse_markup(std::string_view text, std::string_view frame_name, std::string_view hyperlink_format) {
    HtmlReader reader{frame_name, hyperlink_format};
    if (!reader.document(text)) {
        reader.out.is_html = false;
        reader.out.blocks.clear();
        reader.out.blocks.emplace_back(Text{justify::kLeft, 0, std::string(text)});
    }
    // A member of a local object is not moved implicitly on return, so without the explicit move
    // the blocks and warnings would be copied.
    return std::move(reader.out);
}

float atof(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\f' ||
                                 text[pos] == '\r')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const size_t start = pos;
    auto digits = [&] {
        size_t count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            ++pos;
            ++count;
        }
        return count;
    };
    size_t mantissa_digits = digits();
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        mantissa_digits += digits();
    }
    // Demanding a digit turns "", "." and "-" into 0, and also keeps out words such as "inf" that
    // from_chars would accept.
    if (mantissa_digits == 0) return 0.0f;
    bool exponent_negative = false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        // The exponent is looked at through a separate position, and pos moves on only if a digit
        // follows. "12em" therefore reads as 12 with the "em" ignored, while "1e+2" is taken whole
        // and gives 100.
        size_t exponent = pos + 1;
        bool minus = false;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            minus = text[exponent] == '-';
            ++exponent;
        }
        if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
            exponent_negative = minus;
            pos = exponent;
            digits();
        }
    }
    // The sign is applied here so that a "+" (which the converter refuses) reads like none.
    std::string span(text.substr(start, pos - start));
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(span.data(), span.data() + span.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        value = exponent_negative ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (ec != std::errc{} || end != span.data() + span.size()) {
        return 0.0f;
    }
    return negative ? -value : value;
}

std::string collapse_whitespace(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    // Starting as if just after a break makes leading blanks disappear by the same test that drops
    // blanks after "|n".
    bool at_break = true;
    bool after_space = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (html_blank(c)) {
            if (at_break || after_space) continue;
            out += ' ';
            after_space = true;
            at_break = false;
        } else if (c == '|' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            // At most one space is ever pending, so removing a single character clears all the
            // blanks before the break.
            if (after_space && !out.empty()) out.pop_back();
            out += "|n";
            at_break = true;
            after_space = false;
            ++i;
        } else {
            out += c;
            at_break = false;
            after_space = false;
        }
    }
    if (after_space && !out.empty()) out.pop_back();
    return out;
}

std::string expand_hyperlink(std::string_view format, std::string_view target, std::string_view link_text) {
    std::string out;
    out.reserve(format.size() + target.size() + link_text.size());
    int substituted = 0;
    // Only the format is scanned, so a "%s" inside the target or link text is copied as it is.
    // With "|H%s|h%s|h", target "item:1" and text "Axe" the result is "|Hitem:1|hAxe|h". A third
    // "%s" yields nothing, "%%" gives one percent sign, and any other "%" is kept.
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                if (substituted == 0) out += target;
                if (substituted == 1) out += link_text;
                ++substituted;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace quarnel_ui::script::simplehtml::parse
