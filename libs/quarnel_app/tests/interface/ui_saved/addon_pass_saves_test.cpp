// The addon pass over a temporary AddOns folder and the end-of-session save of its addons' saved
// variables: the loads with the events in their order and the on-demand rest through the folder it
// registered, the saved variables written and read back by a fresh host, a held file left
// untouched, a failed write that never stops the others.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_saved/addon_files.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_app/interface/ui_script/addons/walk.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_saved::addon_pass_test {
namespace {

namespace fs = std::filesystem;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_ui::script::UiScript;

quarnel_ui::script::UiScript fresh_host() {
    auto host = UiScript::create();
    if (!host) ADD_FAILURE() << host.error().message;
    return std::move(*host);
}

std::vector<std::string> eval_texts(UiScript& host, std::string_view expression) {
    auto results = host.eval(expression);
    return results ? *results : std::vector<std::string>{"error: " + results.error().message};
}

// Six addons: Alpha needs Zeta (which sorts after it), Demand loads on demand, Off is disabled by
// default, Old is for another interface version and Orphan needs an addon nobody has. Each Lua file
// notes its name in RoadFiles; Alpha keeps an account-wide and a per-character variable, and
// counts its loads in AlphaDB once its saved variables ran.
class RoadFolder : public ::testing::Test {
protected:
    void SetUp() override {
        addons_ = home_.path() / "AddOns";
        folders_ = AddonSaveFolders{home_.path() / "saved" / "account", home_.path() / "saved" / "Realm-Hero"};
        add("Alpha", "## Title: Alpha\n## Dependencies: Zeta\n## SavedVariables: AlphaDB\n"
                     "## SavedVariablesPerCharacter: AlphaChar\nAlpha.lua\n",
            "local f = CreateFrame('Frame') f:RegisterEvent('ADDON_LOADED')\n"
            "f:SetScript('OnEvent', function() if arg1 == 'Alpha' then\n"
            "  AlphaDB = AlphaDB or { n = 0 } AlphaDB.n = AlphaDB.n + 1 end end)\n");
        add("Zeta", "## Title: Zeta\n## SavedVariables: ZetaDB\nZeta.lua\n", "");
        add("Demand", "## Title: Demand\n## LoadOnDemand: 1\nDemand.lua\n", "");
        add("Off", "## Title: Off\n## DefaultState: disabled\nOff.lua\n", "");
        add("Old", "## Title: Old\n## Interface: 10000\nOld.lua\n", "");
        add("Orphan", "## Title: Orphan\n## Dependencies: Nowhere\nOrphan.lua\n", "");
    }
    void add(const std::string& name, const std::string& toc, const std::string& lua) {
        spit(addons_ / name / (name + ".toc"), "## Interface: 11200\n" + toc);
        spit(addons_ / name / (name + ".lua"), "RoadFiles = (RoadFiles or '') .. '" + name + ";'\n" + lua);
    }
    // A host that records the road's events, through the addon pass for the character (out-of-date
    // addons refused), then "VARIABLES_LOADED" as the entry finish fires it.
    std::vector<std::string> enter(UiScript& host) {
        EXPECT_TRUE(host.run("RoadEvents = '' local f = CreateFrame('Frame') f:RegisterEvent('ADDON_LOADED')"
                             " f:RegisterEvent('VARIABLES_LOADED')"
                             " f:SetScript('OnEvent', function() RoadEvents = RoadEvents .. event .. ':' .."
                             " tostring(arg1) .. ';' end)"));
        namespace ad = ui_script::addons;
        const ad::ArchiveReader no_archives = [](std::string_view) { return std::optional<std::vector<uint8_t>>(); };
        auto problems = ad::load_discovered(host, ad::discover_in(addons_, no_archives), CharacterIdentity{"Realm", "Hero"},
                                            {"Hero"}, true, no_archives,
                                            {addons_, folders_.account, folders_.character});
        host.fire_event("VARIABLES_LOADED", {});
        return problems;
    }

    quarnel_app_test::TempDir home_;
    fs::path addons_;
    AddonSaveFolders folders_;
};

TEST_F(RoadFolder, LoadsDependenciesFirstAndLeavesTheRestToLoadAddOn) {
    auto host = fresh_host();
    EXPECT_EQ(enter(host), std::vector<std::string>{"Orphan: required dependency Nowhere is missing or failed"});
    EXPECT_EQ(eval_texts(host, "RoadFiles, RoadEvents"),
              (std::vector<std::string>{"Zeta;Alpha;", "ADDON_LOADED:Zeta;ADDON_LOADED:Alpha;VARIABLES_LOADED:nil;"}));
    EXPECT_EQ(eval_texts(host, "AlphaDB.n, IsAddOnLoaded('Alpha'), tostring(IsAddOnLoaded('Demand'))"),
              (std::vector<std::string>{"1", "1", "nil"}));
    // The rest load on demand through the folder the road registered.
    EXPECT_EQ(eval_texts(host, "tostring(LoadAddOn('Demand')), RoadFiles"),
              (std::vector<std::string>{"1", "Zeta;Alpha;Demand;"}));
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
}

TEST_F(RoadFolder, SavedVariablesWrittenAtTheEndAreReadBackByTheNextSession) {
    {
        auto host = fresh_host();
        enter(host);
        ASSERT_TRUE(host.run("AlphaChar = 'the hero\\'s' ZetaDB = { 1, 2, deep = { x = 0.5 } }"));
        const AddonSaveReport report = save_addon_variables(host, folders_);
        EXPECT_EQ(report.written, (std::vector<fs::path>{*folders_.account / "Alpha.lua",
                                                         *folders_.character / "Alpha.lua",
                                                         *folders_.account / "Zeta.lua"}));
        EXPECT_EQ(report.failures, std::vector<std::string>{});
        EXPECT_EQ(slurp(*folders_.character / "Alpha.lua"),
                  std::string(quarnel_app::ui_saved::ADDON_FILE_HEADER) + "AlphaChar = \"the hero's\"\n");
    }
    auto host = fresh_host();
    enter(host);
    EXPECT_EQ(eval_texts(host, "AlphaDB.n, AlphaChar, ZetaDB[2], ZetaDB.deep.x"),
              (std::vector<std::string>{"2", "the hero's", "2", "0.5"}));
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
}

TEST_F(RoadFolder, AHeldFileStaysUntouchedAndAFailedWriteStopsNoOther) {
    const std::string broken = "ZetaDB = { -- cut short\n";
    spit(*folders_.account / "Zeta.lua", broken);

    auto host = fresh_host();
    enter(host);
    const auto errors = host.take_errors();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("LoadAddOn: ")) << errors[0];
    ASSERT_TRUE(host.run("ZetaDB = { fresh = true } AlphaChar = 1"));
    // A plain file where the character folder should be: that folder's writes fail.
    spit(home_.path() / "saved" / "blocker", "");
    folders_.character = home_.path() / "saved" / "blocker" / "Realm-Hero";

    const AddonSaveReport report = save_addon_variables(host, folders_);
    EXPECT_EQ(report.held, std::vector<fs::path>{*folders_.account / "Zeta.lua"});
    EXPECT_EQ(report.written, std::vector<fs::path>{*folders_.account / "Alpha.lua"});
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(report.failures[0].find("Alpha.lua"), std::string::npos) << report.failures[0];
    EXPECT_EQ(slurp(*folders_.account / "Zeta.lua"), broken);
}

}  // namespace
}  // namespace quarnel_app::ui_saved::addon_pass_test
