// One addon's files wherever it lives: the per-user folder before the archives (and never outside
// the folder), the embedded layer by path or by last component, the path prefix per source, and the
// files the loader runs as Lua.
#include "quarnel_app/interface/ui_script/addons/addon.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quarnel_app/tests/session/temp_dir.hpp"

namespace interface_ui_script_addons_addon_test_file {

namespace {

namespace ad = quarnel_app::ui_script::addons;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

std::string text_of(const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// An archive stand-in that records every path it was asked for.
struct FakeArchives {
    // Keys are matched exactly, letter case and separators included, so a hit also proves how the
    // path was spelled when the archives were asked.
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    // The reader holds a pointer to this object, so the object must stay in place for as long as
    // the reader is used.
    ad::ArchiveReader reader() {
        return [this](std::string_view path) -> std::optional<std::vector<uint8_t>> {
            // Recorded before the lookup, so a path that is not found still counts as asked.
            asked.emplace_back(path);
            auto it = files.find(std::string(path));
            if (it == files.end()) return std::nullopt;
            return std::vector<uint8_t>(it->second.begin(), it->second.end());
        };
    }
};

// The same file name lies inside the addon's folder and one level above AddOns, with different
// contents, so a read that escaped the folder would show up as "outside".
TEST(AddonFiles, FolderFilesComeFromDiskFirstAndNeverFromOutsideTheFolder) {
    TempDir home;
    const auto addons = home.path() / "AddOns";
    spit(addons / "Foo" / "x.lua", "disk");
    spit(home.path() / "x.lua", "outside");
    // The keys use backslashes while the requests below use slashes: for
    // "Interface/AddOns/Foo/y.lua" to find its entry, the path must be converted before the
    // archives are asked. The entry with ".." shows that such a path is still passed on to them,
    // just not followed on disk.
    FakeArchives archives{{{"Interface\\AddOns\\Foo\\y.lua", "archive y"},
                           {"Interface\\AddOns\\..\\x.lua", "archive parent"},
                           {"Interface\\FrameXML\\z.lua", "archive z"}}, {}};
    struct Case {
        std::string path, want;
        bool asks_archives;
    };
    const std::vector<Case> cases = {
        {"Interface/AddOns/Foo/x.lua", "disk", false},
        {"interface/addons/Foo\\x.lua", "disk", false},  // prefix in any letter case, "\" separates
        {"Interface/AddOns/Foo/y.lua", "archive y", true},
        {"Interface/AddOns/../x.lua", "archive parent", true},
        {"Interface/AddOns/Foo/./x.lua", "<none>", true},
        {"Interface/AddOns//x.lua", "<none>", true},
        {"Interface/AddOns/C:/x.lua", "<none>", true},
        {"Interface/AddOns/", "<none>", true},
        {"Interface/FrameXML/z.lua", "archive z", true},
    };
    for (const Case& c : cases) {
        // The record grows with each read, so without this a row answered from disk would inherit
        // the requests of the rows before it.
        archives.asked.clear();
        EXPECT_EQ(text_of(ad::read_addon_file(addons, c.path, archives.reader())), c.want) << c.path;
        // A file found on disk must end the search: the archives are not even asked, rather than
        // asked and ignored.
        EXPECT_EQ(!archives.asked.empty(), c.asks_archives) << c.path;
    }

    const ad::Addon foo{"Foo", {}, ad::Source::in_folder(addons)};
    EXPECT_EQ(foo.prefix(), "Interface/AddOns/Foo");
    EXPECT_EQ(text_of(foo.read("Interface/AddOns/Foo/x.lua", {}, archives.reader())), "disk");
}

TEST(AddonFiles, FolderFilesAreFoundWhateverTheLetterCaseOfTheReference) {
    TempDir home;
    const auto addons = home.path() / "AddOns";
    spit(addons / "ReproXML" / "ReproXML.lua", "repro");
    spit(addons / "Foo" / "Sub" / "Sub.lua", "sub");
    // These two need a file system that tells letter case apart; elsewhere the second write would
    // land in the first file.
    spit(addons / "Twins" / "Both.lua", "Both");
    spit(addons / "Twins" / "both.lua", "both");
    // Left without files, so no archive answer can stand in for a name that the folder search
    // missed.
    FakeArchives archives;
    struct Case {
        std::string path, want;
    };
    // Case is ignored in every component after the prefix, folders as well as the file. The ".bak"
    // row shows that a whole name has to match, not just its beginning.
    const std::vector<Case> cases = {
        {"Interface/AddOns/ReproXML/reproxml.LUA", "repro"},
        {"Interface/AddOns/reproxml/ReproXML.lua", "repro"},  // the addon's folder too
        {"Interface/AddOns/Foo/Sub\\sub.lua", "sub"},
        {"interface/addons/FOO/SUB/SUB.LUA", "sub"},
        // Names that differ only in case: the exact one wins.
        {"Interface/AddOns/Twins/both.lua", "both"},
        {"Interface/AddOns/Twins/Both.lua", "Both"},
        {"Interface/AddOns/Twins/both.lua.bak", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(ad::read_addon_file(addons, c.path, archives.reader())), c.want) << c.path;
    // Neither spelled as asked: the one the folder lists first (each file holds its own stem).
    const std::filesystem::path first = std::filesystem::directory_iterator(addons / "Twins")->path();
    // The order in which a directory is listed is not specified, so the expected text is taken
    // from the listing itself instead of being fixed to "Both" or "both".
    EXPECT_EQ(text_of(ad::read_addon_file(addons, "Interface/AddOns/Twins/BOTH.LUA", archives.reader())),
              first.stem().string());
}

TEST(AddonFiles, ArchiveAddonsReadThePathAsGivenWithNoPrefix) {
    FakeArchives archives{{{"Interface/AddOns/Kit/Kit.lua", "kit"}}, {}};
    const ad::Addon kit{"Kit", {}, ad::Source::chain()};
    EXPECT_EQ(kit.prefix(), "");
    EXPECT_EQ(text_of(kit.read("Interface/AddOns/Kit/Kit.lua", {}, archives.reader())), "kit");
    // Asked once, with its slashes kept, unlike the fallback of a folder addon, which asks with
    // backslashes.
    EXPECT_EQ(archives.asked, std::vector<std::string>{"Interface/AddOns/Kit/Kit.lua"});
}

TEST(AddonFiles, LayerFilesByPathOrLastComponentAndOnlyWhenUtf8) {
    const std::vector<ad::EmbeddedFile> files = {
        {"layer.toc", "## Interface: 11200\nScrollTemplates.xml\nOptions.xml\n"},
        {"ScrollTemplates.xml", "<Ui/>"},
        {"sub/Deep.xml", "<Deep/>"},
        {"Broken.xml", "\xFF\xFE"},
    };
    struct Case {
        std::string path, want;
    };
    // "sub/ScrollTemplates.xml" has no entry of its own and is found by its last component.
    // "other/Deep.xml" fails because that last component, "Deep.xml", is compared with the whole
    // stored path "sub/Deep.xml". Broken.xml exists, but the byte FF cannot occur in UTF-8, so it
    // reads as missing.
    const std::vector<Case> cases = {
        {"sub/ScrollTemplates.xml", "<Ui/>"},
        {"sub\\Deep.xml", "<Deep/>"},
        {"other/Deep.xml", "<none>"},
        {"Broken.xml", "<none>"},
        {"Missing.xml", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(ad::read_layer_file(files, c.path)), c.want) << c.path;

    const ad::Addon layer = ad::Addon::layer_from(files);
    EXPECT_EQ(layer.name, "quarnel");
    EXPECT_EQ(layer.source, ad::Source::layer());
    EXPECT_EQ(layer.prefix(), "");
    // The "##" line is a directive and not a file. Options.xml is listed although the layer holds
    // no such entry, so listing a file does not check that it exists.
    EXPECT_EQ(layer.toc.files(), (std::vector<std::string>{"ScrollTemplates.xml", "Options.xml"}));
    // No archive reader is given here, so the answer has to come from the embedded files alone.
    EXPECT_EQ(text_of(layer.read("x/ScrollTemplates.xml", files, {})), "<Ui/>");
}

// The second set has a layer.toc that ends in C3, the first byte of a two-byte UTF-8 character
// with nothing after it. The whole text is then refused, so even its sound first line, A.xml, is
// not listed. In both cases the caller still gets a named addon, only an empty one.
TEST(AddonFiles, LayerWithoutItsTableOfContentsLoadsNothing) {
    for (const std::vector<ad::EmbeddedFile>& files :
         {std::vector<ad::EmbeddedFile>{}, std::vector<ad::EmbeddedFile>{{"layer.toc", "A.xml\n\xC3"}}}) {
        const ad::Addon layer = ad::Addon::layer_from(files);
        EXPECT_EQ(layer.name, "quarnel");
        EXPECT_TRUE(layer.toc.files().empty());
        EXPECT_TRUE(layer.toc.directives().empty());
    }
}

TEST(AddonFiles, OnlyAThreeLetterLuaExtensionIsLua) {
    struct Case {
        std::string_view reference;
        bool lua;
    };
    // Only what follows the last dot of the last path component counts: "a.b.Lua" passes, while
    // "odd.lua/frame.xml" fails despite its folder's name. A bare "lua" has no dot and so no
    // extension, and "luac" shows that the match is not on a prefix.
    for (const Case& c : std::vector<Case>{{"core.LUA", true},
                                           {"sub\\dir/x.lua", true},
                                           {"core.luac", false},
                                           {"README", false},
                                           {"frame.xml", false},
                                           {"lua", false},
                                           {"odd.lua/frame.xml", false},
                                           {"a.b.Lua", true}})
        EXPECT_EQ(ad::is_lua(c.reference), c.lua) << c.reference;
}

}  // namespace
}  // namespace interface_ui_script_addons_addon_test_file
