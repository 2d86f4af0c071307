// The glyph atlas in the frame: the start-up that waits for data and window and retries a missing
// default font every frame with its warnings, the publication of new cells (the image inserted once, uploads moved, a full
// sheet rewound, the memo emptied on a scale change), the statistics line, and the cells written
// into the sheet texture on the GPU.
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace render2d_ui_text_engine_gpu_test_file {

namespace {

namespace te = quarnel_app::ui_text::engine;
namespace tg = quarnel_app::ui_text::engine::gpu;
namespace pack = quarnel_app::ui_text::pack;
using engine::Assets;
using engine::Image;
using quarnel_fixtures::log_lines_with;

// Stores one "fits" entry under a fixed region and box. Tests use it as a marker: a memo size of 1
// means the entry survived a publication, and 0 means the memo was emptied.
void remember(quarnel_app::ui_text::EllipsisMemo& memo, std::string_view text) {
    memo.put(quarnel_ui::widget::RegionHandle{7, 0}, text, 10, 10, {}, std::nullopt);
}

// Game data in memory. Without fonts the chain still holds an unrelated file, so that the data is
// present and only the font reads fail, which start-up must tell apart from having no data at all.
struct Data {
    quarnel_fixtures::MemoryChain chain;
    explicit Data(bool fonts) {
        if (fonts) chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        else chain.archive("dbc.MPQ", {{"DBFilesClient\\Map.dbc", {1, 2, 3}}});
    }
    quarnel_assets::WorldAssets assets() { return quarnel_assets::WorldAssets(chain.shared()); }
};

// A main world with the image store, the upload queue and one primary window.
struct Frame {
    engine::World w;
    // The systems are registered but not scheduled. Each test runs them by hand and so decides
    // what changes between one start-up attempt or publication and the next.
    engine::SystemId init, publish;
    engine::Entity window;
    Frame(float scale = 1) {
        engine::init_asset<Image>(w);
        w.init_resource<tg::GlyphUploadQueue>();
        engine::platform::Window win;
        win.scale_override = scale;
        window = w.spawn(win, engine::platform::PrimaryWindow{});
        init = w.register_system("init", &tg::init);
        publish = w.register_system("publish_sheet", &tg::publish_sheet);
    }
    // A failed ASSERT in a void helper returns from the helper only; the test that called it goes
    // on, which is why the tests check the atlas pointer themselves before using it.
    void run_init() { ASSERT_TRUE(w.run_system(init)); }
    void run_publish() { ASSERT_TRUE(w.run_system(publish)); }
    // Null until a start-up attempt has succeeded.
    tg::UiFontAtlas* atlas() { return w.res_mut<tg::UiFontAtlas>(); }
    Assets<Image>& images() { return *w.res_mut<Assets<Image>>(); }
};

TEST(GlyphAtlas, StartUpWaitsForDataAndWindowAndWarnsAtEveryAttempt) {
    Frame f;
    const std::string miss = "ui_text: failed to read Fonts\\FRIZQT__.TTF from the patch chain";
    const std::string other = "ui_text: failed to read Fonts\\SKURRI.TTF from the patch chain";
    const std::string unreadable = "ui_text: failed to register Fonts\\FRIZQT__.TTF";
    // The log may already hold such lines from earlier tests, so every expectation is a difference
    // to the count taken here.
    const size_t before = log_lines_with(miss), before_other = log_lines_with(other);
    f.run_init();
    EXPECT_EQ(f.atlas(), nullptr) << "no game data yet";
    EXPECT_EQ(log_lines_with(miss), before) << "waiting for the data is silent";

    // Without the default font nothing is built, and each frame's attempt gives its warnings again.
    Data empty(false);
    f.w.insert_resource(empty.assets());
    // Two rounds show that a failure is not remembered: after the second attempt each warning has
    // been logged exactly twice more than before.
    for (size_t i = 1; i <= 2; ++i) {
        f.run_init();
        EXPECT_EQ(f.atlas(), nullptr);
        EXPECT_EQ(log_lines_with(miss), before + i) << "attempt " << i;
        EXPECT_EQ(log_lines_with(other), before_other + i) << "attempt " << i;
    }

    // A default font that is there but does not register: the same, with its own warning.
    quarnel_fixtures::MemoryChain garbled;
    // The file is found and read, but 64 bytes of 7 are no font. This reaches the registering
    // step, which has a warning different from that of a failed read.
    garbled.archive("fonts.MPQ", {{"Fonts\\FRIZQT__.TTF", std::vector<uint8_t>(64, 7)}});
    f.w.insert_resource(quarnel_assets::WorldAssets(garbled.shared()));
    const size_t before_unreadable = log_lines_with(unreadable);
    for (size_t i = 1; i <= 2; ++i) {
        f.run_init();
        EXPECT_EQ(f.atlas(), nullptr);
        EXPECT_EQ(log_lines_with(unreadable), before_unreadable + i) << "attempt " << i;
    }

    Data fonts(true);
    f.w.insert_resource(fonts.assets());
    // Fonts are now in place, so the second primary window is the only thing that can hold
    // start-up back. Despawning the first one leaves exactly one, and the next attempt builds the
    // atlas.
    f.w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
    f.run_init();
    EXPECT_EQ(f.atlas(), nullptr) << "two primary windows: waits";
    f.w.despawn(f.window);
    f.run_init();
    ASSERT_NE(f.atlas(), nullptr);
    EXPECT_EQ(f.atlas()->lock()->faces.size(), 4u);
    EXPECT_EQ(f.atlas()->generation, 0u);
}

TEST(GlyphAtlas, PublicationInsertsTheImageOnceBeforeAnyCellAndMovesEachUploadOnce) {
    Frame f;
    Data fonts(true);
    f.w.insert_resource(fonts.assets());
    f.run_init();
    ASSERT_NE(f.atlas(), nullptr);
    // The id is taken before the first publication and stays the key for the image through the
    // whole test.
    const engine::AssetId<Image> sheet = f.atlas()->image().id();

    f.run_publish();
    EXPECT_TRUE(f.w.res<tg::GlyphUploadQueue>()->uploads.empty()) << "no glyph, nothing queued";
    const Image* img = f.images().get(sheet);
    ASSERT_NE(img, nullptr) << "the texture is there before the first text needs it";

    f.atlas()->lock()->ensure_str(0, 14, 0, "Ab");
    {
        // publish is called directly here because its return value tells whether the image was
        // inserted, which running the system does not show. The local queue is then handed to the
        // world's queue, where the checks below read it.
        tg::GlyphUploadQueue first;
        EXPECT_FALSE(tg::publish(*f.atlas(), 1, first)) << "the first cell does not insert the image again";
        f.w.res_mut<tg::GlyphUploadQueue>()->uploads = std::move(first.uploads);
    }
    img = f.images().get(sheet);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->desc.w, 2048u);
    EXPECT_EQ(img->desc.h, 2048u);
    EXPECT_EQ(img->desc.fmt, engine::gpu::Format::RGBA8Srgb);
    EXPECT_EQ(img->desc.usage, uint32_t(engine::gpu::Sampled | engine::gpu::CopyDst | engine::gpu::CopySrc));
    EXPECT_TRUE(img->data.empty());
    // One upload for each of "A" and "b". The first starts at the left edge of the empty sheet.
    ASSERT_EQ(f.w.res<tg::GlyphUploadQueue>()->uploads.size(), 2u);
    EXPECT_EQ(f.w.res<tg::GlyphUploadQueue>()->uploads[0].x, 0u);
    // The uploads were moved and not copied. Were they still on the sheet, the next publication
    // would queue them a second time.
    EXPECT_TRUE(f.atlas()->lock()->sheet.uploads.empty());

    // Later cells only queue their rectangles.
    f.atlas()->lock()->ensure_str(0, 14, 0, "c");
    // The first call appends the cell of "c"; the second finds nothing new, and since publish adds
    // to the queue it is given, the count stays at 1.
    tg::GlyphUploadQueue q;
    EXPECT_FALSE(tg::publish(*f.atlas(), 1, q));
    EXPECT_EQ(q.uploads.size(), 1u);
    EXPECT_FALSE(tg::publish(*f.atlas(), 1, q));
    EXPECT_EQ(q.uploads.size(), 1u);
}

TEST(GlyphAtlas, AFullSheetIsRewoundAtTheFrameBoundary) {
    Frame f;
    Data fonts(true);
    f.w.insert_resource(fonts.assets());
    f.run_init();
    ASSERT_NE(f.atlas(), nullptr);
    {
        // The guard lives only in this block, so the engine is unlocked again before the
        // publication that rewinds it.
        auto e = f.atlas()->lock();
        e->ensure_str(0, 30, 0, "A");
        // The sheet is 2048 texels high, so moving the cursor to 2040 leaves 8 rows. A capital
        // drawn at 30 pixels is higher than that, so "B" is refused and the sheet is marked full.
        e->sheet.y = 2040;
        e->ensure_str(0, 30, 0, "B");
        ASSERT_TRUE(e->sheet_full);
    }
    f.run_publish();
    // The atlas and the engine behind its lock each carry a generation, and both must move to 1
    // together.
    EXPECT_EQ(f.atlas()->generation, 1u);
    {
        auto e = f.atlas()->lock();
        EXPECT_FALSE(e->sheet_full);
        EXPECT_EQ(e->generation, 1u);
        EXPECT_EQ(e->resets, 1u);
        // Character cells go along with the glyph cells, so text has to be ensured again after a
        // rewind before its cells can be looked up.
        EXPECT_TRUE(e->char_cells.empty());
        EXPECT_TRUE(e->glyph_cells.empty());
        EXPECT_EQ(e->sheet.x, 0u);
        EXPECT_EQ(e->sheet.y, 0u);
        // The rewind keeps what does not depend on cell positions: the sheet still counts as
        // created, so its image is not inserted anew, and the four registered faces stay.
        EXPECT_TRUE(e->sheet.created);
        EXPECT_EQ(e->faces.size(), 4u);
        e->ensure_str(0, 30, 0, "B");
        // Lookup takes two steps: the character cell, keyed by face, size and character, gives the
        // shaped glyphs, and each glyph with size and outline gives its place on the sheet.
        const auto cell = e->glyph_cell(30, 0, e->char_cell(0, 30, U'B')->glyphs[0]);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->uv.min_x, 0);
        EXPECT_EQ(cell->uv.min_y, 0) << "drawn again from the top-left corner";
    }
    // The sheet is no longer full, so a further publication must not rewind again and throw away
    // the cell just drawn.
    f.run_publish();
    EXPECT_EQ(f.atlas()->generation, 1u);
}

TEST(GlyphAtlas, AScaleChangeEmptiesTheMemoOnceAndChangesThePixelSize) {
    Frame f;
    Data fonts(true);
    f.w.insert_resource(fonts.assets());
    f.run_init();
    ASSERT_NE(f.atlas(), nullptr);
    remember(f.atlas()->memo, "text");
    f.run_publish();
    EXPECT_EQ(f.atlas()->memo.size(), 1u) << "same scale";
    EXPECT_EQ(f.atlas()->lock()->ppem(12), 12);

    // What the memo holds was measured at scale 1. At 1.25 a height of 12 becomes 15 pixels, so
    // the remembered results no longer apply.
    f.w.get_mut<engine::platform::Window>(f.window)->scale_override = 1.25f;
    f.run_publish();
    EXPECT_TRUE(f.atlas()->memo.size() == 0);
    EXPECT_EQ(f.atlas()->lock()->ppem(12), 15);
    // This entry was made after the change was taken over. The next publication sees the same 1.25
    // and must leave it, otherwise the memo would never serve a second frame.
    remember(f.atlas()->memo, "text");
    f.run_publish();
    EXPECT_EQ(f.atlas()->memo.size(), 1u);

    // Without a primary window publication takes scale 1.
    f.w.despawn(f.window);
    // The scale in force was 1.25, so falling back to 1 is itself a change and empties the memo as
    // well.
    f.run_publish();
    EXPECT_EQ(f.atlas()->lock()->scale, 1.0f);
    EXPECT_TRUE(f.atlas()->memo.size() == 0);
}

TEST(GlyphAtlas, TheStatisticsLineFollowsTheVariableEveryFrame) {
    struct Case {
        std::optional<std::string_view> value;
        bool wanted;
    };
    // Only an absent variable and the exact text "0" switch the line off. The empty text and "00"
    // both count as on, so the value is compared as text and not read as a number.
    const Case cases[] = {{std::nullopt, false}, {"0", false}, {"1", true}, {"", true}, {"00", true}};
    for (const Case& c : cases) {
        std::optional<engine::env::ScopedEnv> env;
        // The optional lets either branch build the guard while it still ends with the loop body,
        // so one case's value is gone before the next is set. The list type is spelled out because
        // emplace cannot deduce it from bare braces.
        if (c.value) env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{{"QUARNEL_GLYPH_CACHE", *c.value}});
        else env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        EXPECT_EQ(tg::glyph_cache_wanted(), c.wanted) << (c.value ? *c.value : "absent");
    }

    Frame f;
    Data fonts(true);
    f.w.insert_resource(fonts.assets());
    f.run_init();
    ASSERT_NE(f.atlas(), nullptr);
    // 4194304 is 2048 * 2048, the texels of the whole sheet.
    EXPECT_EQ(tg::glyph_cache_line(*f.atlas()->lock()),
              "[glyph-cache] 0/4194304 texels (0.0%) · 0 chars shaped · 0 cells rasterized · 0 resets · dpi 1");
    f.atlas()->lock()->ensure_str(0, 20, 0, "Hi");
    const std::string line = tg::glyph_cache_line(*f.atlas()->lock());
    EXPECT_NE(line.find(" · 2 chars shaped · 2 cells rasterized · 0 resets"), std::string::npos) << line;

    engine::env::ScopedEnv env{{"QUARNEL_GLYPH_CACHE", "1"}};
    // Whole seconds of the wall clock, used to tell whether the three publications below fell
    // within one second.
    const auto second = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const auto start = second();
    ::testing::internal::CaptureStderr();
    f.run_publish();
    f.run_publish();
    f.run_publish();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // If a second boundary was crossed meanwhile, two lines would be correct, so the check applies
    // only when the clock still shows the starting second. Zero lines are accepted too.
    if (second() == start) {
        size_t lines = 0;
        // Counts occurrences by searching again from one character past each match.
        for (size_t at = err.find("[glyph-cache] "); at != std::string::npos; at = err.find("[glyph-cache] ", at + 1)) ++lines;
        EXPECT_LE(lines, 1u) << "at most one line per second: " << err;
    }
}

// An app with a window, its renderer, the text plug-in and the game fonts, one frame in.
struct GpuApp {
    engine::App app;
    Data fonts{true};
    GpuApp() {
        app.add_plugins(engine::render::window_render_plugins(engine::gpu::testing::test_window(16, 16)));
        app.add_plugin(std::make_unique<tg::UiTextPlugin>());
        // The fonts are in the world before the first update, so start-up finds its data as soon
        // as it runs.
        app.world().insert_resource(fonts.assets());
        app.update();
    }
};

// The sheet texture as the GPU holds it, 2048 x 2048 RGBA.
std::vector<uint8_t> sheet_texels(engine::App& app) {
    // The texture belongs to the render world, which is separate from the main world; the asset id
    // taken from the main world's atlas is the link between the two.
    engine::World& rw = app.render_app()->world();
    const auto id = app.world().res<tg::UiFontAtlas>()->image().id();
    const auto* gpu_image = rw.res<engine::render::RenderAssets>()->image(id);
    // This function returns a value, so ASSERT, which needs a void function, cannot be used. A
    // failure is recorded and an empty vector returned, and callers must treat empty as no
    // read-back.
    EXPECT_NE(gpu_image, nullptr);
    if (!gpu_image) return {};
    auto texels = rw.res_mut<engine::render::RenderDevice>()->device.queue().read_texture(gpu_image->texture);
    EXPECT_TRUE(texels) << texels.error().to_string();
    if (!texels) return {};
    EXPECT_EQ(texels->size(), size_t(2048) * 2048 * 4);
    return std::move(*texels);
}

// The bytes of the upload's rectangle that the texture does not hold as the upload gives them.
size_t unwritten_bytes(const std::vector<uint8_t>& texels, const pack::CellUpload& up) {
    // A missing or short read-back counts every byte as wrong. The comparison then fails without
    // the loops below reading past the end.
    if (texels.size() < size_t(2048) * 2048 * 4) return up.pixels.size();
    size_t differing = 0;
    // Maps the tightly packed upload onto the full-width sheet. For a cell at (3, 2) with width 5,
    // row 0 starts at byte (2 * 2048 + 3) * 4 = 16396 of the texture and covers 20 bytes; the next
    // row starts 2048 * 4 bytes later.
    for (uint32_t row = 0; row < up.height; ++row)
        for (uint32_t col = 0; col < up.width * 4; ++col)
            differing += texels[(size_t(up.y + row) * 2048 + up.x) * 4 + col] != up.pixels[size_t(row) * up.width * 4 + col];
    return differing;
}

TEST(GlyphAtlasGpu, NewCellsAreWrittenIntoTheSheetTexture) {
    GpuApp g;
    engine::App& app = g.app;
    // Without RenderCaps there is no device to read the texture back from, so this comes before
    // any use of the render world.
    if (!app.world().res<engine::render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    auto* atlas = app.world().res_mut<tg::UiFontAtlas>();
    ASSERT_NE(atlas, nullptr);
    pack::CellUpload cell;
    {
        auto e = atlas->lock();
        e->ensure_str(0, 24, 0, "W");
        ASSERT_EQ(e->sheet.uploads.size(), 1u);
        // A copy, because publication moves the uploads off the sheet and the pixels are needed
        // later to compare with the texture.
        cell = e->sheet.uploads[0];
    }
    // The upload may have to wait until the texture exists in the render world, so the test allows
    // more than one frame before it looks.
    for (int i = 0; i < 3; ++i) app.update();

    EXPECT_TRUE(app.render_app()->world().res<tg::GlyphUploads>()->uploads.empty()) << "written once the texture existed";
    const std::vector<uint8_t> texels = sheet_texels(app);
    ASSERT_FALSE(texels.empty());
    EXPECT_EQ(unwritten_bytes(texels, cell), 0u);
    size_t outside = 0;
    // Looks at the 8 texels to the right of the cell, 32 bytes, in the texture's first row. The
    // index has no row part because the first cell lies at the top of the sheet.
    for (uint32_t col = (cell.x + cell.width) * 4; col < (cell.x + cell.width + 8) * 4; ++col) outside += texels[col] != 0;
    EXPECT_EQ(outside, 0u) << "the rest of the sheet stays clear";
}

// Texts of the node interface are laid out while the frame is extracted, after the frame's
// publication: their new cells still reach the texture before that frame draws, like the cells of
// texts laid out in the main world's stages.
TEST(GlyphAtlasGpu, CellsLaidOutDuringExtractionAreWrittenBeforeThatFrameDraws) {
    GpuApp g;
    engine::App& app = g.app;
    if (!app.world().res<engine::render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    ASSERT_NE(app.world().res<tg::UiFontAtlas>(), nullptr);
    struct Lay {
        const char* main;     // laid out in the main world's update
        const char* extract;  // laid out while the frame is extracted
    };
    // Static, like the list below, so that the systems, which are added once, read the texts of
    // the current case at every update without capturing anything.
    static Lay lay{"", ""};
    // The cells the frame's texts placed on the sheet, as they were placed.
    static std::vector<pack::CellUpload> placed;
    struct Recording {
        static void lay_out(const tg::UiFontAtlas& atlas, uint16_t ppem, const char* text) {
            auto e = atlas.lock();
            // Uploads already waiting on the sheet belong to an earlier layout. Remembering their
            // number lets only the ones added by this call be copied.
            const size_t before = e->sheet.uploads.size();
            e->ensure_str(0, ppem, 0, text);
            placed.insert(placed.end(), e->sheet.uploads.begin() + std::ptrdiff_t(before), e->sheet.uploads.end());
        }
    };
    // The main world lays out at 24 pixels and extraction at 30, so the same letter gives a cell
    // of its own in each.
    app.add_systems(engine::Update, engine::system("lay_in_update", [](engine::ResMut<tg::UiFontAtlas> atlas) {
                        Recording::lay_out(atlas.edit(), 24, lay.main);
                    }));
    app.render_app()->add_systems(engine::ExtractSchedule,
                                  engine::system("lay_in_extraction", [](engine::World& rw) {
                                      // The render world reaches the atlas through MainWorld and
                                      // only as const, which is enough because the engine is
                                      // changed under its lock. The system must run before
                                      // extract_glyph_uploads: laid out after it, the cells would
                                      // miss this frame's upload.
                                      Recording::lay_out(*rw.res<engine::MainWorld>()->world->res<tg::UiFontAtlas>(),
                                                         30, lay.extract);
                                  }).before<&tg::extract_glyph_uploads>());
    struct Case {
        Lay lay;
        size_t new_cells;
    };
    // The sheet is kept from case to case, so the counts depend on the order. In the last case "W"
    // at 24 pixels is already there from "Wq" and only "k" is new, while "xWy" at 30 pixels adds
    // three: 1 + 3 = 4.
    for (const Case& c : {Case{{"", ""}, 0}, Case{{"Wq", ""}, 2}, Case{{"", "Mz"}, 2}, Case{{"Wk", "xWy"}, 4}}) {
        lay = c.lay;
        placed.clear();
        app.update();
        // Guards the checks below: with no cells recorded they would pass without having compared
        // anything.
        ASSERT_EQ(placed.size(), c.new_cells) << c.lay.main << " / " << c.lay.extract;
        EXPECT_TRUE(app.render_app()->world().res<tg::GlyphUploads>()->uploads.empty())
            << c.lay.main << " / " << c.lay.extract << ": no cell waits for a later frame";
        if (placed.empty()) continue;
        const std::vector<uint8_t> texels = sheet_texels(app);
        for (const auto& cell : placed)
            EXPECT_EQ(unwritten_bytes(texels, cell), 0u)
                << c.lay.main << " / " << c.lay.extract << ": the cell at (" << cell.x << ", " << cell.y << ")";
    }
    // The main world's queue must be drained as well, or the same cells would be uploaded again in
    // a later frame.
    EXPECT_TRUE(app.world().res<tg::GlyphUploadQueue>()->uploads.empty());
}

}  // namespace
}  // namespace render2d_ui_text_engine_gpu_test_file
