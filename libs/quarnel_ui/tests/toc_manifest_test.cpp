// Tables of contents: which lines become directives, comments and file entries, and the answers
// to the addon walk's questions, with the last directive winning even when its value is unusable.
#include "quarnel_ui/toc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_ui::toc {
namespace {

using Strings = std::vector<std::string>;
using Directives = std::vector<Directive>;

// The rows fix what parse keeps and what it drops: a "##" line without a colon or with a blank key
// ends up in neither list, not even as a file entry. The mark is cut off only as the full three
// bytes, so the two-byte row comes back as an entry.
TEST(TocParse, LinesBecomeDirectivesCommentsAndFileEntries) {
    struct Case {
        const char* what;
        std::string_view text;
        Directives directives;
        Strings files;
    };
    // The literals with "\xC2\xA0" "c" are split on purpose: a hex escape takes as many hex digits
    // as follow it, so joined they would read A0c as one value.
    const Case cases[] = {
        {"byte-order mark before a directive", "\xEF\xBB\xBF## Title: A\n", {{"Title", "A"}}, {}},
        {"short file without a mark", "a", {}, {"a"}},
        {"two bytes of a mark are an entry", "\xEF\xBB", {}, {"\xEF\xBB"}},
        {"unpadded directive", "##Title:Bags", {{"Title", "Bags"}}, {}},
        {"padded on every side", "  ##   Title   :   Bags   ", {{"Title", "Bags"}}, {}},
        {"no colon", "## Title Bags\n", {}, {}},
        {"blank key", "##   : Bags\n##:x\n", {}, {}},
        {"single number sign is a comment", "# Title: Bags\n#\n", {}, {}},
        {"value keeps later colons and may be empty", "## URL: about:x:y\n## Notes:\n",
         {{"URL", "about:x:y"}, {"Notes", ""}}, {}},
        {"repeated keys all kept", "## A: 1\n## a: 2\n", {{"A", "1"}, {"a", "2"}}, {}},
        {"CR LF line ends", "## A: 1\r\nx.lua\r\n\r\n", {{"A", "1"}}, {"x.lua"}},
        {"blank last line adds nothing", "x.lua\n   \n", {}, {"x.lua"}},
        {"no final line feed", "x.lua\ny.xml", {}, {"x.lua", "y.xml"}},
        {"entries as written", "Sub\\File.lua\nsub/file.xml\n", {}, {"Sub\\File.lua", "sub/file.xml"}},
        {"Unicode white space trimmed at the ends only", "\xC2\xA0\t## A :\xE3\x80\x80 b\xC2\xA0" "c \xE2\x80\xAF\n",
         {{"A", "b\xC2\xA0" "c"}}, {}},
        {"stray carriage return mid-line stays", "a\rb\n", {}, {"a\rb"}},
        {"a lone continuation byte is no white space", "\xA0x\xA0\n", {}, {"\xA0x\xA0"}},
    };
    for (const Case& c : cases) {
        const Toc toc = Toc::parse(c.text);
        // Whole vectors are compared, so order, repeated keys and the spelling of keys count as
        // well as the values.
        EXPECT_EQ(toc.directives(), c.directives) << c.what;
        EXPECT_EQ(toc.files(), c.files) << c.what;
    }
}

// The two results are compared with each other. A carriage return left behind would show as "T\r"
// in the directive or "A.lua\r" in the entries.
TEST(TocParse, CrLfAndLfReadTheSame) {
    const Toc lf = Toc::parse("## Title: T\n# note\nA.lua\nB.xml\n");
    const Toc crlf = Toc::parse("## Title: T\r\n# note\r\nA.lua\r\nB.xml\r\n");
    EXPECT_EQ(lf.directives(), crlf.directives());
    EXPECT_EQ(lf.files(), crlf.files());
}

// Keys match as a whole, ignoring letter case: "title" finds both "Title" and "TITLE" and takes
// the later one, while the longer "Titles" and the shorter "Titl" do not match. A missing key
// gives nullopt, which keeps it apart from a directive with an empty value.
TEST(TocQuery, DirectiveIsTheLastWithTheKeyIgnoringLetterCase) {
    const Toc toc = Toc::parse("## Title: first\n## TITLE: second\n## Titles: longer\n## Secure: 1\n");
    EXPECT_EQ(toc.directive("title"), std::optional<std::string_view>("second"));
    EXPECT_EQ(toc.directive("Secure"), std::optional<std::string_view>("1"));
    EXPECT_EQ(toc.directive("Titl"), std::nullopt);
    EXPECT_EQ(toc.directive("Notes"), std::nullopt);
}

// The same text goes through list and both dependency queries, so a row also checks that its keys
// do not leak into another list. Empty pieces are dropped: "A,B  C,," gives A, B, C.
TEST(TocQuery, ListsSplitAtCommasAndBlanksInFileOrder) {
    struct Case {
        const char* what;
        std::string_view text;
        Strings saved, dependencies, optional;
    };
    // SavedVariables is matched as a whole key, which is why the per-character row stays empty.
    // The dependency keys are matched by how they begin: Dep, deps and Dependencies count, and De
    // is too short. In the tab row the inner tab stays in the name, and the one at the end goes as
    // white space around the value.
    const Case cases[] = {
        {"comma, two blanks, two trailing commas", "## SavedVariables: A,B  C,,\n", {"A", "B", "C"}, {}, {}},
        {"tabs do not cut", "## SavedVariables: A\tB, C\t\n", {"A\tB", "C"}, {}, {}},
        {"several directives follow one another, duplicates stay", "## SavedVariables: A\n## savedvariables: B, A\n",
         {"A", "B", "A"}, {}, {}},
        {"per-character key is its own list", "## SavedVariablesPerCharacter: P\n", {}, {}, {}},
        {"Dependencies then RequiredDeps", "## Dependencies: A, B\n## RequiredDeps: C\n", {}, {"A", "B", "C"}, {}},
        {"Dep and Deps count", "## Dep: A\n## deps: B\n", {}, {"A", "B"}, {}},
        {"too short for either prefix", "## De: A\n## RequiredDe: B\n## OptionalDe: C\n", {}, {}, {}},
        {"optional dependencies", "## OptionalDeps: A\n## OptionalDependencies: B C\n", {}, {}, {"A", "B", "C"}},
        {"blank value", "## Dependencies:   ,  ,\n", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const Toc toc = Toc::parse(c.text);
        EXPECT_EQ(toc.list("SavedVariables"), c.saved) << c.what;
        EXPECT_EQ(toc.dependencies(), c.dependencies) << c.what;
        EXPECT_EQ(toc.optional_dependencies(), c.optional) << c.what;
    }
    // The table only shows that this key stays out of SavedVariables; here it is asked for by its
    // own name in mixed case.
    EXPECT_EQ(Toc::parse("## SavedVariablesPerCharacter: P Q\n").list("savedvariablesPERcharacter"), (Strings{"P", "Q"}));
}

// The last directive decides even when its value cannot be used. With 11200 followed by
// 99999999999 the version is 0 and the list empty; there is no falling back to the earlier line.
TEST(TocQuery, SingleValuedDirectivesTakeOnlyTheLast) {
    struct Case {
        const char* what;
        std::string_view text;
        bool load_on_demand;
        std::uint32_t version;
        // The two version queries read one value differently. interface_version takes the leading
        // digits, so "11200a" gives 11200; interface_versions wants each comma piece to be a
        // number as a whole, so the same text gives an empty list.
        std::vector<std::uint32_t> versions;
        bool enabled;
    };
    // In the row of signed pieces the value starts with a plus, so the single version is 0. The
    // list accepts one plus and leading zeros, giving 11200 and 12, and drops "++1", "-5", the
    // empty piece and "7 8". 4294967295 is the largest 32-bit value; one more gives 0 and no list
    // entry instead of wrapping.
    const Case cases[] = {
        {"nothing declared", "x.lua\n", false, 0, {}, true},
        {"load on demand 1 then 0", "## LoadOnDemand: 1\n## LoadOnDemand: 0\n", false, 0, {}, true},
        {"load on demand 0 then 1", "## LoadOnDemand: 0\n## loadondemand: 1\n", true, 0, {}, true},
        {"true, yes and 01 are not 1", "## LoadOnDemand: true\n", false, 0, {}, true},
        {"01", "## LoadOnDemand: 01\n", false, 0, {}, true},
        {"version list", "## Interface: 11200, 11300\n", false, 11200, {11200, 11300}, true},
        {"trailing letters", "## Interface: 11200a\n", false, 11200, {}, true},
        {"signed pieces and junk", "## Interface: +11200, ++1, -5, , 7 8, 00012\n", false, 0, {11200, 12}, true},
        {"last overflows", "## Interface: 11200\n## Interface: 99999999999\n", false, 0, {}, true},
        {"largest number", "## Interface: 4294967295\n", false, 4294967295u, {4294967295u}, true},
        {"one above", "## Interface: 4294967296\n", false, 0, {}, true},
        {"no leading digit", "## Interface: v11200\n", false, 0, {}, true},
        {"Disabled", "## DefaultState: Disabled\n", false, 0, {}, false},
        {"off is not disabled", "## DefaultState: off\n", false, 0, {}, true},
        {"disabled then enabled", "## DefaultState: disabled\n## DefaultState: enabled\n", false, 0, {}, true},
    };
    for (const Case& c : cases) {
        const Toc toc = Toc::parse(c.text);
        EXPECT_EQ(toc.load_on_demand(), c.load_on_demand) << c.what;
        EXPECT_EQ(toc.interface_version(), c.version) << c.what;
        EXPECT_EQ(toc.interface_versions(), c.versions) << c.what;
        EXPECT_EQ(toc.default_state(), c.enabled) << c.what;
    }
}

// An empty prefix matches, and a text shorter than the prefix does not. In the last row the second
// bytes, 0x89 and 0xA9, differ just by the bit that separates ASCII cases, so folding that bit
// without checking for a letter would match wrongly.
TEST(TocQuery, StartsWithIgnoringAsciiCase) {
    struct Case {
        std::string_view text, prefix;
        bool expected;
    };
    const Case cases[] = {
        {"Dependencies", "dep", true}, {"DEP", "Dep", true}, {"De", "Dep", false},
        {"", "", true},                {"x", "", true},     {"\xC3\x89t\xC3\xA9", "\xC3\xA9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(starts_with_ci(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
}

}  // namespace
}  // namespace quarnel_ui::toc
