// Template inheritance between FrameXML elements: the merge order of attributes and children,
// chains, cycles, missing and known names, the lookup by letter case, and "$parent" names.
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/framexml_expand.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace fx = quarnel_ui::framexml;
using Attrs = std::vector<std::pair<std::string, std::string>>;

fx::Element el(std::string tag, Attrs attrs, std::vector<fx::Element> children = {}, std::string text = {}) {
    return fx::Element{std::move(tag), std::move(attrs), std::move(children), std::move(text)};
}

// Lists the direct children only, in order, which is enough to see whose children come first after
// a merge.
std::vector<std::string> tags(const fx::Element& element) {
    std::vector<std::string> out;
    for (const auto& child : element.children) out.push_back(child.tag);
    return out;
}

TEST(UiFramexmlInherit, MergesTheTemplateUnderTheElement) {
    const auto tmpl = el("Frame", {{"name", "T"}, {"virtual", "true"}, {"alpha", "0.5"}},
                         {el("a", {}), el("b", {})}, "template text");
    const auto element = el("Button", {{"NAME", "B"}, {"inherits", "T"}, {"Alpha", "1"}}, {el("c", {})});
    fx::TemplateMap templates;
    // The map keeps the address it is given, so the template must outlive the map and every
    // expansion made through it.
    templates.insert("T", &tmpl);
    std::vector<std::string> errors;
    const auto merged = fx::expand(element, templates, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(merged.tag, "Button");
    // The template's attributes come first and keep their spelling and place. NAME and Alpha match
    // name and alpha ignoring case and change only the values; inherits has no match and is
    // appended. The template's virtual="true" is carried over too, so on a merged element it does
    // not show that the element itself was written as virtual.
    const Attrs want = {{"name", "B"}, {"virtual", "true"}, {"alpha", "1"}, {"inherits", "T"}};
    EXPECT_EQ(merged.attrs, want);
    EXPECT_EQ(tags(merged), (std::vector<std::string>{"a", "b", "c"}));
    // The element has no text of its own, so the template's is used. The next check gives it some,
    // which then replaces the template's text instead of being joined to it.
    EXPECT_EQ(merged.text, "template text");
    EXPECT_EQ(fx::merge(tmpl, el("Frame", {}, {}, "own")).text, "own");
    EXPECT_EQ(merged, fx::merge(tmpl, element));
}

TEST(UiFramexmlInherit, MergesLongAttributeListsInTheSameOrder) {
    // Lists long enough to be merged through an index keep the rule of short ones.
    Attrs template_attrs, element_attrs, want;
    for (int i = 0; i < 40; ++i) template_attrs.emplace_back("t" + std::to_string(i), "T");
    for (int i = 0; i < 20; ++i) element_attrs.emplace_back("T" + std::to_string(i), "E");
    for (int i = 0; i < 10; ++i) element_attrs.emplace_back("e" + std::to_string(i), "E");
    element_attrs.emplace_back("t5", "again");  // a second match of one name changes the first
    // The result keeps the template's order and lower-case names: t0 to t19 take the element's "E"
    // and t20 to t39 keep "T". The unmatched e0 to e9 follow at the end, 50 attributes in all.
    for (int i = 0; i < 40; ++i) want.emplace_back("t" + std::to_string(i), i < 20 ? "E" : "T");
    // The loop above adds t0, t1 and so on in order, so index 5 is t5. T5 first set it to "E",
    // then the later t5 set it to "again".
    want[5].second = "again";
    for (int i = 0; i < 10; ++i) want.emplace_back("e" + std::to_string(i), "E");
    EXPECT_EQ(fx::merge(el("Frame", template_attrs), el("Frame", element_attrs)).attrs, want);
}

TEST(UiFramexmlInherit, FollowsChainsFromTheFarEnd) {
    const auto c = el("Frame", {{"name", "C"}, {"x", "c"}, {"z", "c"}}, {el("fromC", {})});
    const auto b = el("Frame", {{"name", "B"}, {"inherits", "C"}, {"x", "b"}, {"y", "b"}}, {el("fromB", {})});
    const auto a = el("Frame", {{"name", "A"}, {"inherits", "B"}, {"y", "a"}}, {el("fromA", {})});
    fx::TemplateMap templates;
    templates.insert("A", &a);
    templates.insert("B", &b);
    templates.insert("C", &c);
    std::vector<std::string> errors;
    const auto merged = fx::expand(a, templates, errors);
    EXPECT_TRUE(errors.empty());
    // The merge starts from C with name, x and z. B changes name and x, then appends inherits and
    // y; A changes name, inherits and y in place. So x is from B, z is from C, and inherits names
    // only A's direct template.
    const Attrs want = {{"name", "A"}, {"x", "b"}, {"z", "c"}, {"inherits", "B"}, {"y", "a"}};
    EXPECT_EQ(merged.attrs, want);
    EXPECT_EQ(tags(merged), (std::vector<std::string>{"fromC", "fromB", "fromA"}));
}

TEST(UiFramexmlInherit, ExpandingIntoAReusedElementGivesTheFreshExpansion) {
    // One element takes expansion after expansion, of other shapes each time: more and fewer
    // children, deeper and shallower ones, texts and attributes that come and go.
    const auto base = el("Frame", {{"name", "Base"}, {"virtual", "true"}, {"alpha", "0.5"}},
                         {el("Size", {}, {el("AbsDimension", {{"x", "1"}, {"y", "2"}})}),
                          el("Layers", {}, {el("Layer", {}, {el("Texture", {{"name", "$parentBack"}})})})},
                         "base text");
    const auto mid = el("Frame", {{"name", "Mid"}, {"inherits", "Base"}, {"ALPHA", "1"}},
                        {el("Layers", {}, {el("Layer", {{"level", "ARTWORK"}}, {el("FontString", {})})})});
    const auto plain = el("Frame", {{"name", "Plain"}, {"scale", "2"}});
    fx::TemplateMap templates;
    templates.insert("Base", &base);
    templates.insert("Mid", &mid);
    templates.insert("Plain", &plain);
    // The source reaches its templates through an untyped context pointer and a lookup function.
    // The cast in the function must match the type stored in context, and the map must stay alive
    // while the source is used.
    fx::TemplateSource source;
    source.context = &templates;
    source.find = [](const void* context, std::string_view name) {
        return static_cast<const fx::TemplateMap*>(context)->find(name);
    };
    // Neighbours differ in shape on purpose. The expanded frames have 4, 0, 4, 3, 1 and 4
    // children, and the text goes from the base's to B's own, back to the base's, to none for E,
    // and to F's own. E also names a template that does not exist, so the error lists have
    // something to compare.
    const std::vector<fx::Element> frames = {
        el("Button", {{"name", "A"}, {"inherits", "Mid"}},
           {el("Anchors", {}, {el("Anchor", {{"point", "TOP"}}, {el("Offset", {}, {el("AbsDimension", {})})})})}),
        el("Frame", {{"name", "B"}, {"inherits", "Plain"}}, {}, "own text"),
        el("Frame", {{"name", "C"}, {"inherits", "Base"}, {"hidden", "true"}},
           {el("Frames", {}, {el("Frame", {}), el("Frame", {}), el("Frame", {})}), el("Scripts", {})}),
        el("CheckButton", {{"name", "D"}, {"inherits", "Mid"}}),
        el("Frame", {{"name", "E"}, {"inherits", "Missing"}}, {el("Size", {})}),
        el("Button", {{"name", "F"}, {"inherits", "Mid"}},
           {el("Anchors", {}, {el("Anchor", {{"point", "LEFT"}, {"relativeTo", "$parent"}})})}, "f"),
    };
    // Declared outside the loop so that each expansion starts on the leftovers of the one before.
    // A child, attribute or text that was not cleared would show up as a difference from the fresh
    // result.
    fx::Element scratch;
    for (const fx::Element& frame : frames) {
        std::vector<std::string> fresh_errors, reused_errors;
        const fx::Element fresh = fx::expand(frame, templates, fresh_errors);
        fx::expand_from_into(scratch, frame, source, reused_errors);
        // The label is the first attribute's value, so every frame in the list must put its name
        // first.
        EXPECT_EQ(scratch, fresh) << frame.attrs.front().second;
        EXPECT_EQ(reused_errors, fresh_errors);
    }
}

TEST(UiFramexmlInherit, ReportsACycleOnceAndKeepsWhatItReached) {
    const auto a = el("Frame", {{"name", "A"}, {"inherits", "B"}}, {el("a", {})});
    const auto b = el("Frame", {{"name", "B"}, {"inherits", "A"}}, {el("b", {})});
    fx::TemplateMap templates;
    templates.insert("A", &a);
    templates.insert("B", &b);
    std::vector<std::string> errors;
    const auto merged = fx::expand(a, templates, errors);
    EXPECT_EQ(errors, std::vector<std::string>{"inheritance cycle detected at template 'B'; skipping this reference"});
    // The element being expanded does not count as a visit to its own template. From a the walk
    // reaches B, then A as a template, and stops when B comes up again. Merging from the far end
    // gives A, B and then a itself, so the child "a" appears twice.
    EXPECT_EQ(merged, fx::merge(fx::merge(a, b), a));
    EXPECT_EQ(tags(merged), (std::vector<std::string>{"a", "b", "a"}));

    const auto self = el("Frame", {{"name", "S"}, {"inherits", "S"}});
    templates.insert("S", &self);
    errors.clear();
    // The same rule with one name: S is reached once as a template and merged under itself, and
    // the second reference is reported.
    EXPECT_EQ(fx::expand(self, templates, errors), fx::merge(self, self));
    EXPECT_EQ(errors, std::vector<std::string>{"inheritance cycle detected at template 'S'; skipping this reference"});
}

TEST(UiFramexmlInherit, LooksNamesUpExactlyThenIgnoringCase) {
    // The from attribute marks which template was merged, since Foo and foo differ only in letter
    // case.
    const auto upper = el("Frame", {{"name", "Foo"}, {"from", "Foo"}});
    const auto lower = el("Frame", {{"name", "foo"}, {"from", "foo"}});
    const auto only = el("Frame", {{"name", "Bar"}, {"from", "Bar"}});
    fx::TemplateMap templates;
    templates.insert("Foo", &upper);
    templates.insert("foo", &lower);
    templates.insert("Bar", &only);
    struct Case {
        const char* inherits;
        const char* from;  // empty: nothing merged
        std::vector<std::string> errors;
    };
    // An exact match comes first, so foo and Foo each find their own; BAR has none and falls back
    // to Bar. An empty inherits is ignored without an error. The value is taken whole: it is not
    // split at commas, and a leading space is not trimmed.
    const std::vector<Case> cases = {
        {"foo", "foo", {}},
        {"Foo", "Foo", {}},
        {"BAR", "Bar", {}},
        {"", "", {}},
        {"Foo,Bar", "", {"unknown template 'Foo,Bar' referenced by inherits; skipping"}},
        {" Bar", "", {"unknown template ' Bar' referenced by inherits; skipping"}},
    };
    for (const auto& c : cases) {
        const auto element = el("Button", {{"inherits", c.inherits}});
        std::vector<std::string> errors;
        const auto merged = fx::expand(element, templates, errors);
        EXPECT_EQ(errors, c.errors) << c.inherits;
        if (*c.from != '\0') {
            EXPECT_EQ(merged.attr("from"), c.from) << c.inherits;
        } else {
            // When nothing is merged the element comes back as it was, with its inherits attribute
            // still in place.
            EXPECT_EQ(merged, element) << c.inherits;
        }
    }
}

TEST(UiFramexmlInherit, KnownNamesAreSkippedQuietly) {
    const fx::TemplateMap templates;
    const fx::KnownNames fonts = {"GameFontNormal"};
    const auto element = el("FontString", {{"inherits", "GameFontNormal"}});
    std::vector<std::string> errors;
    EXPECT_EQ(fx::expand_known(element, templates, fonts, errors), element);
    EXPECT_TRUE(errors.empty());
    // The known set is compared exactly; the plain expansion reports the name.
    const auto other_case = el("FontString", {{"inherits", "gamefontnormal"}});
    // The name differs in case from the known one, so it goes through the normal lookup, which
    // finds nothing and adds an error. The element is still returned unchanged.
    EXPECT_EQ(fx::expand_known(other_case, templates, fonts, errors), other_case);
    EXPECT_EQ(fx::expand(element, templates, errors), element);
    // The list is not cleared between the calls, and expansion appends to it, so the messages
    // stand in call order.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "unknown template 'gamefontnormal' referenced by inherits; skipping",
                          "unknown template 'GameFontNormal' referenced by inherits; skipping"}));
}

// With one nested call per link, this chain would need 20000 stack frames at once.
TEST(UiFramexmlInherit, ALongChainExpandsWithoutRecursing) {
    constexpr int links = 20000;
    std::vector<fx::Element> chain;
    chain.reserve(links);
    for (int i = 0; i < links; ++i) {
        Attrs attrs = {{"name", "T" + std::to_string(i)}, {"level", std::to_string(i)}};
        // Each link inherits the next one, and the last has no inherits, which ends the chain
        // without an error.
        if (i + 1 < links) attrs.emplace_back("inherits", "T" + std::to_string(i + 1));
        chain.push_back(el("Frame", std::move(attrs), {el("c", {})}));
    }
    fx::TemplateMap templates;
    // Addresses are taken only after the vector is complete. Growing it afterwards could move the
    // elements and leave the map with dangling pointers.
    for (const auto& element : chain) templates.insert(std::string(*element.name()), &element);
    std::vector<std::string> errors;
    const auto merged = fx::expand(chain[0], templates, errors);
    EXPECT_TRUE(errors.empty());
    // The nearest element wins over all the templates behind it, so level is T0's "0" and not the
    // far end's "19999".
    EXPECT_EQ(merged.attr("level"), "0");
    // Children add up instead of replacing each other: one "c" from each link.
    EXPECT_EQ(merged.children.size(), static_cast<std::size_t>(links));
}

TEST(UiFramexmlInherit, TemplatesOfADocumentByName) {
    const auto document = fx::parse(
        "<Ui><Frame name=\"T\" virtual=\"true\" n=\"1\"/><Frame name=\"T\" virtual=\"true\" n=\"2\"/>"
        "<Frame name=\"t\" virtual=\"true\" n=\"3\"/><Frame name=\"F\" n=\"4\"/></Ui>");
    ASSERT_TRUE(document);
    const auto templates = document->templates();
    // Three of the four frames are virtual, but two share the name T. T and t are separate entries
    // because the map keeps letter case.
    EXPECT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates.find("T")->attr("n"), "2");  // the later of one name replaces the earlier
    EXPECT_EQ(templates.find("t")->attr("n"), "3");
    EXPECT_EQ(templates.find("F"), nullptr);          // frames are not templates
}

TEST(UiFramexmlInherit, ResolvesParentNamesAndMakesInheritsNodes) {
    struct Case {
        const char* name;
        const char* parent;
        const char* want;
    };
    // "$parent" is replaced only at the start of a name, in any letter case, and the rest is
    // appended to the parent's name. An empty parent leaves just the rest, "X". Elsewhere in the
    // name, or cut short as "$paren", it stays as written.
    const std::vector<Case> cases = {
        {"$parentButton", "MyFrame", "MyFrameButton"},
        {"$PARENT", "MyFrame", "MyFrame"},
        {"$parentX", "", "X"},
        {"Other$parent", "MyFrame", "Other$parent"},
        {"$paren", "MyFrame", "$paren"},
    };
    for (const auto& c : cases) EXPECT_EQ(fx::resolve_name(c.name, c.parent), c.want) << c.name;
    // The node carries the inherits attribute alone, with no name, children or text.
    EXPECT_EQ(fx::inherits_node("Button", "T"), el("Button", {{"inherits", "T"}}));
}

}  // namespace
