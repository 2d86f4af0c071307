// Reading FrameXML documents: the kinds of top-level items with their warnings, the root element's
// name, and the repair of namespace prefixes used without a declaration.
#include "quarnel_ui/framexml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/xml.hpp"

namespace {

namespace fx = quarnel_ui::framexml;

// A failed parse is recorded as a non-fatal failure and an empty document comes back, so the
// calling test runs on. Tests that index items therefore assert the size first; otherwise they
// would read past the end of an empty list.
fx::ParsedDocument parsed(const std::string& text) {
    auto document = fx::parse(text);
    EXPECT_TRUE(document) << text << ": " << (document ? "" : document.error().message());
    return document ? std::move(*document) : fx::ParsedDocument{};
}

TEST(UiFramexmlDocument, SortsTopLevelItemsAndWarns) {
    const auto document = parsed(
        "<Ui>\n"
        "  <Include file=\"A.xml\"/>\n"
        "  <include/>\n"
        "  <Script file=\"a.lua\">ignored()</Script>\n"
        "  <Script><![CDATA[print(1)]]></Script>\n"
        "  <Font name=\"F\"/><FONT/>\n"
        "  <Frame name=\"T\" virtual=\"TRUE\"><Size/>text</Frame>\n"
        "  <Button virtual=\"true\"/>\n"
        "  <Frame name=\"One\" virtual=\"1\"/>\n"
        "  <!-- comment --><?pi x?>\n"
        "  <Texture name=\"Tx\"/>\n"
        "</Ui>");
    // Ten elements stand below the root and only the include without a file is dropped, which
    // leaves nine. The comment, the processing instruction and the white space add no items, so
    // the indices below follow document order.
    ASSERT_EQ(document.items.size(), 9u);
    EXPECT_EQ(std::get<fx::Include>(document.items[0]).file, "A.xml");
    const auto& file_script = std::get<fx::Script>(document.items[1]);
    EXPECT_EQ(file_script.file, "a.lua");
    // A file attribute wins over inline code: "ignored()" is dropped and does not reach the
    // record.
    EXPECT_EQ(file_script.text, "");
    const auto& inline_script = std::get<fx::Script>(document.items[2]);
    EXPECT_FALSE(inline_script.file);
    EXPECT_EQ(inline_script.text, "print(1)");
    EXPECT_EQ(inline_script.start, (quarnel_ui::xml::Position{5, 11}));
    EXPECT_EQ(std::get<fx::Font>(document.items[3]).element.name(), "F");
    // The tag is matched ignoring case, and a font without a name is still kept; it only earns a
    // warning.
    EXPECT_TRUE(std::holds_alternative<fx::Font>(document.items[4]));
    const auto& tmpl = std::get<fx::Template>(document.items[5]).element;
    EXPECT_EQ(tmpl.tag, "Frame");
    EXPECT_EQ(tmpl.text, "text");
    ASSERT_EQ(tmpl.children.size(), 1u);
    EXPECT_EQ(tmpl.children[0].tag, "Size");
    // An unnamed virtual element stays in the item list as a template, although the map built
    // below leaves it out.
    EXPECT_TRUE(std::holds_alternative<fx::Template>(document.items[6]));
    // Only the word "true", in any letter case, makes a template. With virtual="1" the element
    // remains an ordinary frame.
    EXPECT_EQ(std::get<fx::Frame>(document.items[7]).element.name(), "One");
    EXPECT_EQ(std::get<fx::Frame>(document.items[8]).element.tag, "Texture");

    const std::vector<std::string> warnings = {
        "<Include> without a file attribute; skipped",
        "<Font> without a name attribute",
        "virtual <Button> without a name \u2014 a load error in the real client (\"Unnamed virtual "
        "node\"); kept but unregistered, so nothing can inherit it",
    };
    // Comparing the whole list fixes the number of warnings and their order, which follows the
    // document.
    EXPECT_EQ(document.warnings, warnings);

    // Only named templates are in the map.
    const auto templates = document.templates();
    EXPECT_EQ(templates.size(), 1u);
    // The addresses are compared, not the contents: the map points at the element inside the
    // document's own items. It is therefore usable only as long as the document lives and its
    // items stay in place.
    EXPECT_EQ(templates.find("T"), &tmpl);
}

TEST(UiFramexmlDocument, InlineScriptStartsAtItsFirstTextOrAtTheElement) {
    struct Case {
        const char* text;
        const char* lua;
        quarnel_ui::xml::Position start;
    };
    const std::vector<Case> cases = {
        {"<Ui>\n<Script>\n  a()\n</Script></Ui>", "\n  a()\n", {2, 9}},
        {"<Ui><Script><![CDATA[a()]]> b()</Script></Ui>", "a() b()", {1, 13}},
        {"<Ui>\n  <Script/></Ui>", "", {2, 3}},
    };
    for (const auto& c : cases) {
        const auto document = parsed(c.text);
        ASSERT_EQ(document.items.size(), 1u) << c.text;
        const auto& script = std::get<fx::Script>(document.items[0]);
        EXPECT_EQ(script.text, c.lua) << c.text;
        EXPECT_EQ(script.start, c.start) << c.text;
    }
}

// The records as the owned XML tree spells them, for the check below: an element's local name, its
// attributes without a namespace, its element children and its direct text and CDATA joined.
fx::Element element_of_node(const quarnel_ui::xml::Node& node) {
    fx::Element element;
    element.tag = node.name;
    // An attribute bound to a namespace is left out. For q:name="N" name="B" only name="B"
    // remains, so a prefixed attribute cannot pass for the plain one.
    for (const auto& attribute : node.attributes)
        if (attribute.ns.empty()) element.attrs.emplace_back(attribute.name, attribute.value);
    // Only the node's own text counts. A frame holding t1, a child and then t2 gets "t1t2", while
    // the text inside the child goes to the child's record.
    element.text = quarnel_ui::xml::direct_text(node);
    for (const auto& child : node.children)
        if (child.kind == quarnel_ui::xml::NodeKind::element) element.children.push_back(element_of_node(child));
    return element;
}

// The same text is read along two paths, fx::parse and the owned tree turned into records by
// element_of_node. The tree serves as the reference, so no expected records are written out by
// hand.
TEST(UiFramexmlDocument, BuildsTheRecordsTheOwnedTreeHolds) {
    // The document reader builds its records from the parser's events; every element below the
    // root must come out as the owned tree has it, text split by children and CDATA included.
    const std::vector<std::string> documents = {
        "<Ui><Frame name=\"A\" a=\"1\"><Size><AbsDimension x=\"1\" y=\"2\"/></Size>t1<Layers>"
        "<Layer><Texture name=\"$parentT\">in<![CDATA[<x>]]>side</Texture></Layer></Layers>t2</Frame></Ui>",
        "<Ui xmlns:q=\"urn:q\"><q:Frame q:name=\"N\" name=\"B\"><q:Size/></q:Frame>"
        "<Font name=\"F\"><Shadow><Offset x=\"1\"/></Shadow>text</Font></Ui>",
        "<Ui>\n  <Button virtual=\"true\" name=\"Deep\"><Frames><Frame><Frames><Frame><Frames><Frame/>"
        "</Frames></Frame></Frames></Frame></Frames>&amp;&#65;</Button>\n</Ui>",
    };
    for (const auto& text : documents) {
        // Adds the document's text to each failure reported in this pass, including one raised
        // inside parsed().
        SCOPED_TRACE(text);
        const auto tree = quarnel_ui::xml::parse(text);
        ASSERT_TRUE(tree);
        std::vector<fx::Element> expected;
        // White space between the root's children becomes text in the tree and is passed over
        // here. Each remaining element must match one item, which holds because these documents
        // have no include that would be skipped.
        for (const auto& child : tree->children)
            if (child.kind == quarnel_ui::xml::NodeKind::element) expected.push_back(element_of_node(child));
        const auto document = parsed(text);
        ASSERT_EQ(document.items.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const fx::Element* element = std::visit(
                [](const auto& item) -> const fx::Element* {
                    // Decided at compile time for each alternative of the variant: items that
                    // carry an element give its address, while a script or an include falls
                    // through to nullptr and stops the test at the assertion below. The lambda's
                    // explicit return type lets both returns agree.
                    if constexpr (requires { item.element; }) return &item.element;
                    return nullptr;
                },
                document.items[i]);
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(*element, expected[i]);
        }
    }
    // Text and elements inside a script or an include are not the script's code.
    const auto document = parsed("<Ui><Script>a()<X>b()</X>c()<![CDATA[d()]]></Script><Include file=\"f\">x<Y/></Include></Ui>");
    ASSERT_EQ(document.items.size(), 2u);
    // b() belongs to <X> and is dropped; the script's own pieces a(), c() and the CDATA d() are
    // joined in order with nothing between them.
    EXPECT_EQ(std::get<fx::Script>(document.items[0]).text, "a()c()d()");
    EXPECT_EQ(std::get<fx::Include>(document.items[1]).file, "f");
}

TEST(UiFramexmlDocument, ToleratesAnotherRootElement) {
    // The root's name is compared ignoring case, so <UI> gives no warning.
    EXPECT_TRUE(parsed("<UI><Frame/></UI>").warnings.empty());
    const auto document = parsed("<Frames><Frame name=\"A\"/></Frames>");
    ASSERT_EQ(document.items.size(), 1u);
    EXPECT_EQ(document.warnings,
              std::vector<std::string>{"root element is <Frames>, not <Ui>; tolerated (the file "
                                       "loader walks the root's children regardless of the root's own tag)"});
}

TEST(UiFramexmlDocument, KeepsOnlyAttributesWithoutANamespace) {
    const auto document = parsed(
        "<Ui xmlns=\"urn:quarnel:layout\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<Frame xsi:type=\"x\" name=\"A\" Hidden=\"true\"/></Ui>");
    ASSERT_EQ(document.items.size(), 1u);
    // The default namespace applies to the elements but, by the XML namespace rules, not to
    // attributes without a prefix. So <Frame> is still recognised by its local name, and name and
    // Hidden count as having no namespace.
    const auto& frame = std::get<fx::Frame>(document.items[0]).element;
    const std::vector<std::pair<std::string, std::string>> attrs = {{"name", "A"}, {"Hidden", "true"}};
    EXPECT_EQ(frame.attrs, attrs);
}

TEST(UiFramexmlDocument, RepairsUndeclaredPrefixesUpToEight) {
    // The schema location seen on real roots: one round declares xsi, and the attribute drops out.
    const auto repaired = parsed(
        "<?xml version=\"1.0\"?>\n<!-- a > in a comment -->\n"
        "<Ui xsi:schemaLocation=\"urn:a ..\\UI.xsd\" a=\">\"><Frame name=\"A\"/></Ui>");
    // One ">" sits in the comment and another inside a quoted value, both ahead of the root tag's
    // real end. The repair has to pass over both to place the declaration where it binds xsi.
    ASSERT_EQ(repaired.items.size(), 1u);

    // Each element gets a prefix of its own, p0 up to count - 1, so every one needs a separate
    // declaration.
    auto with_prefixes = [](int count) {
        std::string text = "<Ui>";
        for (int i = 0; i < count; ++i) text += "<p" + std::to_string(i) + ":Frame/>";
        return text + "</Ui>";
    };
    const auto eight = fx::parse(with_prefixes(8));
    ASSERT_TRUE(eight) << eight.error().message();
    EXPECT_EQ(eight->items.size(), 8u);
    const auto nine = fx::parse(with_prefixes(9));
    // The limit counts prefixes: p0 to p7 are declared, and the ninth, p8, is the one named in the
    // error.
    ASSERT_FALSE(nine);
    EXPECT_TRUE(nine.error().message().starts_with("malformed FrameXML document: unbound prefix 'p8'"))
        << nine.error().message();
}

TEST(UiFramexmlDocument, DeclaresPrefixesOnTheRootStartTag) {
    struct Case {
        const char* text;
        const char* want;
    };
    // The declaration goes at the end of the root's start tag, before "/>" or ">", and a quoted
    // ">" does not end that tag. Names inside comments and processing instructions are not
    // elements, so y and z get no declaration.
    const std::vector<Case> cases = {
        {"<a:Ui/>", "<a:Ui xmlns:a=\"urn:quarnel:undeclared:a\"/>"},
        {"<?xml version=\"1.0\"?><!-- <y:No/> --><?pi <z:No/> ?><x:Ui q='>'>\n</x:Ui>",
         "<?xml version=\"1.0\"?><!-- <y:No/> --><?pi <z:No/> ?><x:Ui q='>' xmlns:x=\"urn:quarnel:undeclared:x\">\n"
         "</x:Ui>"},
        // Parses already, or fails for another reason: unchanged.
        {"<Ui/>", "<Ui/>"},
        {"<Ui a='1' a='2'><b:x/></Ui>", "<Ui a='1' a='2'><b:x/></Ui>"},
        // The root's start tag cannot be found past an unclosed comment.
        {"<!-- <a:Ui/>", "<!-- <a:Ui/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(fx::bind_undeclared_prefixes(c.text), c.want) << c.text;
}

TEST(UiFramexmlDocument, FailsOnMalformedTextWithItsPosition) {
    // A mismatched end tag, a document type declaration, an empty text and a second root. The
    // document type is legal XML in general, yet this reader refuses it.
    for (const char* text : {"<Ui>\n<Frame>\n</Ui>", "<!DOCTYPE Ui><Ui/>", "", "<Ui/><Ui/>"}) {
        const auto document = fx::parse(text);
        ASSERT_FALSE(document) << text;
        EXPECT_TRUE(document.error().message().starts_with("malformed FrameXML document: ")) << text;
        EXPECT_NE(document.error().description.find("line "), std::string::npos) << document.error().description;
    }
}

TEST(UiFramexmlDocument, ReadsAttributesIgnoringCase) {
    // Name and NAME differ only in case, so both answer to "name"; the first in the list wins,
    // giving "A".
    fx::Element element{"Frame", {{"Name", "A"}, {"NAME", "B"}, {"hidden", "TRUE"}, {"a", "1"}, {"b", "yes"}}, {}, ""};
    EXPECT_EQ(element.name(), "A");
    EXPECT_EQ(element.attr("name"), "A");
    EXPECT_FALSE(element.attr("missing"));
    struct Case {
        const char* attr;
        bool value;
        std::optional<bool> opt;
    };
    // Only "true" in any case reads as true; "1" and "yes" are false. The two readers differ only
    // on a missing attribute, where attr_bool says false and attr_bool_opt says nothing was given.
    const std::vector<Case> cases = {
        {"HIDDEN", true, true}, {"a", false, false}, {"b", false, false}, {"none", false, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(element.attr_bool(c.attr), c.value) << c.attr;
        EXPECT_EQ(element.attr_bool_opt(c.attr), c.opt) << c.attr;
    }
}

}  // namespace
