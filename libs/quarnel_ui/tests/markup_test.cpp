// The token reader: every code of the grammar, the malformed forms that read as visible text, bytes
// that are no UTF-8, and a hostile text of failing link openers.
#include "quarnel_ui/markup.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quarnel_ui::markup {
namespace {

std::string hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", unsigned(value));
    return buffer;
}

// A walk as one list of "token/length": 'x' a visible character (U+XXXX when not printable ASCII),
// c:AARRGGBB a colour start, r its end, n a line break, || a literal bar, H:data a link opener and
// h a link close. It also checks that the tokens tile the text from byte 0 to its end.
std::vector<std::string> walk(std::string_view text) {
    std::vector<std::string> out;
    size_t next_position = 0;
    for (const auto& token : Tokens(text)) {
        EXPECT_EQ(token.position, next_position) << "in \"" << text << "\"";
        next_position = token.position + token.length;
        std::string item;
        switch (token.kind) {
        case TokenKind::ColorStart: item = "c:" + hex(token.value); break;
        case TokenKind::ColorEnd: item = "r"; break;
        case TokenKind::LineBreak: item = "n"; break;
        case TokenKind::LiteralBar: item = "||"; break;
        case TokenKind::LinkOpen: item = "H:" + std::string(token.data); break;
        case TokenKind::LinkClose: item = "h"; break;
        case TokenKind::Char:
            item = token.value >= 0x20 && token.value < 0x7F ? "'" + std::string(1, char(token.value)) + "'"
                                                             : "U+" + hex(token.value);
            break;
        }
        out.push_back(item + "/" + std::to_string(token.length));
    }
    EXPECT_EQ(next_position, text.size()) << "in \"" << text << "\"";
    return out;
}

using List = std::vector<std::string>;

TEST(MarkupTokens, ReadsEveryCodeAndEveryMalformedFormAsText) {
    struct Case {
        std::string text;
        List tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"|cff00ff00g|r", {"c:FF00FF00/10", "'g'/1", "r/2"}},
        // the alpha digits must be hexadecimal but every colour is opaque; either case reads
        {"|C80Ff0000|R", {"c:FFFF0000/10", "r/2"}},
        {"|c00abcdef", {"c:FFABCDEF/10"}},
        // too short, a digit that is not hexadecimal (also among the alpha ones)
        {"|c123", {"'|'/1", "'c'/1", "'1'/1", "'2'/1", "'3'/1"}},
        {"|cff00ff0", {"'|'/1", "'c'/1", "'f'/1", "'f'/1", "'0'/1", "'0'/1", "'f'/1", "'f'/1", "'0'/1"}},
        {"|cgf00ff00", {"'|'/1", "'c'/1", "'g'/1", "'f'/1", "'0'/1", "'0'/1", "'f'/1", "'f'/1", "'0'/1", "'0'/1"}},
        {"|n|N\n\r\r\n\n\r", {"n/2", "n/2", "n/1", "n/1", "n/2", "n/1", "n/1"}},
        {"a||b|||", {"'a'/1", "||/2", "'b'/1", "||/2", "'|'/1"}},
        {"|Tpath|t", {"'|'/1", "'T'/1", "'p'/1", "'a'/1", "'t'/1", "'h'/1", "'|'/1", "'t'/1"}},
        {"|", {"'|'/1"}},
        {"|Hitem:7|h[S]|h", {"H:item:7/10", "'['/1", "'S'/1", "']'/1", "h/2"}},
        // the data runs to the first "|h", whatever it holds
        {"|Ha|cff|h|x|h", {"H:a|cff/9", "'|'/1", "'x'/1", "h/2"}},
        // an opener whose link ends the text still opens
        {"|Hx|h", {"H:x/5"}},
        // empty data, empty visible text, no "|h" at all: the bar is visible, the "|h" a close
        {"|H|h", {"'|'/1", "'H'/1", "h/2"}},
        {"|Hx|h|h", {"'|'/1", "'H'/1", "'x'/1", "h/2", "h/2"}},
        {"|Hx|H", {"'|'/1", "'H'/1", "'x'/1", "'|'/1", "'H'/1"}},
        // a "|H" that fails on one separator and one that finds a later one share the search
        {"|H|h|Hy|hz|h", {"'|'/1", "'H'/1", "h/2", "H:y/5", "'z'/1", "h/2"}},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {"U+E9/2", "U+20AC/3", "U+1F600/4"}},
        {std::string("a\0b", 3), {"'a'/1", "U+0/1", "'b'/1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.text), c.tokens) << "text \"" << c.text << "\"";
}

TEST(MarkupTokens, BytesThatAreNoUtf8ReadAsReplacementCharacters) {
    struct Case {
        std::string text;
        List tokens;
    };
    const Case cases[] = {
        {"\xFF", {"U+FFFD/1"}},
        {"\x80\x80", {"U+FFFD/1", "U+FFFD/1"}},
        // a truncated sequence is one replacement over its maximal subpart, then reading goes on
        {"\xE2\x82x", {"U+FFFD/2", "'x'/1"}},
        {"\xF0\x9F\x98", {"U+FFFD/3"}},
        {"\xE2|n", {"U+FFFD/1", "n/2"}},
        // overlong forms, surrogates and code points past U+10FFFF
        {"\xC0\xAF", {"U+FFFD/1", "U+FFFD/1"}},
        {"\xE0\x80\x80", {"U+FFFD/1", "U+FFFD/1", "U+FFFD/1"}},
        {"\xED\xA0\x80", {"U+FFFD/1", "U+FFFD/1", "U+FFFD/1"}},
        {"\xF4\x90\x80\x80", {"U+FFFD/1", "U+FFFD/1", "U+FFFD/1", "U+FFFD/1"}},
        {"\xEF\xBF\xBD", {"U+FFFD/3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.text), c.tokens) << "text \"" << c.text << "\"";
}

TEST(MarkupTokens, ManyFailingLinkOpenersReadInOnePass) {
    // Every "|H" here looks for its "|h" far ahead and is refused (none at all, or one directly
    // followed by another "|h"). Searching the rest of the text again for each would take minutes
    // at this size; the reader searches each stretch once.
    for (const std::string tail : {"", "x|h|h"}) {
        std::string text;
        for (int i = 0; i < 1'000'000; ++i) text += "|H";
        text += tail;
        size_t chars = 0, others = 0;
        for (const auto& token : Tokens(text)) ++(token.kind == TokenKind::Char ? chars : others);
        EXPECT_EQ(chars, 2'000'000u + (tail.empty() ? 0 : 1));
        EXPECT_EQ(others, tail.empty() ? 0u : 2u);
    }
}

}  // namespace
}  // namespace quarnel_ui::markup
