// The reference chain opened once per process (a failed opening is never retried; a test may start
// it afresh), and the asset
// probes: the texture probe's order of tries, the cached size and font answers and the uncached
// existence answer, over an archive and a loose AddOns folder.
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/probes.hpp"
#include "quarnel_formats/chain.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/tga_writer.hpp"

namespace interface_ui_script_reference_ui_test_file {

namespace {

namespace ru = quarnel_app::ui_script::reference_ui;
using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::MemoryChain;
using quarnel_fixtures::text_bytes;
using Where = ru::TextureTry::Where;

// Must agree with the logged text, because the tests find the warning by searching the log for it.
constexpr std::string_view kNoData = "ui_script: no client data — the stock interface";

TEST(ReferenceChain, MissingGameDataWarnsOnceAndIsNeverLookedForAgain) {
    // The counters sit in the callbacks handed to the chain, so they show how often it really
    // searched or opened, whatever it answers.
    int finds = 0;
    ru::ReferenceChain chain([&finds] { ++finds; return std::optional<std::filesystem::path>{}; },
                             [](const std::filesystem::path& p) { return quarnel_formats::open_chain(p); });
    // Lines logged earlier in the process may already match, so the test compares the count before
    // and after and never expects a fixed total.
    const size_t before = log_lines_with(kNoData);
    EXPECT_EQ(chain.read("Interface\\FrameXML\\FrameXML.toc"), std::nullopt);
    EXPECT_EQ(chain.read("Interface\\FrameXML\\FrameXML.toc"), std::nullopt);
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(log_lines_with(kNoData), before + 1);
}

TEST(ReferenceChain, FailedOpeningIsLoggedOnceAndNotRetried) {
    // The parent folder exists and the child does not. The finder therefore succeeds and the
    // opening fails, which is a different path from finding no data at all.
    quarnel_app_test::TempDir empty;
    int opens = 0;
    ru::ReferenceChain chain([&empty] { return std::optional(empty.path() / "no such folder"); },
                             [&opens](const std::filesystem::path& p) { ++opens; return quarnel_formats::open_chain(p); });
    const size_t before = log_lines_with("ui_script: opening the patch chain to source the reference UI: ");
    // Two different names are asked for, so a single opening shows that the failure is remembered
    // for the chain as a whole and not per file.
    EXPECT_EQ(chain.read("a"), std::nullopt);
    EXPECT_EQ(chain.read("b"), std::nullopt);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(log_lines_with("ui_script: opening the patch chain to source the reference UI: "), before + 1);
}

TEST(ReferenceChain, ReadsWholeFilesAndAnswersNoneForMissingOnes) {
    MemoryChain data({{"Interface\\FrameXML\\FrameXML.toc", text_bytes("A.lua\nB.xml\n")}});
    int opens = 0;
    ru::ReferenceChain chain([&data] { return std::optional(data.folder()); },
                             [&opens](const std::filesystem::path& p) { ++opens; return quarnel_formats::open_chain(p); });
    EXPECT_EQ(chain.read("Interface\\FrameXML\\FrameXML.toc"), text_bytes("A.lua\nB.xml\n"));
    // A file missing from an opened chain is an ordinary empty answer; it neither counts as a
    // failed opening nor causes another one.
    EXPECT_EQ(chain.read("Interface\\FrameXML\\Missing.lua"), std::nullopt);
    EXPECT_EQ(opens, 1);
}

TEST(ReferenceChain, TheProcessChainIsKeptUntilATestStartsItAfresh) {
    constexpr std::string_view kToc = "Interface\\FrameXML\\FrameXML.toc";
    MemoryChain first({{std::string(kToc), text_bytes("First.lua\n")}});
    MemoryChain second({{std::string(kToc), text_bytes("Second.lua\n")}});
    // Another test in this process may already have opened the shared chain, so it is dropped
    // before the first read.
    ru::reset_process_chain_for_tests();
    {
        engine::env::ScopedEnv env({{"QUARNEL_DATA", first.folder().string()}});
        EXPECT_EQ(ru::read(kToc), text_bytes("First.lua\n"));
    }
    // The variable now names other data, yet the next read still answers from the first archive:
    // the variable matters only when the chain is opened.
    engine::env::ScopedEnv env({{"QUARNEL_DATA", second.folder().string()}});
    EXPECT_EQ(ru::read(kToc), text_bytes("First.lua\n")) << "the chain is the process's, opened once";
    ru::reset_process_chain_for_tests();
    EXPECT_EQ(ru::read(kToc), text_bytes("Second.lua\n"));
    // Leaves no chain over this test's own archives to whichever test runs next.
    ru::reset_process_chain_for_tests();
}

TEST(ReferenceCore, ListsTheManifestFilesInOrderUnderItsFolder) {
    // The text mixes the awkward cases: a directive, a comment, a carriage return before the line
    // feed, and blanks around a name. Two clean file names must remain, each put under the
    // manifest's folder, and the directive line is not kept.
    const auto manifest = ru::core_manifest(text_bytes("## Interface: 11200\n# a comment\nUIParent.lua\r\n  WorldFrame.xml \n"));
    EXPECT_EQ(manifest.name, "FrameXML");
    EXPECT_EQ(manifest.source, quarnel_app::ui_script::addons::Source::chain());
    EXPECT_EQ(manifest.toc.files(),
              (std::vector<std::string>{"Interface\\FrameXML\\UIParent.lua", "Interface\\FrameXML\\WorldFrame.xml"}));
    EXPECT_TRUE(manifest.toc.directives().empty());
}

TEST(ReferenceCore, IsNoneWithoutTheManifestInTheArchives) {
    // A reader that finds nothing. The result must then be none, not a manifest with an empty file
    // list.
    const auto nothing = [](std::string_view) { return std::optional<std::vector<uint8_t>>{}; };
    EXPECT_FALSE(ru::core(nothing).has_value());
}

TEST(TextureProbe, TriesEachCandidateInTheArchivesThenLoose) {
    struct Case {
        const char* path;
        bool loose;
        std::vector<ru::TextureTry> want;
    };
    // Paths are lowered and slashes turned into backslashes. Without an extension .blp is tried
    // before .tga; a given extension goes first and the other one follows, so "Bar.TGA" starts
    // with bar.tga. For each name the archive comes before the loose folder, and without loose
    // files just the two archive tries remain.
    const Case cases[] = {
        {"Interface\\AddOns\\Foo\\Bar",
         true,
         {{Where::Archive, "interface\\addons\\foo\\bar.blp"},
          {Where::Loose, "interface\\addons\\foo\\bar.blp"},
          {Where::Archive, "interface\\addons\\foo\\bar.tga"},
          {Where::Loose, "interface\\addons\\foo\\bar.tga"}}},
        {"Interface/AddOns/Foo/Bar.TGA",
         true,
         {{Where::Archive, "interface\\addons\\foo\\bar.tga"},
          {Where::Loose, "interface\\addons\\foo\\bar.tga"},
          {Where::Archive, "interface\\addons\\foo\\bar.blp"},
          {Where::Loose, "interface\\addons\\foo\\bar.blp"}}},
        {"Interface\\Icons\\Coin.blp",
         false,
         {{Where::Archive, "interface\\icons\\coin.blp"}, {Where::Archive, "interface\\icons\\coin.tga"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ru::texture_tries(c.path, c.loose), c.want) << c.path;
}

class AssetProbes : public ::testing::Test {
protected:
    // Writes a file below the root, which plays the part of the AddOns folder: "Foo/Bar.tga" is
    // what the probes know as Interface\AddOns\Foo\Bar. The stream is a temporary, so the file is
    // closed and complete when the path is returned.
    std::filesystem::path loose(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const auto path = root.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Gives a picture of the wanted size with four bytes for each pixel; the tests look at its
    // size, not at its colours.
    static std::vector<uint8_t> tga(uint16_t w, uint16_t h) {
        quarnel_fixtures::TgaWriter t;
        t.width = w;
        t.height = h;
        t.pixels.assign(size_t(w) * h * 4, 0x80);
        return t.bytes();
    }

    quarnel_app_test::TempDir root;
    // Holds a font and no texture, so a texture found by these tests must come from the loose
    // folder.
    MemoryChain archives{{{"Fonts\\FRIZQT__.TTF", text_bytes("font")}}};
};

TEST_F(AssetProbes, LooseTargaOnlyIsFoundAfterTheThreeMisses) {
    loose("Foo/Bar.tga", tga(4, 2));
    ru::ProbeSources with_root{archives.shared(), root.path()};
    // The archive's .blp, the loose .blp and the archive's .tga all miss before the loose .tga
    // answers.
    EXPECT_TRUE(ru::texture_exists(with_root, "Interface\\AddOns\\Foo\\Bar"));
    EXPECT_FALSE(ru::texture_exists(with_root, "Interface\\AddOns\\Foo\\Other"));
    // Without a per-user folder only the archives count.
    EXPECT_FALSE(ru::texture_exists({archives.shared(), std::nullopt}, "Interface\\AddOns\\Foo\\Bar"));
}

TEST_F(AssetProbes, SizesAndFontsAreCachedPerInterpreterAndExistenceIsNot) {
    ru::AssetProbes probes({archives.shared(), root.path()});
    // Asked before the files exist, so that the size and font misses are already remembered when
    // the files appear below.
    EXPECT_EQ(probes.texture_size("Interface\\AddOns\\Foo\\Late"), std::nullopt);
    EXPECT_FALSE(probes.texture_exists("Interface\\AddOns\\Foo\\Late"));
    EXPECT_FALSE(probes.font_exists("Interface\\AddOns\\Foo\\Late.ttf"));
    loose("Foo/Late.tga", tga(8, 4));
    loose("Foo/Late.ttf", text_bytes("font"));
    EXPECT_TRUE(probes.texture_exists("Interface\\AddOns\\Foo\\Late"));  // asked anew
    EXPECT_EQ(probes.texture_size("Interface\\AddOns\\Foo\\Late"), std::nullopt);  // the cached miss
    EXPECT_FALSE(probes.font_exists("Interface\\AddOns\\Foo\\Late.ttf"));         // likewise
    // A new interpreter starts with empty caches.
    ru::AssetProbes fresh({archives.shared(), root.path()});
    // The same question that the older probes still answer with none, so the miss was held in that
    // object and not in the process.
    EXPECT_EQ(fresh.texture_size("Interface\\AddOns\\Foo\\Late"), (std::pair<uint32_t, uint32_t>{8, 4}));
    // Slashes and capitals differ from the file as written and must not matter.
    EXPECT_TRUE(fresh.font_exists("Interface/AddOns/Foo/LATE.TTF"));
    // The archive answer for the exact path; the loose folder is never asked for other paths.
    EXPECT_TRUE(fresh.font_exists("Fonts\\FRIZQT__.TTF"));
    EXPECT_FALSE(fresh.font_exists("Fonts\\Missing.ttf"));
}

}  // namespace
}  // namespace interface_ui_script_reference_ui_test_file
