// The addon corpus: which folders are addons, their order, their manifests, and the files a
// manifest reaches through layout references.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_app/tools/addon_harness/harness.hpp"

namespace tools_addon_harness_corpus_test_file {

namespace {

namespace harness = quarnel_app::addon_harness;
using addon_corpus::CorpusDir;
using harness::Texts;

// The folder Stale holds just a backup of a manifest, Empty holds nothing, and Other holds a
// manifest whose stem is not the folder's name, so none of the three may appear. The stem and the
// extension may differ from the folder in case, as ALPHA2.toc in alpha2 and FOO.TOC in Foo show.
TEST(AddonCorpus, KeepsFoldersWithAManifestInDirectoryOrder) {
    CorpusDir dir;
    dir.add("beta", {{"beta.toc", "## Title: Beta\nbeta.lua\n"}});
    dir.add("Alpha", {{"Alpha.toc", "a.lua\nb.xml\n"}});
    dir.add("alpha2", {{"ALPHA2.toc", "x.lua\n"}});
    dir.add("Foo", {{"FOO.TOC", "Core.lua\n"}});
    dir.add("Stale", {{"Stale.toc.bak", "old.lua\n"}});
    dir.add("Empty", {});
    dir.add("Other", {{"NotOther.toc", "x.lua\n"}});
    // A manifest lying directly in the root belongs to no folder and makes no addon.
    std::ofstream(dir.root() / "Loose.toc") << "loose.lua\n";
    // A folder whose name is not valid text is no addon, whatever it holds.
    std::filesystem::create_directories(dir.root() / "Bad\xff");
    std::ofstream(dir.root() / "Bad\xff" / "Bad\xff.toc") << "x.lua\n";

    const harness::Corpus c = harness::corpus(dir.root());
    // The order ignores case: a byte-wise sort would put Foo before alpha2, since uppercase
    // letters come first.
    EXPECT_EQ(c.names, (Texts{"Alpha", "alpha2", "beta", "Foo"}));
    EXPECT_EQ(c.lower_names, (harness::NameSet{"alpha", "alpha2", "beta", "foo"}));
    // The loop below indexes infos by row, so a wrong size has to stop the test here.
    ASSERT_EQ(c.infos.size(), 4u);
    // The infos run parallel to names, and their files are the manifest's lines in written order,
    // without the comment lines.
    const std::vector<std::pair<std::string, Texts>> rows = {
        {"Alpha", {"a.lua", "b.xml"}}, {"alpha2", {"x.lua"}}, {"beta", {"beta.lua"}}, {"Foo", {"Core.lua"}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(c.infos[i].name, rows[i].first);
        EXPECT_EQ(c.infos[i].files, rows[i].second) << rows[i].first;
    }
    // Index 2 is beta, the one folder whose manifest carries a Title line.
    EXPECT_EQ(c.infos[2].title, std::optional<std::string>("Beta"));
}

TEST(AddonCorpus, AnUnlistableFolderIsAnEmptyCorpus) {
    CorpusDir dir;
    const harness::Corpus c = harness::corpus(dir.root() / "nowhere");
    EXPECT_TRUE(c.names.empty());
    EXPECT_TRUE(c.lower_names.empty());
    EXPECT_TRUE(c.infos.empty());
    // Here the root exists and the named folder does not; the answer is an empty optional, not an
    // exception.
    EXPECT_FALSE(harness::manifest_path(dir.root(), "nowhere"));
}

TEST(AddonCorpus, AnUnreadableManifestKeepsTheAddonWithoutFiles) {
    CorpusDir dir;
    // An entry of the manifest's name that cannot be read as a file.
    dir.add("Foo", {{"Foo.toc/inside", "x"}});
    // CorpusDir::add makes the parent folders of the path it is given, so "Foo.toc/inside" leaves
    // a directory called Foo.toc.
    const harness::Corpus c = harness::corpus(dir.root());
    ASSERT_EQ(c.names, (Texts{"Foo"}));
    ASSERT_EQ(c.infos.size(), 1u);
    EXPECT_EQ(c.infos[0].name, "Foo");
    EXPECT_TRUE(c.infos[0].files.empty());
}

// Every step that reads a manifest shares one reader: a folder of the manifest's name is no
// manifest there either, and never an exception out of the read.
TEST(AddonCorpus, AManifestThatIsAFolderReadsAsNoneEverywhere) {
    CorpusDir dir;
    dir.add("Foo", {{"Foo.toc/inside", "x"}});
    // The path is found by its name alone, directory or not; it is the read that turns it into
    // nothing. The assertion guards the dereferences below.
    const auto manifest = harness::manifest_path(dir.root(), "Foo");
    ASSERT_TRUE(manifest);
    EXPECT_FALSE(harness::read_manifest(*manifest));
    EXPECT_TRUE(harness::parsed_manifest(*manifest).files().empty());
    harness::MethodCache cache;
    EXPECT_TRUE(harness::methods_defined_by(dir.root(), "Foo", cache).empty());
}

TEST(AddonCorpus, ManifestPathTakesTheFirstListedSpellingInTheNamedFolder) {
    CorpusDir dir;
    // A dozen spellings, the exact one among them, so that no other rule than the listing's order
    // happens to pick the same one.
    addon_corpus::Files foo;
    for (const char* name : {"Foo.toc", "FOO.TOC", "foo.toc", "fOo.toc", "foO.toc", "FoO.toc", "foo.Toc", "foo.tOc",
                             "foo.toC", "FOO.toc", "foo.TOC", "fOO.tOC"})
        foo.push_back({name, ""});
    // The backup must be passed over wherever the listing puts it, which is why the scan below
    // skips it as well.
    foo.push_back({"Foo.toc.bak", ""});
    dir.add("Foo", foo);
    std::optional<std::filesystem::path> first;
    // The listing order is unspecified, so the expected path is taken from the folder itself. This
    // has to run after the files of Foo are written, since a new entry may change the order;
    // adding Pair later leaves Foo's listing alone.
    for (const auto& entry : std::filesystem::directory_iterator(dir.root() / "Foo"))
        if (!first && entry.path().extension() != ".bak") first = entry.path();
    dir.add("Pair", {{"PAIR.toc", "a.lua\n"}});
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> want;
    };
    // The last two names would step out of the addon folder or back to the root, and are refused
    // like a folder that does not exist.
    const Case cases[] = {
        {"Foo", first},
        {"Pair", dir.root() / "Pair" / "PAIR.toc"},
        {"pair", std::nullopt},  // the folder is the one named; callers find its spelling on disk
        {"Bar", std::nullopt},
        {"..", std::nullopt},
        {"Foo/..", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(harness::manifest_path(dir.root(), c.name), c.want) << c.name;
}

TEST(AddonCorpus, SourceFilesFollowReferencesDepthFirst) {
    struct Case {
        const char* what;
        addon_corpus::Files files;
        Texts manifest;
        Texts expected;  // under Interface/AddOns/Foo/
    };
    // References are found by searching the text for file=" and reading up to the next quote, not
    // by parsing XML. In the third case the first hit yields "xfile=", and the second hit, inside
    // that value, yields "y.lua"; the later one is listed first. In the self reference case, paths
    // resolve against the folder of the file that names them: from sub/E.xml, "..\F.lua" becomes
    // F.lua and "G.lua" becomes sub/G.lua. Neither exists on disk, yet both are listed.
    const std::vector<Case> cases = {
        {"layout references, last first",
         {{"A.xml", R"(<Ui><Script file="C.lua"/><Include file="D.xml"/></Ui>)"},
          {"B.lua", "x = 1"},
          {"C.lua", ""},
          {"D.xml", "<Ui/>"}},
         {"A.xml", "B.lua"},
         {"B.lua", "A.xml", "D.xml", "C.lua"}},
        {"an unclosed quote ends the references",
         {{"A.xml", R"(<Ui><Script file="C.lua"/><Include file="D.xml></Ui>)"}, {"C.lua", ""}},
         {"A.xml"},
         {"A.xml", "C.lua"}},
        {"an occurrence that begins inside a reference counts too",
         {{"A.xml", R"(<Script file="xfile="y.lua"/>)"}, {"y.lua", ""}},
         {"A.xml"},
         {"A.xml", "y.lua", "xfile="}},
        {"a file reached twice appears once",
         {{"A.xml", R"(<Script file="C.lua"/>)"}, {"B.xml", R"(<Script file="C.lua"/>)"}, {"C.lua", ""}},
         {"A.xml", "B.xml", "C.lua"},
         {"C.lua", "B.xml", "A.xml"}},
        {"a self reference ends",
         {{"A.xml", R"(<Include file="A.xml"/><Include file="sub\E.xml"/>)"},
          {"sub/E.xml", R"(<Script file="..\F.lua"/><Script file="G.lua"/>)"}},
         {"A.xml"},
         {"A.xml", "sub/E.xml", "sub/G.lua", "F.lua"}},
        {"unreadable files are listed", {}, {"Gone.lua", "Gone.xml"}, {"Gone.xml", "Gone.lua"}},
    };
    for (const Case& c : cases) {
        // A new root per case keeps files of one case, such as C.lua, from being found by the
        // next.
        CorpusDir dir;
        dir.add("Foo", c.files);
        Texts expected;
        for (const std::string& e : c.expected) expected.push_back("Interface/AddOns/Foo/" + e);
        EXPECT_EQ(harness::source_files(dir.root(), "Foo", c.manifest), expected) << c.what;
    }
}

// The texts the survey scans are the readable files of source_files, in its order, as read_text
// decodes them.
TEST(AddonCorpus, SourceTextsAreTheReadableSourceFilesWithTheirText) {
    // Gone.lua is reached through the layout and Missing.xml through the manifest; neither was
    // written, so both paths of a missing file are covered.
    CorpusDir dir;
    dir.add("Foo", {{"A.xml", R"(<Ui><Script file="Gone.lua"/><Script file="C.lua"/></Ui>)"},
                    {"B.lua", "x = \"\xE9\""},
                    {"C.lua", "y = 2"}});
    const Texts manifest = {"A.xml", "B.lua", "Missing.xml"};
    const harness::SourceTexts texts = harness::source_texts(dir.root(), "Foo", manifest);
    Texts readable;
    // The expected list is built from source_files and read_text, so the test checks that the
    // three functions agree and does not fix an order of its own.
    for (const std::string& path : harness::source_files(dir.root(), "Foo", manifest))
        if (harness::read_text(dir.root(), path)) readable.push_back(path);
    ASSERT_EQ(texts.size(), readable.size());
    // Without a fixed count the comparison could pass with nothing readable. The three are A.xml,
    // B.lua and C.lua.
    EXPECT_EQ(readable.size(), 3u);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].first, readable[i]);
        // The text is wrapped in an optional so that a failed read shows up as a mismatch and
        // needs no dereference. For B.lua this compares decoded text, as the byte E9 on its own is
        // not valid UTF-8.
        EXPECT_EQ(std::optional<std::string>(texts[i].second), harness::read_text(dir.root(), readable[i]))
            << readable[i];
    }
}

TEST(AddonCorpus, SourceFilesReachOtherAddons) {
    CorpusDir dir;
    // The reference climbs from Foo to its sibling, and b.lua then resolves against Bar, the
    // folder of the layout that names it, not against Foo where the walk began.
    dir.add("Foo", {{"A.xml", R"(<Include file="..\Bar\B.xml"/>)"}});
    dir.add("Bar", {{"B.xml", R"(<Script file="b.lua"/>)"}});
    EXPECT_EQ(harness::source_files(dir.root(), "Foo", {"A.xml"}),
              (Texts{"Interface/AddOns/Foo/A.xml", "Interface/AddOns/Bar/B.xml", "Interface/AddOns/Bar/b.lua"}));
}

TEST(AddonCorpus, ReadTextDecodesInterfaceFiles) {
    CorpusDir dir;
    // The first file starts with a UTF-8 byte order mark, which must be gone from the result. The
    // second holds a lone E9, which is read as Windows-1252 and comes back as the two bytes C3 A9.
    dir.add("Foo", {{"utf8.lua", "\xEF\xBB\xBFx = \"\xC3\xA9\""}, {"cp1252.lua", "x = \"\xE9\""}});
    struct Case {
        const char* path;
        std::optional<std::string> text;
    };
    // The Interface/AddOns prefix matches in another case too. The path with ".." would lead to a
    // file that exists, but it is refused.
    const std::vector<Case> cases = {
        {"Interface/AddOns/Foo/utf8.lua", "x = \"\xC3\xA9\""},
        {"Interface/AddOns/Foo/cp1252.lua", "x = \"\xC3\xA9\""},
        {"interface/addons/Foo/utf8.lua", "x = \"\xC3\xA9\""},
        {"Interface/AddOns/Foo/none.lua", std::nullopt},
        {"Interface/AddOns/Foo/../Foo/utf8.lua", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(harness::read_text(dir.root(), c.path), c.text) << c.path;
}

TEST(AddonCorpus, IsLuaLooksAtTheLastExtension) {
    // The extension must end the last path component, with both slashes counting as separators:
    // "a.lua/b" fails because its last component is "b". A bare ".lua" passes, while "lua" has no
    // dot.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"Core.lua", true},  {"Core.LUA", true},   {"sub\\init.lua", true}, {"sub/x.Lua", true},
        {"lua", false},      {"Core.luac", false}, {"Core.xml", false},     {"Core.lu", false},
        {"a.lua/b", false},  {"a.lua\\b", false},  {".lua", true},          {"", false},
    };
    for (const auto& [name, lua] : cases) EXPECT_EQ(harness::is_lua(name), lua) << name;
}

}  // namespace
}  // namespace tools_addon_harness_corpus_test_file
