// The addon catalogue over temporary folders and a stand-in archive: which folders are addons, the
// directory order, archive addons hiding folder copies of the same name, the panel rows and their
// order, and the script host's record of an addon.
#include "quarnel_app/interface/ui_script/addons/discovery.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_formats/data_names.hpp"
#include "quarnel_ui/script/addon/list.hpp"

namespace interface_ui_script_addons_discovery_test_file {

namespace {

namespace ad = quarnel_app::ui_script::addons;
namespace fs = std::filesystem;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

// Reduces a result to its names, so that one vector comparison checks which addons were found, how
// many there are and in what order.
std::vector<std::string> names_of(const std::vector<ad::Addon>& addons) {
    std::vector<std::string> out;
    for (const ad::Addon& a : addons) out.push_back(a.name);
    return out;
}

// The map moves into the closure, so the reader owns its files and outlives the caller's argument.
// Lookup is exact in letter case and separator. A file that is not there gives nullopt, while an
// empty file gives an empty vector.
ad::ArchiveReader archive_of(std::map<std::string, std::string> files) {
    return [files = std::move(files)](std::string_view path) -> std::optional<std::vector<uint8_t>> {
        auto it = files.find(std::string(path));
        if (it == files.end()) return std::nullopt;
        return std::vector<uint8_t>(it->second.begin(), it->second.end());
    };
}

TEST(AddonDiscovery, FoldersWithTheirOwnTableOfContentsInDirectoryOrder) {
    TempDir home;
    const fs::path addons = home.path() / "AddOns";
    // "A" and "a" are two folders here, so the test needs a file system that tells letter case
    // apart.
    for (const char* name : {"b", "A", "a"}) spit(addons / name / (std::string(name) + ".toc"), "## Title: t\n");
    // The table of contents differs from its folder in letter case alone, which still makes it the
    // folder's own.
    spit(addons / "MyAddon" / "myaddon.TOC", "## Interface: 11200\nMyAddon.lua\n");
    spit(addons / "Foo" / "Bar.toc", "Bar.lua\n");  // not its own table of contents
    spit(addons / "Loose.toc", "");                   // a file, not a folder
    spit(addons / "Bad\xFF" / "Bad\xFF.toc", "");     // a name that is not UTF-8
    spit(home.path() / "Elsewhere" / "Linked.toc", "Linked.lua\n");
    // The link's target is named Elsewhere but holds Linked.toc: the table of contents has to
    // match the name seen inside AddOns, not the name of the folder behind the link.
    fs::create_directory_symlink(home.path() / "Elsewhere", addons / "Linked");

    const std::vector<ad::Addon> found = ad::discover_folder_in(addons);
    EXPECT_EQ(names_of(found), (std::vector<std::string>{"A", "a", "b", "Linked", "MyAddon"}));
    // The source carries the AddOns folder itself, not the addon's own folder below it.
    for (const ad::Addon& a : found) EXPECT_EQ(a.source, ad::Source::in_folder(addons)) << a.name;
    EXPECT_EQ(found[4].toc.files(), std::vector<std::string>{"MyAddon.lua"});
    EXPECT_EQ(found[4].toc.interface_version(), 11200u);

    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ad::discover_folder_in(home.path() / "absent").empty());
}

// A dozen spellings, the exact one among them, so that no other rule than the listing's order
// happens to pick the same one; each lists a file named after itself.
TEST(AddonDiscovery, OfTablesOfContentsDifferingOnlyInCaseTheFirstListedCounts) {
    TempDir home;
    const fs::path addons = home.path() / "AddOns";
    for (const char* name : {"Twin.toc", "TWIN.TOC", "twin.toc", "tWin.toc", "twIn.toc", "twiN.toc", "twin.Toc",
                             "twin.tOc", "twin.toC", "TwIn.ToC", "tWiN.tOc", "TWIN.toc"})
        spit(addons / "Twin" / name, std::string(name) + ".lua\n");
    // Shares the whole name of a table of contents but ends in ".bak"; if it were picked, the file
    // list would show "bak.lua".
    spit(addons / "Twin" / "Twin.toc.bak", "bak.lua\n");
    std::string first;
    // The order of directory_iterator is unspecified, so the expected winner is read from the
    // listing itself, once all the files are written, instead of being spelled out.
    for (const auto& entry : fs::directory_iterator(addons / "Twin"))
        if (first.empty() && entry.path().extension() != ".bak") first = entry.path().filename().string();
    const std::vector<ad::Addon> found = ad::discover_folder_in(addons);
    ASSERT_EQ(names_of(found), (std::vector<std::string>{"Twin"}));
    EXPECT_EQ(found[0].toc.files(), std::vector<std::string>{first + ".lua"});
}

TEST(AddonDiscovery, DirectoryOrderComparesSimpleUpperCaseAsUtf16Units) {
    struct Case {
        std::vector<std::string> in, out;
    };
    // The pair "a", "A" goes in against the expected order on purpose: both upper-case to "A", so
    // a stable sort on the upper-cased names alone would leave "a" first and fail. Names equal
    // after upper-casing therefore need a second comparison.
    const std::vector<Case> cases = {
        {{"b", "A", "a"}, {"A", "a", "b"}},
        {{"a", "A"}, {"A", "a"}},
        {{"_x", "Zed", "ax"}, {"ax", "Zed", "_x"}},  // "_" (0x5F) after the upper-case letters
        {{"\xC3\xA9t\xC3\xA9", "F", "E"}, {"E", "F", "\xC3\xA9t\xC3\xA9"}},  // é upper-cases to É (0xC9)
        {{"\xC3\x9F", "SS", "ST"}, {"SS", "ST", "\xC3\x9F"}},              // ß stays ß (0xDF)
        // U+1F600 is stored as surrogates (D83D DE00) and sorts before U+E000.
        {{"\xEE\x80\x80", "\xF0\x9F\x98\x80"}, {"\xF0\x9F\x98\x80", "\xEE\x80\x80"}},
        {{"same", "same"}, {"same", "same"}},
        {{"one"}, {"one"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The sort works in place, so it gets a copy and the case's input stays whole for the
        // failure message.
        std::vector<std::string> names = c.in;
        ad::sort_by_directory_order(names);
        EXPECT_EQ(names, c.out) << ::testing::PrintToString(c.in);
    }
}

TEST(AddonDiscovery, ArchiveAddonsComeFirstAndHideFolderCopiesOfTheirName) {
    namespace dn = quarnel_formats::data_names;
    const std::string raid = dn::stock_addon("RaidUI"), talent = dn::stock_addon("TalentUI"),
                      auction = dn::stock_addon("AuctionUI");
    // The reader matches paths exactly, so discovery has to ask for this very spelling, forward
    // slashes and letter case included.
    const auto toc_path = [](const std::string& name) { return "Interface/AddOns/" + name + "/" + name + ".toc"; };
    TempDir home;
    const fs::path addons = home.path() / "AddOns";
    // Folder copies are named in lower case while the archive names keep theirs, so hiding a copy
    // has to ignore letter case.
    const auto lower = [](std::string_view suffix) { return dn::stock_prefix_lower() + "_" + std::string(suffix); };
    for (const std::string& name : {lower("raidui"), lower("talentui"), lower("craftui"), std::string("Mine")})
        spit(addons / name / (name + ".toc"), "");

    // RaidUI loads on demand; TalentUI is in the archives but not on demand; CraftUI is missing.
    const auto archives = archive_of({{toc_path(raid), "## LoadOnDemand: 1\nRaid.lua\n"},
                                      {toc_path(talent), "## LoadOnDemand: 0\n"},
                                      {toc_path(auction), "## LoadOnDemand: 1\n"}});
    const std::vector<ad::Addon> all = ad::discover_in(addons, archives);
    // Four folders less the hidden raidui copy, plus two archive addons, make five. The archive
    // pair is sorted on its own and stands ahead of the sorted folders. The talentui copy stays,
    // because an archive addon that is not on demand is not listed and hides nothing.
    EXPECT_EQ(names_of(all), (std::vector<std::string>{auction, raid, lower("craftui"), lower("talentui"), "Mine"}));
    EXPECT_EQ(all[1].source, ad::Source::chain());
    // The folder copy's table of contents is empty, so this file name proves that the archive's
    // was read.
    EXPECT_EQ(all[1].toc.files(), std::vector<std::string>{"Raid.lua"});

    // Either side may be absent. Without a folder only the two archive addons remain; with an
    // empty reader nothing is hidden, so all four folders return, raidui among them.
    EXPECT_EQ(names_of(ad::discover_in(std::nullopt, archives)), (std::vector<std::string>{auction, raid}));
    EXPECT_EQ(names_of(ad::discover_in(addons, {})).size(), 4u);
}

TEST(AddonDiscovery, PanelRowsSortByTitleAndKeepDirectoryOrderOnTies) {
    TempDir home;
    const fs::path addons = home.path() / "AddOns";
    spit(addons / "Z" / "Z.toc", "## Title: zeta\n## Notes: last\n## URL: u\n## LoadOnDemand: 1\n");
    spit(addons / "Al" / "Al.toc", "## Title: Alpha\n## Dependencies: Z, beta\n## Interface: 11200\n");
    spit(addons / "beta" / "beta.toc", "## DefaultState: disabled\n");
    spit(addons / "Twin2" / "Twin2.toc", "## Title: twin\n");
    spit(addons / "Twin1" / "Twin1.toc", "## Title: Twin\n");

    const std::vector<ad::InstalledAddOn> rows = ad::installed_rows_in(addons);
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.name);
    // beta has no title and sorts by its name. Ahead of "Twin" it also shows that letter case is
    // ignored, as bytes would put "T" before "b". "Twin" and "twin" tie, which leaves Twin1 before
    // Twin2 by directory order.
    EXPECT_EQ(names, (std::vector<std::string>{"Al", "beta", "Twin1", "Twin2", "Z"}));
    EXPECT_EQ(rows[0],
              (ad::InstalledAddOn{"Al", {"Z", "beta"}, "Alpha", std::nullopt, std::nullopt, 11200, false, true}));
    EXPECT_EQ(rows[1], (ad::InstalledAddOn{"beta", {}, std::nullopt, std::nullopt, std::nullopt, 0, false, false}));
    EXPECT_EQ(rows[4], (ad::InstalledAddOn{"Z", {}, "zeta", "last", "u", 0, true, true}));

    // The per-user folder's rows, and none without one.
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    // Called without a folder, both find AddOns below QUARNEL_HOME, which points at the temporary
    // home until the test ends.
    EXPECT_EQ(ad::installed_rows(), rows);
    EXPECT_EQ(ad::root(), addons);
}

TEST(AddonDiscovery, ScriptHostRecordCopiesTheTableOfContents) {
    const auto toc = quarnel_ui::toc::Toc::parse(
        "## Title: Kit\n## Notes: n\n## Secure: 1\n## LoadOnDemand: 1\n## RequiredDeps: A, B\n"
        "## SavedVariables: KitDB, KitCache\n## SavedVariablesPerCharacter: KitChar\n## Interface: 11200\n"
        "Kit.lua\nKit.xml\n");
    quarnel_ui::script::addon::AddOnInfo want;
    want.name = "Kit";
    want.title = "Kit";
    want.notes = "n";
    want.secure = true;
    want.load_on_demand = true;
    want.dependencies = {"A", "B"};
    // Taken from the parsed table of contents, so this checks that keys and values are copied in
    // order, not how they are parsed.
    for (const auto& d : toc.directives()) want.directives.emplace_back(d.key, d.value);
    want.files = {"Kit.lua", "Kit.xml"};
    want.saved_variables = {"KitDB", "KitCache"};
    want.saved_variables_per_character = {"KitChar"};
    want.interface_version = 11200;
    // No DefaultState line, so the addon counts as enabled.
    want.enabled = true;
    EXPECT_EQ(ad::info_from_toc("Kit", toc), want);
    EXPECT_EQ(ad::info_for(ad::Addon{"Kit", toc, ad::Source::in_folder("/x")}), want);
    // Where the addon came from changes this one field and nothing else in the record.
    want.from_archive = true;
    EXPECT_EQ(ad::info_for(ad::Addon{"Kit", toc, ad::Source::chain()}), want);

    // Only the exact value "1" makes an addon secure: "10" begins with it and still does not
    // count, nor does a missing line.
    for (const char* secure : {"## Secure: 10\n", "## Secure: yes\n", ""})
        EXPECT_FALSE(ad::info_from_toc("K", quarnel_ui::toc::Toc::parse(secure)).secure) << secure;
}

}  // namespace
}  // namespace interface_ui_script_addons_discovery_test_file
