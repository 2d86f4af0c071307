// The addon pass over a temporary per-user folder and a small map standing in for the archives:
// dependencies before their dependants, cycles and refusals with their problems in order, a missing
// file that never stops the next one, bindings and saved variables of an addon without files, the
// load-on-demand skip at the top level only, and an archive addon that reads its own folder.
#include "quarnel_app/interface/ui_script/addons/walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_saved/addon_files.hpp"
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/enable_hash.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/addon_load/state.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/status.hpp"
#include "tests/fixtures/installation/period_addons.hpp"

namespace ui_script_addons_walk_test {
namespace {

namespace ad = quarnel_app::ui_script::addons;
namespace fs = std::filesystem;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_ui::script::UiScript;
using Texts = std::vector<std::string>;

// Archive files by path, "/" and "\" alike.
ad::ArchiveReader archive_of(std::map<std::string, std::string> files) {
    return [files = std::move(files)](std::string_view path) -> std::optional<std::vector<uint8_t>> {
        std::string key(path);
        // Only the path asked for is rewritten, so the map's own keys have to be spelled with
        // backslashes; a key holding "/" would never be found. Letter case has to match too.
        std::ranges::replace(key, '/', '\\');
        const auto found = files.find(key);
        if (found == files.end()) return std::nullopt;
        return std::vector<uint8_t>(found->second.begin(), found->second.end());
    };
}

// Gives each test its own home folder, with QUARNEL_HOME pointing at it, and a script host that
// keeps two records: Seen lists the addons announced by ADDON_LOADED, Ran the Lua files that were
// run. A test writes addons with add() or spit(), calls run(), and compares the returned problems
// and the two records.
class AddonWalk : public ::testing::Test {
protected:
    AddonWalk() : env_({{"QUARNEL_HOME", home_.str()}}), addons_(home_.path() / "AddOns") {
        auto made = UiScript::create();
        if (!made) ADD_FAILURE() << made.error().message;
        // The listening frame exists before an addon loads, so Seen misses no announcement. Seen
        // starts as an empty string, whereas Ran stays nil until a first file notes itself.
        host_.emplace(std::move(*made));
        // Every ADDON_LOADED in order, and each Lua file's name as it runs.
        EXPECT_TRUE(host_->run("Seen = '' local f = CreateFrame('Frame') f:RegisterEvent('ADDON_LOADED')"
                               " f:SetScript('OnEvent', function() Seen = Seen .. arg1 .. ';' end)"));
    }

    // A folder addon: its table of contents (the Interface line first unless `toc` has its own) and a
    // Lua file per listed name ending in ".lua" that notes its run in Ran.
    void add(const std::string& name, const std::string& toc, const Texts& lua_files = {}) {
        const bool versioned = toc.find("## Interface:") != std::string::npos;
        std::string listed = (versioned ? "" : "## Interface: 11200\n") + toc;
        for (const std::string& file : lua_files) {
            // Names are appended straight after `toc`, so `toc` has to be empty or end in a
            // newline, or the first name would run on into its last line.
            listed += file + "\n";
            // For addon "A" and file "a.lua" the script appends "A/a.lua;" to Ran.
            spit(addons_ / name / file, "Ran = (Ran or '') .. '" + name + "/" + file + ";'\n");
        }
        spit(addons_ / name / (name + ".toc"), listed);
    }

    // Discovers the addons of the temporary folder and loads them in one pass, returning its
    // problems. The addons in `extra` go ahead of the discovered ones, and `archive` serves both
    // the discovery and the loading.
    Texts run(bool refuse_out_of_date = false, std::vector<ad::Addon> extra = {},
              std::map<std::string, std::string> archive = {},
              std::optional<quarnel_app::CharacterIdentity> identity = std::nullopt) {
        const ad::ArchiveReader archives = archive_of(std::move(archive));
        std::vector<ad::Addon> addons = std::move(extra);
        for (ad::Addon& addon : ad::discover_in(addons_, archives)) addons.push_back(std::move(addon));
        return ad::load_discovered(*host_, std::move(addons), identity, {}, refuse_out_of_date, archives);
    }

    // A failed evaluation and a Lua nil both come back as "nil", so this alone cannot tell an
    // unset global from an expression that raised an error.
    std::string global(std::string_view name) {
        auto value = host_->eval_optional_string(name);
        return value && *value ? **value : std::string("nil");
    }

    // The order of these members matters: env_ and addons_ are built from home_, so home_ has to
    // come first. Destruction runs backwards, so the host goes before the environment setting and
    // the home folder object goes last.
    quarnel_app_test::TempDir home_;
    engine::env::ScopedEnv env_;
    fs::path addons_;
    std::optional<UiScript> host_;
};

TEST_F(AddonWalk, CycleGivesItsThreeProblemsAndLoadsNeither) {
    add("A", "## Dependencies: B\n", {"a.lua"});
    add("B", "## Dependencies: A\n", {"b.lua"});
    // A is entered first and asks for B, which asks for A while A is still loading: that closes
    // the cycle. The two failures then follow from the inside out, B's before A's. B is not
    // reported again when the pass reaches it at the top level.
    EXPECT_EQ(run(), (Texts{
                         "A: dependency cycle (A → B → A)",
                         "B: required dependency A is missing or failed",
                         "A: required dependency B is missing or failed",
                     }));
    EXPECT_EQ(global("Seen"), "");
    EXPECT_EQ(global("Ran"), "nil");
}

TEST_F(AddonWalk, DependenciesLoadFirstUnderTheirRecordedNamesAndOnlyOnce) {
    // A needs "ace2" (the folder is Ace2) and Zed; Zed lists a missing and a failing optional
    // dependency; Lod loads on demand and is loaded only as Zed's dependency.
    add("A", "## Dependencies: ace2, Zed\n", {"a.lua"});
    add("Ace2", "", {"ace.lua"});
    add("Zed", "## OptionalDeps: Nobody, Broken, Lod\n", {"z.lua"});
    add("Broken", "## Dependencies: Nowhere\n", {"broken.lua"});
    add("Lod", "## LoadOnDemand: 1\n", {"lod.lua"});
    // Has the same header as Lod, but no addon depends on it; its absence from Seen and Ran shows
    // that the pass alone does not load it.
    add("Solo", "## LoadOnDemand: 1\n", {"solo.lua"});
    // Zed's optional dependencies add no problem of their own: Nobody does not exist and Broken
    // fails, yet Zed loads. The one line is Broken's, for its required dependency, and it appears
    // once although Broken is reached both through Zed and at the top level.
    EXPECT_EQ(run(), (Texts{"Broken: required dependency Nowhere is missing or failed"}));
    // A pulls in Ace2, then Zed, which first pulls in Lod. Ace2 is announced under its folder's
    // name, not as the "ace2" A wrote, and neither it nor Zed loads again when its own turn comes.
    EXPECT_EQ(global("Seen"), "Ace2;Lod;Zed;A;");
    EXPECT_EQ(global("Ran"), "Ace2/ace.lua;Lod/lod.lua;Zed/z.lua;A/a.lua;");
}

TEST_F(AddonWalk, RefusalsOfDisabledAndOutOfDateAddonsReachTheirDependants) {
    struct Case {
        std::string toc;  // of B, which A requires
        bool refuse;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"## Interface: 11200\n", true, true},
        {"## Interface: 10900\n", true, false},
        {"## Title: B\n", false, true},     // no Interface line: version 0, refused only with the flag
        {"## Title: B\n## Interface: x\n", true, false},
        {"## Interface: 11200\n## DefaultState: disabled\n", false, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new home and a new host, so that addons, Seen and Ran of the case
        // before cannot leak in. addons_ has to be pointed at the new folder as well, because
        // add() and run() write and read through it.
        quarnel_app_test::TempDir fresh;
        engine::env::ScopedEnv env({{"QUARNEL_HOME", fresh.str()}});
        addons_ = fresh.path() / "AddOns";
        auto made = UiScript::create();
        ASSERT_TRUE(made);
        host_.emplace(std::move(*made));
        ASSERT_TRUE(host_->run("Seen = '' local f = CreateFrame('Frame') f:RegisterEvent('ADDON_LOADED')"
                               " f:SetScript('OnEvent', function() Seen = Seen .. arg1 .. ';' end)"));
        add("A", "## Dependencies: B\n", {"a.lua"});
        // Written by hand because add() would put an Interface line into a table of contents
        // without one, and the third case needs it missing.
        spit(addons_ / "B" / "B.toc", c.toc + "b.lua\n");
        spit(addons_ / "B" / "b.lua", "");
        const Texts problems = run(c.refuse);
        if (c.loads) {
            EXPECT_EQ(problems, Texts{}) << c.toc;
            EXPECT_EQ(global("Seen"), "B;A;") << c.toc;
        } else {
            // B's refusal gives no line of its own; it shows only through A, which requires it.
            // The disabled B is refused although the flag is false: the flag concerns the
            // interface version alone.
            EXPECT_EQ(problems, Texts{"A: required dependency B is missing or failed"}) << c.toc;
            EXPECT_EQ(global("Seen"), "") << c.toc;
        }
    }
}

TEST_F(AddonWalk, CharacterFileDecidesTheEnabledStateAndIsHandedToTheHost) {
    add("Kept", "", {"k.lua"});
    add("Dropped", "", {"d.lua"});
    // The lower-case "addons" folder holds the enable states and is not the "AddOns" folder beside
    // it. The file name joins realm and character, so the identity passed to run() below leads to
    // this file.
    spit(home_.path() / "addons" / "Realm-Hero.txt", "Dropped: disabled\n");
    // A disabled addon is passed over without a problem, since no other addon requires it.
    EXPECT_EQ(run(false, {}, {}, quarnel_app::CharacterIdentity{"Realm", "Hero"}), Texts{});
    EXPECT_EQ(global("Seen"), "Kept;");
    std::vector<std::pair<std::string, bool>> flags;
    quarnel_ui::script::addon::EnableHash hash;
    {
        // Both values are copied out inside the block, so the checks below no longer hold on to
        // what model_mut returned.
        auto model = host_->model_mut();
        for (const auto& row : model->addon_list.addons) flags.emplace_back(row.name, row.enabled);
        hash = model->addon_list.addon_enable;
    }
    // The list keeps the disabled addon, marked as such, and Kept is enabled by default. The hash
    // still holds only the row read from the file: loading adds none for Kept.
    EXPECT_EQ(flags, (std::vector<std::pair<std::string, bool>>{{"Dropped", false}, {"Kept", true}}));
    EXPECT_EQ(hash.rows(), (std::vector<std::pair<std::string, bool>>{{"Dropped", false}}));
}

TEST_F(AddonWalk, FileProblemsAreReportedAndTheNextFileStillLoads) {
    spit(addons_ / "Foo" / "Foo.toc", "## Interface: 11200\nMissing.lua\nbad.lua\nbroken.xml\nframes.xml\nGood.lua\n");
    spit(addons_ / "Foo" / "bad.lua", "error('boom')\n");
    spit(addons_ / "Foo" / "broken.xml", "<Ui><Frame name=\"X\"></Ui>");
    // Well formed, but its script is missing. The frame is still created, and the problem is filed
    // under frames.xml with gone.lua named inside it.
    spit(addons_ / "Foo" / "frames.xml", "<Ui><Frame name=\"FooFrame\"/><Script file=\"gone.lua\"/></Ui>");
    spit(addons_ / "Foo" / "Good.lua", "Good = 'yes'\n");
    const Texts problems = run();
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0], "Foo/Missing.lua: not found");
    // The problem's own "folder/file" prefix comes first, followed by Lua's message with the
    // chunk's path and line.
    EXPECT_TRUE(problems[1].starts_with("Foo/bad.lua: Interface\\AddOns\\Foo\\bad.lua:1: boom")) << problems[1];
    EXPECT_TRUE(problems[2].starts_with("Foo/broken.xml: ")) << problems[2];
    EXPECT_TRUE(problems[3].starts_with("Foo/frames.xml: ")) << problems[3];
    EXPECT_NE(problems[3].find("gone.lua"), std::string::npos) << problems[3];
    EXPECT_EQ(global("Good"), "yes");
    // The addon is announced although four of its five files had a problem.
    EXPECT_EQ(global("Seen"), "Foo;");
    EXPECT_EQ(host_->eval("tostring(FooFrame ~= nil)"), Texts{"true"});

    host_->finish_ui_load_log();
    Texts lines;
    for (auto& write : host_->take_load_log_writes())
        for (auto& line : write.lines) lines.push_back(line);
    // Compares whole lines and ignores where they stand, so these checks say nothing about the
    // order of the log.
    const auto has = [&lines](std::string_view text) { return std::ranges::find(lines, text) != lines.end(); };
    EXPECT_TRUE(has("Loading add-on Foo")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("** Loading table of contents Interface\\AddOns\\Foo\\Foo.toc"));
    EXPECT_TRUE(has("Error loading Interface\\AddOns\\Foo\\Missing.lua"));
    EXPECT_TRUE(has("Couldn't parse XML in Interface\\AddOns\\Foo\\broken.xml"));
}

TEST_F(AddonWalk, FilesNamedInAnotherLetterCaseThanOnDiskLoad) {
    // The spelling on disk differs at every step: reproxml.LUA for ReproXML.lua, Sub\sub.lua for
    // Sub/Sub.lua, and more\MORE.xml for More/More.xml, where the folder differs too. On a file
    // system that tells case apart, opening the names as written would miss them.
    spit(addons_ / "ReproXML" / "ReproXML.toc", "## Interface: 11200\nreproxml.LUA\nFRAMES.xml\n");
    spit(addons_ / "ReproXML" / "ReproXML.lua", "Repro = 'lua'\n");
    spit(addons_ / "ReproXML" / "Frames.xml",
         "<Ui><Script file=\"Sub\\sub.lua\"/><Include file=\"more\\MORE.xml\"/></Ui>");
    spit(addons_ / "ReproXML" / "Sub" / "Sub.lua", "ReproSub = 'script'\n");
    spit(addons_ / "ReproXML" / "More" / "More.xml", "<Ui><Frame name=\"ReproMoreFrame\"/></Ui>");
    EXPECT_EQ(run(), Texts{});
    EXPECT_EQ(global("Repro") + " " + global("ReproSub"), "lua script");
    EXPECT_EQ(host_->eval("tostring(ReproMoreFrame ~= nil)"), Texts{"true"});
    EXPECT_EQ(global("Seen"), "ReproXML;");
}

TEST_F(AddonWalk, ThePeriodCorpusLoadsKeepsItsSavedVariablesAndLoadsItsOptionsOnDemand) {
    ASSERT_TRUE(quarnel_fixtures::installation::write_period_addons(addons_));
    // One account-wide file and one per-character file, with values the checks below can follow:
    // loads goes from 4 to 5 as the addon counts this load, and lastFree stays 9.
    spit(home_.path() / "saved" / "PeriodBags.lua", "PeriodBagsDB = { loads = 4 }\n");
    spit(home_.path() / "saved" / "Realm-Hero" / "PeriodBags.lua", "PeriodBagsCharDB = { lastFree = 9 }\n");
    const quarnel_app::CharacterIdentity hero{"Realm", "Hero"};
    ASSERT_TRUE(host_->run("SlashCmdList = {}"));  // the stock interface's, which this host lacks
    EXPECT_EQ(run(false, {}, {}, hero), Texts{});
    EXPECT_EQ(host_->errors(), Texts{});
    // Dependencies first; the options wait until they are asked for.
    EXPECT_EQ(global("Seen"), "PeriodLib;PeriodBags;PeriodMeter;PeriodQuests;");
    // The saved file held no "shown", so that value comes from the addon's own run, next to the
    // restored ones.
    const auto kept = host_->eval("PeriodBagsDB.loads .. ' ' .. tostring(PeriodBagsDB.shown) .. ' ' .. PeriodBagsCharDB.lastFree");
    ASSERT_TRUE(kept) << kept.error().message;
    EXPECT_EQ(*kept, Texts{"5 true 9"});
    // The options are absent from Seen until these events have been fired; the pass over the
    // folder has left them alone.
    host_->fire_event("VARIABLES_LOADED", {});
    host_->fire_event("PLAYER_LOGIN", {});
    EXPECT_EQ(global("Seen"), "PeriodLib;PeriodBags;PeriodMeter;PeriodQuests;PeriodMeterOptions;");
    EXPECT_EQ(host_->eval("tostring(PERIODMETEROPTIONS_LOADED) .. ' ' .. PeriodMeterDB.fights"), Texts{"true 1"});
    EXPECT_EQ(host_->errors(), Texts{});

    // Saving writes back to the files the values were restored from, so loads now reads 5.
    // PeriodQuests had no file before; saving creates it in the character's folder.
    quarnel_app::ui_saved::save_addon_variables(*host_, std::optional(hero));
    const std::string bags = slurp(home_.path() / "saved" / "PeriodBags.lua");
    EXPECT_NE(bags.find("PeriodBagsDB = {"), std::string::npos) << bags;
    EXPECT_NE(bags.find("[\"loads\"] = 5,"), std::string::npos) << bags;
    const std::string quests = slurp(home_.path() / "saved" / "Realm-Hero" / "PeriodQuests.lua");
    EXPECT_NE(quests.find("PeriodQuestsLog = {"), std::string::npos) << quests;
}

TEST_F(AddonWalk, AddonWithoutFilesStillBindsRestoresAndAnnounces) {
    // No file is listed, so whatever happens to Bare comes from its header and its Bindings.xml
    // alone.
    add("Bare", "## SavedVariables: BareDB\n");
    spit(addons_ / "Bare" / "Bindings.xml", "<Bindings><Binding name=\"BARE_GO\">BareGo()</Binding></Bindings>");
    spit(home_.path() / "saved" / "Bare.lua", "BareDB = { n = 3 }\n");
    add("Torn", "");
    spit(addons_ / "Torn" / "Bindings.xml", "<Bindings><Binding name=\"X\">");
    const Texts problems = run();
    ASSERT_EQ(problems.size(), 1u);
    // The malformed bindings are Torn's only problem, and Torn is announced all the same.
    EXPECT_TRUE(problems[0].starts_with("Torn/Bindings.xml: malformed Bindings.xml: ")) << problems[0];
    EXPECT_EQ(global("Seen"), "Bare;Torn;");
    EXPECT_EQ(host_->eval("BareDB.n"), Texts{"3"});
    const auto registered = host_->model_mut()->addon_load->keybinds.registered;
    // One entry for two addons: Torn's unreadable bindings leave nothing behind, not even an empty
    // entry.
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].owner, "Bare");
    ASSERT_EQ(registered[0].bindings.size(), 1u);
    EXPECT_EQ(registered[0].bindings[0].name, "BARE_GO");
}

TEST_F(AddonWalk, ArchiveAddonReachedAsADependencyReadsItsOwnArchiveFolder) {
    // Built by hand with the archives as its source, and handed to run() as an extra because it
    // has no folder on disk. It loads on demand, so only User's dependency brings it in.
    const ad::Addon vault{"Vault", quarnel_ui::toc::Toc::parse("## LoadOnDemand: 1\nVault.lua\nVault.xml\n"),
                          ad::Source::chain()};
    add("User", "## Dependencies: Vault\n", {"u.lua"});
    const Texts problems =
        run(false, {vault},
            {{"Interface\\AddOns\\Vault\\Vault.lua", "VaultRan = 'yes'\n"},
             {"Interface\\AddOns\\Vault\\Vault.xml", "<Ui><Script file=\"More.lua\"/></Ui>"},
             {"Interface\\AddOns\\Vault\\More.lua", "VaultMore = 'yes'\n"}});
    EXPECT_EQ(problems, Texts{});
    EXPECT_EQ(global("VaultRan"), "yes");
    EXPECT_EQ(global("VaultMore"), "yes");
    EXPECT_EQ(global("Seen"), "Vault;User;");
}

TEST_F(AddonWalk, ThePassOverThePerUserFolderRestoresBothScopes) {
    add("Keeper", "## SavedVariables: KeeperDB\n## SavedVariablesPerCharacter: KeeperChar\n", {"k.lua"});
    spit(home_.path() / "saved" / "Keeper.lua", "KeeperDB = 'account'\n");
    spit(home_.path() / "saved" / "Realm-Hero" / "Keeper.lua", "KeeperChar = 'hero'\n");
    // No addon list or folder is passed: the pass finds AddOns and the saved files through
    // QUARNEL_HOME, and the identity selects the Realm-Hero folder.
    EXPECT_EQ(ad::load_third_party(*host_, quarnel_app::CharacterIdentity{"Realm", "Hero"}, {"Other"}, true), Texts{});
    EXPECT_EQ(global("Seen"), "Keeper;");
    EXPECT_EQ(global("KeeperDB") + " " + global("KeeperChar"), "account hero");
    auto model = host_->model_mut();
    // The pass also leaves both folders in the host's model.
    EXPECT_EQ(model->addon_list.user_addons_folder, std::optional<fs::path>(addons_));
    EXPECT_EQ(model->addon_list.saved_character_folder, std::optional<fs::path>(home_.path() / "saved" / "Realm-Hero"));
}

TEST_F(AddonWalk, ARunawayAddonStopsAtItsBudgetAndTheNextStartsAfresh) {
    add("Runaway", "", {"loop.lua"});
    // Replaces the file add() has just written, along with its note in Ran, which is why Ran ends
    // up with Steady's entry alone.
    spit(addons_ / "Runaway" / "loop.lua", "while true do end\n");
    add("Steady", "", {"s.lua"});
    const Texts problems = run();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].starts_with("Runaway/loop.lua: ")) << problems[0];
    // The endless loop is cut off and reported like a failing file, and Runaway is still
    // announced. Steady's file then runs to its end, which it could not do on the budget Runaway
    // used up.
    EXPECT_NE(problems[0].find("instruction budget exhausted"), std::string::npos) << problems[0];
    EXPECT_EQ(global("Seen"), "Runaway;Steady;");
    EXPECT_EQ(global("Ran"), "Steady/s.lua;");
}

TEST_F(AddonWalk, NoAddonsGiveNothing) {
    // AddOns was never created here, so this covers a missing folder, not an empty one.
    EXPECT_EQ(run(), Texts{});
    EXPECT_EQ(global("Seen"), "");
    EXPECT_TRUE(host_->model_mut()->addon_list.addons.empty());
}

TEST(AddonFiles, LayerReferencesStandWithoutAPrefix) {
    auto made = UiScript::create();
    ASSERT_TRUE(made);
    // A layer is built from name and text pairs in memory; its table of contents is the entry
    // "layer.toc".
    const ad::EmbeddedFile files[] = {{"layer.toc", "absent.lua\n"}};
    const ad::Addon layer = ad::Addon::layer_from(files);
    ASSERT_EQ(layer.toc.files(), Texts{"absent.lua"});
    // The process's layer has no such file: the load-log line names the reference as written.
    quarnel_ui::status::Status status;
    // The problem is prefixed with "quarnel/", while the log line shows the bare reference,
    // without the Interface\AddOns path a folder addon gets. The missing file also raises the
    // status to the file failure level.
    EXPECT_EQ(layer.load_files_into(*made, layer.toc.files(), status), Texts{"quarnel/absent.lua: not found"});
    EXPECT_EQ(status.lines, Texts{"Error loading absent.lua"});
    EXPECT_EQ(status.level, quarnel_ui::status::file_failure_level);
}

}  // namespace
}  // namespace ui_script_addons_walk_test
