// Surveys of whole corpora: the fixture's period addons on the generated installation, where every
// addon loads with no error and its 5.0 forms give their answers, and the folder that
// QUARNEL_ADDON_CORPUS names, when it is set, one line per addon. Both read the folder through the
// switch, so the line a developer sees for a corpus of their own is the line checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_app/tools/addon_harness/probe.hpp"
#include "quarnel_app/tests/tools/addon_harness/child_facts.hpp"
#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_formats/install.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/period_addons.hpp"

namespace quarnel_app::addon_harness {
namespace {

namespace fixture = quarnel_fixtures::installation;

// One addon's line: its name, whether its files loaded, then the kinds of error its report holds,
// with their counts, and the kinds of interface it asked for and did not find.
std::string survey_line(const AddonReport& r) {
    struct Kind {
        const char* name;
        size_t count;
    };
    const Kind errors[] = {
        {"load", r.load_errors.size()},         {"absent-own", r.absent_own.size()},
        {"absent-elsewhere", r.absent_elsewhere.size()}, {"dependencies", r.missing_dependencies.size()},
        {"session", r.session_errors.size()},   {"probe", r.probe_errors.size()},
        {"use", r.used.errors.size()},          {"warnings", r.warnings.size()},
    };
    const Kind gaps[] = {
        {"calls", r.missing_calls.size()},         {"tables", r.missing_tables.size()},
        {"templates", r.missing_templates.size()}, {"inherits", r.missing_inherits.size()},
        {"methods", r.missing_methods.size()},     {"kind-methods", r.kind_methods_missing.size()},
        {"ambiguous-methods", r.ambiguous_methods.size()},
    };
    const auto listed = [](const auto& kinds) {
        std::string out;
        for (const Kind& k : kinds)
            if (k.count > 0) out += (out.empty() ? "" : ", ") + std::string(k.name) + " " + std::to_string(k.count);
        return out;
    };
    const std::string error_kinds = listed(errors), gap_kinds = listed(gaps);
    std::string line = r.name + (r.loaded ? ": loaded, " : ": not loaded, ");
    line += error_kinds.empty() ? "no errors" : "errors: " + error_kinds;
    if (!gap_kinds.empty()) line += "; not found: " + gap_kinds;
    return line;
}

// The lines of the survey of the folder QUARNEL_ADDON_CORPUS names; none when it names no folder.
std::optional<Texts> named_corpus_lines() {
    const auto folder = quarnel_formats::install::addon_corpus();
    if (!folder) return std::nullopt;
    Texts lines;
    for (const AddonReport& report : survey(*folder)) lines.push_back(survey_line(report));
    return lines;
}

TEST(SurveyCorpus, TheLineNamesTheLoadedStateAndTheKindsOfError) {
    AddonReport quiet;
    quiet.name = "Quiet";
    quiet.loaded = true;
    AddonReport broken;
    broken.name = "Broken";
    broken.load_errors = {"a.lua: boom", "b.xml: not found"};
    broken.absent_own = {"b.xml"};
    broken.probe_errors = {"probe"};
    broken.missing_calls = {"GetThing"};
    broken.used.errors = {"click"};
    EXPECT_EQ(survey_line(quiet), "Quiet: loaded, no errors");
    EXPECT_EQ(survey_line(broken), "Broken: not loaded, errors: load 2, absent-own 1, probe 1, use 1; not found: calls 1");
}

TEST(SurveyCorpus, ThePeriodAddonsLoadWithoutAnErrorOnTheGeneratedInstallation) {
    auto data = fixture::write_temp_installation("quarnel-period-survey");
    ASSERT_TRUE(data) << data.error().to_string();
    addon_corpus::CorpusDir dir;
    ASSERT_TRUE(fixture::write_period_addons(dir.root()));
    const auto probed = [&](std::string_view name, std::string_view lua) {
        const auto report = probe::probe(dir.root(), name, {probe::Lua{std::string(lua)}});
        if (!report) return std::string("no manifest");
        return report->steps.empty() ? std::string("no step") : report->steps[0].second;
    };
    const std::string facts = harness_test::child_facts(data->string(), [&] {
        // The reference chain reads QUARNEL_DATA once per process: this child reads its own.
        ui_script::reference_ui::reset_process_chain_for_tests();
        ::setenv("QUARNEL_ADDON_CORPUS", dir.root().c_str(), 1);
        std::ostringstream out;
        for (const std::string& line : named_corpus_lines().value_or(Texts{"QUARNEL_ADDON_CORPUS unread"}))
            out << line << "\n";
        // What the 5.0 forms computed, after the session start the survey drives.
        out << probed("PeriodLib", "return PeriodLib_Money(12345678) .. ' ' .. PeriodLib_Join('-', 1, nil, 3) .. ' ' .. "
                                   "PeriodLib_Count({a = 1, b = 2, 3}) .. ' ' .. table.concat(PeriodLib_Keys({z = 1, y = 2}), ',')")
            << "\n";
        out << probed("PeriodBags", "return PeriodBagsFrameFree:GetText() .. ' ' .. PeriodBagsFrameTitle:GetText() .. ' ' .. "
                                    "PeriodBagsDB.loads .. ' ' .. PeriodBagsCharDB.lastFree")
            << "\n";
        out << probed("PeriodQuests", "return PeriodLib_Count(PeriodQuestsLog.seen) .. ' ' .. "
                                      "PeriodQuestsLog.seen['Kobold Candles'] .. ' ' .. PeriodQuestsLog.seen['The Fargodeep Mine']")
            << "\n";
        out << probed("PeriodMeter", "PeriodMeter_Parse('You hit Kobold Miner for 12.') PeriodMeter_Parse('You crit Kobold "
                                     "Miner for 30.') return PeriodMeter_Report()[1] .. ' ' .. PeriodMeterDB.fights .. ' ' .. "
                                     "tostring(PERIODMETEROPTIONS_LOADED) .. ' ' .. tostring(IsAddOnLoaded('PeriodMeterOptions'))")
            << "\n";
        return out.str();
    });
    // Each addon's line up to what the source scan found missing: the saved variables an addon
    // assigns in its handlers, and methods on receivers of untold kind, are guesses, not errors.
    std::string got;
    for (std::string_view rest = facts; !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        got += std::string(line.substr(0, line.find("; not found: "))) + "\n";
    }
    std::string want;
    for (const std::string_view name : fixture::kPeriodAddons) want += std::string(name) + ": loaded, no errors\n";
    want += "= 1234g 56s 78c 1-nil-3 3 y,z\n";
    // The seated session's bags hold 32 slots, two of them filled.
    want += "= 30 of 32 slots free Bags 1 30\n";
    want += "= 2 done open\n";
    // The meter loads its options on demand at login, reading the files they name in another case.
    want += "= Kobold Miner: 42 1 true 1\n";
    EXPECT_EQ(got, want);

    // A developer's own corpus, when QUARNEL_ADDON_CORPUS names one for this run: one line per addon.
    if (const auto own = named_corpus_lines()) {
        for (const std::string& line : *own) std::cout << line << "\n";
        EXPECT_EQ(own->size(), corpus(*quarnel_formats::install::addon_corpus()).names.size());
    }
}

}  // namespace
}  // namespace quarnel_app::addon_harness
