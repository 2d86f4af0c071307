/*
 * Checks how game archives are served as an engine asset source, from the path markers that pick
 * texture wrapping, through reads by path, to registration in the app. The reader strips a marker
 * before it looks a file up, so one archive file answers for several wrap modes. Registration adds
 * the source only if the archive chain opens. The archives are built by a fixture, so no game
 * installation is needed.
 */
#include "quarnel_assets/mpq_source.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_assets;

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(SamplerMarker, OnlyTheThreeMarkersBeforeTheLastDot) {
    struct Case {
        const char* path;
        std::pair<Wrap, Wrap> mode;
        std::optional<std::string> stripped;
    };
    // The two letters give the wrap for u and then v. Repeat on both is what an unmarked path
    // means, so "@rr" is not a marker and stays in the name. Letter case counts, and the marker
    // must stand directly before the last dot.
    const Case cases[] = {
        {"textures/a@rc.blp", {Wrap::Repeat, Wrap::Clamp}, "textures/a.blp"},
        {"textures/a@cr.blp", {Wrap::Clamp, Wrap::Repeat}, "textures/a.blp"},
        {"x@cc", {Wrap::Repeat, Wrap::Repeat}, std::nullopt},  // no dot: no marker to find
        {"a.b/x@cc.", {Wrap::Clamp, Wrap::Clamp}, "a.b/x."},
        {"textures/a@xy.blp", {Wrap::Repeat, Wrap::Repeat}, std::nullopt},
        {"textures/a@r.blp", {Wrap::Repeat, Wrap::Repeat}, std::nullopt},
        {"textures/a@rcc.blp", {Wrap::Repeat, Wrap::Repeat}, std::nullopt},
        {"a@rc@x.blp", {Wrap::Repeat, Wrap::Repeat}, std::nullopt},
        {"textures/a@rr.blp", {Wrap::Repeat, Wrap::Repeat}, std::nullopt},
        {"textures/a@RC.blp", {Wrap::Repeat, Wrap::Repeat}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sampler_mode_of(c.path), c.mode) << c.path;
        EXPECT_EQ(strip_sampler_marker(c.path), c.stripped) << c.path;
    }
}

TEST(MpqReader, ServesTheChainsFilesByArchivePath) {
    quarnel_fixtures::MemoryChain data;
    data.archive("texture.MPQ", {{"Textures\\A.blp", bytes("blp!")}, {"Gone.txt", bytes("old")}});
    quarnel_fixtures::MpqFile gone;
    // The patch archive hides the older file: its delete marker must win over the content in
    // texture.MPQ.
    gone.name = "Gone.txt";
    gone.delete_marker = true;
    data.archive_files("patch.MPQ", {gone});
    auto reader = MpqAssetReader::open(data.folder());
    ASSERT_TRUE(reader) << reader.error().to_string();
    EXPECT_EQ(reader->read("textures/a.blp").value(), bytes("blp!"));
    EXPECT_EQ(reader->read("textures/a@rc.blp").value(), bytes("blp!"));
    auto missing = reader->read("textures/b@cc.blp");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, engine::IoError::NotFound);
    // The error carries the path as it was asked for, marker included, not the stripped name used
    // for the lookup.
    EXPECT_EQ(missing.error().path, "textures/b@cc.blp");
    EXPECT_FALSE(reader->read("gone.txt"));
    EXPECT_EQ(reader->read("bad\xff").error().kind, engine::IoError::NotFound);
    EXPECT_FALSE(reader->read_meta("textures/a.blp"));
    EXPECT_FALSE(reader->is_directory("textures"));
    EXPECT_FALSE(reader->read_directory("textures"));
}

TEST(MpqSource, RegistersOnlyWhenTheChainOpens) {
    engine::App app;
    auto bad = register_mpq_source(app, "/nonexistent/data");
    EXPECT_FALSE(bad);
    // Either state will do after a failure, no builder list or an empty one; the list is only
    // touched when it exists.
    EXPECT_FALSE(app.world().has_resource<engine::AssetSourceBuilders>() &&
                 !app.world().res<engine::AssetSourceBuilders>()->sources.empty());
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\Map.dbc", bytes("x")}});
    ASSERT_TRUE(register_mpq_source(app, data.folder()));
    ASSERT_TRUE(app.world().has_resource<engine::AssetSourceBuilders>());
    const auto& sources = app.world().res<engine::AssetSourceBuilders>()->sources;
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].first, "mpq");
    // The entry holds a builder, and calling it yields the reader.
    EXPECT_EQ(sources[0].second()->read("dbfilesclient/map.dbc").value(), bytes("x"));
    // The chain is the source's alone: the world assets are the world's start-up to open.
    EXPECT_FALSE(app.world().has_resource<quarnel_assets::WorldAssets>());
}

}  // namespace
