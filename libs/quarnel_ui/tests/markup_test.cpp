// The token reader: every code of the grammar, the malformed forms that read as visible text, bytes
// that are no UTF-8, and a hostile text of failing link openers; the class map's letter moves,
// counts, insert checks and delete widening around colours and links.
#include "quarnel_ui/markup.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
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

TEST(MarkupTokens, SingleReadsAgreeWithTheWalk) {
    for (const std::string text : {"|cff00ff00green|r", "|Hitem:1234|h[Sword]|h", "|H|h|Hy|hz|h", "a||b|\r\n",
                                   "\xC3\xA9\xE2\x82|Hx|h"}) {
        for (const Token& walked : Tokens(text)) {
            const std::optional<Token> single = token_at(text, walked.position);
            ASSERT_TRUE(single) << text << " at " << walked.position;
            EXPECT_EQ(single->kind, walked.kind) << text << " at " << walked.position;
            EXPECT_EQ(single->length, walked.length) << text << " at " << walked.position;
            EXPECT_EQ(single->value, walked.value) << text << " at " << walked.position;
            EXPECT_EQ(single->data, walked.data) << text << " at " << walked.position;
        }
        EXPECT_FALSE(token_at(text, text.size()));
        EXPECT_FALSE(token_at(text, text.size() + 5));
    }
}

TEST(MarkupTokens, ColourAndLinkReadersFromABar) {
    EXPECT_EQ(parse_color("|c00ff0000x"), 0xFFFF0000u);
    EXPECT_EQ(parse_color("|Cff00FF00"), 0xFF00FF00u);
    for (const std::string_view bad : {"|cff00ff0", "|cgg00ff00", "|r", "", "c00ff0000x", "|Hff00ff00"})
        EXPECT_FALSE(parse_color(bad)) << bad;

    const auto link = parse_link_open("|Hitem:1234|h[Sword]|h");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->data, "item:1234");
    EXPECT_EQ(link->length, 13u);
    for (const std::string_view bad : {"|H|h[x]|h", "|Hitem:1|h|h", "|Hx", "|Hx|H", "|h|h", "", "ab|h"})
        EXPECT_FALSE(parse_link_open(bad)) << bad;
}

// A colour start in front of a link whose text is "[ab]", a colour end after it:
// 'x' 0, colour start 1, link open 11, '[' 21, 'a' 22, 'b' 23, ']' 24, link close 25, colour end 27,
// 'y' 29, end 30.
constexpr std::string_view kLinked = "x|cffff0000|Hitem:1|h[ab]|h|ry";

TEST(MarkupClassMap, EntriesMarkTokenStartsAndTheLinkSpan) {
    const ClassMap map("\xC3\xA9|r|Hd|hx|hy");
    // 'é' 0, colour end 2, link open 4, 'x' 9, link close 10, 'y' 12, end 13
    struct Row {
        uint32_t length;
        uint8_t class_;
        bool in_link;
    };
    const Row expected[] = {{2, 6, false}, {0, 255, false}, {2, 1, false}, {0, 255, false}, {5, 4, true},
                            {0, 255, false}, {0, 255, false}, {0, 255, false}, {0, 255, false}, {1, 6, true},
                            {2, 5, true},  {0, 255, false}, {1, 6, false}, {0, 255, false}};
    ASSERT_EQ(map.entries().size(), std::size(expected));
    for (size_t p = 0; p < std::size(expected); ++p) {
        const Entry& e = map.entries()[p];
        EXPECT_EQ(e.length, expected[p].length) << "at " << p;
        EXPECT_EQ(e.class_, expected[p].class_) << "at " << p;
        EXPECT_EQ(e.in_link, expected[p].in_link) << "at " << p;
    }
    EXPECT_EQ(ClassMap("").entries().size(), 1u);
}

TEST(MarkupClassMap, CountsLetters) {
    constexpr size_t kAll = std::numeric_limits<size_t>::max();
    struct Case {
        std::string_view text;
        size_t start, count, letters;
    };
    const Case cases[] = {
        {"a||b", 0, kAll, 3},
        {"\r\n", 0, kAll, 1},
        {"|", 0, kAll, 1},
        {"a|cff112233b|rc", 0, kAll, 3},
        // only the tokens that start inside the range count
        {"a|cff112233b|rc", 1, 11, 1},
        {"a|cff112233b|rc", 2, 13, 2},
        {"a|cff112233b|rc", 12, 2, 0},
        {"a|cff112233b|rc", 20, 3, 0},
        {kLinked, 0, kAll, 6},
        {"", 0, kAll, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassMap(c.text).letters(c.start, c.count), c.letters) << c.text << " " << c.start;
    EXPECT_EQ(ClassMap("a|cff112233b|rc").num_letters(), 3u);
}

TEST(MarkupClassMap, MovesByLettersAroundEscapesAndLinks) {
    struct Case {
        std::string_view text;
        size_t from;
        int64_t delta;
        bool links_as_units;
        size_t to;
    };
    const Case cases[] = {
        {"a|cff112233b|rc", 0, 1, false, 1},
        {"a|cff112233b|rc", 0, 2, false, 14},
        {"a|cff112233b|rc", 0, 3, false, 15},
        {"a|cff112233b|rc", 0, 99, false, 15},
        {"a|cff112233b|rc", 15, -1, false, 14},
        {"a|cff112233b|rc", 14, -1, false, 1},
        {"a|cff112233b|rc", 15, -99, false, 0},
        {"a|cff112233b|rc", 0, 0, false, 0},
        // a position past the end is the end, one inside an escape the escape's start
        {"a|cff112233b|rc", 40, -1, false, 14},
        {"a|cff112233b|rc", 5, 1, false, 14},
        // a multi-byte character is one letter
        {"\xC3\xA9\xF0\x9F\x98\x80x", 0, 2, false, 6},
        {"\xC3\xA9\xF0\x9F\x98\x80x", 6, -1, false, 2},
        // through a link letter by letter: the openers go with the first letter of its text
        {kLinked, 1, 1, false, 22},
        {kLinked, 22, -1, false, 1},
        {kLinked, 24, 1, false, 29},
        {kLinked, 29, -1, false, 24},
        // a whole link (and the colour around it) is one step
        {kLinked, 1, 1, true, 29},
        {kLinked, 0, 2, true, 29},
        {kLinked, 29, -1, true, 1},
        {kLinked, 30, -2, true, 1},
        {kLinked, 30, -3, true, 0},
        // a link that never closes runs to the end
        {"|Hd|hab", 0, 1, true, 7},
        {"|Hd|hab", 7, -1, true, 0},
        {"|Hd|hab", 7, -1, false, 6},
        {"", 0, 3, true, 0},
        {"", 0, -3, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassMap(c.text).advance(c.from, c.delta, c.links_as_units), c.to)
            << c.text << " from " << c.from << " by " << c.delta << (c.links_as_units ? " (links as units)" : "");
}

TEST(MarkupClassMap, RefusesInsertionInsideALink) {
    const ClassMap map(kLinked);
    const std::vector<size_t> allowed = {0, 1, 11, 27, 29, 30, 31};
    const std::vector<size_t> refused = {21, 22, 23, 24, 25,
                                         // inside an escape or a character nothing goes in
                                         5, 15, 26, 28};
    for (const size_t p : allowed) EXPECT_TRUE(map.insert_allowed(p)) << p;
    for (const size_t p : refused) EXPECT_FALSE(map.insert_allowed(p)) << p;
    EXPECT_TRUE(ClassMap("").insert_allowed(0));
    // Nor inside a multi-byte character: 'e' with an acute accent takes bytes 1 and 2.
    const ClassMap accented("a\xC3\xA9" "b");
    EXPECT_TRUE(accented.insert_allowed(1));
    EXPECT_FALSE(accented.insert_allowed(2));
    EXPECT_TRUE(accented.insert_allowed(3));
}

TEST(MarkupClassMap, WidensDeletionsToWholeLinks) {
    struct Case {
        std::string_view text;
        size_t start, end;
        std::pair<size_t, size_t> snapped;
    };
    const Case cases[] = {
        // inside the link's text: back to the colour start before it, on past its close and colour end
        {kLinked, 22, 23, {1, 29}},
        // the close deleted with the range: the colour end after it is outside and stays
        {kLinked, 25, 27, {1, 27}},
        {kLinked, 11, 21, {1, 29}},
        // only one end in the link
        {kLinked, 0, 23, {0, 29}},
        {kLinked, 23, 30, {1, 30}},
        // touching no link
        {kLinked, 0, 1, {0, 1}},
        {kLinked, 0, 11, {0, 11}},
        {kLinked, 27, 30, {27, 30}},
        {kLinked, 22, 22, {22, 22}},
        {"a|cff112233b|rc", 1, 12, {1, 12}},
        // a colour inside the link's text is not its start
        {"|Hd|h|cff112233ab|r|h", 16, 17, {0, 21}},
        // a link that never closes is deleted to the end
        {"|Hd|hab", 5, 6, {0, 7}},
        // past the end is the end
        {kLinked, 29, 99, {29, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassMap(c.text).snap_delete_range(c.start, c.end), c.snapped) << c.text << " " << c.start << ".." << c.end;
}

}  // namespace
}  // namespace quarnel_ui::markup
