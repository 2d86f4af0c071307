// The XML tree reader: names split from their namespaces, text and CDATA kept apart, positions
// counted from 1, and the faults the callers must tell apart (an undeclared prefix naming it, a
// document type declaration, nesting past the bound) reported as such.
#include "quarnel_ui/xml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quarnel_ui::xml::NodeKind;
using quarnel_ui::xml::ParseError;
using quarnel_ui::xml::Position;

TEST(UiXmlReader, KeepsNamesNamespacesTextAndPositions) {
    const auto root = quarnel_ui::xml::parse(
        "<?xml version=\"1.0\"?>\n"
        "<Ui xmlns=\"urn:u\" xmlns:x=\"urn:x\" a=\"1\" x:b=\"2\">\n"
        "  <x:Frame name=\"F\">one<![CDATA[<two>]]>three</x:Frame>\n"
        "</Ui>");
    ASSERT_TRUE(root) << root.error().description;
    EXPECT_EQ(root->name, "Ui");
    EXPECT_EQ(root->ns, "urn:u");
    EXPECT_EQ(root->position, (Position{2, 1}));
    // Namespace declarations are not attributes; an unprefixed attribute has no namespace.
    ASSERT_EQ(root->attributes.size(), 2u);
    EXPECT_EQ(root->attributes[0].ns, "");
    EXPECT_EQ(root->attributes[0].name, "a");
    EXPECT_EQ(root->attributes[1].ns, "urn:x");
    EXPECT_EQ(root->attributes[1].name, "b");

    // The size must be fatal on mismatch, since the children are indexed right after it.
    ASSERT_EQ(root->children.size(), 3u);  // blank text, the frame, blank text
    EXPECT_EQ(root->children[0].kind, NodeKind::text);
    EXPECT_EQ(root->children[0].text, "\n  ");
    const auto& frame = root->children[1];
    EXPECT_EQ(frame.name, "Frame");
    EXPECT_EQ(frame.ns, "urn:x");
    // Two blanks come before the tag, so it opens in column 3. The start tag is 18 characters long
    // and fills columns 3 to 20, which puts "one" at column 21 and the CDATA section at column 24.
    EXPECT_EQ(frame.position, (Position{3, 3}));
    ASSERT_EQ(frame.children.size(), 3u);
    EXPECT_EQ(frame.children[0].kind, NodeKind::text);
    EXPECT_EQ(frame.children[0].text, "one");
    EXPECT_EQ(frame.children[0].position, (Position{3, 21}));
    // The section splits the text around it into separate nodes instead of merging with it. Its
    // position is that of the opening marker, while its text holds only the content, with the
    // inner angle brackets left as plain characters.
    EXPECT_EQ(frame.children[1].kind, NodeKind::cdata);
    EXPECT_EQ(frame.children[1].text, "<two>");
    EXPECT_EQ(frame.children[1].position, (Position{3, 24}));
    EXPECT_EQ(frame.children[2].kind, NodeKind::text);
    EXPECT_EQ(frame.children[2].text, "three");
}

TEST(UiXmlReader, ReadsTheTextAsUtf8WhateverTheDeclarationSays) {
    // The two bytes are one character in UTF-8. Were the declared ISO-8859-1 obeyed, they would be
    // two characters and come back as four bytes of UTF-8.
    const auto root = quarnel_ui::xml::parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>");
    ASSERT_TRUE(root) << root.error().description;
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0].text, "\xC3\xA9");
}

TEST(UiXmlReader, NamesTheUndeclaredPrefix) {
    struct Case {
        const char* text;
        const char* prefix;
        Position at;
    };
    // The expected position is where the offending tag opens, not where the prefix stands: in the
    // fourth case the outer start tag takes 20 columns, so the inner tag is at 21 although its
    // prefix d comes much later. In the last case xml needs no declaration, being bound by the
    // namespaces standard, and the quoted '>' does not end the tag.
    const std::vector<Case> cases = {
        {"<Ui xsi:schemaLocation=\"s\"/>", "xsi", {1, 1}},
        {"<ui:Ui/>", "ui", {1, 1}},
        {"<Ui>\n  <a:B/></Ui>", "a", {2, 3}},
        // Bound prefixes in scope and in the tag itself are passed over.
        {"<Ui xmlns:a=\"urn:a\"><a:B xmlns:c=\"urn:c\" c:x=\"1\" d:y=\"2\"/></Ui>", "d", {1, 21}},
        {"<Ui xml:lang=\"en\" q:z='>'/>", "q", {1, 1}},
    };
    for (const auto& c : cases) {
        const auto root = quarnel_ui::xml::parse(c.text);
        // The error is read only after the parse is known to have failed; a fatal check keeps the
        // lines below from asking a successful result for it.
        ASSERT_FALSE(root) << c.text;
        EXPECT_EQ(root.error().kind, ParseError::Kind::unbound_prefix) << c.text;
        EXPECT_EQ(root.error().prefix, c.prefix) << c.text;
        EXPECT_EQ(root.error().position, c.at) << c.text;
        // The prefix must appear in single quotes in the message too, so rewording the description
        // can break this check.
        EXPECT_NE(root.error().description.find(std::string("'") + c.prefix + "'"), std::string::npos)
            << root.error().description;
    }
}

TEST(UiXmlReader, RefusesDoctypesDeepNestingAndBrokenText) {
    struct Case {
        std::string text;
        ParseError::Kind kind;
        Position at;
    };
    // One opening tag more than the bound allows, and none of them closed. The depth fault must
    // therefore be reported before the parser gets to complain about missing end tags.
    const std::string deepest = [] {
        std::string text;
        for (uint32_t i = 0; i < quarnel_ui::xml::max_depth + 1; ++i) text += "<a>";
        return text;
    }();
    // Positions differ by fault. The first doctype is reported at its closing '>' and the second
    // at its '[', both in column 13. Each "<a>" is three columns wide, so the first tag past the
    // bound starts at 3 * max_depth + 1. The mismatched end tag is reported at its name, two
    // columns after its '<', and the repeated attribute at its second occurrence.
    const std::vector<Case> cases = {
        {"<!DOCTYPE Ui><Ui/>", ParseError::Kind::doctype, {1, 13}},
        // Entity declarations never get read: the declaration itself stops the parser.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE l [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><l>&b;</l>",
         ParseError::Kind::doctype, {2, 13}},
        {deepest, ParseError::Kind::too_deep, {1, 3 * quarnel_ui::xml::max_depth + 1}},
        {"<Ui>\n<Frame></Ui>", ParseError::Kind::malformed, {2, 10}},
        {"", ParseError::Kind::malformed, {1, 1}},
        {"<Ui a='1' a='2'/>", ParseError::Kind::malformed, {1, 11}},
    };
    for (const auto& c : cases) {
        const auto root = quarnel_ui::xml::parse(c.text);
        ASSERT_FALSE(root) << c.text;
        EXPECT_EQ(root.error().kind, c.kind) << c.text;
        EXPECT_EQ(root.error().position, c.at) << c.text << ": " << root.error().description;
        // The description has to spell out the same position as the structured field, in exactly
        // this wording.
        const auto where = "line " + std::to_string(c.at.line) + ", column " + std::to_string(c.at.column);
        EXPECT_NE(root.error().description.find(where), std::string::npos) << root.error().description;
    }
}

TEST(UiXmlReader, AcceptsNestingUpToTheBound) {
    std::string text;
    for (uint32_t i = 0; i < quarnel_ui::xml::max_depth; ++i) text += "<a>";
    for (uint32_t i = 0; i < quarnel_ui::xml::max_depth; ++i) text += "</a>";
    const auto root = quarnel_ui::xml::parse(text);
    ASSERT_TRUE(root) << root.error().description;
    // Counting starts at 1 for the root, and the walk adds one for each first child until it meets
    // the innermost element, which has no children.
    uint32_t depth = 1;
    for (const auto* node = &*root; !node->children.empty(); node = &node->children[0]) ++depth;
    EXPECT_EQ(depth, quarnel_ui::xml::max_depth);
}

TEST(UiXmlReader, FindsUnprefixedAttributesIgnoringCase) {
    // p:Name comes first and matches apart from case, but it has a namespace and is passed over.
    // NAME and name are different names to XML, so the document is well formed, and the earlier of
    // the two wins.
    const auto root = quarnel_ui::xml::parse("<a xmlns:p=\"urn:p\" p:Name=\"x\" NAME=\"first\" name=\"second\"/>");
    ASSERT_TRUE(root) << root.error().description;
    const auto* found = quarnel_ui::xml::find_attribute(*root, "name");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, "first");
    EXPECT_EQ(quarnel_ui::xml::find_attribute(*root, "other"), nullptr);
}

}  // namespace
