// The per-addon survey over small written corpora: its early reports, the dependency and probe
// findings, the warnings, and the scripted probe's step results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_app/tools/addon_harness/probe.hpp"
#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_app/tests/tools/addon_harness/report_print.hpp"

namespace quarnel_app::addon_harness {
namespace {

// Surveys single addons out of small corpora that each test writes for itself, and plays scripted
// steps against an addon through the probe. The helper lists the whole corpus first, because
// survey_one needs the other addons' names and infos to resolve dependencies, and it starts each
// survey with an empty method cache so that nothing carries over between calls. The corpus must be
// fully written before the helper or the probe is called.
AddonReport surveyed(const addon_corpus::CorpusDir& dir, std::string_view name) {
    const Corpus addons = corpus(dir.root());
    MethodCache cache;
    return survey_one(dir.root(), name, addons.lower_names, addons.infos, cache);
}

// The pieces are joined with no separator: toc("", "Ring.lua\n") gives the interface line and one
// file line, and a directive passed as extra must end in its own newline.
std::string toc(std::string_view extra, std::string_view files) {
    return "## Interface: 11200\n" + std::string(extra) + std::string(files);
}

TEST(Survey, AnAddonWithoutManifestGetsTheBareReport) {
    addon_corpus::CorpusDir dir;
    dir.add("Hollow", {{"Hollow.lua", "HOLLOW = 1\n"}});
    // Fields left at their defaults are part of the expectation: loaded is false and no interface
    // version is known, although a Lua file lies in the folder.
    AddonReport want;
    want.name = "Hollow";
    want.load_errors = {"no manifest"};
    EXPECT_EQ(surveyed(dir, "Hollow"), want);
}

TEST(Survey, MissingDependenciesAreTheRequiredOnesTheCorpusLacksInAnyCase) {
    addon_corpus::CorpusDir dir;
    dir.add("libfoo", {{"libfoo.toc", toc("", "libfoo.lua\n")}, {"libfoo.lua", "LIBFOO = 1\n"}});
    // Three names, three outcomes: LibFoo is met by the folder libfoo despite the case, Absent is
    // reported as the manifest spells it, and AlsoAbsent is left out because it is only optional.
    dir.add("Needy", {{"Needy.toc", toc("## Dependencies: LibFoo, Absent\n## OptionalDeps: AlsoAbsent\n", "Needy.lua\n")},
                      {"Needy.lua", "NEEDY = LIBFOO\n"}});
    const AddonReport got = surveyed(dir, "Needy");
    EXPECT_EQ(got.missing_dependencies, Texts{"Absent"});
    EXPECT_EQ(got.interface_versions, std::vector<uint32_t>{11200});
    EXPECT_TRUE(got.loaded);
}

TEST(Survey, ADependencyCycleBackToTheAddonDoesNotRunItTwice) {
    addon_corpus::CorpusDir dir;
    // The file counts its own runs in a global, so a second run through Ring, Loop and back to
    // Ring would surface as a load error.
    const std::string once = "RUNS = (RUNS or 0) + 1\nif RUNS > 1 then error('ran twice') end\n";
    dir.add("Ring", {{"Ring.toc", toc("## Dependencies: Loop\n", "Ring.lua\n")}, {"Ring.lua", once}});
    dir.add("Loop", {{"Loop.toc", toc("## Dependencies: Ring\n", "Loop.lua\n")}, {"Loop.lua", "LOOP = 1\n"}});
    const AddonReport got = surveyed(dir, "Ring");
    EXPECT_EQ(got.load_errors, Texts{});
    EXPECT_TRUE(got.loaded);
    // An empty error list would not show that the file ran at all; reading RUNS as 1 shows that it
    // ran exactly once.
    const auto probed = probe::probe(dir.root(), "Ring", {probe::Lua{"return RUNS"}});
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->load_errors, Texts{});
    EXPECT_EQ(probed->steps, (std::vector<std::pair<std::string, std::string>>{{"return RUNS", "= 1"}}));
}

TEST(Survey, ProbeErrorsAreWhatTheInterfaceProbeRaisesInTheAddon) {
    struct Case {
        const char* what;
        std::string lua;
        size_t probe_errors;
        const char* needle;
    };
    // Creates UIParent only when the host has none, so that an existing one is not replaced.
    const std::string tooltip =
        "if not UIParent then CreateFrame('Frame', 'UIParent') end\n"
        "CreateFrame('GameTooltip', 'GameTooltip', UIParent)\n";
    // The expected counts rest on the probe toggling the backpack twice: a function that raises
    // only on its second call gives one error, and one that always raises gives two.
    const Case cases[] = {
        {"a quiet addon", "QUIET = 1\n", 0, ""},
        {"a backpack toggle that raises on its second call",
         "local calls = 0\nfunction ToggleBackpack() calls = calls + 1 if calls == 2 then error('closing broke') end end\n", 1,
         "closing broke"},
        {"a backpack toggle that always raises", "function ToggleBackpack() error('toggle broke') end\n", 2, "toggle broke"},
        // The bare host has no tooltip; these addons make one, and its methods are called
        // whatever the addon made of them.
        {"a working tooltip", tooltip, 0, ""},
        {"a tooltip whose Hide is no function", tooltip + "GameTooltip.Hide = 1\n", 1, "attempt to call method 'Hide'"},
        {"a tooltip whose SetText is a table", tooltip + "GameTooltip.SetText = {}\n", 1, "attempt to call method 'SetText'"},
    };
    for (const Case& c : cases) {
        // A fresh corpus for each case, since all of them write an addon with the same name.
        addon_corpus::CorpusDir dir;
        dir.add("Prober", {{"Prober.toc", toc("", "Prober.lua\n")}, {"Prober.lua", c.lua}});
        const AddonReport got = surveyed(dir, "Prober");
        // Loading has to succeed first, so that the errors counted below come from the probe's
        // calls and not from the addon's file.
        EXPECT_EQ(got.load_errors, Texts{}) << c.what;
        EXPECT_TRUE(got.loaded) << c.what;
        // Must stop the test on a mismatch, because the first entry is read below whenever errors
        // are expected.
        ASSERT_EQ(got.probe_errors.size(), c.probe_errors) << c.what << ::testing::PrintToString(got.probe_errors);
        if (c.probe_errors) {
            EXPECT_NE(got.probe_errors[0].find(c.needle), std::string::npos) << got.probe_errors[0];
        }
    }
}

TEST(Survey, WarningsAreTheNewOnesWithTheirRepeatCounts) {
    constexpr std::string_view WARNING = "CreateMacro() failed, no name specified";
    addon_corpus::CorpusDir dir;
    dir.add("Thrice", {{"Thrice.toc", toc("", "Thrice.lua\n")}, {"Thrice.lua", "CreateMacro() CreateMacro() CreateMacro()\n"}});
    dir.add("WarnLib", {{"WarnLib.toc", toc("", "WarnLib.lua\n")}, {"WarnLib.lua", "CreateMacro()\n"}});
    // WarnLib is loaded first as a dependency and has already recorded the same text, so Again's
    // own call only repeats an existing entry.
    dir.add("Again", {{"Again.toc", toc("## Dependencies: WarnLib\n", "Again.lua\n")}, {"Again.lua", "CreateMacro()\n"}});
    const auto count = [&](const Texts& warnings, std::string_view text) {
        return std::count(warnings.begin(), warnings.end(), std::string(text));
    };
    const Texts thrice = surveyed(dir, "Thrice").warnings;
    EXPECT_EQ(count(thrice, std::string(WARNING) + " (x3)"), 1) << ::testing::PrintToString(thrice);
    // These are whole-string matches, so this shows that the repeated warning is not also listed
    // without its count.
    EXPECT_EQ(count(thrice, WARNING), 0);
    // Recorded before the addon loaded (by its dependency): its entry keeps the old sequence number.
    const Texts again = surveyed(dir, "Again").warnings;
    // Searches for the text inside each entry, so a version with a repeat count added would be
    // caught too.
    for (const std::string& w : again) EXPECT_EQ(w.find(WARNING), std::string::npos) << w;
}

TEST(Probe, StepsGiveOneResultLineEach) {
    addon_corpus::CorpusDir dir;
    dir.add("Poke", {{"Poke.toc", toc("", "Poke.lua\n")},
                     {"Poke.lua", "POKE = 'here'\n"
                                  "for _, word in ipairs({'first', 'second'}) do\n"
                                  "  local f = CreateFrame('Frame')\n"
                                  "  f:SetScript('OnUpdate', function() if ARMED then error(word .. ' raised') end end)\n"
                                  "end\n"}});
    // The steps share one session and run in order: a raised error or a syntax error does not end
    // the script, and ARMED, set by the seventh step, is what makes the last tick raise. The
    // earlier tick runs the same two handlers while ARMED is still nil, so it reports no errors.
    const std::vector<probe::Step> steps = {
        probe::Lua{"return 1 + 1"},
        probe::Lua{"return POKE"},
        probe::Lua{"error('boom')"},
        probe::Lua{"return ("},
        probe::Mouse{0, 0},
        probe::Tick{0.5f},
        probe::Lua{"ARMED = true"},
        probe::Tick{100},
    };
    const auto got = probe::probe(dir.root(), "Poke", steps);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, "Poke");
    EXPECT_EQ(got->load_errors, Texts{});
    // Needed before the indexing below; it also shows that the failing steps still produced a line
    // each.
    ASSERT_EQ(got->steps.size(), steps.size());
    const auto& s = got->steps;
    EXPECT_EQ(s[0], (std::pair<std::string, std::string>{"return 1 + 1", "= 2"}));
    EXPECT_EQ(s[1], (std::pair<std::string, std::string>{"return POKE", "= here"}));
    EXPECT_EQ(s[2].first, "error('boom')");
    EXPECT_TRUE(s[2].second.starts_with("ERROR: ")) << s[2].second;
    EXPECT_NE(s[2].second.find("boom"), std::string::npos) << s[2].second;
    EXPECT_TRUE(s[3].second.starts_with("SYNTAX: ")) << s[3].second;
    EXPECT_EQ(s[4], (std::pair<std::string, std::string>{"--mouse 0,0", "= over <nothing>"}));
    EXPECT_EQ(s[5], (std::pair<std::string, std::string>{"--tick 0.5", "= no errors"}));
    // A chunk that returns nothing is reported as nil.
    EXPECT_EQ(s[6], (std::pair<std::string, std::string>{"ARMED = true", "= nil"}));
    EXPECT_EQ(s[7].first, "--tick 100");
    const std::string& raised = s[7].second;
    ASSERT_TRUE(raised.starts_with("= RAISED: ")) << raised;
    // Both handlers raise in the same tick, so one result line has to hold both messages, in the
    // order the frames were created, with a bar between them.
    const size_t first = raised.find("first raised"), bar = raised.find(" | "), second = raised.find("second raised");
    EXPECT_TRUE(first != std::string::npos && bar != std::string::npos && second != std::string::npos) << raised;
    EXPECT_TRUE(first < bar && bar < second) << raised;
}

TEST(Probe, NoManifestNoReport) {
    addon_corpus::CorpusDir dir;
    dir.add("Hollow", {{"Hollow.lua", "HOLLOW = 1\n"}});
    // Here the probe gives back no report at all, whereas the survey of such a folder gives one
    // whose load error is "no manifest".
    EXPECT_FALSE(probe::probe(dir.root(), "Hollow", {probe::Lua{"return 1"}}));
}

}  // namespace
}  // namespace quarnel_app::addon_harness
