// The SimpleHTML markup reader: document shapes, tags, whitespace, links, images, the fallback, and
// the number reader of image sizes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/simplehtml/parse.hpp"

namespace quarnel_ui::script::simplehtml::parse {
namespace {

// The first %s takes the link target and the second its text, so target item:12 with text Sword
// becomes |Hitem:12|hSword|h.
constexpr std::string_view kFormat = "|H%s|h%s|h";

// Text lists justify before level, so the helper swaps the two. Its defaults describe a paragraph
// without align: level 0 and justify 1. Headings h1 to h3 give levels 1 to 3.
Block text_block(std::string text, uint32_t level = 0, uint32_t justify = 1) {
    return Text{justify, level, std::move(text)};
}

// "Frame Page" carries the name that the tests pass to parse_markup, so the two must change
// together. The suffix holds the note about which element was expected.
std::string unknown(std::string_view tag, std::string_view suffix = "") {
    return "Frame Page: Unknown element type: " + std::string(tag) + std::string(suffix);
}

struct MarkupCase {
    const char* label;
    // A view into text owned elsewhere, so a std::string used as input must outlive the table.
    std::string_view input;
    // Listed as blocks, warnings and a flag. The flag is false in the cases where the whole input
    // comes back as one text block, and true where a body was read.
    Parse expected;
};

TEST(SimpleHtmlParseTest, DocumentsAndTags) {
    // These inputs are named because each also serves as its own expected text: the fallback has
    // to return the markup unchanged, byte for byte.
    const std::string not_xml = "|cffff0000Red|r words & more";
    const std::string p_root = "<p>hello</p>";
    const std::string nbsp = "<html><body><p>a&nbsp;b</p></body></html>";
    const std::string doctype = "<!DOCTYPE html><html><body><p>a</p></body></html>";
    // The expected block is this raw string, with &e; still unexpanded. The plain DOCTYPE case
    // above shows that the declaration alone is enough to cause the fallback.
    const std::string external =
        "<!DOCTYPE html [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><html><body><p>&e;</p></body></html>";
    const std::string no_body = "<html><head/></html>";
    // Two traces: "  one\ntwo   " collapses to "one two" with center as 2, and "one<br/>  two"
    // first turns the br into |n, then loses the blanks after it, giving "one|ntwo".
    const MarkupCase cases[] = {
        {"not XML at all", not_xml, {{text_block(not_xml)}, {}, false}},
        {"wrong root keeps the whole input", p_root, {{text_block(p_root)}, {unknown("p", " (expected HTML)")}, false}},
        {"empty body", "<html><body></body></html>", {{}, {}, true}},
        {"mixed case, align and collapsing", "<HTML><Body><P ALIGN=\"center\">  one\ntwo   </P></Body></HTML>",
         {{text_block("one two", 0, 2)}, {}, true}},
        {"br inside a paragraph", "<html><body><p>one<br/>  two</p></body></html>", {{text_block("one|ntwo")}, {}, true}},
        {"body text dropped, h4 warned", "<html><body>loose<h4>x</h4></body></html>", {{}, {unknown("h4")}, true}},
        {"head warned, second body unread",
         "<html><head/><body><h2>a</h2></body><body><p>b</p></body></html>",
         {{text_block("a", 2)}, {unknown("head", " (expected BODY)")}, true}},
        {"undefined entity is malformed", nbsp, {{text_block(nbsp)}, {}, false}},
        {"a DOCTYPE is malformed", doctype, {{text_block(doctype)}, {}, false}},
        {"an external entity is never read", external, {{text_block(external)}, {}, false}},
        {"no body keeps the warnings", no_body, {{text_block(no_body)}, {unknown("head", " (expected BODY)")}, false}},
        {"predefined and numeric entities", "<html><body><h1>&lt;a&amp;b&gt; &#65;&#x42;</h1></body></html>",
         {{text_block("<a&b> AB", 1)}, {}, true}},
        {"CDATA joins the text", "<html><body><p>x <![CDATA[<y>]]> z</p></body></html>",
         {{text_block("x <y> z")}, {}, true}},
        {"link expanded", "<html><body><p>Take <a href=\"item:12\">Sword</a> now</p></body></html>",
         {{text_block("Take |Hitem:12|hSword|h now")}, {}, true}},
        {"link without text or target adds nothing",
         "<html><body><p>a<a href=\"x\"></a>b<a>c</a></p></body></html>", {{text_block("ab")}, {}, true}},
        {"link text only from direct children", "<html><body><p><a href=\"t\">x<b>y</b>z</a></p></body></html>",
         {{text_block("|Ht|hxz|h")}, {}, true}},
        {"b inside a paragraph warned and dropped", "<html><body><p>keep <b>lost</b> this</p></body></html>",
         {{text_block("keep this")}, {unknown("b")}, true}},
        {"br in the body is a newline block", "<html><body><br/></body></html>", {{text_block("\n")}, {}, true}},
        {"empty paragraph still a block", "<html><body><h3 align=\"bogus\">  </h3></body></html>",
         {{text_block("", 3)}, {}, true}},
        {"a vertical align word keeps its bits", "<html><body><p align=\"TOP\">t</p></body></html>",
         {{text_block("t", 0, 8)}, {}, true}},
        {"an attribute read by its local name", "<html xmlns:x=\"urn:x\"><body><p x:align=\"center\">t</p></body></html>",
         {{text_block("t", 0, 2)}, {}, true}},
        {"comments and instructions skipped", "<html><!--c--><?pi x?><body><p>a<!--c-->b</p></body></html>",
         {{text_block("ab")}, {}, true}},
    };
    for (const MarkupCase& c : cases) {
        EXPECT_EQ(parse_markup(c.input, "Page", kFormat), c.expected) << c.label;
    }
}

TEST(SimpleHtmlParseTest, Images) {
    // The expected fields run flag, width, height, justify, src. An unknown align word such as
    // "sideways" sets the flag yet keeps justify at 1, while an empty or absent align leaves the
    // flag false.
    struct ImageCase {
        const char* attrs;
        Image expected;
    };
    // An empty src and a missing one stay distinct: src="" expects an empty string, no src expects
    // nullopt. Sizes go through the number reader, so "32px" gives 32 and " 12.5px" gives 12.5.
    const ImageCase cases[] = {
        {R"(align="right" width="32" height="32px" src="a.blp")", {true, 32, 32, 4, "a.blp"}},
        {R"(align="center" src="")", {false, 0, 0, 2, ""}},
        {R"(align="sideways")", {true, 0, 0, 1, std::nullopt}},
        {R"(align="left")", {true, 0, 0, 1, std::nullopt}},
        {R"(align="")", {false, 0, 0, 1, std::nullopt}},
        {R"(align="Bottom" width=" 12.5px")", {false, 12.5f, 0, 32, std::nullopt}},
        {"", {false, 0, 0, 1, std::nullopt}},
    };
    for (const ImageCase& c : cases) {
        const std::string input = std::string("<html><body><img ") + c.attrs + "/></body></html>";
        const Parse parsed = parse_markup(input, "Page", kFormat);
        // Fatal on purpose, since the next line indexes the first block.
        ASSERT_EQ(parsed.blocks.size(), 1u) << c.attrs;
        EXPECT_EQ(parsed.blocks[0], Block(c.expected)) << c.attrs;
    }
}

TEST(SimpleHtmlParseTest, WhitespaceAndLinkFormats) {
    // Space, tab, CR and LF collapse, while form feed and the UTF-8 no-break space (C2 A0) are
    // kept. Blanks on both sides of |n vanish, so "a |n b" becomes "a|nb", but a lone | is
    // ordinary text and keeps the space before it.
    const std::pair<std::string_view, std::string_view> collapsing[] = {
        {"", ""},         {"  \t\r\n ", ""},   {" a  b ", "a b"},     {"a |n b", "a|nb"},
        {"|n|n x", "|n|nx"}, {"a\fb", "a\fb"}, {"a|b", "a|b"},        {"x |", "x |"},
        {"a \xC2\xA0 b", "a \xC2\xA0 b"},
    };
    for (const auto& [raw, expected] : collapsing) EXPECT_EQ(collapse_whitespace(raw), expected) << raw;

    struct FormatCase {
        std::string_view format;
        std::string_view expected;
    };
    // A third %s has nothing left to insert, so "%s%s%s" gives "tx". %% is consumed as a pair
    // first, which leaves the s of "%%s" literal; an unknown %d and a trailing % are copied as
    // they are.
    const FormatCase formats[] = {
        {"|H%s|h%s|h", "|Ht|hx|h"}, {"[%s]", "[t]"},      {"%s%s%s", "tx"}, {"100%%", "100%"},
        {"%d%", "%d%"},             {"%%s", "%s"},        {"", ""},         {"%", "%"},
    };
    for (const FormatCase& c : formats) EXPECT_EQ(expand_hyperlink(c.format, "t", "x"), c.expected) << c.format;
}

TEST(SimpleHtmlParseTest, NumberReader) {
    // The longest numeric prefix counts and the rest is ignored: "1e" reads as 1 because the
    // exponent has no digits, and "0x10" stops at the x with 0. Form feed is skipped here, unlike
    // in the whitespace collapse.
    const std::pair<std::string_view, float> cases[] = {
        {"  12.5px", 12.5f}, {"-3", -3.0f}, {".5", 0.5f},   {"1e", 1.0f},    {"1.5.3", 1.5f}, {"0x10", 0.0f},
        {"abc", 0.0f},       {"", 0.0f},    {"+", 0.0f},    {".", 0.0f},     {"-.", 0.0f},    {"+7", 7.0f},
        {"2E+2", 200.0f},    {"3e-1x", 0.3f}, {"\f\t 8", 8.0f}, {"0.1", 0.1f},   {"1e-60", 0.0f},
    };
    for (const auto& [text, expected] : cases) {
        // Comparing bits tells 0 from minus 0, so "-." has to give plain zero, and demands the
        // exact float for "0.1".
        EXPECT_EQ(std::bit_cast<uint32_t>(atof(text)), std::bit_cast<uint32_t>(expected)) << text;
    }
    EXPECT_EQ(atof("1e60"), std::numeric_limits<float>::infinity());
    // Minus zero compares equal to zero, so the sign has to be checked on its own.
    EXPECT_TRUE(std::signbit(atof("-0")));
}

}  // namespace
}  // namespace quarnel_ui::script::simplehtml::parse
