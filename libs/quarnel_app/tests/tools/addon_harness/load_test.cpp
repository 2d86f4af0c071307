// Loading corpus addons into a host: every file tried, each problem one line, missing files sorted
// by where they lie, and corpus dependencies loaded first, once each.
#include <gtest/gtest.h>

#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/toc.hpp"

namespace tools_addon_harness_load_test_file {

namespace {

namespace harness = quarnel_app::addon_harness;
using addon_corpus::CorpusDir;
using harness::Texts;
using quarnel_ui::script::UiScript;
using quarnel_ui::toc::Toc;

// A new host per test starts without the globals of an earlier one, so ORDER and the like are nil
// until a file sets them.
UiScript fresh_host() {
    auto host = UiScript::create();
    EXPECT_TRUE(host.has_value());
    return std::move(*host);
}

// The name is pasted into the Lua source, so a whole expression works as well as a global. Through
// tostring an unset global reads as "nil", and a failed evaluation comes back as its message,
// which then shows in the failed comparison.
std::string global_text(UiScript& host, const char* name) {
    const auto value = host.eval_string(std::string("tostring(") + name + ")");
    return value ? *value : "error: " + value.error().message;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

TEST(AddonLoad, RunsFilesInManifestOrderAndSortsWhatIsMissing) {
    CorpusDir dir;
    // Only A.lua allows for an unset ORDER; the other scripts would raise if they ran before it.
    // The script b.lua is not in the manifest and runs when B.xml is loaded, which puts its letter
    // between A and C.
    dir.add("Foo", {{"A.lua", "ORDER = (ORDER or '') .. 'A'"},
                    {"B.xml", R"(<Ui><Script file="b.lua"/><Include file="..\Other\Gone.xml"/></Ui>)"},
                    {"b.lua", "ORDER = ORDER .. 'b'"},
                    {"C.lua", "ORDER = ORDER .. 'C'"}});
    dir.add("Other", {});
    UiScript host = fresh_host();
    const Toc toc = Toc::parse("A.lua\nMissing.lua\n..\\Other\\x.lua\nB.xml\nsub\\Gone.xml\nC.lua\n");
    const harness::FileLoad load = harness::load_addon_files(host, dir.root(), "Foo", toc);

    EXPECT_EQ(global_text(host, "ORDER"), "AbC");
    // B.xml itself is found, so the problem is reported under its name, followed by the reference
    // as written and the path it resolved to.
    const std::string include_miss =
        "B.xml: <Include file=\"..\\Other\\Gone.xml\">: no provider hit for \"Interface/AddOns/Other/Gone.xml\"; "
        "the whole document it names is missing";
    // The errors follow the manifest, and its entries keep their written form, backslashes
    // included.
    EXPECT_EQ(load.errors, (Texts{"Missing.lua: not found", "..\\Other\\x.lua: not found", include_miss,
                                  "sub\\Gone.xml: not found"}));
    // The resolved path decides the list. An entry in the addon's own folder is kept as written,
    // while "..\Other\x.lua" is listed by its resolved path. A miss inside a layout carries its
    // whole error line.
    EXPECT_EQ(load.absent.own, (Texts{"Missing.lua", "sub\\Gone.xml"}));
    EXPECT_EQ(load.absent.elsewhere, (Texts{"Interface/AddOns/Other/x.lua", include_miss}));
    // Missing files are reported but do not fail the load.
    EXPECT_FALSE(load.failed);
}

TEST(AddonLoad, AMissingReferenceInsideTheAddonIsItsOwn) {
    CorpusDir dir;
    dir.add("Foo", {{"A.xml", R"(<Ui><Include file="Gone.xml"/><Script file="gone.lua"/></Ui>)"}});
    UiScript host = fresh_host();
    const harness::FileLoad load = harness::load_addon_files(host, dir.root(), "Foo", Toc::parse("A.xml\n"));
    // Both references resolve inside Foo, so the same two lines serve as errors and as the addon's
    // own missing files. The ending differs by element: a lost Include costs a document, a lost
    // Script its handlers.
    const Texts expected = {
        "A.xml: <Include file=\"Gone.xml\">: no provider hit for \"Interface/AddOns/Foo/Gone.xml\"; the whole "
        "document it names is missing",
        "A.xml: <Script file=\"gone.lua\">: no provider hit for \"Interface/AddOns/Foo/gone.lua\"; every handler in "
        "it is missing"};
    EXPECT_EQ(load.errors, expected);
    EXPECT_EQ(load.absent.own, expected);
    EXPECT_TRUE(load.absent.elsewhere.empty());
    EXPECT_FALSE(load.failed);
}

TEST(AddonLoad, LayoutWarningsAreTheHostsWarningsNotErrors) {
    CorpusDir dir;
    dir.add("Foo", {{"A.xml", R"(<Ui><Frame name="HarnessChild" parent="NoSuchParent"/></Ui>)"}});
    UiScript host = fresh_host();
    const harness::FileLoad load = harness::load_addon_files(host, dir.root(), "Foo", Toc::parse("A.xml\n"));
    // Comparing with a default FileLoad covers the errors, both lists of missing files and the
    // failed flag in one step.
    EXPECT_EQ(load, harness::FileLoad{});
    Texts warnings;
    // The warning has to be read from the host, as the result of the load does not mention it.
    for (const auto& d : host.diagnostics())
        if (d.kind == quarnel_ui::script::diagnostics::DiagnosticKind::Warning) warnings.push_back(d.text);
    EXPECT_EQ(warnings, (Texts{"A.xml: Couldn't find frame parent: NoSuchParent"}));
}

// The bad file stands first in the manifest, so GOOD can be set only if loading goes on after the
// failure.
TEST(AddonLoad, AFailingFileFailsTheLoadAndTheRestStillRuns) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        std::vector<std::string_view> error_parts;  // of the first error line
    };
    // Errors are matched by parts because the full wording comes from Lua or the parser. The Lua
    // cases also expect the chunk name, written with backslashes, and the runtime error adds the
    // line number after it.
    const std::vector<Case> cases = {
        {"a Lua syntax error", "Bad.lua", "x = = 1", {"Bad.lua: ", "Interface\\AddOns\\Foo\\Bad.lua"}},
        {"a Lua runtime error", "Bad.lua", "error('boom')", {"Bad.lua: ", "Interface\\AddOns\\Foo\\Bad.lua:1:", "boom"}},
        {"a layout file that is not well-formed", "Bad.xml", "<Ui><Frame></Ui>", {"Bad.xml: malformed FrameXML document"}},
        {"a layout script that raises", "Bad.xml", "<Ui><Script>error('inline boom')</Script></Ui>",
         {"Bad.xml: ", "inline boom"}},
    };
    for (const Case& c : cases) {
        CorpusDir dir;
        dir.add("Foo", {{c.file, c.text}, {"Good.lua", "GOOD = 'ran'"}});
        UiScript host = fresh_host();
        const auto load =
            harness::load_addon_files(host, dir.root(), "Foo", Toc::parse(std::string(c.file) + "\nGood.lua\n"));
        EXPECT_TRUE(load.failed) << c.what;
        // The first error is indexed below, so an empty list must end the test here.
        ASSERT_FALSE(load.errors.empty()) << c.what;
        for (std::string_view part : c.error_parts) EXPECT_TRUE(contains(load.errors[0], part)) << c.what << ": " << load.errors[0];
        // A file that exists but fails is not a missing one.
        EXPECT_TRUE(load.absent.own.empty() && load.absent.elsewhere.empty()) << c.what;
        EXPECT_EQ(global_text(host, "GOOD"), "ran") << c.what;
    }
}

// A host that notes every ADDON_LOADED it hears, before any addon runs.
UiScript listening_host() {
    UiScript host = fresh_host();
    // The listener must be in place before the first addon loads, since an event fired earlier
    // would not be noted. HEARD starts as an empty string, so a host that heard nothing gives ""
    // and not "nil".
    EXPECT_TRUE(host.run("HEARD = '' local f = CreateFrame('Frame') f:RegisterEvent('ADDON_LOADED') "
                         "f:SetScript('OnEvent', function() HEARD = HEARD .. arg1 .. ';' end)"));
    return host;
}

Texts dep_names(const std::vector<harness::LoadedDep>& loaded) {
    Texts names;
    for (const auto& dep : loaded) names.push_back(dep.name);
    return names;
}

// With nothing visited, B is reached first and asks for A, its optional dependency. A asks for B,
// which is already marked, and then for C. So C loads, then A, then B, giving "CAB". An addon has
// to be marked before its own dependencies are followed, or A and B would call for each other
// without end. With A marked from the start, that step falls away and "CB" remains.
TEST(AddonLoad, DependenciesLoadDepthFirstAndOnce) {
    struct Case {
        const char* what;
        harness::NameSet visited;
        Texts loaded;
        const char* heard;
        const char* order;
    };
    // A requires B and C; B optionally requires A and requires C; C requires D, which is not in the
    // corpus, and E, whose manifest cannot be read.
    const std::vector<Case> cases = {
        {"the dependent already visited", {"a"}, {"C", "B"}, "C;B;", "CB"},
        {"nothing visited: the dependent loads as its dependency's dependency", {}, {"C", "A", "B"}, "C;A;B;", "CAB"},
        {"everything visited", {"a", "b", "c"}, {}, "", "nil"},
    };
    for (const Case& c : cases) {
        CorpusDir dir;
        dir.add("A", {{"A.toc", "## Dependencies: B, C\nA.lua\n"}, {"A.lua", "ORDER = (ORDER or '') .. 'A'"}});
        dir.add("B", {{"B.toc", "## OptionalDeps: A\n## Dependencies: C\nB.lua\n"},
                      {"B.lua", "ORDER = (ORDER or '') .. 'B'"}});
        dir.add("C", {{"C.toc", "## RequiredDeps: D, E\nC.lua\n"}, {"C.lua", "ORDER = (ORDER or '') .. 'C'"}});
        dir.add("E", {{"E.toc/inside", ""}});
        const harness::Corpus corpus = harness::corpus(dir.root());
        // E stays in the corpus although its manifest cannot be read, so it can be looked up and
        // visited, but it never appears among the loaded ones.
        ASSERT_EQ(corpus.names, (Texts{"A", "B", "C", "E"}));

        UiScript host = listening_host();
        // The call adds to this set, so it works on a copy and the table of cases stays as it is.
        harness::NameSet visited = c.visited;
        std::vector<harness::LoadedDep> loaded;
        // The manifest passed in is that of A, but the call loads just what it depends on. A
        // itself runs only where B brings it in.
        harness::load_dependencies(host, dir.root(), Toc::parse("## Dependencies: B, C\nA.lua\n"), corpus.lower_names,
                                   visited, loaded);
        EXPECT_EQ(dep_names(loaded), c.loaded) << c.what;
        EXPECT_EQ(global_text(host, "HEARD"), c.heard) << c.what;
        EXPECT_EQ(global_text(host, "ORDER"), c.order) << c.what;
        // The unreadable E is visited all the same; D lies outside the corpus.
        if (!c.loaded.empty()) {
            // The check is skipped where everything was visited beforehand, because C is then not
            // entered and E is not reached. The names in the set are in lower case.
            EXPECT_EQ(visited, (harness::NameSet{"a", "b", "c", "e"})) << c.what;
        }
        for (const auto& dep : loaded) EXPECT_EQ(dep.files, harness::FileLoad{}) << c.what << ": " << dep.name;
    }
}

TEST(AddonLoad, ADependencyIsMatchedIgnoringCaseAndKeepsItsWrittenName) {
    CorpusDir dir;
    // Three spellings meet here: the folder B, the manifest b.TOC and the dependency written as
    // "b".
    dir.add("B", {{"b.TOC", "B.lua\nGone.lua\n"}, {"B.lua", "B_RAN = 'yes'"}});
    const harness::Corpus corpus = harness::corpus(dir.root());
    UiScript host = listening_host();
    // The host is told of the corpus first, so that it can answer IsAddOnLoaded at the end.
    host.register_addons(corpus.infos, dir.root(), std::nullopt, std::nullopt);
    harness::NameSet visited = {"a"};
    std::vector<harness::LoadedDep> loaded;
    harness::load_dependencies(host, dir.root(), Toc::parse("## Dependencies: b\n"), corpus.lower_names, visited, loaded);

    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, "b");
    // The missing file is recorded with the dependency it belongs to, and neither stops B.lua nor
    // holds back the event.
    EXPECT_EQ(loaded[0].files.errors, (Texts{"Gone.lua: not found"}));
    EXPECT_EQ(loaded[0].files.absent.own, (Texts{"Gone.lua"}));
    // The event carries the name as the dependent wrote it, while the query below uses the
    // folder's spelling and still finds the addon loaded.
    EXPECT_EQ(global_text(host, "HEARD"), "b;");
    EXPECT_EQ(global_text(host, "B_RAN"), "yes");
    EXPECT_EQ(global_text(host, "IsAddOnLoaded('B') and 'loaded' or 'not'"), "loaded");
}

TEST(AddonLoad, ADependencyBothOptionalAndRequiredLoadsOnceAtItsOptionalPlace) {
    CorpusDir dir;
    for (const char* name : {"B", "C"})
        dir.add(name, {{std::string(name) + ".toc", std::string(name) + ".lua\n"},
                       {std::string(name) + ".lua", std::string("ORDER = (ORDER or '') .. '") + name + "'"}});
    const harness::Corpus corpus = harness::corpus(dir.root());
    UiScript host = listening_host();
    harness::NameSet visited;
    std::vector<harness::LoadedDep> loaded;
    // The optional line is written last but is followed first, so C loads before B. When the
    // required line comes to C, it is already visited and is skipped, which leaves one run and one
    // event for it.
    harness::load_dependencies(host, dir.root(), Toc::parse("## Dependencies: B, C\n## OptionalDeps: C\n"),
                               corpus.lower_names, visited, loaded);
    EXPECT_EQ(dep_names(loaded), (Texts{"C", "B"}));
    EXPECT_EQ(global_text(host, "ORDER"), "CB");
    EXPECT_EQ(global_text(host, "HEARD"), "C;B;");
}

}  // namespace
}  // namespace tools_addon_harness_load_test_file
