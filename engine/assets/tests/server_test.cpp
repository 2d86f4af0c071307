// The asset server end to end over the embedded source: loaders by extension with settings, load
// states and failures, dependencies, labelled sub-assets, handle reuse, and loads on an I/O pool.
#include "engine/assets/server.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/assets/asset_app.hpp"
#include "engine/core/task_pool.hpp"

namespace engine {
namespace {

struct Text {
    std::string s;
};
struct List {
    std::vector<Handle<Text>> items;
    Handle<Text> first_line;
};

// The defaulted comparison is what lets load_with_settings fill in ErasedSettings::equal. Without
// it two requests with the same settings would never count as equal and could not share a handle.
struct TextSettings {
    bool upper = false;
    bool operator==(const TextSettings&) const = default;
};

struct TextLoader : AssetLoader<Text, TextSettings> {
    std::vector<std::string> extensions() const override { return {"txt"}; }
    Result<Text> load(std::vector<uint8_t> bytes, const TextSettings& s, LoadContext&) override {
        std::string t(bytes.begin(), bytes.end());
        // The file's content, not its path, picks the failure. The context goes in front of the
        // message, giving "text loader: not text".
        if (t == "bad") return std::unexpected(Error("not text").with_context("text loader"));
        // An exception must not escape the load: the server turns it into a failed load with the
        // error "loader threw: boom".
        if (t == "throw") throw std::runtime_error("boom");
        // toupper is undefined for negative values other than EOF, so each char goes through
        // unsigned char first.
        if (s.upper)
            for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
        return Text{t};
    }
};

// Each line names a text asset to load; the first line is also a sub-asset "first".
struct ListLoader : AssetLoader<List> {
    // Upper case on purpose: the files are named "t/list.lst", so these tests also cover matching
    // an extension without regard to case.
    std::vector<std::string> extensions() const override { return {"LST"}; }
    Result<List> load(std::vector<uint8_t> bytes, const std::monostate&, LoadContext& ctx) override {
        List l;
        std::string all(bytes.begin(), bytes.end());
        size_t start = 0;
        bool first = true;
        // Splits on newlines. For "a\nb" the ranges are 0 to 1 and 2 to 3, then start is 4 and the
        // loop ends. A trailing newline adds no item, but an empty line in the middle would be
        // loaded as an empty path. Empty input gives no items and leaves first_line a default
        // handle.
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            std::string line = all.substr(start, end - start);
            // The sub-asset holds the text of the line itself, that is the path, not the content
            // of the file it names.
            if (first) l.first_line = ctx.add_labeled("first", Text{line});
            first = false;
            // Requests the line's asset as a dependency and keeps its handle. A dependency that
            // fails later does not fail this list, only its recursive state.
            l.items.push_back(ctx.load<Text>(line));
            start = end + 1;
        }
        return l;
    }
};

void embed(AssetServer& s, std::string_view path, std::string_view text) {
    s.embed(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

class ServerTest : public ::testing::Test {
protected:
    // With a null pool each load runs inside the load() call itself, which makes the plain tests
    // deterministic. PooledServerTest passes a real pool through here.
    explicit ServerTest(TaskPool* pool = nullptr) {
        auto& s = world.insert_resource(AssetServer(pool));
        init_asset<Text>(world);
        init_asset<List>(world);
        s.register_loader(TextLoader{});
        s.register_loader(ListLoader{});
        embed(s, "embedded://t/a.txt", "alpha");
        embed(s, "t/b.txt", "beta");
        embed(s, "t/bad.txt", "bad");
        embed(s, "t/throw.txt", "throw");
        embed(s, "t/list.lst", "embedded://t/a.txt\nembedded://t/b.txt");
        embed(s, "t/broken.lst", "embedded://t/a.txt\nembedded://t/missing.txt");
    }
    AssetServer& server() { return *world.res_mut<AssetServer>(); }
    Assets<Text>& texts() { return *world.res_mut<Assets<Text>>(); }
    // One asset frame, in the order the steps depend on: wait until no load is running, move the
    // results into the stores, then let each store's upkeep handle dropped handles and publish its
    // events. Without the wait, a pooled load could miss the frame.
    void frame() {
        server().wait_idle();
        apply_asset_loads(world);
        asset_upkeep<Text>(world);
        asset_upkeep<List>(world);
    }
    // The cursor is a fixture member, so a call returns only the messages written since the
    // previous call.
    std::vector<AssetEvent<Text>> text_events() {
        std::vector<AssetEvent<Text>> out;
        for (auto* e : world.res<Messages<AssetEvent<Text>>>()->read(text_cursor)) out.push_back(*e);
        return out;
    }

    World world;
    MessageCursor text_cursor;
};

TEST_F(ServerTest, LoadContextReadsFurtherFilesOfASource) {
    LoadContext ctx(server().state(), "embedded://t/list.lst");
    auto b = ctx.read("embedded://t/b.txt");
    ASSERT_TRUE(b);
    EXPECT_EQ(std::string(b->begin(), b->end()), "beta");
    auto missing = ctx.read("embedded://t/none.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, IoError::NotFound);
    auto unknown = ctx.read("nowhere://t/b.txt");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().to_string(), "unknown asset source \"nowhere\"");
    // A read that fails is still recorded as a file the load asked for, while a path with an
    // unknown scheme is not.
    EXPECT_EQ(ctx.read_files(), (std::vector<std::string>{"embedded://t/b.txt", "embedded://t/none.txt"}));
}

TEST_F(ServerTest, LoadsThroughTheLoaderOfTheExtension) {
    Handle<Text> h = server().load<Text>("embedded://t/a.txt");
    EXPECT_EQ(h.path(), "embedded://t/a.txt");
    // Without a pool the loader has already run by now, but the state stays Loading until the
    // result is applied.
    EXPECT_EQ(server().load_state(h), LoadState::Loading);
    EXPECT_EQ(texts().get(h), nullptr) << "not before the frame's asset step";
    frame();
    EXPECT_EQ(server().load_state(h), LoadState::Loaded);
    EXPECT_TRUE(server().is_loaded_with_dependencies(h));
    ASSERT_NE(texts().get(h), nullptr);
    EXPECT_EQ(texts().get(h)->s, "alpha");
    auto ev = text_events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, AssetEvent<Text>::Added);
    EXPECT_EQ(ev[1].kind, AssetEvent<Text>::LoadedWithDependencies);
    EXPECT_EQ(server().load<Text>("embedded://t/a.txt"), h) << "same path, same handle";
    EXPECT_EQ(server().get_handle<Text>("embedded://t/a.txt"), h);
}

TEST_F(ServerTest, FailuresCarryTheirReason) {
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"embedded://t/none.txt", "path not found: t/none.txt"},
        {"embedded://t/bad.txt", "text loader: not text"},
        {"embedded://t/throw.txt", "loader threw: boom"},
        {"embedded://t/a.png", "no loader for the extension of embedded://t/a.png"},
        {"nowhere://t/a.txt", "unknown asset source \"nowhere\""},
    };
    // The handles are kept for the whole test, because the server drops the record of an asset,
    // and with it the state and error, once no handle is left.
    std::vector<Handle<Text>> handles;
    for (const auto& c : cases) handles.push_back(server().load<Text>(c.path));
    frame();
    MessageCursor cur;
    auto failed = world.res<Messages<AssetLoadFailed>>()->read(cur);
    ASSERT_EQ(failed.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(server().load_state(handles[i]), LoadState::Failed) << cases[i].path;
        EXPECT_EQ(server().load_error(handles[i].id().untyped()), cases[i].error);
        EXPECT_EQ(server().recursive_dependency_load_state(handles[i].id().untyped()), DependencyLoadState::Failed);
    }
    EXPECT_EQ(texts().len(), 0u);
}

// A load is identified by its path together with its settings: the plain request and the
// upper-case one get separate assets from the same file, while two requests with equal settings
// get one.
TEST_F(ServerTest, SettingsChooseTheLoadAndEqualSettingsShareIt) {
    auto upper = [](TextSettings& s) { s.upper = true; };
    Handle<Text> plain = server().load<Text>("embedded://t/b.txt");
    Handle<Text> up = server().load_with_settings<Text, TextSettings>("embedded://t/b.txt", upper);
    Handle<Text> up2 = server().load_with_settings<Text, TextSettings>("embedded://t/b.txt", upper);
    EXPECT_NE(plain, up);
    EXPECT_EQ(up, up2);
    frame();
    EXPECT_EQ(texts().get(plain)->s, "beta");
    EXPECT_EQ(texts().get(up)->s, "BETA");
    // Settings of another loader's type are refused.
    Handle<Text> wrong = server().load_with_settings<Text, int>("embedded://t/b.txt", [](int& v) { v = 1; });
    frame();
    EXPECT_EQ(server().load_state(wrong), LoadState::Failed);
}

TEST_F(ServerTest, DependenciesAndLabelledSubAssets) {
    // The part after "#" names a sub-asset. It is requested before the list itself, so the handle
    // must be matched up with the label once the list's loader adds it.
    Handle<Text> early_label = server().load<Text>("embedded://t/list.lst#first");
    Handle<List> list = server().load<List>("embedded://t/list.lst");
    Handle<List> broken = server().load<List>("embedded://t/broken.lst");
    frame();
    const List* l = world.res<Assets<List>>()->get(list);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->items.size(), 2u);
    EXPECT_EQ(l->first_line, early_label) << "a request made before the load gets the sub-asset";
    EXPECT_EQ(texts().get(early_label)->s, "embedded://t/a.txt");
    EXPECT_EQ(server().load<Text>("embedded://t/list.lst#first"), early_label);
    EXPECT_EQ(l->items[0], server().load<Text>("embedded://t/a.txt")) << "dependencies are ordinary loads";
    // Inline loads finish in order, so every dependency is there by the first frame.
    EXPECT_TRUE(server().is_loaded_with_dependencies(list));
    // The list file itself parsed, so its own state is Loaded; the missing file it names shows up
    // only in the recursive state.
    EXPECT_EQ(server().load_state(broken), LoadState::Loaded);
    EXPECT_EQ(server().recursive_dependency_load_state(broken.id().untyped()), DependencyLoadState::Failed);

    // The list is already loaded and has no such label, so this request has to fail rather than
    // stay in Loading.
    Handle<Text> no_label = server().load<Text>("embedded://t/list.lst#second");
    frame();
    EXPECT_EQ(server().load_state(no_label), LoadState::Failed);
    EXPECT_EQ(server().load_error(no_label.id().untyped()), "no sub-asset labelled \"second\" in embedded://t/list.lst");
}

TEST_F(ServerTest, DroppedHandlesFreeTheAssetAndItsPath) {
    Handle<Text> h = server().load<Text>("embedded://t/a.txt");
    frame();
    AssetId<Text> id = h.id();
    // Reads past the Added and LoadedWithDependencies messages of the first load, leaving only
    // those of the removal to check.
    text_events();
    h = {};
    // A single frame is enough for the value, the server's record and the path entry to go.
    frame();
    EXPECT_FALSE(texts().contains(id));
    auto ev = text_events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, AssetEvent<Text>::Unused);
    EXPECT_EQ(ev[1].kind, AssetEvent<Text>::Removed);
    EXPECT_EQ(server().load_state(id.untyped()), LoadState::NotLoaded);
    EXPECT_FALSE(server().get_handle<Text>("embedded://t/a.txt").valid());
    // Loading again starts afresh.
    Handle<Text> again = server().load<Text>("embedded://t/a.txt");
    // The new load gets a new id, so an id kept from before the drop cannot reach the new asset.
    EXPECT_NE(again.id(), id);
    frame();
    EXPECT_EQ(texts().get(again)->s, "alpha");
}

class PooledServerTest : public ServerTest {
protected:
    PooledServerTest() : ServerTest(&pool) {}
    // Static, so the pool outlives every fixture. An ordinary member would be destroyed before the
    // ServerTest base, whose world holds the server that uses the pool.
    static inline TaskPool pool{TaskPoolConfig{"asset-io", 4, {}, {}}};
};

TEST_F(PooledServerTest, ManyLoadsOnTheIoPool) {
    std::vector<Handle<Text>> hs;
    for (int i = 0; i < 200; ++i) {
        std::string p = "t/n" + std::to_string(i) + ".txt";
        embed(server(), p, std::to_string(i));
        // Each file holds its own number as text, so a result delivered to the wrong handle shows
        // up in the comparison below.
        hs.push_back(server().load<Text>("embedded://" + p));
    }
    Handle<List> list = server().load<List>("embedded://t/list.lst");
    // A handle dropped while its load runs: the result is thrown away.
    { auto dropped = server().load<Text>("embedded://t/b.txt"); }
    // The list asks for its dependencies from inside its own load, so a few frames are run to let
    // those loads, their states and the dropped handle settle.
    for (int tries = 0; tries < 3; ++tries) frame();
    for (int i = 0; i < 200; ++i) {
        ASSERT_NE(texts().get(hs[i]), nullptr) << i;
        EXPECT_EQ(texts().get(hs[i])->s, std::to_string(i));
    }
    EXPECT_TRUE(server().is_loaded_with_dependencies(list));
    EXPECT_EQ(server().pending(), 0u);
    // "t/b.txt" is counted once, for the list; a leftover from the dropped request would make it
    // 204.
    EXPECT_EQ(texts().len(), 200u + 3u) << "the 200, the list's two dependencies and its sub-asset";
}

}  // namespace
}  // namespace engine
