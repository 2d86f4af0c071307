// The core manifest's operations over archives held in memory: the core's closing into the load
// log, the binding commands with and without a Bindings.xml, the missing-core fallback, the
// positions bootstrap, the screen re-seat of the screen-filling frames and the order of the
// survey harness's one-call load.
#include "quarnel_app/interface/ui_script/manifest/manifest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon_load/state.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_script::manifest {
namespace {

using quarnel_fixtures::log_lines_with;
using quarnel_ui::script::UiScript;

// Compared as a whole, both as the returned problem and as the text of the diagnostics row, so any
// change of wording has to be made here too.
constexpr std::string_view kMissingCore =
    "Interface\\FrameXML\\FrameXML.toc: not found — the stock interface is not built";
constexpr std::string_view kNoBindings =
    "ui_script: Interface\\FrameXML\\Bindings.xml is not in the patch chain — no key binding has a command";
// One command asks to run on key-up as well and the other does not. Together they form a single
// registered entry with two bindings.
constexpr std::string_view kTwoBindings =
    "<Bindings>\n"
    "  <Binding name=\"MOVEFORWARD\" runOnUp=\"true\">if keystate == \"down\" then MoveForwardStart() end</Binding>\n"
    "  <Binding name=\"TOGGLEGAMEMENU\">ToggleGameMenu()</Binding>\n"
    "</Bindings>\n";

// Archives of named text files; a path not held reads as none. As in the patch chain, "/" and "\\"
// name the same file.
struct ManifestArchives {
    // Keys are held with backslashes. The reader turns each "/" of a requested path into a
    // backslash before the lookup, so a key stored with "/" would not be found.
    std::map<std::string, std::string, std::less<>> files;

    // The returned function captures this object by pointer, so the archives must outlive it.
    // Calling reader() on a temporary works inside a single call expression, because the temporary
    // lives until that full expression ends.
    addons::ArchiveReader reader() const {
        return [this](std::string_view path) -> std::optional<std::vector<uint8_t>> {
            std::string key(path);
            std::ranges::replace(key, '/', '\\');
            const auto found = files.find(key);
            if (found == files.end()) return std::nullopt;
            return std::vector<uint8_t>(found->second.begin(), found->second.end());
        };
    }
};

// gtest's ASSERT macros need a function that returns void, so failure is thrown instead and gtest
// reports the exception as a failed test.
UiScript manifest_vm() {
    auto created = UiScript::create();
    if (!created) throw std::runtime_error("no interpreter: " + created.error().message);
    return std::move(*created);
}

// Returns a copy, so a log taken earlier does not change when the interpreter logs more.
std::vector<std::string> manifest_load_log(UiScript& vm) { return vm.model_mut()->load_log.lines; }

// A row counts when it is a load failure and its text is equal as a whole; each match adds 1 to
// the sum.
size_t manifest_load_failures(UiScript& vm, std::string_view text) {
    size_t n = 0;
    for (const auto& row : vm.diagnostics())
        n += row.kind == quarnel_ui::script::diagnostics::DiagnosticKind::LoadFailure && row.text == text;
    return n;
}

// Several results are joined with commas, so the values a and b give "a,b" and no value gives an
// empty string. A failed evaluation comes back as text, which makes the comparison in the caller
// fail with the interpreter's message in view.
std::string manifest_eval(UiScript& vm, std::string_view expression) {
    auto out = vm.eval(expression);
    if (!out) return "error: " + out.error().message;
    std::string joined;
    for (size_t i = 0; i < out->size(); ++i) joined += (i ? "," : "") + (*out)[i];
    return joined;
}

TEST(CoreLoad, LoadsEveryListedFileInOrderThenClosesTheCoreAndRegistersItsBindings) {
    UiScript vm = manifest_vm();
    // Gone.xml is listed but not held, and it stands between the two scripts to show that a
    // missing file does not end the walk. Second.lua extends the variable First.lua sets, so
    // running them the other way round would raise an error on a nil value.
    ManifestArchives archives{{
        {"Interface\\FrameXML\\FrameXML.toc", "## Interface: 11200\nFirst.lua\nGone.xml\nSecond.lua\n"},
        {"Interface\\FrameXML\\First.lua", "order = 'first'"},
        {"Interface\\FrameXML\\Second.lua", "order = order .. ' second'"},
        {"Interface\\FrameXML\\Bindings.xml", std::string(kTwoBindings)},
    }};
    const Problems problems = load_core(vm, archives.reader());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Gone.xml"), std::string::npos) << problems[0];
    EXPECT_EQ(manifest_eval(vm, "order"), "first second");
    const auto log = manifest_load_log(vm);
    // The files that loaded leave no line of their own here: the log holds the banner and the one
    // failure.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "** Loading table of contents Interface\\FrameXML\\FrameXML.toc");
    EXPECT_EQ(log[1], "Couldn't open Interface\\FrameXML\\Gone.xml");
    // The size counts registered sets, one for each owner, and not the two commands inside the
    // set.
    ASSERT_EQ(vm.model_mut()->addon_load->keybinds.registered.size(), 1u);
    EXPECT_EQ(vm.model_mut()->addon_load->keybinds.registered[0].owner, "FrameXML");
}

TEST(CoreClose, WithoutBindingsItWarnsReportsNothingAndStillLogsTheCoreUnderItsBanner) {
    UiScript vm = manifest_vm();
    ManifestArchives archives;
    quarnel_ui::status::Status files;
    // Stands in for what a walk over the core's files leaves behind: one failure, recorded before
    // the core is closed. The banner must still come out above it in the log.
    files.report(quarnel_ui::status::file_failure_level, "Couldn't open Interface\\FrameXML\\Missing.xml");
    // Other tests in the same process may log this warning too, so the check compares with the
    // count taken beforehand.
    const size_t before = log_lines_with(kNoBindings);

    // The returned problems stay empty although the status holds a failure and the bindings file
    // is absent; those two show up in the load log and in the warning.
    EXPECT_EQ(close_core(vm, std::move(files), archives.reader()), Problems{});
    EXPECT_EQ(log_lines_with(kNoBindings), before + 1);
    EXPECT_EQ(manifest_load_log(vm),
              (std::vector<std::string>{"** Loading table of contents Interface\\FrameXML\\FrameXML.toc",
                                        "Couldn't open Interface\\FrameXML\\Missing.xml"}));
    EXPECT_TRUE(vm.model_mut()->addon_load->keybinds.registered.empty());
}

TEST(CoreClose, QuietCoreDropsItsBannerUnlessFrameXmlDebugAsksForIt) {
    for (const bool debug : {false, true}) {
        // A fresh interpreter for each pass keeps the first pass's log and debug setting out of
        // the second.
        UiScript vm = manifest_vm();
        ASSERT_TRUE(vm.run(debug ? "FrameXML_Debug(1)" : "FrameXML_Debug(0)")) << debug;
        EXPECT_EQ(close_core(vm, {}, ManifestArchives{}.reader()), Problems{});
        // With no failures in the status, the single line expected with debugging on is the banner
        // itself.
        EXPECT_EQ(manifest_load_log(vm).size(), debug ? 1u : 0u) << debug;
    }
}

TEST(CoreMissing, StillRegistersTheBindingCommandsAndLogsTheMissingManifest) {
    UiScript vm = manifest_vm();
    ManifestArchives archives{{{"Interface\\FrameXML\\Bindings.xml", std::string(kTwoBindings)}}};
    const size_t registered_before = log_lines_with("bindings: 2 commands registered from Interface\\FrameXML\\Bindings.xml");

    // The missing manifest is the one problem returned, yet the bindings are still read, as the
    // checks below show.
    EXPECT_EQ(load_core(vm, archives.reader()), Problems{std::string(kMissingCore)});
    EXPECT_EQ(manifest_load_failures(vm, kMissingCore), 1u);
    EXPECT_EQ(manifest_load_log(vm), std::vector<std::string>{"Couldn't open Interface\\FrameXML\\FrameXML.toc"});
    // The log's level has to reach that of a file failure as well; the line alone would not show
    // that the load went wrong.
    EXPECT_GE(vm.model_mut()->load_log.level, quarnel_ui::status::file_failure_level);
    const auto registered = vm.model_mut()->addon_load->keybinds.registered;
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].owner, "FrameXML");
    ASSERT_EQ(registered[0].bindings.size(), 2u);
    EXPECT_EQ(registered[0].bindings[0].name, "MOVEFORWARD");
    EXPECT_TRUE(registered[0].bindings[0].run_on_up);
    EXPECT_EQ(registered[0].bindings[1].name, "TOGGLEGAMEMENU");
    EXPECT_EQ(log_lines_with("bindings: 2 commands registered from Interface\\FrameXML\\Bindings.xml"),
              registered_before + 1);
}

TEST(CoreBindings, MalformedFileIsTheOneProblemReportedAndRegistersNothing) {
    UiScript vm = manifest_vm();
    // The Binding element is never closed before its parent ends, so the file is not well-formed.
    ManifestArchives archives{{{"Interface\\FrameXML\\Bindings.xml", "<Bindings><Binding name=\"A\">x()</Bindings>"}}};
    const Problems problems = load_core_bindings(vm, archives.reader());
    // The same text must turn up in three places: in the returned list, as a diagnostics row and
    // in the program's log.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].starts_with("Interface\\FrameXML\\Bindings.xml: malformed Bindings.xml: ")) << problems[0];
    EXPECT_EQ(manifest_load_failures(vm, problems[0]), 1u);
    EXPECT_EQ(log_lines_with("ui_script: " + problems[0]), 1u);
    EXPECT_TRUE(vm.model_mut()->addon_load->keybinds.registered.empty());
}

TEST(PositionsBootstrap, EachChunkStopsTheBootstrapWithItsOwnProblem) {
    // The setup defines stub functions that add their names to a global string; the last field is
    // what that string must hold after the bootstrap, so it shows both which stubs ran and in what
    // order.
    struct Case {
        const char* setup;
        const char* problem_start;  // nullptr: no problem
        const char* calls;
    };
    const Case cases[] = {
        // No core: the manager is undefined, and the buff layout never runs.
        {"calls = '' function BuffButtons_UpdatePositions() calls = calls .. 'buff ' end",
         "managed-positions bootstrap: ", ""},
        {"calls = '' function UIParent_ManageFramePositions() calls = calls .. 'manage ' end "
         "function BuffButtons_UpdatePositions() calls = calls .. 'buff ' end",
         nullptr, "manage buff "},
        // The buff layout is optional.
        {"calls = '' function UIParent_ManageFramePositions() calls = calls .. 'manage ' end", nullptr, "manage "},
        {"calls = '' function UIParent_ManageFramePositions() calls = calls .. 'manage ' end "
         "function BuffButtons_UpdatePositions() error('no buff frames') end",
         "buff-duration layout: ", "manage "},
    };
    for (const Case& c : cases) {
        UiScript vm = manifest_vm();
        ASSERT_TRUE(vm.run(c.setup)) << c.setup;
        const Problems problems = bootstrap_positions(vm);
        if (c.problem_start == nullptr) {
            EXPECT_EQ(problems, Problems{}) << c.setup;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.setup;
            // Only the start is compared, because the rest of the problem is the interpreter's own
            // message.
            EXPECT_TRUE(problems[0].starts_with(c.problem_start)) << problems[0];
            EXPECT_EQ(log_lines_with("ui_script: " + problems[0]), 1u) << problems[0];
        }
        // In the first case the string stays empty although the buff function exists: the failed
        // first chunk kept the second from running. In the last case "manage " remains because
        // that chunk had finished before the buff layout raised.
        EXPECT_EQ(manifest_eval(vm, "calls"), c.calls) << c.setup;
    }
}

// The width and height a frame reports, as floats.
std::pair<float, float> manifest_size(UiScript& vm, const std::string& frame) {
    auto w = vm.eval(frame + ":GetWidth()");
    auto h = vm.eval(frame + ":GetHeight()");
    if (!w || !h || w->size() != 1 || h->size() != 1) {
        ADD_FAILURE() << frame << " has no size";
        // NaN compares unequal to everything and lies within no tolerance, so a caller's size
        // check fails too and cannot pass by accident.
        return {NAN, NAN};
    }
    return {std::stof(w->front()), std::stof(h->front())};
}

TEST(ScreenResize, ReseatsTheBlackoutAndTheLetterboxBarsForTheScreenShape) {
    struct Case {
        float width, height;
        std::pair<float, float> blackout, bar;
    };
    // For 1365.33 by 768 the 16:9 picture is 768 less 682.67 short, which leaves 85.33, or 42.67
    // for each bar. For 960 by 768 the blackout is 960 * 1.25 = 1200 wide and 768 * 1.25 = 960
    // high.
    const Case cases[] = {
        // 16:9: the picture is 682.67 high, the bars share the rest.
        {1365.33f, 768, {1365.33f, 768}, {1365.33f, 42.67f}},
        // 5:4: the blackout grows by a quarter, the bars keep their default.
        {960, 768, {1200, 960}, {1024, 128}},
        // 4:3 exactly: neither rule applies.
        {1024, 768, {1024, 768}, {1024, 128}},
    };
    for (const Case& c : cases) {
        UiScript vm = manifest_vm();
        // The size has to be set before the re-seat, which takes the screen's shape from the
        // interpreter and gets no size as an argument.
        vm.set_screen_size(c.width, c.height);
        ASSERT_TRUE(vm.run("CreateFrame('Frame', 'BlackoutWorld') CreateFrame('Frame', 'UpperBlackBar') "
                           "CreateFrame('Frame', 'LowerBlackBar')"));
        on_screen_resized(vm);
        const auto near = [&c](std::pair<float, float> got, std::pair<float, float> want, const char* what) {
            // The expected numbers are rounded to two decimals, so an exact comparison would fail:
            // half of 768 - 682.665 is 42.6675, not 42.67.
            EXPECT_NEAR(got.first, want.first, 0.005f) << what << " at " << c.width << "x" << c.height;
            EXPECT_NEAR(got.second, want.second, 0.005f) << what << " at " << c.width << "x" << c.height;
        };
        near(manifest_size(vm, "BlackoutWorld"), c.blackout, "BlackoutWorld");
        near(manifest_size(vm, "UpperBlackBar"), c.bar, "UpperBlackBar");
        near(manifest_size(vm, "LowerBlackBar"), c.bar, "LowerBlackBar");
    }
}

TEST(ScreenResize, ARaisingManagerIsIgnoredAndALoneBarIsLeftAlone) {
    UiScript vm = manifest_vm();
    vm.set_screen_size(1365.33f, 768);
    // There is no LowerBlackBar here, and the bar that does exist gets an odd size that no rule
    // would produce.
    ASSERT_TRUE(vm.run("function UIParent_ManageFramePositions() error('half-built') end "
                       "local bar = CreateFrame('Frame', 'UpperBlackBar') bar:SetWidth(7) bar:SetHeight(9) "
                       "CreateFrame('Frame', 'BlackoutWorld')"));
    const size_t reseat_errors = log_lines_with("ui_script: full-screen quad re-seat: ");
    on_screen_resized(vm);
    // On this wide screen a complete pair would become 1365.33 by 42.67, so 7 by 9 shows that the
    // lone bar was skipped.
    EXPECT_EQ(manifest_size(vm, "UpperBlackBar"), std::make_pair(7.0f, 9.0f));
    // The blackout is still re-seated, so neither the raised error nor the missing bar ends the
    // work early.
    EXPECT_NEAR(manifest_size(vm, "BlackoutWorld").first, 1365.33f, 0.005f);
    EXPECT_EQ(log_lines_with("ui_script: full-screen quad re-seat: "), reseat_errors);
}

TEST(DefaultUi, LoadsCoreThenLayerThenPositionsAndAppendsTheScriptErrors) {
    UiScript vm = manifest_vm();
    // Guards the last check of this test: if the setting already read 350, that check would say
    // nothing about the load.
    ASSERT_NE(manifest_eval(vm, "GetCVar('farclip')"), "350");
    // Queued before the load begins, so it shows that errors already waiting in the interpreter
    // are collected into the problems as well.
    vm.push_error({"Interface\\AddOns\\Early\\Early.lua:1: boom"});
    const Problems problems = load_default_ui(vm, ManifestArchives{}.reader());
    // At least three: the missing core, the positions bootstrap and the queued error. Layer files
    // that fail without the core may add more in between, so the checks below count from both
    // ends. The assertion also keeps size() - 2 from wrapping round.
    ASSERT_GE(problems.size(), 3u);
    EXPECT_EQ(problems.front(), kMissingCore);
    EXPECT_TRUE(problems[problems.size() - 2].starts_with("managed-positions bootstrap: ")) << problems[problems.size() - 2];
    EXPECT_EQ(problems.back(), "a handler raised during the load walk: Interface\\AddOns\\Early\\Early.lua:1: boom");
    // The settings are registered for the scripts.
    EXPECT_EQ(manifest_eval(vm, "GetCVar('farclip')"), "350");
}

}  // namespace
}  // namespace quarnel_app::ui_script::manifest
