// A whole survey of a written corpus: a clean addon, one that lists a missing file, a chain of
// dependencies, an error at login, two addons hooking one function, and an addon that draws a
// frame. Each addon's report, and the rows of the survey of all of them together.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_app/tools/addon_harness/together.hpp"
#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_app/tests/tools/addon_harness/report_print.hpp"

namespace quarnel_app::addon_harness {
namespace {

// Writes one corpus of nine tiny addons and surveys it two ways: one addon at a time, comparing
// whole reports, and all together, comparing rows merged from three passes. The Lua texts come
// first, for the addons whose behaviour shows only once a session runs. Both tests call
// write_corpus before surveying and expect the results in alphabetical order of name. An addon can
// be quiet in the first survey and fail in the second, as HookA does.
constexpr std::string_view HOOK_A = R"lua(
local original = ToggleBackpack
function ToggleBackpack(caller)
  if caller ~= nil then error("HookA: called through " .. tostring(caller)) end
  if original then return original() end
end
)lua";

// Hands the string "HookB" to whatever ToggleBackpack it found while loading. Loaded after HookA,
// its login call reaches HookA's function with a caller and that function raises. In the other
// order HookA would wrap this one and receive no caller, so nothing would be raised.
constexpr std::string_view HOOK_B = R"lua(
local original = ToggleBackpack
function ToggleBackpack()
  if original then return original("HookB") end
end
local f = CreateFrame("Frame")
f:RegisterEvent("PLAYER_LOGIN")
f:SetScript("OnEvent", function() ToggleBackpack() end)
)lua";

// The release error ends in arg1, which can differ from one release to the next, so the test
// matches only the fixed start of the message.
constexpr std::string_view DRAWN = R"lua(
local f = CreateFrame("Frame", "DrawnPanel", UIParent)
f:SetWidth(64) f:SetHeight(32)
f:SetPoint("BOTTOMLEFT", UIParent, "BOTTOMLEFT", 400, 300)
f:EnableMouse(true)
local art = f:CreateTexture(nil, "ARTWORK")
art:SetTexture("Interface\\DrawnPanel\\Art")
art:SetAllPoints(f)
f:SetScript("OnMouseUp", function() error("DrawnPanel: released " .. tostring(arg1)) end)
)lua";

// The file itself runs without error, since the raise waits in the handler for PLAYER_LOGIN. The
// addon therefore still counts as loaded, and the message belongs to the session errors, not the
// load errors.
constexpr std::string_view LOGIN_BOOM = R"lua(
local f = CreateFrame("Frame")
f:RegisterEvent("PLAYER_LOGIN")
f:SetScript("OnEvent", function() error("LoginBoom: no player yet") end)
)lua";

void write_corpus(const addon_corpus::CorpusDir& dir) {
    // Both parts are pasted in unchanged, so each directive and file name must bring its own
    // newline.
    const auto toc = [](std::string_view extra, std::string_view files) {
        return "## Interface: 11200\n" + std::string(extra) + std::string(files);
    };
    dir.add("Clean", {{"Clean.toc", toc("## Title: Clean\n", "Clean.lua\n")}, {"Clean.lua", "CLEAN_LOADED = true\n"}});
    // Gone.lua is listed but never written, and it stands first, so Gappy.lua has to be reached
    // past the gap.
    dir.add("Gappy", {{"Gappy.toc", toc("", "Gone.lua\nGappy.lua\n")}, {"Gappy.lua", "GAPPY = 1\n"}});
    dir.add("Base", {{"Base.toc", toc("", "Base.lua\n")}, {"Base.lua", "function Base_Hello() return 'hello' end\n"}});
    dir.add("Middle", {{"Middle.toc", toc("## Dependencies: Base\n", "Middle.lua\n")},
                       {"Middle.lua", "function Middle_Hello() return Base_Hello() end\n"}});
    // Top calls Base_Hello while loading but names only Middle, so Base has to arrive through
    // Middle's own dependency. Without it the call on nil would be a load error.
    dir.add("Top", {{"Top.toc", toc("## Dependencies: Middle, Nowhere\n", "Top.lua\n")},
                    {"Top.lua", "TOP_GREETING = Middle_Hello() .. Base_Hello()\n"}});
    dir.add("LoginBoom", {{"LoginBoom.toc", toc("", "LoginBoom.lua\n")}, {"LoginBoom.lua", std::string(LOGIN_BOOM)}});
    dir.add("HookA", {{"HookA.toc", toc("", "HookA.lua\n")}, {"HookA.lua", std::string(HOOK_A)}});
    dir.add("HookB", {{"HookB.toc", toc("", "HookB.lua\n")}, {"HookB.lua", std::string(HOOK_B)}});
    dir.add("Drawn", {{"Drawn.toc", toc("", "Drawn.lua\n")}, {"Drawn.lua", std::string(DRAWN)}});
}

// The fields not set here keep their defaults, so an equality check against this report also fails
// on a finding nobody expected.
AddonReport clean_report(std::string_view name) {
    AddonReport report;
    report.name = std::string(name);
    report.interface_versions = {11200};
    report.loaded = true;
    return report;
}

// An empty list passes, which is why the callers check the size as well.
bool all_contain(const Texts& texts, std::string_view needle) {
    return std::all_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(needle) != std::string::npos; });
}

TEST(SurveyDone, TheWrittenCorpusGivesItsExpectedRows) {
    addon_corpus::CorpusDir dir;
    write_corpus(dir);
    const std::vector<AddonReport> reports = survey(dir.root());

    Texts names;
    for (const AddonReport& r : reports) names.push_back(r.name);
    // Stops the test here on a mismatch, because report_of uses a position in names as an index
    // into reports.
    ASSERT_EQ(names, (Texts{"Base", "Clean", "Drawn", "Gappy", "HookA", "HookB", "LoginBoom", "Middle", "Top"}));
    const auto report_of = [&](std::string_view name) { return reports[size_t(std::find(names.begin(), names.end(), name) - names.begin())]; };

    // Quiet addons: nothing at all to report.
    for (const char* quiet : {"Base", "Clean", "HookA", "HookB", "Middle"}) EXPECT_EQ(report_of(quiet), clean_report(quiet));

    AddonReport gappy = clean_report("Gappy");
    // The missing file appears both as a load error and as an absent file of the addon's own, yet
    // loaded stays true.
    gappy.load_errors = {"Gone.lua: not found"};
    gappy.absent_own = {"Gone.lua"};
    EXPECT_EQ(report_of("Gappy"), gappy);

    // The chain loads first, so its globals are present; the dependency outside the corpus is listed.
    AddonReport top = clean_report("Top");
    top.missing_dependencies = {"Nowhere"};
    EXPECT_EQ(report_of("Top"), top);

    const AddonReport login = report_of("LoginBoom");
    EXPECT_EQ(login.session_errors.size(), 1u) << ::testing::PrintToString(login.session_errors);
    EXPECT_TRUE(all_contain(login.session_errors, "LoginBoom: no player yet")) << ::testing::PrintToString(login.session_errors);
    // With the checked field emptied, the copy must equal a clean report, which shows that the
    // login error left no other trace.
    AddonReport login_rest = login;
    login_rest.session_errors.clear();
    EXPECT_EQ(login_rest, clean_report("LoginBoom"));

    const AddonReport drawn = report_of("Drawn");
    EXPECT_EQ(drawn.render, (RenderReport{{"DrawnPanel"}, 1, 0}));
    EXPECT_EQ(drawn.used.frames, Texts{"DrawnPanel"});
    EXPECT_EQ(drawn.used.probed, 1u);
    EXPECT_EQ(drawn.used.candidates, 1u);
    // Left click, right click and the drag each end in a release.
    EXPECT_EQ(drawn.used.errors.size(), 3u) << ::testing::PrintToString(drawn.used.errors);
    EXPECT_TRUE(all_contain(drawn.used.errors, "DrawnPanel: released")) << ::testing::PrintToString(drawn.used.errors);
    AddonReport drawn_rest = drawn;
    drawn_rest.render = {};
    drawn_rest.used = {};
    EXPECT_EQ(drawn_rest, clean_report("Drawn"));
}

TEST(SurveyDone, TogetherTheTwoHooksMeetAndTheLoginErrorIsCharged) {
    addon_corpus::CorpusDir dir;
    write_corpus(dir);
    const std::vector<together::TogetherRow> rows = together::survey_together(dir.root());

    Texts names;
    for (const auto& r : rows) names.push_back(r.name);
    ASSERT_EQ(names, (Texts{"Base", "Clean", "Drawn", "Gappy", "HookA", "HookB", "LoginBoom", "Middle", "Top"}));
    for (const auto& row : rows) {
        EXPECT_EQ(row.passes, 3u) << row.name;
        if (row.name == "HookA" || row.name == "LoginBoom") {
            EXPECT_EQ(row.failed_passes, 3u) << row.name;
            // Three failed passes still leave one error text, because merging keeps the errors of
            // the first failing pass and does not add up the later ones. The hook error is charged
            // to HookA, whose code raises it, so HookB's row stays clean.
            ASSERT_EQ(row.errors.size(), 1u) << row.name << ::testing::PrintToString(row.errors);
            EXPECT_TRUE(all_contain(row.errors, row.name == "HookA" ? "HookA: called through HookB" : "LoginBoom: no player yet"))
                << row.errors[0];
        } else {
            // The missing file of Gappy is no failure here.
            EXPECT_EQ(row, (together::TogetherRow{row.name, {}, 0, 3})) << ::testing::PrintToString(row.errors);
        }
    }
}

}  // namespace
}  // namespace quarnel_app::addon_harness
