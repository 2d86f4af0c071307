// The report analysis: the gap rules over scan records and raw sources, the method texts over a
// roster of eighteen kinds, the error key and the census of the stock interface.
// The cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "quarnel_app/tools/addon_harness/analysis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "quarnel_app/tests/tools/addon_harness/child_facts.hpp"
#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::addon_harness {
namespace analysis_tests {

using report_rules::create_frame_templates;
using report_rules::inherits_values;
using report_rules::literal_assignments;

// Feeds hand-made scans, source texts and rosters to the rules of the addon report and compares
// the texts they return, which come sorted and without repeats wherever a rule reports gaps. The
// raw text rules come first: they collect literals, template names and inherits values, and the
// checks against a live script host build on them. The method tests take a scan, the set of plain
// candidates and an oracle that tells which kinds answer each method. The census test alone runs
// in a child process.
TEST(ReportAnalysis, SplitsCallsTablesAndMethodCandidates) {
    SourceScan scan;
    // Each name leaves by a different door: Bar is defined by the source itself, Baz is known to
    // the host, and Foo is left over.
    scan.calls = {"Bar", "Baz", "Foo"};
    scan.tables = {"Bar", "T1", "T2"};
    // Mine is defined as a field and Lent is a known method, so both drop out. Tested is also read
    // as a field, which suggests the source checks for it before calling, so it goes to a separate
    // set from Plain.
    scan.methods = {"Mine", "Lent", "Tested", "Plain"};
    scan.defined = {"Bar", "T2"};
    scan.fields_defined = {"Mine"};
    scan.fields_read = {"Tested", "frame"};
    const CallGaps gaps = missing_calls(scan, {"Baz", "T1"}, {"Lent"});
    EXPECT_EQ(gaps.missing_calls, Texts{"Foo"});
    EXPECT_EQ(gaps.missing_tables, Texts{});
    EXPECT_EQ(gaps.plain_candidates, NameSet{"Plain"});
    EXPECT_EQ(gaps.tested_candidates, NameSet{"Tested"});

    // With nothing known to the host, only the source's own definitions excuse a name, so Baz, T1
    // and Lent now appear while Bar, T2 and Mine still do not.
    const CallGaps bare = missing_calls(scan, {}, {});
    EXPECT_EQ(bare.missing_calls, (Texts{"Baz", "Foo"}));
    EXPECT_EQ(bare.missing_tables, Texts{"T1"});
    EXPECT_EQ(bare.plain_candidates, (NameSet{"Lent", "Plain"}));
}

TEST(ReportAnalysis, CollectsOnlyPlainLiteralAssignments) {
    using Map = std::map<std::string, Texts>;
    struct Case {
        const char* text;
        Map want;
    };
    // A literal counts only if it is the whole value, so any operator after the closing quote
    // drops it. The word must match in full: `and 1` drops the value, while `andy` is simply the
    // next name. Empty and unclosed strings, fields such as t.x and comparisons give nothing, and
    // repeated assignments to one name add up in order.
    const Case cases[] = {
        {"local tmpl = \"A\"\ntmpl = 'B'", {{"tmpl", {"A", "B"}}}},
        {"x = \"a\"; y = \"b\"", {{"x", {"a"}}, {"y", {"b"}}}},
        {"x =\n  \"a\"", {{"x", {"a"}}}},
        {"x = \"a\" .. y", {}},
        {"x = \"a\"..y", {}},
        {"x = \"a\" == y", {}},
        {"x = \"a\" ~= y", {}},
        {"x = \"a\" and 1", {}},
        {"x = \"a\" or 1", {}},
        {"x = \"a\" + 1", {}},
        {"x = \"a\" < y", {}},
        {"x = \"a\"\tandy", {{"x", {"a"}}}},
        {"x = \"\"", {}},
        {"x = \"a", {}},
        {"x = y", {}},
        {"if x == \"a\" then end", {}},
        {"if x ~= \"a\" or x <= 'b' or x >= 'c' then end", {}},
        {"t.x = \"a\"", {}},
        {"=\"a\"", {}},
        {"x = 'it\"s' y", {{"x", {"it\"s"}}}},
        {"f(x = \"a\")", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(literal_assignments(c.text), c.want) << c.text;
}

TEST(ReportAnalysis, TakesTemplatesFromTheFourthArgumentOfCreateFrame) {
    struct Case {
        const char* text;
        Texts want;
    };
    // Commas inside quotes or braces do not separate arguments, but a nested call such as
    // GetParent(x) ends the reading and gives nothing. A variable as fourth argument stands for
    // all the literals assigned to it in the text, so t gives both A and B. A list like 'T1, T2'
    // stays one text, and repeats are kept.
    const Case cases[] = {
        {"CreateFrame(\"Frame\", \"N\", UIParent, \"BackdropTemplate\")", {"BackdropTemplate"}},
        {"CreateFrame('Frame', nil, UIParent, 'T1, T2')", {"T1, T2"}},
        {"CreateFrame(\"Frame\", nil, UIParent)", {}},
        {"local t = \"A\"\nt = \"B\"\nCreateFrame(\"Button\", nil, p,  t )", {"A", "B"}},
        {"t = \"A\" .. suffix\nCreateFrame(\"Button\", nil, p, t)", {}},
        {"CreateFrame(\"Frame\", nil, GetParent(x), \"T\")", {}},
        {"CreateFrame(\"Frame\", \"a,b\", {1, 2}, 'T2', 5)", {"T2"}},
        {"CreateFrame(\"Frame\", nil, nil, \"\")", {}},
        {"CreateFrame(\"Frame\", nil, nil, \"T\"..x)", {}},
        {"local CreateFrame = CreateFrame", {}},
        {"CreateFrame(\"Frame\", nil, nil, \"A\") CreateFrame(\"Frame\", nil, nil, \"A\")", {"A", "A"}},
        {"CreateFrame(\"Frame\", nil, nil, \"open", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(create_frame_templates(c.text), c.want) << c.text;
}

// Long minified texts: each would take minutes if a rule walked the text again per occurrence.
TEST(ReportAnalysis, LongTextsFullOfOccurrencesStayCheap) {
    // Every `=` here has a name before it and no string after it, so each one must be dismissed
    // without searching the rest of the text.
    std::string chained;
    for (int i = 0; i < 300000; ++i) chained += "a=";
    EXPECT_EQ(literal_assignments(chained), (std::map<std::string, Texts>{}));

    std::string words;
    for (int i = 0; i < 100000; ++i) words += "CreateFrame ";
    const Texts names = create_frame_templates(words + "(\"F\", nil, nil, \"T\")");
    // The only argument list is at the very end, and each of the 100000 occurrences takes its
    // template from it.
    EXPECT_EQ(names.size(), 100000u);
    EXPECT_EQ(names.front(), "T");

    // Every quote closes at the next repetition's, the last at none; after the first repetition
    // the part before "x =" is `inherits='x`, no name.
    std::string repeated;
    for (int i = 0; i < 100000; ++i) repeated += "x = \" inherits='";
    const auto literals = literal_assignments(repeated);
    // The first x string runs up to the second repetition's double quote and so contains the
    // opening of an inherits value.
    EXPECT_EQ(literals.at("x"), Texts{" inherits='x = "});
    EXPECT_EQ(literals.at("inherits").size(), 99999u);
    const Texts values = inherits_values(repeated);
    // The single quote that closes one value also opens the next, so a scan that skipped past the
    // closing quote would find only about half of these.
    EXPECT_EQ(values.size(), 99999u);
    EXPECT_EQ(values.front(), "x = \" inherits=");
}

TEST(ReportAnalysis, ReadsInheritsValuesWhole) {
    struct Case {
        const char* text;
        Texts want;
    };
    // The attribute must be written exactly `inherits=` and be followed by a quote: blanks before
    // the equals sign, a capital letter or a bare word make it something else. A comma list is
    // returned as one text, and empty or unclosed values are left out.
    const Case cases[] = {
        {"<Frame inherits=\"A,B\"/>", {"A,B"}},
        {"<Frame inherits='X'/><Button inherits=\"\"/><Button inherits=\"Y\"/>", {"X", "Y"}},
        {"<Frame inherits = \"Y\"/>", {}},
        {"<Frame Inherits=\"Z\"/>", {}},
        {"<Frame inherits=\"W", {}},
        {"<Frame inherits=W/>", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(inherits_values(c.text), c.want) << c.text;
}

// A bare host that knows the template KnownTpl and the font object KnownFont.
quarnel_ui::script::UiScript host_with_known_names() {
    auto host = quarnel_ui::script::UiScript::create();
    // These are EXPECT checks because the ASSERT forms return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(host.has_value());
    auto parsed = quarnel_ui::framexml::parse("<Ui><Frame name=\"KnownTpl\" virtual=\"true\"/></Ui>");
    EXPECT_TRUE(parsed.has_value());
    (void)quarnel_ui::loader::load_in(*host, *parsed, "Interface/AddOns/Known/known.xml",
                                      [](std::string_view) { return std::nullopt; });
    // An inherits value may name a font object as well as a template, so the host gets one of
    // each.
    EXPECT_TRUE(host->run("CreateFont(\"KnownFont\")").has_value());
    EXPECT_TRUE(host->has_framexml_template("KnownTpl"));
    EXPECT_TRUE(host->has_font_object("KnownFont"));
    return std::move(*host);
}

TEST(ReportAnalysis, ReportsTemplatesAndInheritsTheHostDoesNotKnow) {
    addon_corpus::CorpusDir dir;
    // In a.lua, t resolves to a known template, while u is assigned only in b.lua: variables are
    // looked up within one file, so Elsewhere is not reported. The inherits text inside a Lua
    // string does not count either.
    dir.add("Foo", {{"a.lua",
                     "local t = \"KnownTpl\"\n"
                     "CreateFrame(\"Frame\", nil, nil, t)\n"
                     "CreateFrame(\"Frame\", nil, nil, \"Other\")\n"
                     "CreateFrame(\"Frame\", nil, nil, u)\n"
                     "CreateFrame(\"Frame\", nil, nil, \"Other\")\n"
                     "x = '<Frame inherits=\"InLua\"/>'\n"},
                    {"b.lua", "u = \"Elsewhere\"\n"},
                    {"Layout.XML",
                     "<Ui><Frame name=\"F\" inherits=\"KnownTpl\"/><Frame inherits=\"KnownFont\"/>"
                     "<Frame inherits=\"KnownTpl,Other\"/><Frame inherits=\"Nope\"/><Frame inherits=\"Nope\"/>"
                     "<Script>CreateFrame(\"Frame\", nil, nil, \"FromXml\")</Script></Ui>"}});
    // gone.xml is listed but was never written, so an unreadable file has to be passed over
    // without stopping the rest.
    const Texts files = {"Interface/AddOns/Foo/a.lua", "Interface/AddOns/Foo/b.lua", "Interface/AddOns/Foo/gone.xml",
                         "Interface/AddOns/Foo/Layout.XML"};
    auto host = host_with_known_names();
    // FromXml comes from the script inside the layout file, so CreateFrame calls are read from XML
    // too. Other is called twice and reported once.
    EXPECT_EQ(missing_templates(host, dir.root(), files), (Texts{"FromXml", "Other"}));
    // Both known names are accepted, the template and the font object. The list with one unknown
    // member is reported whole, not as Other alone. The file is found although its extension is in
    // capitals.
    EXPECT_EQ(missing_inherits(host, dir.root(), files), (Texts{"KnownTpl,Other", "Nope"}));
}

TEST(ReportAnalysis, LeavesUnresolvedTheNamesNoKindAnswers) {
    // B was asked and no kind answered, while C has no row at all; both count as unresolved.
    // Without an oracle nothing is resolved, so every candidate stays.
    const MethodOracle oracle{.roster = {"Frame"}, .rows = {{"A", {"Frame"}}, {"B", {}}}};
    EXPECT_EQ(unresolved_from({"A", "B", "C"}, oracle), (Texts{"B", "C"}));
    EXPECT_EQ(unresolved_from({"A", "B", "C"}, std::nullopt), (Texts{"A", "B", "C"}));
    EXPECT_EQ(unresolved_from({}, oracle), Texts{});
}

// The eighteen kinds of a full roster, in probe order.
Texts full_roster() {
    Texts roster(WIDGET_KINDS.begin(), WIDGET_KINDS.end());
    roster.push_back("Texture");
    roster.push_back("FontString");
    return roster;
}

// The first kinds of the roster, for building rows of a known size. The count must not exceed
// eighteen, since resize would fill up with empty names.
Texts first_kinds(size_t count) {
    Texts roster = full_roster();
    roster.resize(count);
    return roster;
}

TEST(ReportAnalysis, NamesKindsThatLackTheMethodsCalledOnThem) {
    MethodOracle oracle{.roster = full_roster()};
    // Five kinds against four shows where a list is cut: Four is printed in full, while Wide shows
    // three kinds and "+2 more".
    oracle.rows = {{"SetFoo", {"Frame", "Slider"}},
                   {"Gone", {}},
                   {"Show", full_roster()},
                   {"Wide", {"Frame", "CheckButton", "EditBox", "StatusBar", "Slider"}},
                   {"Four", {"Frame", "CheckButton", "EditBox", "StatusBar"}},
                   {"NotAsked", {"Frame"}}};
    SourceScan scan;
    // Slider has SetFoo and Button has Show, so those pairs give no text. NotAsked is missing from
    // the plain set and is skipped, while Unasked is in that set without a row and counts as a
    // method on no kind.
    scan.kind_methods = {{"Button", "SetFoo"}, {"Button", "Gone"}, {"Button", "Show"}, {"Button", "Wide"},
                         {"Button", "Four"},   {"Slider", "SetFoo"}, {"Button", "NotAsked"}, {"Button", "Unasked"}};
    scan.receiver_methods = {{"ChatBox", "SetFoo"}, {"Mystery", "SetFoo"}};
    const NameSet plain = {"Four", "Gone", "SetFoo", "Show", "Unasked", "Wide"};
    // Stands in for the host's answer: ChatBox is an EditBox and any other receiver is unknown.
    const auto kind_of = [](std::string_view name) -> std::optional<std::string> {
        if (name == "ChatBox") return "EditBox";
        return std::nullopt;
    };
    const MethodGaps gaps = report_rules::method_texts(scan, plain, oracle, kind_of);
    EXPECT_EQ(gaps.kind_methods_missing, (Texts{
                                             "Button:Four (on Frame, CheckButton, EditBox, StatusBar)",
                                             "Button:Gone (on no kind)",
                                             "Button:SetFoo (on Frame, Slider)",
                                             "Button:Unasked (on no kind)",
                                             "Button:Wide (on Frame, CheckButton, EditBox +2 more)",
                                             "EditBox:SetFoo (on Frame, Slider)",
                                         }));
    // Mystery's kind cannot be told: SetFoo is then also judged against the roster.
    EXPECT_EQ(gaps.ambiguous_methods, Texts{"SetFoo (only on Frame, Slider)"});

    // Without an oracle, each pair with a plain method counts as missing: seven from kind_methods,
    // as NotAsked is still skipped, and one from ChatBox make eight. Show and Slider's SetFoo,
    // which the oracle had excused, are among them.
    const MethodGaps blind = report_rules::method_texts(scan, plain, std::nullopt, kind_of);
    EXPECT_EQ(blind.kind_methods_missing.size(), 8u);
    EXPECT_TRUE(std::all_of(blind.kind_methods_missing.begin(), blind.kind_methods_missing.end(),
                            [](const std::string& t) { return t.ends_with(" (on no kind)"); }));
    EXPECT_EQ(blind.ambiguous_methods, Texts{});
}

TEST(ReportAnalysis, AsksTheHostForTheKindOfAGlobalReceiver) {
    auto host = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(host.has_value());
    // Naming the frame makes it a global of the host, which is how its kind can be looked up. No
    // global called Mystery exists, so its method is judged against the roster.
    ASSERT_TRUE(host->run("CreateFrame(\"EditBox\", \"ChatBox\")").has_value());
    SourceScan scan;
    scan.receiver_methods = {{"ChatBox", "SetFoo"}, {"Mystery", "SetFoo"}};
    const MethodOracle oracle{.roster = full_roster(), .rows = {{"SetFoo", {"Frame", "Slider"}}}};
    const MethodGaps gaps = method_gaps(*host, scan, {"SetFoo"}, oracle);
    EXPECT_EQ(gaps.kind_methods_missing, Texts{"EditBox:SetFoo (on Frame, Slider)"});
    EXPECT_EQ(gaps.ambiguous_methods, Texts{"SetFoo (only on Frame, Slider)"});
}

TEST(ReportAnalysis, NamesTheFewKindsThatHaveOrLackALooseMethod) {
    const Texts roster = full_roster();
    MethodOracle oracle{.roster = roster};
    // Nine and ten lie on either side of the turning point with eighteen kinds: a method on at
    // most half is described by the kinds that have it, and one on more than half by those that
    // lack it.
    oracle.rows = {{"On10", first_kinds(10)}, {"On9", first_kinds(9)},   {"On15", first_kinds(15)},
                   {"OnAll", roster},         {"OnNone", {}},            {"On1", {"Minimap"}},
                   {"Bound", {"Frame"}}};
    SourceScan scan;
    scan.loose_methods = {"On10", "On9", "On15", "OnAll", "OnNone", "On1", "NotPlain"};
    // Frame does have Bound, so this pair checks that a method tied to a kind is not judged a
    // second time as a loose one.
    scan.kind_methods = {{"Frame", "Bound"}};
    const NameSet plain = {"Bound", "On1", "On10", "On15", "On9", "OnAll", "OnNone"};
    const MethodGaps gaps =
        report_rules::method_texts(scan, plain, oracle, [](std::string_view) { return std::nullopt; });
    EXPECT_EQ(gaps.kind_methods_missing, Texts{});
    // OnAll has nothing to report and OnNone is left out too, as no kind could be named for it.
    // The nine kinds of On9 are all printed, whereas the eight that lack On10 are cut to three and
    // "+5 more". NotPlain is not in the plain set.
    EXPECT_EQ(gaps.ambiguous_methods,
              (Texts{
                  "On1 (only on Minimap)",
                  "On10 (missing on ScrollingMessageFrame, ColorSelect, SimpleHTML +5 more)",
                  "On15 (missing on Minimap, Texture, FontString)",
                  "On9 (only on Frame, Button, CheckButton, EditBox, StatusBar, Slider, ScrollFrame, Model, "
                  "PlayerModel)",
              }));
}

TEST(ReportAnalysis, NormalisesErrorsIntoComparableKeys) {
    struct Case {
        const char* message;
        const char* key;
    };
    // Keys drop what varies between addons, so the same fault compares equal. Only the first line
    // counts, source positions go, and with "error: " in the text the key starts at its last
    // occurrence. Quoted names become 'X', but an apostrophe right after a letter, as in don't,
    // opens no quote; an unclosed quote runs to the end. A number stays unless it follows a colon,
    // so 42 survives while 12:34 does not.
    const Case cases[] = {
        {"[string \"Foo\"]:12: attempt to index global 'Bar' (a nil value)",
         "attempt to index global 'X' (a nil value)"},
        {"Interface\\AddOns\\Foo\\Foo.lua:3: error: bad thing\nstack traceback:\n\t[C]: in ?", "error: bad thing"},
        {"a error: x error: y", "error: y"},
        {"don't stop, it's 42 and 42:", "don't stop, it's 42 and 42:"},
        {"unclosed 'quote here and more", "unclosed 'X'"},
        {"ends with '", "ends with 'X'"},
        {"'a''b' c", "'X''X' c"},
        {"x 'a'b'c", "x 'X'b'c"},
        {"Foo.lua:7 broke at 12:34", "broke at"},
        {"  spaced \t  out  ", "spaced out"},
        {"x:y and a:b:", "x:y and a:b:"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(normalise_error(c.message), c.key) << c.message;
}

TEST(ReportAnalysis, ReadsTheCensusAnswer) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Each line is split at its first tab, so a second one stays in the type, as in "e\tf". A
    // carriage return at the end is removed, lines without a tab are dropped, and an empty type is
    // kept.
    EXPECT_EQ(report_rules::census_pairs("a\tstring\r\nb\tfunction\nno tab\n\nc\t\nd\te\tf"),
              (Pairs{{"a", "string"}, {"b", "function"}, {"c", ""}, {"d", "e\tf"}}));
    EXPECT_EQ(report_rules::census_pairs(""), Pairs{});
}

// What the census finds, one line per fact. `surface` seats a session, which fills the
// per-process game-data caches; it runs in a forked child without an installation, so that no
// other test of this process finds those caches filled.
std::string census_facts() {
    // Facts travel back as text because a failed check inside the child would be recorded only in
    // the child's memory and be lost to the parent.
    return harness_test::child_facts("", [] {
        const auto pairs = surface();
        std::ostringstream facts;
        facts << "listed " << !pairs.empty() << "\n";
        facts << "sorted "
              << std::is_sorted(pairs.begin(), pairs.end(),
                                [](const auto& a, const auto& b) { return a.first + "\t" < b.first + "\t"; })
              << "\n";
        for (const char* name : {"CreateFrame", "_G", "GetMoney", "math", "QUARNEL_NO_SUCH_GLOBAL"}) {
            // Stays "absent" unless a pair carries the name, so a missing global shows up as a
            // readable line in the comparison.
            std::string type = "absent";
            for (const auto& [key, value] : pairs)
                if (key == name) type = value;
            facts << name << " " << type << "\n";
        }
        return facts.str();
    });
}

TEST(ReportAnalysis, CensusListsTheStockInterfacesGlobalsWithTheirTypes) {
    // The last name checks the lookup itself: a census that claimed every name would fail here.
    EXPECT_EQ(census_facts(),
              "listed 1\nsorted 1\nCreateFrame function\n_G table\nGetMoney function\nmath table\n"
              "QUARNEL_NO_SUCH_GLOBAL absent\n");
}

}  // namespace analysis_tests
}  // namespace quarnel_app::addon_harness
