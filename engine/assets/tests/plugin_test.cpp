/*
 * Runs one load through a whole App, from a custom source to the messages a game would read. The
 * source is registered before AssetPlugin is added, the asset type and loader after it, and
 * app.update() then carries the finished load into its store.
 */
#include "engine/assets/plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/task_pool_plugin.hpp"

namespace engine {
namespace {

struct Note {
    std::string text;
};
struct NoteLoader : AssetLoader<Note> {
    std::vector<std::string> extensions() const override { return {"note"}; }
    Result<Note> load(std::vector<uint8_t> b, const std::monostate&, LoadContext&) override {
        return Note{std::string(b.begin(), b.end())};
    }
};
struct MemReader : AssetReader {
    std::expected<std::vector<uint8_t>, IoError> read(std::string_view path) override {
        if (path != "hello.note") return std::unexpected(IoError::not_found(path));
        return std::vector<uint8_t>{'h', 'i'};
    }
};

TEST(AssetPlugin, SourcesBeforeThePluginAndLoadsAcrossFrames) {
    App app;
    app.add_plugin(TaskPoolPlugin{});
    register_asset_source(app, "mem", [] { return std::make_unique<MemReader>(); });
    app.add_plugin(AssetPlugin{});
    init_asset<Note>(app);
    init_asset<Note>(app);  // twice is harmless
    app.world().res_mut<AssetServer>()->register_loader(NoteLoader{});
    EXPECT_TRUE(app.world().res_mut<AssetServer>()->embedded().contains("embedded://engine/render/shaders/fullscreen_vertex.glsl"));

    Handle<Note> h = app.world().res_mut<AssetServer>()->load<Note>("mem://hello.note");
    MessageCursor cursor;
    std::vector<AssetEvent<Note>::Kind> kinds;
    // Waiting before each update lets that frame pick up the finished read. The cursor outlives
    // the loop body, so each message is counted once, and the limit of 50 frames turns a lost
    // message into a failed check rather than an endless loop.
    for (int frame = 0; frame < 50 && kinds.size() < 2; ++frame) {
        app.world().res<AssetServer>()->wait_idle();
        app.update();
        for (auto* e : app.world().res<Messages<AssetEvent<Note>>>()->read(cursor)) kinds.push_back(e->kind);
    }
    ASSERT_EQ(kinds, (std::vector{AssetEvent<Note>::Added, AssetEvent<Note>::LoadedWithDependencies}));
    EXPECT_EQ(app.world().res<Assets<Note>>()->get(h)->text, "hi");
}

}  // namespace
}  // namespace engine
