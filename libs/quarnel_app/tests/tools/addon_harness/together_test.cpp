// The survey of addons together: the merging of passes, and whole passes over written corpora.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/tools/addon_harness/together.hpp"
#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"

namespace quarnel_app::addon_harness::together {
namespace {

TEST(Together, MergingPassesCountsFailuresAndKeepsTheFirstErrors) {
    const PassRows clean = {{"A", {}}, {"B", {}}, {"C", {}}};
    const std::vector<PassRows> passes = {
        {{"A", {"a1"}}, {"B", {}}, {"C", {}}},
        {{"A", {"a2"}}, {"B", {}}, {"C", {}}, {"Stray", {"s"}}},
        {{"A", {"a3"}}, {"B", {"b3", "b3'"}}, {"C", {}}},
    };
    const std::vector<TogetherRow> want = {
        {"A", {"a1"}, 3, 3},
        {"B", {"b3", "b3'"}, 1, 3},
        {"C", {}, 0, 3},
    };
    EXPECT_EQ(merge_passes(passes), want);
    EXPECT_EQ(merge_passes({{}, clean, clean}), std::vector<TogetherRow>{}) << "no first pass, no rows";
    EXPECT_EQ(merge_passes({clean, clean, clean}),
              (std::vector<TogetherRow>{{"A", {}, 0, 3}, {"B", {}, 0, 3}, {"C", {}, 0, 3}}));
}

Texts errors_of(const PassRows& rows, std::string_view name) {
    for (const auto& [row, errors] : rows)
        if (row == name) return errors;
    ADD_FAILURE() << "no row " << name;
    return {};
}

bool any_contains(const Texts& errors, std::string_view needle) {
    for (const std::string& e : errors)
        if (e.find(needle) != std::string::npos) return true;
    return false;
}

std::string login_raiser(std::string_view frame, std::string_view message) {
    return "local f = CreateFrame('Frame', '" + std::string(frame) + "')\n"
           "f:RegisterEvent('PLAYER_LOGIN')\n"
           "f:SetScript('OnEvent', function() error(" + std::string(message) + ") end)\n";
}

TEST(Together, OnePassChargesEachErrorToTheAddonWhoseFileRaisedIt) {
    addon_corpus::CorpusDir dir;
    // Foo and FooBar: FooBar's login error names its own file; Bar's and FooBar's names both
    // precede a "/" in the forward-slash text, and the longer name takes it.
    dir.add("Foo", {{"Foo.toc", "## Interface: 11200\nFoo.lua\n"}, {"Foo.lua", "FOO_LOADED = true\n"}});
    dir.add("FooBar", {{"FooBar.toc", "## Interface: 11200\nFooBar.lua\n"},
                       {"FooBar.lua", login_raiser("FooBarFrame", "'foobar broke at login'") +
                                          login_raiser("FooBarSlash", "'Interface/AddOns/FooBar/x.lua:1: slashed', 0")}});
    dir.add("Bar", {{"Bar.toc", "## Interface: 11200\nBar.lua\n"}, {"Bar.lua", "BAR_LOADED = true\n"}});
    // A stock-looking error names no addon folder.
    dir.add("Stocky", {{"Stocky.toc", "## Interface: 11200\nStocky.lua\n"},
                       {"Stocky.lua", login_raiser("StockyFrame", "'Interface\\\\FrameXML\\\\UIParent.lua:9: stock broke', 0")}});
    // A missing file is not a failure here.
    dir.add("Gappy", {{"Gappy.toc", "## Interface: 11200\nGone.lua\nGappy.lua\n"}, {"Gappy.lua", "GAPPY = 1\n"}});
    // Eager depends on Zed, whose file fails at load: the error is charged once, to Zed, and Zed
    // is not loaded again in its own turn.
    dir.add("Eager", {{"Eager.toc", "## Interface: 11200\n## Dependencies: Zed\nEager.lua\n"}, {"Eager.lua", "EAGER = 1\n"}});
    dir.add("Zed", {{"Zed.toc", "## Interface: 11200\nZed.lua\n"}, {"Zed.lua", "error('zed broke at load')\n"}});
    // Early depends on Lib written "lib": the load errors go under that spelling, which names no
    // row, so they are dropped (and Lib, already loaded, is not loaded again in its own turn).
    dir.add("Early", {{"Early.toc", "## Interface: 11200\n## Dependencies: lib\nEarly.lua\n"}, {"Early.lua", "EARLY = 1\n"}});
    dir.add("Lib", {{"Lib.toc", "## Interface: 11200\nLib.lua\n"}, {"Lib.lua", "error('lib broke at load')\n"}});
    // A folder without a manifest is no addon of the corpus.
    dir.add("NoManifest", {{"readme.txt", "nothing here\n"}});

    const PassRows rows = survey_together_once(dir.root());
    Texts names;
    for (const auto& [name, errors] : rows) names.push_back(name);
    EXPECT_EQ(NameSet(names.begin(), names.end()),
              (NameSet{"Bar", "Eager", "Early", "Foo", "FooBar", "Gappy", "Lib", "Stocky", "Zed"}));

    EXPECT_EQ(errors_of(rows, "Foo"), Texts{});
    EXPECT_EQ(errors_of(rows, "Bar"), Texts{});
    const Texts foobar = errors_of(rows, "FooBar");
    EXPECT_EQ(foobar.size(), 2u) << ::testing::PrintToString(foobar);
    EXPECT_TRUE(any_contains(foobar, "foobar broke at login"));
    EXPECT_TRUE(any_contains(foobar, "slashed"));
    EXPECT_EQ(errors_of(rows, "Stocky"), Texts{});
    EXPECT_EQ(errors_of(rows, "Gappy"), Texts{});
    EXPECT_EQ(errors_of(rows, "Eager"), Texts{});
    const Texts zed = errors_of(rows, "Zed");
    ASSERT_EQ(zed.size(), 1u) << ::testing::PrintToString(zed);
    EXPECT_TRUE(any_contains(zed, "zed broke at load"));
    EXPECT_EQ(errors_of(rows, "Early"), Texts{});
    EXPECT_EQ(errors_of(rows, "Lib"), Texts{});
}

TEST(Together, ThreePassesOverTheSameCorpus) {
    addon_corpus::CorpusDir dir;
    dir.add("Always", {{"Always.toc", "## Interface: 11200\nAlways.lua\n"},
                       {"Always.lua", login_raiser("AlwaysFrame", "'always broke'")}});
    dir.add("Calm", {{"Calm.toc", "## Interface: 11200\nCalm.lua\n"}, {"Calm.lua", "CALM = 1\n"}});
    const std::vector<TogetherRow> rows = survey_together(dir.root());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Always");
    EXPECT_EQ(rows[0].failed_passes, 3u);
    EXPECT_EQ(rows[0].passes, 3u);
    ASSERT_EQ(rows[0].errors.size(), 1u);
    EXPECT_TRUE(any_contains(rows[0].errors, "always broke"));
    EXPECT_EQ(rows[1], (TogetherRow{"Calm", {}, 0, 3}));
}

}  // namespace
}  // namespace quarnel_app::addon_harness::together
