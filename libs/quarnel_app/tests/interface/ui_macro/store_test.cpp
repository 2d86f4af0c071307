// The macro file grammar: headers, bodies and their ends, the order and the cap of 18, the icon
// folder, and what survives a write followed by a read.
#include "quarnel_app/interface/ui_macro/store.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quarnel_app::ui_macro::store {
namespace {

// The last field is false because the reader gives the same value, which lets whole macros be
// compared after a round trip.
MacroView macro(std::string name, std::string body, std::optional<std::string> icon = std::nullopt) {
    return MacroView{std::move(name), std::move(body), std::move(icon), false};
}

std::vector<std::string> names(const std::vector<MacroView>& macros) {
    std::vector<std::string> out;
    for (const MacroView& m : macros) out.push_back(m.name);
    return out;
}

// The number in a header only sorts: two macros numbered 2 are both kept, in the order they stand
// in the text, and gaps do not matter.
TEST(MacroFileRead, OrdersByNumberStablyAndKeepsTheLowestEighteen) {
    EXPECT_EQ(names(parse("MACRO 5 \"five\" \nEND\nMACRO 2 \"two a\" \nEND\nMACRO 2 \"two b\" \nEND\n"
                          "MACRO 9 \"nine\" \nEND\n")),
              (std::vector<std::string>{"two a", "two b", "five", "nine"}));

    std::string twenty;
    // The numbers run downwards from 200 to 10, so the text opens with the highest. Sorting must
    // come before the cut to 18: cutting first would keep m20 to m3 instead of m1 to m18.
    for (int n = 20; n >= 1; --n)
        twenty += "MACRO " + std::to_string(n * 10) + " \"m" + std::to_string(n) + "\" \nEND\n";
    const std::vector<MacroView> kept = parse(twenty);
    ASSERT_EQ(kept.size(), 18u);
    EXPECT_EQ(kept.front().name, "m1");
    EXPECT_EQ(kept.back().name, "m18");
}

// The name runs from the first quote to the last, so quotes inside it need no escape. Six headers
// give five macros: the one with a no-break space straight after the word is refused, although
// such spaces are accepted around the number once a plain space has followed the word.
TEST(MacroFileRead, HeaderFieldsNumberSignQuotesAndIcon) {
    const std::vector<MacroView> read =
        parse("  \tMACRO   +7 \"say \"hi\" now\" Spell_Fire_Fireball \n/say hi\nEND\n"
              "MACRO 8 \"slashed\" Interface/Icons/Ability_Ambush\nEND\n"
              "MACRO 9 \"folder\" Interface\\Icons\\Ability_Rogue\nEND\n"
              "MACRO 10 \"\"   \nEND\n"
              "MACRO\xC2\xA0 11 \"no-break space after the word\" \nEND\n"
              "MACRO \xE3\x80\x80 12\xC2\xA0 \"ideographic and no-break spaces\" \nEND\n");
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].name, "say \"hi\" now");
    // An icon without a folder gets the icon folder put in front, while one that already has a
    // separator is left alone.
    EXPECT_EQ(read[0].icon, "Interface\\Icons\\Spell_Fire_Fireball");
    EXPECT_EQ(read[0].body, "/say hi");
    EXPECT_FALSE(read[0].local);
    EXPECT_EQ(read[1].icon, "Interface/Icons/Ability_Ambush") << "a folder of its own is kept as written";
    EXPECT_EQ(read[2].icon, "Interface\\Icons\\Ability_Rogue");
    EXPECT_EQ(read[3].name, "");
    EXPECT_EQ(read[3].icon, std::nullopt);
    EXPECT_EQ(read[4].name, "ideographic and no-break spaces") << "the number is trimmed of Unicode white space";
}

// Each file holds a rejected header (or a broken opening) followed by junk, then one valid macro:
// only the valid one is read, and nothing of the junk lands in its body.
TEST(MacroFileRead, RejectedHeadersAndTheLinesAfterThemAreIgnored) {
    // The number has to fit 32 bits without a sign, so 4294967296 is one too many, while
    // 4294967295 is accepted further down. One leading plus is allowed, as "+7" above shows, but
    // not two, nor one without digits.
    const char* const rejected[] = {
        "MACRO -1 \"minus\" \n",
        "MACRO 4294967296 \"too big\" \n",
        "MACRO 1 \"one quote only\n",
        "MACRO \"no number\" \n",
        "MACRO + \"lone sign\" \n",
        "MACRO ++1 \"two signs\" \n",
        "MACRO 1x \"trailing letter\" \n",
        "MACRO 1 2 \"two numbers\" \n",
        "macro 1 \"lower case\" \n",
        "MACRO1 \"no space\" \n",
        "\xEF\xBB\xBFMACRO 1 \"after a byte-order mark\" \n",
    };
    for (const char* header : rejected) {
        const std::vector<MacroView> read =
            parse(std::string(header) + "junk line\nEND\nmore junk\nMACRO 3 \"kept\" \nbody\nEND\n");
        // Exactly one macro proves that the refused header opened nothing and that the stray END
        // after it closed nothing.
        ASSERT_EQ(read.size(), 1u) << header;
        EXPECT_EQ(read[0].name, "kept") << header;
        EXPECT_EQ(read[0].body, "body") << header;
    }
    const std::vector<MacroView> largest = parse("MACRO 4294967295 \"largest\" \nEND\n");
    ASSERT_EQ(largest.size(), 1u);
}

// A body ends at a line that is END once trimmed, at a line starting with the word MACRO, or at
// the end of the text. "ENDING" is ordinary text.
TEST(MacroFileRead, WhereABodyEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> bodies;
    };
    // A MACRO line ends the body even when it is no valid header, and what follows is skipped
    // until the next valid one. Inner blank lines and indentation are kept, carriage returns are
    // dropped, and the break before the end belongs to the format: a single blank line reads as an
    // empty body.
    const Case cases[] = {
        {"MACRO 1 \"a\" \n  line one  \n\n\tline three\nEND\n", {"  line one  \n\n\tline three"}},
        {"MACRO 1 \"a\" \nx\n \t END \xC2\xA0\nMACRO 2 \"b\" \ny\nEND\n", {"x", "y"}},
        {"MACRO 1 \"a\" \nx\n  MACRO not a header\nstill ignored\nMACRO 2 \"b\" \ny\nEND\n", {"x", "y"}},
        {"MACRO 1 \"a\" \nx\nMACRO 2 \"b\" \ny\n", {"x", "y"}},
        {"MACRO 1 \"a\" \nlast\nlines", {"last\nlines"}},
        {"MACRO 1 \"a\" \r\nx\r\ny\r\nEND\r\n", {"x\ny"}},
        {"MACRO 1 \"a\" \nEND\n", {""}},
        {"MACRO 1 \"a\" \n\nEND\n", {""}},
        {"MACRO 1 \"a\" \nENDING\nEND\n", {"ENDING"}},
        {"", {}},
        {"END\n\nstray text\n", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> bodies;
        for (const MacroView& m : parse(c.text)) bodies.push_back(m.body);
        EXPECT_EQ(bodies, c.bodies) << c.text;
    }
}

// Numbers are given by position from 1. The icon folder is cut off only when spelled exactly as
// the reader would add it, so forward slashes or lower-case letters keep the path whole and bring
// it back unchanged.
TEST(MacroFileWrite, HeaderBodyAndEndLines) {
    EXPECT_EQ(write({}), "");
    EXPECT_EQ(write({macro("Bare", "")}), "MACRO 1 \"Bare\" \nEND\n") << "no icon: the header ends in a space";
    EXPECT_EQ(write({macro("A", "/cast X\n/say y", "Interface\\Icons\\Spell_X"), macro("B", "b", "Interface/Icons/Y"),
                     macro("C", "c", "interface\\icons\\Z")}),
              "MACRO 1 \"A\" Spell_X\n/cast X\n/say y\nEND\n"
              "MACRO 2 \"B\" Interface/Icons/Y\nb\nEND\n"
              "MACRO 3 \"C\" interface\\icons\\Z\nc\nEND\n");
}

TEST(MacroFileRoundTrip, WhatSurvivesAndWhatDoesNot) {
    struct Case {
        MacroView macro;
        bool survives;
    };
    // Losses come from text that the grammar reads as structure. A quote in the icon moves the
    // last quote, so "Spell" slides into the name and X is left as the icon.
    // "Interface\Icons\Sub\X" is written as "Sub\X", which still has a separator, so the reader
    // does not put the folder back.
    const Case cases[] = {
        {macro("Fire", "/cast Fireball\n\n  /say hot  ", "Interface\\Icons\\Spell_Fire_Fireball"), true},
        {macro("Slash", "x", "Interface/Icons/Ability_Ambush"), true},
        {macro("a \"quoted\" name", "", std::nullopt), true},
        {macro("Bare icon", "x", "Ability_Ambush"), true},  // reads back inside the icon folder, as meant
        {macro("Zöe's", "/say ünïcode", std::nullopt), true},
        {macro("line\nbreak", "x"), false},
        {macro("ends early", "one\n  END \t\ntwo"), false},
        {macro("lower-case end", "one\nend\ntwo"), true},
        {macro("ends early", "one\nEND"), false},
        {macro("cut", "one\n  MACRO 2 \"x\" \ntwo"), false},
        {macro("cut", "MACRO text"), false},
        {macro("carriage", "one\r\ntwo"), false},
        {macro("blank lines", "\n"), true},
        {macro("quote in icon", "x", "Spell\"X"), false},
        {macro("sub folder", "x", "Interface\\Icons\\Sub\\X"), false},
    };
    for (const Case& c : cases) {
        // Back as it stands: the name, the body and the icon as the reader spells it (a bare icon
        // name inside the icon folder).
        std::optional<std::string> icon = c.macro.icon;
        if (icon && icon->find_first_of("\\/") == std::string::npos) icon = "Interface\\Icons\\" + *icon;
        const std::vector<MacroView> back = parse(write({c.macro}));
        // The count is tested first because a body holding a MACRO header may come back as two
        // macros, and because indexing needs one to be there.
        const bool same = back.size() == 1 && back[0].name == c.macro.name && back[0].body == c.macro.body &&
                          back[0].icon == icon;
        EXPECT_EQ(same, c.survives) << c.macro.name << " / " << c.macro.body;
    }
    const std::vector<MacroView> list = {macro("A", "a", "Interface\\Icons\\X"), macro("B", "", std::nullopt),
                                         macro("C", "c1\nc2", "Interface/Y")};
    // Compares whole macros in order, so a difference in any compared field or a slip in the
    // numbering would show.
    EXPECT_EQ(parse(write(list)), list);
}

}  // namespace
}  // namespace quarnel_app::ui_macro::store
