// The node interface's text backend over the text engine with the fixture installation's DejaVu
// faces: the start-up puts it in place, it measures and wraps as the interface's own measure does,
// scales with the node interface, and lays glyphs out of the shared sheet.
#include "quarnel_app/render2d/ui_text/node_text.hpp"

#include <gtest/gtest.h>

#include "engine/assets/asset_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace render2d_ui_text_node_text_test_file {

namespace {

namespace tg = quarnel_app::ui_text::engine::gpu;
namespace measure = quarnel_app::ui_text::layout::measure;
using engine::Text;
using engine::TextFont;
using engine::TextLayout;

// The chain is declared before the world, so it is destroyed after it, and the archives outlive
// the resources that read from them. The constructor puts the image store, upload queue, archives
// and primary window in place before it runs the start-up system that the tests depend on.
struct NodeTextWorld {
    quarnel_fixtures::MemoryChain chain;
    engine::World w;
    NodeTextWorld() {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        engine::init_asset<engine::Image>(w);
        w.init_resource<tg::GlyphUploadQueue>();
        w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
        // A non-fatal check, because GoogleTest's fatal assertions return from the function and
        // cannot be used in a constructor. A failed start-up therefore shows here first, and then
        // in whatever the test reads next.
        EXPECT_TRUE(w.run_system(w.register_system("init", &tg::init)));
    }
    // Needs the resource that the start-up inserts; the first test asserts that it is there before
    // it calls this.
    engine::TextBackend& backend() { return *w.res<engine::UiTextBackend>()->backend; }
    // The guard holds the engine until it is destroyed. The tests keep it in an inner scope, in a
    // single statement, or after their last backend call, so it is never held while the backend is
    // working.
    tg::EngineGuard engine() { return w.res<tg::UiFontAtlas>()->lock(); }
};

TextFont font(float size) {
    TextFont f;
    f.font_size = size;
    return f;
}

TEST(NodeText, MeasuresWrapsAndScalesAsTheInterfaceMeasureDoes) {
    NodeTextWorld t;
    ASSERT_TRUE(t.w.has_resource<engine::UiTextBackend>()) << "the text engine's start-up puts the backend in place";
    engine::TextBackend& b = t.backend();
    // The spans join without a break or an added space, so they must measure like the single
    // string "Hello wide world".
    const Text two_spans{{{"Hello ", glm::vec4(1)}, {"wide world", glm::vec4(1, 0, 0, 1)}}};
    const TextLayout wrap{engine::Justify::Left, true}, no_wrap{engine::Justify::Left, false};

    measure::TextSize one_line, wrapped;
    quarnel_app::ui_text::layout::FontSpec spec;
    spec.size = 20;
    {
        // The scope ends the guard before the backend is asked for the same text.
        auto e = t.engine();
        one_line = measure::measure_text(*e, "Hello wide world", false, 0, spec);
        wrapped = measure::measure_text(*e, "Hello wide world", true, 60, spec);
    }
    // Wrapping is on but there is no width to wrap at, so the text stays on one line.
    EXPECT_EQ(b.measure(two_spans, font(20), wrap, 1, std::nullopt), glm::vec2(one_line.width, one_line.height));
    EXPECT_EQ(b.measure(two_spans, font(20), wrap, 1, 60.0f), glm::vec2(wrapped.width, wrapped.height));
    // Shows that 60 pixels is narrow enough to wrap; otherwise the wrapped comparison above would
    // only repeat the one-line case.
    EXPECT_GT(wrapped.height, one_line.height);
    EXPECT_EQ(b.measure(two_spans, font(20), no_wrap, 1, 60.0f), glm::vec2(one_line.width, one_line.height));

    // Twice the scale: a 40-pixel font's size, in physical pixels.
    glm::vec2 doubled = b.measure(two_spans, font(20), no_wrap, 2, std::nullopt);
    glm::vec2 big = b.measure(two_spans, font(40), no_wrap, 1, std::nullopt);
    EXPECT_EQ(doubled, big);
    // The bound is 1.8 and not 2, as advances at 40 pixels need not be exactly twice those at 20.
    EXPECT_GT(doubled.x, 1.8f * one_line.width);

    // Four rows: "ab", "cd", a blank one and "ef". The carriage return and line feed together
    // count as one break; counted apart they would give a fifth row.
    const Text lines = Text::plain("ab\r\ncd\n\nef");
    EXPECT_FLOAT_EQ(b.measure(lines, font(20), no_wrap, 1, std::nullopt).y, 4 * one_line.height);
    EXPECT_FLOAT_EQ(b.measure(lines, font(20), wrap, 1, 200.0f).y, 4 * one_line.height) << "a blank line keeps its row";
    // Empty text takes no room at all, not the height of one empty row.
    EXPECT_EQ(b.measure(Text{}, font(20), wrap, 1, std::nullopt), glm::vec2(0));
    TextFont tall = font(20);
    tall.line_height = 30;
    // A set line height replaces the font's own and is scaled like the font: 30 * 1.5 = 45 pixels
    // a row, 180 for the four.
    EXPECT_FLOAT_EQ(b.measure(lines, tall, no_wrap, 1.5f, std::nullopt).y, 4 * 45.0f);
}

TEST(NodeText, LaysGlyphsOutOfTheSheetJustifiedInTheBox) {
    NodeTextWorld t;
    engine::TextBackend& b = t.backend();
    const Text text{{{"AB", glm::vec4(1, 0, 0, 1)}, {"C", glm::vec4(0, 1, 0, 1)}}};
    const glm::vec2 box(200, 40);
    auto left = b.layout(text, font(20), TextLayout{engine::Justify::Left, true}, 1, box);
    auto centred = b.layout(text, font(20), TextLayout{engine::Justify::Center, true}, 1, box);
    // The loop and the colour checks index both results, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(left.size(), 3u);
    ASSERT_EQ(centred.size(), 3u);
    // The handle is copied out and the temporary guard ends with this statement, before the
    // backend measures again.
    engine::Handle<engine::Image> sheet = t.engine()->sheet.image;
    float width = b.measure(text, font(20), TextLayout{}, 1, std::nullopt).x;
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i].image, sheet);
        EXPECT_GT(left[i].uv.size().x, 0);
        EXPECT_GE(left[i].rect.min.x, 0);
        EXPECT_LE(left[i].rect.max.x, width);
        EXPECT_GT(left[i].rect.max.y, left[i].rect.min.y);
        EXPECT_LE(left[i].rect.max.y, 40);
        // Centring shifts each glyph by half the free room, rounded down. For a measured width of
        // 41 that is (200 - 40) / 2 = 80, with one pixel allowed either way.
        EXPECT_NEAR(centred[i].rect.min.x - left[i].rect.min.x, std::floor((200 - (width - 1)) / 2), 1.0f);
    }
    EXPECT_LT(left[0].rect.min.x, left[1].rect.min.x);
    // The second glyph, B, still belongs to the first span and only C takes the second colour, so
    // colour follows the character's span.
    EXPECT_EQ(left[1].colour, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(left[2].colour, glm::vec4(0, 1, 0, 1));

    // Ill-formed UTF-8 draws the replacement character's glyph.
    auto bad = b.layout(Text::plain("\xFF"), font(20), TextLayout{}, 1, box);
    auto replacement = b.layout(Text::plain("\xEF\xBF\xBD"), font(20), TextLayout{}, 1, box);
    ASSERT_EQ(bad.size(), replacement.size());
    // Equal sizes would also hold for two empty results, and the next line reads the first glyph
    // of each.
    ASSERT_FALSE(bad.empty());
    EXPECT_EQ(bad[0].uv, replacement[0].uv);
}

TEST(NodeText, AnArchiveAssetPathNamesTheFontInTheArchives) {
    NodeTextWorld t;
    engine::TextBackend& b = t.backend();
    const Text text = Text::plain("Narrow field text");
    const TextLayout one_line{engine::Justify::Left, false};
    auto in = [](std::string path) {
        TextFont f = font(20);
        f.font = std::move(path);
        return f;
    };
    const glm::vec2 archive = b.measure(text, in("Fonts\\ARIALN.TTF"), one_line, 1, std::nullopt);
    // The scheme, the forward slash and the other letter case all have to lead to the same archive
    // file.
    EXPECT_EQ(b.measure(text, in("mpq://Fonts/ARIALN.ttf"), one_line, 1, std::nullopt), archive);
    // If neither path were found and both fell back to the default face, the equality above would
    // still hold; this rules that out.
    EXPECT_NE(b.measure(text, font(20), one_line, 1, std::nullopt), archive) << "not the default face";
}

// A character the node's face lacks is shaped by a fallback face, and drawn from the cell of the
// glyph that face shaped, not from the cell the same glyph id names in the node's face.
TEST(NodeText, ACharacterOnlyAFallbackFaceHasDrawsThatFacesGlyph) {
    NodeTextWorld t;
    engine::TextBackend& b = t.backend();
    TextFont narrow = font(20);
    narrow.font = "Fonts\\ARIALN.TTF";  // monospaced in the fixture, without U+01C4
    const auto drawn = b.layout(Text::plain("\u01C4"), narrow, TextLayout{}, 1, glm::vec2(200, 40));
    ASSERT_EQ(drawn.size(), 1u) << "the character is drawn, not left a gap";
    auto e = t.engine();
    quarnel_app::ui_text::layout::FontSpec spec;
    spec.size = 20;
    spec.path = "Fonts\\ARIALN.TTF";
    const auto key = quarnel_app::ui_text::layout::face_key(*e, spec);
    // The lookup uses the node's own face, while the glyph it finds carries the id of the face
    // that shaped it.
    const auto* cell = e->char_cell(key.face, key.ppem, U'\u01C4');
    ASSERT_TRUE(cell && cell->glyphs.size() == 1);
    // If the narrow face had this character, the checks below would pass without any fallback
    // taking part.
    ASSERT_NE(cell->glyphs[0].key.font, e->faces[key.face].id) << "the case needs a glyph of another face";
    const auto info = e->glyph_cell(key.ppem, key.outline, cell->glyphs[0]);
    ASSERT_TRUE(info);
    EXPECT_EQ(drawn[0].uv.min, glm::vec2(info->uv.min_x, info->uv.min_y));
    EXPECT_EQ(drawn[0].uv.max, glm::vec2(info->uv.max_x, info->uv.max_y));
    // At scale 1 the glyph is drawn at its cell's pixel size, without stretching.
    EXPECT_EQ(drawn[0].rect.size(), glm::vec2(info->width, info->height));
}

}  // namespace
}  // namespace render2d_ui_text_node_text_test_file
