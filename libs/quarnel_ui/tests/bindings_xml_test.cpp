// Reading Bindings.xml: which children of the root become bindings, how their attributes and body
// are read, the undeclared-prefix repair, and the faults that make the whole file unreadable.
#include "quarnel_ui/bindings_xml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quarnel_ui::bindings_xml::Binding;
using quarnel_ui::bindings_xml::parse;

// A failed parse records a failure with its message and gives back an empty list, so the caller's
// comparison still runs. Cases that expect no bindings therefore still fail when the text could
// not be read at all.
std::vector<Binding> bindings_of(const std::string& text) {
    auto parsed = parse(text);
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message());
    return parsed ? *parsed : std::vector<Binding>{};
}

// The fields not set here keep their defaults, so comparing with this value also checks that the
// attributes left out of the XML had no effect.
Binding named(std::string name, std::string body) {
    Binding b;
    b.name = std::move(name);
    b.body = std::move(body);
    return b;
}

TEST(UiBindingsXml, ReadsEveryAttributeOfABinding) {
    const auto got = bindings_of(
        "<Bindings>\n"
        "  <Binding name=\"MOVEFORWARD\" header=\"MOVEMENT\" runOnUp=\"TRUE\" hidden=\"true\" platform=\"MAC\" "
        "debug=\"false\">\n    MoveForwardStart();\n  </Binding>\n"
        "  <BINDING NAME=\"JUMP\" RUNONUP=\"1\" Hidden=\"yes\" header=\"\" platform=\"\">Jump()</BINDING>\n"
        "</Bindings>");
    // The body keeps its line break and indentation, while the platform is lowered from MAC to
    // mac. The debug attribute is "false" here, which does not drop the binding.
    Binding forward = named("MOVEFORWARD", "\n    MoveForwardStart();\n  ");
    forward.header = "MOVEMENT";
    forward.run_on_up = true;
    forward.hidden = true;
    forward.platform = "mac";
    // JUMP equals a binding with defaults: runOnUp="1" and hidden="yes" do not count as true, and
    // an empty header or platform reads like a missing one. Its element and attribute names are
    // also matched in another case.
    EXPECT_EQ(got, (std::vector<Binding>{forward, named("JUMP", "Jump()")}));
}

TEST(UiBindingsXml, KeepsOnlyNamedBindingsWithADirectBody) {
    struct Case {
        const char* what;
        const char* children;
        std::vector<Binding> want;
    };
    // Text directly inside the element makes the body. In the joined case x and y are kept and the
    // comment and the i element's own text are left out, which gives "xy".
    const std::vector<Case> cases = {
        {"a body of blanks is kept as it is", "<Binding name=\"A\">\n  \n</Binding>", {named("A", "\n  \n")}},
        {"a body inside a child element is no body", "<Binding name=\"A\"><Lua>Jump()</Lua></Binding>", {}},
        {"text around a child is joined", "<Binding name=\"A\">x<!-- c --><i>skip</i>y</Binding>", {named("A", "xy")}},
        {"CDATA is part of the body", "<Binding name=\"A\">if a <![CDATA[< b]]> then</Binding>",
         {named("A", "if a < b then")}},
        {"an empty element", "<Binding name=\"A\"/>", {}},
        {"no name", "<Binding>Jump()</Binding>", {}},
        {"an empty name", "<Binding name=\"\">Jump()</Binding>", {}},
        {"debug in any case", "<Binding name=\"A\" DEBUG=\"TRUE\">x</Binding><Binding name=\"B\" debug=\"1\">y</Binding>",
         {named("B", "y")}},
        {"only children of the root", "<Header><Binding name=\"A\">x</Binding></Header><Binding name=\"B\">y</Binding>",
         {named("B", "y")}},
        {"other children are passed over", "<Frame name=\"A\">x</Frame>text<?pi x?>", {}},
        {"a prefixed attribute is not the name", "<Binding xmlns:q=\"urn:q\" q:name=\"A\">x</Binding>", {}},
    };
    // The root is the same for each row, so a row holds just its children; c.what names the
    // failing row.
    for (const Case& c : cases)
        EXPECT_EQ(bindings_of(std::string("<Bindings>") + c.children + "</Bindings>"), c.want) << c.what;
}

TEST(UiBindingsXml, AnyRootNameAndAnUndeclaredPrefixAreRead) {
    EXPECT_EQ(bindings_of("<Keys><Binding name=\"A\">x</Binding></Keys>"), std::vector<Binding>{named("A", "x")});
    // No xmlns:xsi is declared here, yet the file has to be read.
    EXPECT_EQ(bindings_of("<?xml version=\"1.0\"?><!-- keys -->\n<Bindings xsi:noNamespaceSchemaLocation=\"B.xsd\">"
                          "<Binding name=\"A\">x</Binding></Bindings>"),
              std::vector<Binding>{named("A", "x")});
    EXPECT_EQ(bindings_of("<ui:Bindings><ui:Binding name=\"A\">x</ui:Binding></ui:Bindings>"),
              std::vector<Binding>{named("A", "x")});
}

TEST(UiBindingsXml, MalformedTextIsOneError) {
    std::string nine_prefixes = "<Bindings";
    // The letters a to i give nine undeclared prefixes on the root.
    for (char p = 'a'; p <= 'i'; ++p) nine_prefixes += std::string(" ") + p + ":x=\"1\"";
    nine_prefixes += "/>";
    // The 300 opening and closing tags balance, so it is the depth that gets this text refused.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    // The letters a to h give eight, the neighbouring count that must still be read; together with
    // the nine above they pin the limit from both sides.
    std::string eight_prefixes = "<Bindings";
    for (char p = 'a'; p <= 'h'; ++p) eight_prefixes += std::string(" ") + p + ":x=\"1\"";
    eight_prefixes += "><Binding name=\"A\">x</Binding></Bindings>";
    EXPECT_EQ(bindings_of(eight_prefixes), std::vector<Binding>{named("A", "x")});
    for (const std::string& text : {std::string("<Bindings><Binding name=\"A\">x</Bindings>"), std::string(""),
                                    std::string("<!DOCTYPE b [<!ENTITY e \"x\">]><Bindings>&e;</Bindings>"),
                                    nine_prefixes, deep}) {
        // The assertion comes before error() is used, since a successful parse has no error to
        // read.
        const auto parsed = parse(text);
        ASSERT_FALSE(parsed.has_value()) << text.substr(0, 60);
        EXPECT_TRUE(parsed.error().message().starts_with("malformed Bindings.xml: ")) << parsed.error().message();
        EXPECT_FALSE(parsed.error().description.empty());
    }
}

}  // namespace
