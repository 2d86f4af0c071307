// Frame creation by the loader: kinds, parents and "$parent" names, CreateFrame failures, the
// creation trace, the names of a frame, display texts, region expansion, and templates applied
// to frames made at run time.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::testing {
namespace {

using loader::LoadReport;

// A body that does not parse marks the test as failed and yields an empty document, so the caller
// goes on to its own checks instead of reading a value that is not there.
framexml::ParsedDocument document_of(std::string_view body) {
    auto document = framexml::parse("<Ui>" + std::string(body) + "</Ui>");
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
    return document.value_or(framexml::ParsedDocument{});
}

// The Lua state and its model belong to the host, not to a load, so globals, frames and templates
// left by one load are there for the next load or for a Loader built later. Each load returns a
// report of its own.
struct CreateHost : ObjectHost {
    LoadReport load(std::string_view body) {
        // The callback gives nullopt for any path, so a body has to carry all it needs inline.
        return loader::load_into(L(), document_of(body), "Interface/FrameXML/T.xml",
                                 [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    }
    // Gives the first result as text, so a missing global reads as "nil". A Lua failure comes back
    // as "error: ..." and cannot pass for a nil: calling a method on a frame that was never made
    // does not compare equal to "nil".
    std::string eval(std::string_view expression) {
        const auto got = run("return " + std::string(expression));
        return got ? (got->empty() ? "" : got->front()) : "error: " + got.error();
    }
    // Unlike the call tests' global(), this does not treat nil apart, so use it for globals that
    // are known to exist.
    loader::LuaRef global_ref(const char* name) {
        lua_getglobal(L(), name);
        return loader::LuaRef::pop(L());
    }
};

// "Top" is a naming prefix, not a frame: "$parentBar" becomes "TopBar", yet the frame has no
// parent. The unnamed Button counts among the two frames made.
TEST(LoaderCreateFrames, TopLevelNamesResolveAgainstTop) {
    CreateHost h;
    const LoadReport report = h.load("<Frame name=\"$parentBar\"/><Button/>");
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.frames_materialized, 2u);
    EXPECT_EQ(h.eval("TopBar:GetName()"), "TopBar");
    EXPECT_EQ(h.eval("TopBar:GetParent()"), "nil");
}

// An empty name is a name: the frame's children put it, empty, in place of "$parent".
TEST(LoaderCreateFrames, AnEmptyNameStandsForParentInItsChildren) {
    CreateHost h;
    const LoadReport report = h.load("<Frame name=\"Outer\"><Frames><Frame name=\"\">"
                                     "<Frames><Frame name=\"$parentInner\"/></Frames></Frame></Frames></Frame>");
    EXPECT_TRUE(report.errors.empty());
    // "$parentInner" becomes "" + "Inner". Had the empty name been taken for a missing one, the
    // search would have gone up to Outer and made OuterInner, which the next check rules out.
    EXPECT_EQ(h.eval("Inner and Inner:GetName()"), "Inner");
    EXPECT_EQ(h.eval("OuterInner"), "nil");
}

TEST(LoaderCreateFrames, ParentsNamedByAttribute) {
    CreateHost h;
    // Two of the candidates must be refused: NotAFrame is a string, and Fake is a table with a
    // plain number in slot 0, where a real frame keeps its identity.
    ASSERT_TRUE(h.run("UIParent = CreateFrame('Frame', 'UIParent') "
                      "Anon = CreateFrame('Frame', nil, UIParent) "
                      "NotAFrame = 'text' Fake = { [0] = 1 }")
                    .has_value());
    const LoadReport report = h.load("<Frame name=\"$parentKid\" parent=\"Anon\"/>"
                                     "<Frame name=\"$parentChild\" parent=\"UIParent\"/>"
                                     "<Frame name=\"$parentLost\" parent=\"NotAFrame\"/>"
                                     "<Frame name=\"$parentFaked\" parent=\"Fake\"/>"
                                     "<Frame name=\"$parentAlone\" parent=\"\"/>");
    // The empty parent attribute is missing from this list: it is no failed lookup and gives no
    // warning.
    EXPECT_EQ(report.warnings, (std::vector<std::string>{"Couldn't find frame parent: NotAFrame",
                                                         "Couldn't find frame parent: Fake"}));
    EXPECT_TRUE(report.errors.empty());
    // An unnamed parent lends its nearest named ancestor's name.
    EXPECT_EQ(h.eval("UIParentKid:GetParent() == Anon"), "true");
    EXPECT_EQ(h.eval("UIParentChild:GetParent() == UIParent"), "true");
    // A refused parent does not cost the frame: it is still made, without a parent and with the
    // "Top" prefix. If it had not been made, eval would give an error text here instead of "nil".
    EXPECT_EQ(h.eval("TopLost:GetParent()"), "nil");
    EXPECT_EQ(h.eval("TopFaked:GetParent()"), "nil");
    EXPECT_EQ(h.eval("TopAlone ~= nil"), "true");
}

// Inner has a valid kind but goes with its unknown parent. It is not moved up to the top level,
// and the skip is a warning, not an error.
TEST(LoaderCreateFrames, UnknownKindsSkipTheElementWithItsChildren) {
    CreateHost h;
    const LoadReport report = h.load("<Framez name=\"Odd\"><Frames><Frame name=\"Inner\"/></Frames></Framez>");
    EXPECT_EQ(report.warnings, std::vector<std::string>{"Unknown frame type: Framez"});
    EXPECT_EQ(report.frames_materialized, 0u);
    EXPECT_EQ(h.eval("Odd"), "nil");
    EXPECT_EQ(h.eval("Inner"), "nil");
}

TEST(LoaderCreateFrames, CreateFrameFailuresAreErrors) {
    CreateHost h;
    ASSERT_TRUE(h.run("RealCreateFrame = CreateFrame "
                      "CreateFrame = function(kind, name) if name == 'Bad' then error('refused', 0) end "
                      "if name == 'Odd' then return 42 end return RealCreateFrame(kind, name) end")
                    .has_value());
    LoadReport report = h.load("<Frame name=\"Bad\"/><Button name=\"Odd\"/><Frame name=\"Good\"/>");
    // The two failures are worded apart: a raised error keeps its own message, while a call that
    // returned something else than a table is told by the type of that value.
    EXPECT_EQ(report.errors, (std::vector<std::string>{
                                 "CreateFrame(<Frame> name=\"Bad\"): refused",
                                 "CreateFrame(<Button> name=\"Odd\"): expected a frame table back, got a number value"}));
    // Good comes last in the document, so a count of one shows that the load went on after both
    // failures.
    EXPECT_EQ(report.frames_materialized, 1u);

    // The loader finds CreateFrame through the Lua global during the load, so changing the global
    // between loads is enough to change the outcome.
    ASSERT_TRUE(h.run("CreateFrame = nil").has_value());
    report = h.load("<Frame/>");
    EXPECT_EQ(report.errors,
              std::vector<std::string>{"CreateFrame global missing: the global is a nil value, not a function"});
    EXPECT_EQ(report.frames_materialized, 0u);

    // A read of the global that raises is the global's failure, not the call's.
    ASSERT_TRUE(h.run("setmetatable(_G, { __index = function(t, k) if k == 'CreateFrame' then error('unreadable', 0) "
                      "end end })")
                    .has_value());
    // The raising handler is reached because CreateFrame was set to nil above: __index runs just
    // for keys that are absent from the table.
    report = h.load("<Frame name=\"Later\"/>");
    EXPECT_EQ(report.errors, std::vector<std::string>{"CreateFrame global missing: unreadable"});
    EXPECT_EQ(report.frames_materialized, 0u);
}

TEST(LoaderCreateFrames, TheCreationTraceFollowsTheDebugLevel) {
    // A new host for each level keeps the frame and the setting of one round out of the other.
    for (const int debug : {0, 1}) {
        CreateHost h;
        // The level has to be set before the load, as the trace is gathered while frames are made.
        h.model()->framexml_debug = debug;
        const LoadReport report = h.load("<Button/><Frame name=\"Named\"/><Frame name=\"\"/>");
        // An unnamed frame is traced under its tag, but an empty name is printed as it is, so the
        // last line ends in a space.
        const std::vector<std::string> trace =
            debug > 0 ? std::vector<std::string>{"-- Creating Button named <Button>", "-- Creating Frame named Named",
                                                 "-- Creating Frame named "}
                      : std::vector<std::string>{};
        EXPECT_EQ(report.creation_trace, trace);
        // The same lines also go to the load's status, whose level stays 0 whether or not there is
        // a trace.
        EXPECT_EQ(report.status.lines, trace);
        EXPECT_EQ(report.status.level, 0);
    }
}

// The first value is the frame's own name, the second the nearest name above it. For B the walk
// passes the unnamed A and stops at Root, giving no name and "Root"; for Root itself nothing is
// above, so the second is "Top".
TEST(LoaderCreateFrames, FrameNamesWalkUpToTheNearestName) {
    CreateHost h;
    ASSERT_TRUE(h.run("Root = CreateFrame('Frame', 'Root') "
                      "A = CreateFrame('Frame', nil, Root) B = CreateFrame('Frame', nil, A) "
                      "Loose = CreateFrame('Frame') Plain = {} "
                      "Liar = { GetName = function() return 7 end, GetParent = function() error('no') end }")
                    .has_value());
    loader::Loader l(h.L(), {}, {}, {});
    struct Case {
        const char* global;
        loader::FrameNames names;
    };
    // Plain has no methods at all. Liar returns a number from GetName, which does not count as a
    // name, and raises in GetParent, which ends the walk. Both end at "Top".
    for (const Case& c : {Case{"Root", {"Root", "Top"}}, Case{"B", {std::nullopt, "Root"}},
                          Case{"Loose", {std::nullopt, "Top"}}, Case{"Plain", {std::nullopt, "Top"}},
                          Case{"Liar", {std::nullopt, "Top"}}})
        EXPECT_EQ(l.frame_names(h.global_ref(c.global)), c.names) << c.global;
    // The raise in Liar's GetParent is swallowed: a frame that cannot be asked for its names adds
    // no error to the report.
    EXPECT_TRUE(l.report.errors.empty());
}

TEST(LoaderCreateFrames, DisplayTextsFromTheGlobalStrings) {
    CreateHost h;
    ASSERT_TRUE(h.run("ACCEPT = 'Accept' NUMBERED = 5").has_value());
    loader::Loader l(h.L(), {}, {}, {});
    struct Case {
        const char* text;
        const char* shown;
    };
    // The same missing key is asked for twice, yet the list below holds it once, so a repeat by
    // the same loader is not warned about again. NUMBERED exists but is a number, so it is treated
    // like a missing string. Hello, A, 123 and the empty text come back as they are, without a
    // warning.
    for (const Case& c : {Case{"ACCEPT", "Accept"}, Case{"NO_SUCH_KEY_1", "NO_SUCH_KEY_1"},
                          Case{"NO_SUCH_KEY_1", "NO_SUCH_KEY_1"}, Case{"NUMBERED", "NUMBERED"}, Case{"Hello", "Hello"},
                          Case{"A", "A"}, Case{"123", "123"}, Case{"", ""}})
        EXPECT_EQ(l.resolve_text(c.text, "Label"), c.shown) << c.text;
    EXPECT_EQ(l.report.warnings,
              (std::vector<std::string>{"Label: text=\"NO_SUCH_KEY_1\" is shaped like a GlobalStrings key but no "
                                        "such string global exists \u2014 showing the key",
                                        "Label: text=\"NUMBERED\" is shaped like a GlobalStrings key but no such "
                                        "string global exists \u2014 showing the key"}));
}

TEST(LoaderCreateFrames, ExpansionMergesTemplatesAndReportsMissingOnes) {
    CreateHost h;
    const LoadReport report = h.load("<Frame name=\"Base\" virtual=\"true\" alpha=\"0.5\"/>"
                                     "<Texture name=\"mytex\" virtual=\"true\" file=\"Tex\"/>");
    EXPECT_TRUE(report.warnings.empty());
    // This loader has seen no document. It finds Base and mytex because the load above registered
    // them in the model that belongs to the same Lua state.
    loader::Loader l(h.L(), {}, {}, {});
    const framexml::Element merged = l.expand(framexml::inherits_node("Frame", "Base"));
    EXPECT_EQ(merged.attr("alpha"), "0.5");
    (void)l.expand(framexml::inherits_node("Frame", "Nowhere"));
    // The missing frame template adds the single warning here; the Base expansion before it added
    // none.
    EXPECT_EQ(l.report.warnings.size(), 1u);

    // Regions expand only for one registered name, letter case ignored, and never warn.
    const std::size_t before = l.report.warnings.size();
    // The template was registered as "mytex" and is found as "MyTex".
    EXPECT_EQ(l.expand_region(framexml::inherits_node("Texture", "MyTex")).attr("file"), "Tex");
    // A list of names is not taken apart for regions: the element comes back unchanged although
    // its first name is registered.
    const framexml::Element two = framexml::inherits_node("Texture", "MyTex, Other");
    EXPECT_EQ(l.expand_region(two), two);
    const framexml::Element unknown = framexml::inherits_node("Texture", "Nowhere");
    EXPECT_EQ(l.expand_region(unknown), unknown);
    EXPECT_EQ(l.report.warnings.size(), before);
}

// Templates are registered in document order, and a second one of the same name replaces the first
// for the frames after it. Late was made between the two and keeps 0.5, while Last gets 0.25.
TEST(LoaderCreateFrames, TemplatesServeTheFramesAfterThemInTheSameLoad) {
    CreateHost h;
    const LoadReport report = h.load("<Frame name=\"Early\" inherits=\"Later\"/>"
                                     "<Frame name=\"Later\" virtual=\"true\" alpha=\"0.5\"/>"
                                     "<Frame name=\"Late\" inherits=\"Later\"/>"
                                     "<Frame name=\"Later\" virtual=\"true\" alpha=\"0.25\"/>"
                                     "<Frame name=\"Last\" inherits=\"Later\"/>");
    EXPECT_EQ(report.warnings.size(), 1u);  // Early's missing template only
    // Early comes before any definition of Later, so it is made with the default alpha of 1 and is
    // not revisited once the template is known.
    EXPECT_EQ(h.eval("Early:GetAlpha()"), "1");
    EXPECT_EQ(h.eval("Late:GetAlpha()"), "0.5");
    EXPECT_EQ(h.eval("Last:GetAlpha()"), "0.25");
}

TEST(LoaderCreateFrames, TemplatesThatMultiplyTheirChildrenStopAtTheLoadsAllowance) {
    // Each level holds two children of the level below: 2^14 frames from a few hundred bytes.
    std::string body = "<Frame name=\"T0\" virtual=\"true\"/>";
    // In each round {0} is the level and {1} the level below, so T1 holds two frames inheriting
    // T0, T2 two inheriting T1, and so on. Each level doubles the number of lowest frames under
    // it.
    for (int level = 1; level <= 13; ++level)
        body += fmt::format("<Frame name=\"T{0}\" virtual=\"true\"><Frames><Frame inherits=\"T{1}\"/>"
                            "<Frame inherits=\"T{1}\"/></Frames></Frame>",
                            level, level - 1);
    body += "<Frame name=\"Top13\" inherits=\"T13\"/>";
    CreateHost h;
    const LoadReport report = h.load(body);
    // Counts the elements as written, not as expanded: one for T0, four for each of the 13 levels
    // (the template, its Frames and two children) and one for Top13, 54 in total.
    const uint64_t elements = 1 + 13 * 4 + 1;
    // The allowance grows with the size of the document, and the load stops exactly on it, so
    // frames made through templates count as much as frames written out.
    EXPECT_EQ(report.frames_materialized, loader::kFrameAllowanceBase + loader::kFramesPerElement * elements);
    // Many frames are refused after the limit, but the load reports it once rather than for each
    // of them.
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors.front().find("not created: this load made more frames than its files describe"),
              std::string::npos)
        << report.errors.front();
}

TEST(LoaderCreateFrames, RunTimeTemplatesReportWhatDoesNotApply) {
    CreateHost h;
    (void)h.load("<Frame name=\"PanelTemplate\" virtual=\"true\"><Size x=\"30\" y=\"40\"/>"
                 "<Frames><Frame name=\"$parentChild\"/></Frames>"
                 "<Scripts><OnLoad>LoadedBy = (LoadedBy or '') .. tostring(this:GetName()) .. ';'</OnLoad></Scripts>"
                 "</Frame>"
                 "<Button name=\"KnobTemplate\" virtual=\"true\"/>"
                 "<Texture name=\"GlowTemplate\" virtual=\"true\"/>"
                 "<Frame name=\"BrokenTemplate\" inherits=\"Missing\" virtual=\"true\"/>");
    ASSERT_TRUE(h.run("Holder = CreateFrame('Frame', 'Holder')").has_value());
    struct Case {
        const char* call;
        std::vector<std::string> warnings;
    };
    // A template of another kind still applies, with a warning about what cannot. The second case
    // gives none: "knobtemplate" matches KnobTemplate whatever the letter case, and the kinds
    // agree.
    const std::vector<Case> cases{
        {"CreateFrame('Button', 'B1', nil, 'PanelTemplate')",
         {"CreateFrame(\"Button\", \"B1\", inherits=\"PanelTemplate\"): 'PanelTemplate' is a <Frame>, but a Button "
          "was created; the frame keeps the kind CreateFrame was given, so the <Frame>-only parts of the template do "
          "not apply"}},
        {"CreateFrame('Button', 'B2', nil, 'knobtemplate')", {}},
        {"CreateFrame('Frame', nil, Holder, 'GlowTemplate')",
         {"CreateFrame(\"Frame\", \"<unnamed>\", inherits=\"GlowTemplate\"): 'GlowTemplate' is a <Texture> REGION "
          "template, not a frame template; its frame-shaped content still applies, its region-only content cannot"}},
    };
    // The warnings are drained before each call, so what the load or the previous case left behind
    // is not compared with this one.
    for (const Case& c : cases) {
        (void)h.host.take_warnings();
        ASSERT_TRUE(h.run(c.call).has_value()) << c.call;
        EXPECT_EQ(h.host.take_warnings(), c.warnings) << c.call;
    }
    // The kind stays; the template's size, children and scripts still apply.
    EXPECT_EQ(h.eval("B1:GetObjectType()"), "Button");
    EXPECT_EQ(h.eval("B1:GetWidth() .. 'x' .. B1:GetHeight()"), "30x40");
    EXPECT_EQ(h.eval("B1Child:GetParent() == B1"), "true");
    // An unnamed frame's children take the nearest named ancestor's name for "$parent".
    ASSERT_TRUE(h.run("Unnamed = CreateFrame('Frame', nil, Holder, 'PanelTemplate')").has_value());
    // The template's child is named "$parentChild", and the new frame has no name to lend, so
    // Holder gives "HolderChild". Its parent is still the unnamed frame, not Holder.
    EXPECT_EQ(h.eval("HolderChild:GetParent() == Unnamed"), "true");
    // OnLoad adds the name of its frame each time it runs, so the text shows one run for each
    // frame made from PanelTemplate, in order of creation; the unnamed one gives "nil".
    EXPECT_EQ(h.eval("LoadedBy"), "B1;nil;");

    // The expansion's own warnings carry the label too.
    (void)h.host.take_warnings();
    ASSERT_TRUE(h.run("CreateFrame('Frame', 'B3', nil, 'BrokenTemplate')").has_value());
    // BrokenTemplate is registered, but it inherits a name that is not. The warning therefore
    // comes from expanding it, and the label tells which CreateFrame call set that off.
    const std::vector<std::string> broken = h.host.take_warnings();
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(broken[0].starts_with("CreateFrame(\"Frame\", \"B3\", inherits=\"BrokenTemplate\"): "));
    EXPECT_NE(broken[0].find("Missing"), std::string::npos) << broken[0];
}

TEST(LoaderCreateFrames, ApplyTemplateOfAnUnknownName) {
    CreateHost h;
    ASSERT_TRUE(h.run("Holder = CreateFrame('Frame', 'Holder') Bare = CreateFrame('Frame', nil, Holder)").has_value());
    // Called directly, the function returns its messages as lines. The spaces around the name are
    // trimmed before the lookup, which is why the label below says "Ghost".
    const std::vector<std::string> lines = loader::apply_template(h.L(), h.global_ref("Bare"), "Frame", " Ghost ");
    ASSERT_EQ(lines.size(), 2u);
    const std::string label = "CreateFrame(\"Frame\", \"<unnamed>\", inherits=\"Ghost\")";
    EXPECT_EQ(lines[0], label + ": no template of that name is registered \u2014 the frame exists and is usable, but "
                                "it is bare (only a `virtual=\"true\"` element is ever registered as a template)");
    // The wording of the second line is left open; what counts is that it carries the same label
    // as the first.
    EXPECT_TRUE(lines[1].starts_with(label + ": ")) << lines[1];
    // A name of blanks alone trims to nothing and asks for no template, so there is nothing to
    // report.
    EXPECT_TRUE(loader::apply_template(h.L(), h.global_ref("Bare"), "Frame", " \t").empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
