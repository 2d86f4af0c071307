// The loader's document walk over an in-memory file provider: path joining, includes of Lua and
// layout files, missing and unparsable files, include cycles, paths above the root, script files
// and inline scripts with their line numbers, templates and the load-log status.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::testing {
namespace {

using loader::LoadReport;

// Files by path; every path asked for is noted, in order.
struct Files {
    // The transparent comparator lets provider() look up a string_view without building a string.
    // Keys match exactly, letter case included.
    std::map<std::string, std::string, std::less<>> files;
    // Held by shared pointer so that the provider's copies write to the same list, and so that a
    // const Files can still record what was asked.
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();

    // The map is copied when this is called, so files added afterwards are not seen by a provider
    // already handed out; the list of asked paths stays shared. A path is noted before the lookup,
    // so misses are recorded as well as hits.
    loader::Provider provider() const {
        return [files = files, asked = asked](std::string_view path) -> std::optional<std::string> {
            asked->emplace_back(path);
            if (auto it = files.find(path); it != files.end()) return it->second;
            return std::nullopt;
        };
    }
};

// A parse failure marks the test as failed but does not stop it: the caller goes on with an empty
// document.
framexml::ParsedDocument parsed(std::string_view text) {
    auto document = framexml::parse(text);
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
    return document.value_or(framexml::ParsedDocument{});
}

std::string ui(std::string_view body) {
    return "<Ui>" + std::string(body) + "</Ui>";
}

struct WalkHost : ObjectHost {
    LoadReport load(std::string_view path, std::string_view text, const Files& files, std::string_view prefix = {}) {
        // The top document is parsed here and handed over directly, so its own path does not show
        // up in Files::asked; that list holds what the walk requested.
        return loader::load_into_under(L(), parsed(text), path, files.provider(), prefix);
    }
    // The conversion happens in Lua, so an unset global reads as "nil" and a boolean as "true". If
    // the chunk fails, its error text is returned and appears in the failed comparison.
    std::string global_text(const char* name) {
        const auto got = run(std::string("return tostring(") + name + ")");
        return got ? got->front() : got.error();
    }
};

TEST(LoaderDriverWalk, JoinRefTable) {
    struct Case {
        const char* dir;
        const char* reference;
        const char* joined;
    };
    // Each ".." removes one folder, and those left over stay in front: "a" with "../../../x" uses
    // up one and gives "../../x". A leading slash drops the document's folder, "." and doubled
    // separators vanish, backslashes become slashes, and an empty reference gives the folder
    // itself.
    for (const Case& c : {
             Case{"Interface/FrameXML", "..\\Shared\\Tmpl.xml", "Interface/Shared/Tmpl.xml"},
             Case{"a", "../../../x", "../../x"},
             Case{"Interface/FrameXML", "/Fonts.xml", "Fonts.xml"},
             Case{"Interface/FrameXML", "Sub\\Child.xml", "Interface/FrameXML/Sub/Child.xml"},
             Case{"", "Sub\\Child.xml", "Sub/Child.xml"},
             Case{"", "//x//./y\\\\z.lua", "x/y/z.lua"},
             Case{"a/b", "./c/../d.xml", "a/b/d.xml"},
             Case{"", "..\\..\\x", "../../x"},
             Case{"a", "", "a"},
         })
        EXPECT_EQ(loader::join_ref(c.dir, c.reference), c.joined) << c.dir << " + " << c.reference;
}

TEST(LoaderDriverWalk, AnEmptyDocumentGivesOnlyItsOwnWarnings) {
    WalkHost h;
    const Files files;
    auto document = parsed(ui(""));
    // Replaces whatever the parser reported with known texts, so the report can be seen to take
    // over the document's warnings unchanged and in order.
    document.warnings = {"first", "second"};
    const LoadReport report = loader::load_into(h.L(), document, "Interface/FrameXML/A.xml", files.provider());
    EXPECT_EQ(report.warnings, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(report.errors.empty());
    EXPECT_TRUE(report.missing.empty());
    EXPECT_EQ(report.status, status::Status{});
    EXPECT_EQ(report.frames_materialized, 0u);
    // With nothing to include, the provider is not consulted at all, not even for the document's
    // own path.
    EXPECT_TRUE(files.asked->empty());
}

TEST(LoaderDriverWalk, IncludesAreJoinedToTheDocumentsFolder) {
    // The second pair has an empty document path and so no folder to join to. Both pairs deduce to
    // const char* members, which the braced list needs in order to have one element type.
    for (const auto& [path, wanted] : {std::pair{"Interface/FrameXML/A.xml", "Interface/FrameXML/Sub/Child.xml"},
                                       std::pair{"", "Sub/Child.xml"}}) {
        WalkHost h;
        Files files;
        files.files[wanted] = ui("<Script>Child = 'ran'</Script>");
        const LoadReport report = h.load(path, ui("<Include file=\"Sub\\Child.xml\"/>"), files);
        // Exactly one request in the joined form: the provider sees forward slashes although the
        // reference was written with a backslash.
        EXPECT_EQ(*files.asked, std::vector<std::string>{wanted});
        EXPECT_TRUE(report.errors.empty()) << report.errors.front();
        EXPECT_EQ(h.global_text("Child"), "ran");
    }
}

TEST(LoaderDriverWalk, LuaIncludesRunWhateverTheLetterCase) {
    WalkHost h;
    Files files;
    // Starts from an unset global, giving 1; the second file then adds 10. The total 11 shows that
    // each file ran once and in document order, because more.lua on its own would fail on a nil
    // value.
    files.files["Interface/FrameXML/Code.LUA"] = "Included = (Included or 0) + 1";
    files.files["Interface/FrameXML/more.lua"] = "Included = Included + 10";
    const LoadReport report = h.load("Interface/FrameXML/A.xml",
                                     ui("<Include file=\"Code.LUA\"/><Include file=\"more.lua\"/>"), files);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(h.global_text("Included"), "11");
}

// A missing file is not an error: it goes to the missing list and to the status lines. The prefix
// "Root/" appears in the status paths, which use backslashes, but not in the missing texts, which
// quote the path as the provider was asked for it.
TEST(LoaderDriverWalk, MissingFilesAreReportedOnceEach) {
    WalkHost h;
    const Files files;
    const LoadReport report = h.load("Interface/FrameXML/A.xml",
                                     ui("<Include file=\"Gone.xml\"/><Include file=\"Gone.lua\"/>"
                                        "<Script file=\"Handlers.lua\"/>"),
                                     files, "Root/");
    EXPECT_EQ(report.missing,
              (std::vector<std::string>{
                  "<Include file=\"Gone.xml\">: no provider hit for \"Interface/FrameXML/Gone.xml\"; the whole "
                  "document it names is missing",
                  "<Include file=\"Gone.lua\">: no provider hit for \"Interface/FrameXML/Gone.lua\"; the whole "
                  "document it names is missing",
                  "<Script file=\"Handlers.lua\">: no provider hit for \"Interface/FrameXML/Handlers.lua\"; every "
                  "handler in it is missing"}));
    EXPECT_TRUE(report.errors.empty());
    // The flag passed to status::missing is true for the two Lua files and false for the XML file,
    // whichever element named them.
    EXPECT_EQ(report.status.lines, (std::vector<std::string>{status::missing("Root\\Interface\\FrameXML\\Gone.xml", false),
                                                             status::missing("Root\\Interface\\FrameXML\\Gone.lua", true),
                                                             status::missing("Root\\Interface\\FrameXML\\Handlers.lua", true)}));
    EXPECT_EQ(report.status.level, status::file_failure_level);
}

TEST(LoaderDriverWalk, AnUnparsableIncludeIsOneLineAndTheWalkGoesOn) {
    WalkHost h;
    Files files;
    // The Frame is left open when Ui closes, so the file is found but cannot be parsed. That
    // counts as an error, unlike a file that is not found.
    files.files["Interface/FrameXML/Broken.xml"] = "<Ui><Frame></Ui>";
    const LoadReport report = h.load("Interface/FrameXML/A.xml",
                                     ui("<Include file=\"Broken.xml\"/><Script>After = true</Script>"), files);
    ASSERT_EQ(report.errors.size(), 1u);
    // Just the loader's own prefix is compared; the parser's detail after the colon is left free.
    EXPECT_TRUE(report.errors[0].starts_with("<Include file=\"Broken.xml\">: malformed FrameXML document: "))
        << report.errors[0];
    EXPECT_EQ(report.status.lines, std::vector<std::string>{status::unparsed("Interface\\FrameXML\\Broken.xml")});
    EXPECT_EQ(report.status.level, status::file_failure_level);
    // The script stands after the broken include, so a set global proves that the walk carried on
    // with the next item.
    EXPECT_EQ(h.global_text("After"), "true");
}

TEST(LoaderDriverWalk, IncludeCyclesAreRefusedWithOneError) {
    WalkHost h;
    Files files;
    files.files["Interface/FrameXML/A.xml"] = ui("<Script>Visits = (Visits or 0) + 1</Script><Include file=\"B.xml\"/>");
    // B refers back to A in another letter case and then to itself. The paths of documents still
    // being loaded are compared ignoring case; under an exact comparison a.XML would be requested
    // from the provider instead of being refused.
    files.files["Interface/FrameXML/B.xml"] = ui("<Include file=\"a.XML\"/><Include file=\"B.xml\"/>");
    const LoadReport report = h.load("Interface/FrameXML/A.xml", files.files["Interface/FrameXML/A.xml"], files);
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{
                  "<Include file=\"a.XML\">: \"Interface/FrameXML/a.XML\" is already being loaded; a document cannot "
                  "include itself",
                  "<Include file=\"B.xml\">: \"Interface/FrameXML/B.xml\" is already being loaded; a document cannot "
                  "include itself"}));
    // The refused includes do not reach the provider: B.xml is asked for once, by A, and neither
    // a.XML nor the second B.xml appears.
    EXPECT_EQ(*files.asked, std::vector<std::string>{"Interface/FrameXML/B.xml"});
    EXPECT_EQ(h.global_text("Visits"), "1");
}

TEST(LoaderDriverWalk, EndlessChainsOfDistinctFilesStop) {
    // Every folder holds a document that includes the same name one folder deeper.
    WalkHost h;
    // Behind a shared pointer, so that copies of the provider count into the same number.
    auto asked = std::make_shared<int>(0);
    const loader::Provider deeper = [asked](std::string_view) -> std::optional<std::string> {
        ++*asked;
        // The requested paths run x.xml, d/x.xml, d/d/x.xml and so on. No path repeats, so the
        // cycle check cannot end the chain and the depth limit has to.
        return ui("<Include file=\"d\\x.xml\"/>");
    };
    const LoadReport report = loader::load_into(h.L(), parsed(ui("<Include file=\"x.xml\"/>")), "", deeper);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_TRUE(report.errors[0].ends_with(": includes nest deeper than 64 documents")) << report.errors[0];
    // The limit bounds the requests too: the provider answers 64 times and the walk then ends with
    // a single error, not one for each level.
    EXPECT_EQ(*asked, 64);
}

TEST(LoaderDriverWalk, PathsAboveTheRootAreNeverAsked) {
    WalkHost h;
    Files files;
    // Both files exist in the map under exactly these paths, so the scripts would run if the
    // provider were asked. From Interface/FrameXML, three steps up use both folders and leave one
    // ".." over.
    files.files["../x.xml"] = ui("<Script>Escaped = true</Script>");
    files.files["../x.lua"] = "Escaped = true";
    const LoadReport report = h.load("Interface/FrameXML/A.xml",
                                     ui("<Include file=\"..\\..\\..\\x.xml\"/><Script file=\"../../../x.lua\"/>"), files);
    EXPECT_TRUE(files.asked->empty());
    // The refusal is reported like an ordinary missing file, with the same wording and one status
    // line for each reference, and not as an error.
    ASSERT_EQ(report.missing.size(), 2u);
    EXPECT_EQ(report.missing[0],
              "<Include file=\"..\\..\\..\\x.xml\">: no provider hit for \"../x.xml\"; the whole document it names is "
              "missing");
    EXPECT_EQ(report.status.lines.size(), 2u);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(h.global_text("Escaped"), "nil");
}

TEST(LoaderDriverWalk, ScriptFilesLoseTheirByteOrderMarkAndHashLine) {
    WalkHost h;
    Files files;
    files.files["Interface/AddOns/Kit/Kit.lua"] = "\xEF\xBB\xBF#!/usr/bin/lua\nKitLoaded = true\nerror('boom')\n";
    const LoadReport report = h.load("Interface/AddOns/Kit/Kit.xml", ui("<Script file=\"Kit.lua\"/>"), files);
    EXPECT_EQ(h.global_text("KitLoaded"), "true");
    EXPECT_EQ(report.errors,
              std::vector<std::string>{"<Script file=\"Kit.lua\">: Interface\\AddOns\\Kit\\Kit.lua:3: boom"});
    EXPECT_TRUE(report.missing.empty());
}

TEST(LoaderDriverWalk, IncludedLuaErrorsNameTheFileAndLine) {
    WalkHost h;
    Files files;
    files.files["Interface/FrameXML/Bad.lua"] = "local x = 1\nnil_call()\n";
    files.files["Interface/FrameXML/Syntax.lua"] = "if then";
    const LoadReport report = h.load("Interface/FrameXML/A.xml",
                                     ui("<Include file=\"Bad.lua\"/><Include file=\"Syntax.lua\"/>"), files);
    ASSERT_EQ(report.errors.size(), 2u);
    // Everything after the line number is Lua's own wording, so just the part before it is
    // compared.
    EXPECT_TRUE(report.errors[0].starts_with("<Include file=\"Bad.lua\">: Interface\\FrameXML\\Bad.lua:2: "))
        << report.errors[0];
    EXPECT_TRUE(report.errors[1].starts_with("<Include file=\"Syntax.lua\">: Interface\\FrameXML\\Syntax.lua:1: "))
        << report.errors[1];
}

TEST(LoaderDriverWalk, InlineScriptsKeepTheDocumentsLineNumbers) {
    WalkHost h;
    const Files files;
    std::string text = "<Ui>";
    for (int i = 0; i < 38; ++i) text += "\n";
    text += "<Script>\n error('late')\n</Script>";  // the script text starts on line 39, its error on line 40
    text += "<Script>Ok = true</Script></Ui>";
    const LoadReport report = h.load("Interface/FrameXML/A.xml", text, files);
    // Lua shows an inline chunk as [string "..."], while the chunks of script files show a plain
    // path, so the two kinds can be told apart in a report.
    EXPECT_EQ(report.errors,
              std::vector<std::string>{"inline <Script>: [string \"Interface\\FrameXML\\A.xml:<Scripts>\"]:40: late"});
    EXPECT_EQ(h.global_text("Ok"), "true");
}

TEST(LoaderDriverWalk, IncludedFilesCloseIntoTheStatusWithTheirBanner) {
    for (const int debug : {0, 1}) {
        WalkHost h;
        h.model()->framexml_debug = debug;
        Files files;
        files.files["Interface/FrameXML/Quiet.xml"] = ui("");
        files.files["Interface/FrameXML/Loud.xml"] = ui("<Include file=\"Nope.xml\"/>");
        const LoadReport report = h.load("Interface/FrameXML/A.xml",
                                         ui("<Include file=\"Quiet.xml\"/><Include file=\"Loud.xml\"/>"), files);
        std::vector<std::string> lines;
        if (debug > 0) lines.push_back(status::file_banner("Interface\\FrameXML\\Quiet.xml"));
        lines.push_back(status::file_banner("Interface\\FrameXML\\Loud.xml"));
        lines.push_back(status::missing("Interface\\FrameXML\\Nope.xml", false));
        EXPECT_EQ(report.status.lines, lines) << "debug " << debug;
        EXPECT_EQ(report.status.level, status::file_failure_level);
        ASSERT_EQ(report.missing.size(), 1u);
        EXPECT_NE(report.missing[0].find("\"Interface/FrameXML/Nope.xml\""), std::string::npos);
    }
}

TEST(LoaderDriverWalk, IncludedDocumentWarningsJoinTheReport) {
    WalkHost h;
    Files files;
    // An Include without a file and a virtual Frame without a name each draw one parser warning,
    // yet neither stops the document from parsing.
    files.files["Interface/FrameXML/Sub.xml"] = ui("<Include/><Frame virtual=\"true\"/>");
    // Parsing the same text separately supplies the expected warnings, so the test does not depend
    // on their wording.
    const auto sub = framexml::parse(files.files["Interface/FrameXML/Sub.xml"]);
    ASSERT_TRUE(sub.has_value());
    const LoadReport report = h.load("Interface/FrameXML/A.xml", ui("<Include file=\"Sub.xml\"/>"), files);
    // Guards the comparison after it: two empty lists would also be equal and would prove nothing.
    ASSERT_EQ(sub->warnings.size(), 2u);
    EXPECT_EQ(report.warnings, sub->warnings);
}

// The second Panel replaces the first as a whole and is not merged with it: one Size child
// remains, with x 2. The unnamed virtual Button has no key to be kept under, so the map holds one
// entry, and no template is built as a frame.
TEST(LoaderDriverWalk, TemplatesAreKeptByNameTheLaterWinning) {
    WalkHost h;
    const Files files;
    const LoadReport report = h.load("", ui("<Frame name=\"Panel\" virtual=\"true\"><Size x=\"1\" y=\"1\"/></Frame>"
                                            "<Frame name=\"Panel\" virtual=\"true\"><Size x=\"2\" y=\"2\"/></Frame>"
                                            "<Button virtual=\"true\"/>"),
                                     files);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.frames_materialized, 0u);
    const model::ModelRef model = model::borrow(h.L());
    ASSERT_EQ(model->template_elements.size(), 1u);
    const framexml::Element& kept = model->template_elements.at("Panel");
    ASSERT_EQ(kept.children.size(), 1u);
    EXPECT_EQ(kept.children[0].attr("x"), "2");
    EXPECT_TRUE(model->templates.contains("Panel"));
    // The lookup ignores letter case and answers with the name as it was registered.
    EXPECT_EQ(object::find_template(h.L(), "PANEL"), "Panel");
}

TEST(LoaderDriverWalk, WarnOnceDropsRepeatedKeys) {
    WalkHost h;
    // The provider can stay empty because no file is loaded here; the last argument is the prefix
    // that status_path puts in front.
    loader::Loader l(h.L(), {}, {}, "Interface/AddOns/");
    l.warn_once("k", "first");
    // The key decides, not the text: "again" is dropped although its wording is new, because "k"
    // has already warned.
    l.warn_once("k", "again");
    l.warn_once("other", "second");
    EXPECT_EQ(l.report.warnings, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(l.status_path("Kit/Kit.xml"), "Interface\\AddOns\\Kit\\Kit.xml");
}

TEST(LoaderDriverWalk, ChunkNamesOfLuaFiles) {
    WalkHost h;
    ASSERT_TRUE(loader::Loader::run(h.L(), "Where = debug and 1 or 0", "Interface/FrameXML/UIParent.lua").has_value());
    const auto failed = loader::Loader::run(h.L(), "error('x')", "Interface/FrameXML/UIParent.lua");
    ASSERT_FALSE(failed.has_value());
    // Lua puts the chunk name and line in front of an error text, so the message shows how the
    // path became the chunk name, with backslashes for slashes.
    EXPECT_EQ(failed.error().message, "Interface\\FrameXML\\UIParent.lua:1: x");
    // Precompiled chunks are refused.
    EXPECT_FALSE(loader::Loader::run(h.L(), "\x1bLua", "x.lua").has_value());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
