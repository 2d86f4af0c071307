// The entry conversion: where entries land on the window, which image each texture path is drawn
// with (repeating axes, the name-plate border at its on-screen size, the colour picker's generated
// images), the sampling window against bleeding, text sizes and shadow offsets, portraits, the edit
// box caret, and the paint's float equality.
#include "quarnel_app/interface/ui_script/extract/convert.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/interface/ui_script/extract/colour_select.hpp"
#include "quarnel_app/interface/ui_script/extract/equality.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/tga_writer.hpp"

namespace quarnel_app::ui_script::extract {
namespace {

namespace quad = types::quad;
using quarnel_ui::layout::Rect;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::RegionHandle;
using ui_pass::UiQuad;
using ui_pass::UiRect;

// A w × h opaque white TGA.
std::vector<uint8_t> white_tga(uint16_t w, uint16_t h) {
    // Four bytes per pixel, all 0xFF, so the order of the channels does not matter. The descriptor
    // value 8 declares eight alpha bits, which the fourth byte fills.
    quarnel_fixtures::TgaWriter tga;
    tga.width = w;
    tga.height = h;
    tga.descriptor = 8;
    tga.pixels.assign(size_t(w) * h * 4, 0xFF);
    return tga.bytes();
}

// The world assets over a chain with two images and the interface fonts, an image store and a text
// engine, and a context over them: an 800 × 600 window at one pixel per unit.
struct Scene {
    // The context holds plain pointers to the members above it, so a Scene must stay where it was
    // built: a copy or a move would leave the new context pointing into the old object.
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    std::optional<quarnel_assets::WorldAssets> assets;
    std::optional<ui_text::engine::gpu::UiFontAtlas> atlas;
    ConversionContext context;
    std::vector<UiQuad> quads;
    std::vector<quarnel_ui::script::feeds::LinkSpan> links;
    std::optional<MinimapOutput> minimap;

    // The order counts: the archives are added before the chain is shared, and the assets must
    // exist before the text engine starts from them. The image paths here are what the tests refer
    // to, without the extension and in some cases with other capitals.
    Scene() {
        chain.archive("interface.MPQ", {{"Interface\\Test\\Art.tga", white_tga(64, 64)},
                                        {"Interface\\Test\\Dot.tga", white_tga(1, 1)},
                                        {"Interface\\Tooltips\\Nameplate-Border.tga", white_tga(16, 16)}});
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        assets.emplace(chain.shared());
        atlas = ui_text::engine::gpu::start_engine(*assets, 1, images);
        context.pixel_scale = 1;
        context.width = 800;
        context.height = 600;
        context.assets = &*assets;
        context.images = &images;
        // Null when the text engine did not start. Tests that draw text therefore assert the atlas
        // first.
        context.atlas = atlas ? &*atlas : nullptr;
    }
    // Clears the quads before converting but not the links or the minimap, so those keep what
    // earlier calls left in them. The result is a copy, which lets a test hold on to one
    // conversion while it runs the next.
    std::vector<UiQuad> convert(const types::ExtractedQuad& entry) {
        quads.clear();
        convert_entry(entry, context, {quads, links, minimap});
        return quads;
    }
};

// The rectangle is given as bottom, left, top, right with y up. The default spans x 100 to 200 and
// y 500 to 550, which in the 600 high window becomes 50 to 100 with y down. Many expected values
// in the tests rest on this 100 × 50 area and on z 42.
types::ExtractedQuad entry_of(types::QuadContent content, Rect rect = {500, 100, 550, 200}) {
    types::ExtractedQuad e;
    e.target = RegionHandle{3, 1};
    e.z = 42;
    e.rect = rect;
    e.content = std::move(content);
    return e;
}

// The path has no extension although the archive's file has one. The sprite maps are later
// searched with the lower-case form of the path.
quad::Texture art(std::optional<types::TexCoords> coords = std::nullopt) {
    quad::Texture t;
    t.path = "Interface\\Test\\Art";
    t.tex_coords = coords;
    return t;
}

// The order is left, right, top, bottom, not the order of a rectangle.
types::TexCoords edges(float l, float r, float t, float b) { return {types::TexCoords::Rect{l, r, t, b}}; }

// The clip goes through the same conversion as the rectangle: y 520 to 540 becomes 60 to 80. The
// colour's alpha 0.5 times the entry's alpha 0.5 gives 0.25.
TEST(EntryConversion, PlacesEntriesWithYTurnedDownAndClipsAlong) {
    Scene scene;
    auto e = entry_of(quad::Texture{.color = types::Rgba{1, 0, 0, 0.5f}});
    e.alpha = 0.5f;
    e.clip = Rect{520, 120, 540, 180};
    const auto quads = scene.convert(e);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].rect, (UiRect{100, 50, 200, 100}));
    EXPECT_EQ(quads[0].clip, (UiRect{120, 60, 180, 80}));
    EXPECT_EQ(quads[0].color, (glm::vec4{1, 0, 0, 0.25f}));
    EXPECT_FALSE(quads[0].texture) << "a colour without a path is untextured";
    EXPECT_FALSE(quads[0].additive);
    EXPECT_EQ(quads[0].z, 42u);

    auto glow = entry_of(quad::Texture{.color = types::Rgba{0.4f, 0.4f, 0.1f, 1}, .additive = true});
    const auto added = scene.convert(glow);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].additive) << "an additive colour blends additively, it does not cover what is under it";

    e.rect.reset();
    EXPECT_TRUE(scene.convert(e).empty()) << "an entry without a rectangle makes nothing";
}

// The result is a pair for u and v. An axis repeats when its coordinates leave the range 0 to 1 at
// either end by more than a small slack, so −0.5 counts just as 2 does, while an overshoot of
// 0.0009 from rounding does not.
TEST(EntryConversion, TilingAxesTable) {
    const struct Case {
        types::TexCoords coords;
        TilingAxes want;
    } cases[] = {
        {edges(0, 1, 0, 1), {false, false}},
        {edges(0, 2, 0, 1), {true, false}},
        {edges(-0.0009f, 1.0009f, 0, 1), {false, false}},  // inside the slack
        {edges(0, 1, -0.5f, 1), {false, true}},
        {edges(-1, 1, 0, 3), {true, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(tiling_axes(uv_corners(c.coords)), c.want);
}

// The clamp is min u, min v, max u, max v, moved inwards by half a texel. For a 64 pixel texture
// 0.25 to 0.5 becomes 0.2578125 to 0.4921875. An axis that needs no clamp is written as min 1 and
// max 0, a reversed pair no real clamp can have. When the two insets would cross, both ends meet
// in the middle of the span.
TEST(EntryConversion, UvClampTable) {
    const float h64 = 0.5f / 64;
    const struct Case {
        const char* what;
        types::TexCoords coords;
        uint32_t w, h;
        std::optional<glm::vec4> want;
    } cases[] = {
        {"whole texture", edges(0, 1, 0, 1), 64, 64, std::nullopt},
        {"left half, full height", edges(0.25f, 0.5f, 0, 1), 64, 64, glm::vec4{0.25f + h64, 1, 0.5f - h64, 0}},
        {"both axes", edges(0.25f, 0.5f, 0.5f, 0.75f), 64, 64,
         glm::vec4{0.25f + h64, 0.5f + h64, 0.5f - h64, 0.75f - h64}},
        {"one texel span: the middle", edges(0.5f, 0.5f + 1.0f / 128, 0, 1), 64, 64,
         glm::vec4{0.5f + 0.5f / 128, 1, 0.5f + 0.5f / 128, 0}},
        {"too small to clamp", edges(0.25f, 0.5f, 0.25f, 0.5f), 1, 1, std::nullopt},
        {"repeating u, v clamped", edges(0, 2, 0.25f, 0.5f), 64, 64, glm::vec4{1, 0.25f + h64, 0, 0.5f - h64}},
    };
    for (const Case& c : cases) EXPECT_EQ(uv_clamp_for(uv_corners(c.coords), c.w, c.h), c.want) << c.what;
}

TEST(EntryConversion, TexturesPickTheirImageByPathAndCoordinates) {
    Scene scene;
    // Edges (0, 2, 0, 1): a sampler repeating on u alone, and no clamp (u repeats, v is whole).
    const auto tiled = scene.convert(entry_of(art(edges(0, 2, 0, 1))));
    ASSERT_EQ(tiled.size(), 1u);
    // The key is the lower-case path with one flag per axis, so the same picture with other
    // repeating axes is a separate sprite.
    EXPECT_TRUE(scene.assets->wrapped_sprites.contains(std::tuple{std::string("interface\\test\\art"), true, false}));
    EXPECT_EQ(tiled[0].uv_clamp, std::nullopt);
    // Corner 1 is the top right one. Its u stays 2, so the sampler does the repeating.
    EXPECT_EQ(tiled[0].uvs[1], (glm::vec2{2, 0}));

    // A sub-rectangle of a loaded image is clamped against bleeding; rotation turns for y down.
    auto cropped = art(edges(0.25f, 0.5f, 0, 1));
    cropped.rotation = 0.5f;
    const auto crop = scene.convert(entry_of(cropped));
    ASSERT_EQ(crop.size(), 1u);
    ASSERT_TRUE(crop[0].texture);
    EXPECT_TRUE(crop[0].uv_clamp);
    // Turning y over reverses the sense of rotation, so the angle changes its sign.
    EXPECT_EQ(crop[0].rotation, -0.5f);

    // Without world assets a textured entry degrades to its colour; a missing image draws nothing.
    scene.context.assets = nullptr;
    const auto plain = scene.convert(entry_of(art()));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(plain[0].texture);
    // The assets are put back so that the next case fails on the path alone. An unknown image with
    // assets present makes no quad, whereas missing assets still gave an untextured one.
    scene.context.assets = &*scene.assets;
    auto missing = art();
    missing.path = "Interface\\Test\\Nothing";
    EXPECT_TRUE(scene.convert(entry_of(missing)).empty());
}

TEST(EntryConversion, OnlyTheExactPlateBorderPathIsResampledToItsPixelSize) {
    Scene scene;
    // The pixel size asked for includes the window scale, so a change of scale asks for an image
    // of another size.
    scene.context.window_scale = 1.5f;
    quad::Texture border;
    border.path = std::string(kPlateBorderPath);
    // 100 × 50 logical pixels at window scale 1.5: a 150 × 75 image.
    ASSERT_EQ(scene.convert(entry_of(border, Rect{500, 100, 550, 200})).size(), 1u);
    EXPECT_TRUE(scene.assets->resampled_sprites.contains(std::tuple{std::string(kPlateBorderPath), 150u, 75u}));

    // The path differs from kPlateBorderPath in one capital. It still finds its image and makes a
    // quad, but the number of resampled sprites must stay at the one made above.
    border.path = "Interface\\Tooltips\\NamePlate-Border";
    ASSERT_EQ(scene.convert(entry_of(border)).size(), 1u);
    EXPECT_EQ(scene.assets->resampled_sprites.size(), 1u) << "another letter case is an ordinary sprite";
}

// Neither image comes from an archive; converting the entry creates it and registers it under its
// name in generated_sprites. The quad is white, so the wheel keeps its own colours and takes just
// the entry's alpha.
TEST(EntryConversion, ColourPickerDrawsTheGeneratedImages) {
    Scene scene;
    auto wheel = entry_of(quad::ColorWheel{});
    wheel.alpha = 0.5f;
    const auto w = scene.convert(wheel);
    ASSERT_EQ(w.size(), 1u);
    ASSERT_TRUE(scene.assets->generated_sprites.contains(std::string(colorselect::kWheelSprite)));
    EXPECT_EQ(w[0].texture, scene.assets->generated_sprites.at(std::string(colorselect::kWheelSprite)));
    EXPECT_EQ(w[0].color, (glm::vec4{1, 1, 1, 0.5f}));
    // The handle must also resolve in the image store, not merely be registered by name.
    EXPECT_NE(scene.images.get(*w[0].texture), nullptr);

    // The ramp is tinted with the full-value colour of the picker's hue and saturation; the hue is
    // scaled by a single-precision sixtieth, so 240 lands just past sector 4's start.
    EXPECT_EQ(full_value_colour(0, 1, 1), (glm::vec4{1, 0, 0, 1}));
    EXPECT_GT(full_value_colour(240, 1, 1).r, 0.0f);
    // Saturation sets how far the weaker channels drop below 1: hue 180 at saturation 0.5 leaves
    // red at 0.5 with green and blue at 1.
    const struct Case {
        float hue, sat;
        glm::vec4 want;
    } cases[] = {
        {0, 1, {1, 0, 0, 1}},
        {180, 0.5f, {0.5f, 1, 1, 1}},
        {240, 1, {0, 0, 1, 1}},
        {90, 0, {1, 1, 1, 1}},  // no saturation: white
    };
    for (const Case& c : cases) {
        const auto ramp = scene.convert(entry_of(quad::ColorValue{c.hue, c.sat}));
        ASSERT_EQ(ramp.size(), 1u);
        // Within the rounding of the single-precision sixtieth the hue is scaled by.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(ramp[0].color[i], c.want[i], 1e-6f) << c.hue << " " << c.sat;
        EXPECT_EQ(ramp[0].texture, scene.assets->generated_sprites.at(std::string(colorselect::kRampSprite)));
    }
    scene.context.assets = nullptr;
    // Unlike a textured entry, the wheel does not fall back to a plain colour without assets, as
    // that would be a white block.
    EXPECT_TRUE(scene.convert(wheel).empty());
}

// The request is recorded even though nothing can be drawn yet, so whoever renders portraits
// learns that the unit is wanted. The stored value is the pane's width divided by its height.
TEST(EntryConversion, PortraitOfAnUnknownUnitStillRequestsItsPane) {
    Scene scene;
    portrait::PortraitImages portraits;
    BoothPanes panes;
    scene.context.booth.portraits = &portraits;
    scene.context.booth.panes = &panes;
    quad::Texture face = art();
    face.portrait_unit = "target";
    face.color = types::Rgba{1, 0, 0, 1};
    EXPECT_TRUE(scene.convert(entry_of(face)).empty());
    ASSERT_TRUE(panes.requests.contains("target"));
    EXPECT_EQ(panes.requests.at("target"), 2.0f);  // 100 × 50

    // Once an image is entered under the unit's name, the same entry draws it. The red colour
    // given above would show in the quad if it were applied.
    const auto rendered = scene.images.add(engine::Image{});
    portraits.entries["target"] = portrait::PortraitImage{rendered};
    const auto drawn = scene.convert(entry_of(face));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, rendered);
    EXPECT_TRUE(drawn[0].premultiplied);
    EXPECT_EQ(drawn[0].color, (glm::vec4{1, 1, 1, 1})) << "the texture's own colour is not applied";
}

// The entry yields a placement in the separate output and no quad. Its rectangle, z and alpha are
// taken over as they would be for a quad.
TEST(EntryConversion, MinimapEntryPlacesTheMinimapOnly) {
    Scene scene;
    auto e = entry_of(quad::Minimap{3, 1});
    e.alpha = 0.75f;
    EXPECT_TRUE(scene.convert(e).empty());
    EXPECT_EQ(scene.minimap, (MinimapOutput{UiRect{100, 50, 200, 100}, 42, 0.75f, 3, 1}));
}

// The two factors 2 and 0.5 cancel out, so the wanted sizes read directly: a font height of 40 is
// held to 32, an explicit text height of 40 is used in full, and with neither set the size is 12.
TEST(EntryConversion, TextSizesAndShadowOffsets) {
    const struct SizeCase {
        std::optional<float> font_height, text_height;
        float want;
    } sizes[] = {{40, std::nullopt, 2 * 0.5f * 32}, {40, 40, 2 * 0.5f * 40}, {std::nullopt, std::nullopt, 2 * 0.5f * 12}};
    for (const SizeCase& c : sizes) {
        quad::Text text;
        text.font_height = c.font_height;
        text.text_height = c.text_height;
        EXPECT_EQ(text_pixel_size(text, 2, 0.5f), c.want);
    }
    // Offsets are scaled and rounded to whole pixels, and y changes its sign because the window
    // counts downwards. A non-zero offset that rounds to 0 is pushed to one pixel in its own
    // direction, so 0.4 upwards becomes −1; a true 0 stays 0. With a factor of 1.5, an offset of 1
    // becomes 2.
    const struct ShadowCase {
        float x, y, L, scale;
        PixelOffset want;
    } shadows[] = {
        {0.3f, -0.3f, 1, 1, {1, 1}},  // rounds to 0, but is not 0
        {-0.2f, 0, 1, 1, {-1, 0}},
        {1, -1, 1.5f, 1, {2, 2}},
        {1.2f, 0.4f, 1, 1, {1, -1}},
        {0, 0, 3, 1, {0, 0}},
    };
    for (const ShadowCase& c : shadows) {
        types::FontShadow shadow;
        shadow.x = c.x;
        shadow.y = c.y;
        EXPECT_EQ(shadow_offset_px(shadow, c.L, c.scale), c.want) << c.x << "," << c.y;
    }
}

TEST(EntryConversion, FocusedEditBoxCaretIsDrawnInEveryCaptureFrame) {
    Scene scene;
    ASSERT_TRUE(scene.atlas);
    quad::Text text;
    text.text = "abc";
    text.justify_h = types::JustifyH::Left;
    auto e = entry_of(text);
    quarnel_ui::script::editbox::EditBoxTextUi box;
    // The same handle that entry_of gives the entry, which is how the conversion knows that this
    // text belongs to the edit box.
    box.text_region = RegionHandle{3, 1};
    box.caret_x = 2;
    // In the hidden half of the blink an ordinary frame has no caret, so the first conversion
    // gives the number of quads for the text alone.
    box.caret_visible = false;
    scene.context.editbox = &box;

    const auto dark = scene.convert(e);
    ASSERT_FALSE(dark.empty());
    scene.context.capture = true;
    const auto lit = scene.convert(e);
    ASSERT_EQ(lit.size(), dark.size() + 1) << "the caret is drawn whatever its blink under a capture";
    // The caret comes after the glyphs and is a plain untextured bar one pixel wide.
    const UiQuad& caret = lit.back();
    EXPECT_FALSE(caret.texture);
    EXPECT_EQ(caret.rect.width(), 1.0f);
    EXPECT_GT(caret.rect.height(), 0.0f);
    EXPECT_EQ(caret.clip, (UiRect{100, 50, 200, 100})) << "a single-line box is cut to its rectangle";

    // Scrolled by 2 bytes: only "c" is drawn.
    box.scroll_start = 2;
    // Capture is switched off again so that the hidden caret does not add a second quad to the one
    // for "c".
    scene.context.capture = false;
    EXPECT_EQ(scene.convert(e).size(), 1u);
}

// Two letters with a shadow make four quads: both shadows first, then both letters, so the letters
// cover the shadows. Quads 0 and 2 are the same letter, which is why their difference is the
// shadow offset; −1 in y means one pixel down.
TEST(EntryConversion, ShadowGlyphsComeFirstInTheShadowColour) {
    Scene scene;
    ASSERT_TRUE(scene.atlas);
    quad::Text text;
    text.text = "ab";
    text.color = types::Rgba{1, 1, 1, 0.5f};
    text.shadow = types::FontShadow{{0, 0, 0, 1}, 1, -1};
    const auto quads = scene.convert(entry_of(text));
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].color.r, 0.0f);
    EXPECT_EQ(quads[0].color.a, 0.5f);
    EXPECT_EQ(quads[0].rect.min_x - quads[2].rect.min_x, 1.0f);
    EXPECT_EQ(quads[0].rect.min_y - quads[2].rect.min_y, 1.0f);
    EXPECT_EQ(quads[2].color, (glm::vec4{1, 1, 1, 0.5f}));

    // The shadow's own alpha is not applied: it fades with the text and the entry.
    text.shadow = types::FontShadow{{0.2f, 0.4f, 0.6f, 0.25f}, 1, -1};
    // Text alpha 0.5 times entry alpha 0.5 gives 0.25 for letter and shadow alike. Multiplying in
    // the shadow's own 0.25 as well would give 0.0625.
    auto faded = entry_of(text);
    faded.alpha = 0.5f;
    const auto shaded = scene.convert(faded);
    ASSERT_EQ(shaded.size(), 4u);
    EXPECT_EQ(shaded[0].color, (glm::vec4{0.2f, 0.4f, 0.6f, 0.25f})) << "glyph 1 × text 0.5 × entry 0.5";
    EXPECT_EQ(shaded[2].color, (glm::vec4{1, 1, 1, 0.25f}));

    scene.context.atlas = nullptr;
    EXPECT_TRUE(scene.convert(entry_of(text)).empty()) << "no atlas, no text";
}

// The coordinates run to 3 and 2, so both axes repeat and the sprite is the one keyed with two
// true flags. The piece's alpha 0.8 times the entry's 0.5 gives 0.4.
TEST(EntryConversion, TiledBackdropPiecesRepeatOnBothAxes) {
    Scene scene;
    quad::Backdrop piece;
    piece.path = "Interface\\Test\\Art";
    piece.color = {0.5f, 0.5f, 0.5f, 0.8f};
    piece.uvs = {{{0, 0}, {3, 0}, {3, 2}, {0, 2}}};
    piece.tile = true;
    auto e = entry_of(piece);
    e.alpha = 0.5f;
    const auto quads = scene.convert(e);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(scene.assets->wrapped_sprites.contains(std::tuple{std::string("interface\\test\\art"), true, true}));
    EXPECT_EQ(quads[0].color, (glm::vec4{0.5f, 0.5f, 0.5f, 0.4f}));
    EXPECT_EQ(quads[0].uvs[2], (glm::vec2{3, 2})) << "repeating spans are not inset";
    // The entry above holds a copy, so the piece can be changed and used again. Without tiling and
    // with plain 0 to 1 coordinates it is found among the ordinary sprites.
    piece.tile = false;
    piece.uvs = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    ASSERT_EQ(scene.convert(entry_of(piece)).size(), 1u);
    EXPECT_TRUE(scene.assets->sprites.contains("interface\\test\\art"));
}

// A pane with a model file leaves a request in the tile map under its handle instead of a quad.
// The size is in physical pixels: 100 × 50 at window scale 2 gives 200 × 100, while the rectangle
// stays in logical ones.
TEST(EntryConversion, ModelPaneWithAModelIsATileRequest) {
    Scene scene;
    UiModelTiles tiles;
    tiles.window_scale = 2;
    scene.context.booth.tiles = &tiles;
    quad::ModelPane pane;
    pane.handle = FrameHandle{9, 2};
    pane.model = "Creature\\Wolf\\Wolf.mdx";
    pane.model_scale = 0.5f;
    pane.position = {1, 2, 3};
    auto e = entry_of(pane);
    e.scale = 2;
    EXPECT_TRUE(scene.convert(e).empty()) << "the tile renderer draws the pane";
    ASSERT_TRUE(tiles.requests.contains({9, 2}));
    const TileRequest& r = tiles.requests.at({9, 2});
    EXPECT_EQ(r.size_px, (std::array<uint32_t, 2>{200, 100}));
    EXPECT_EQ(r.rect, (UiRect{100, 50, 200, 100}));
    EXPECT_EQ(r.cam_position, (std::array<float, 3>{2, 4, 6}));
    // 800 × 600: D = √(1 + (4/3)²) = 5/3.
    const float D = std::sqrt(1 + (800.0f / 600.0f) * (800.0f / 600.0f));
    // With D = 5/3 this comes to 2560 pixels per unit, and the position factor on the next line is
    // twice that, 5120. The expected values are written as products in single precision because
    // the comparison is exact.
    EXPECT_EQ(r.effect_px_per_unit, 2 * 1 * D * 768);
    EXPECT_EQ(r.pos_px_per_unit, 2 * 1 * D * 768 * 2);
    EXPECT_EQ(r.px_per_unit, 2 * 1 * 0.5f * 1280 * 2);
    // Here D nearly cancels the constant, so the camera scale is close to 0.5 × 2 = 1.
    EXPECT_EQ(r.cam_scale, (1.6666666f / D) * 0.5f * 2);

    // The tile trace names the pane, its rectangle and size, and the cell it holds in the atlas.
    {
        engine::env::ScopedEnv trace({{"QUARNEL_TILE_TRACE", "1"}});
        // The cell is entered by hand, as no tile renderer runs in this test. Its origin and size
        // and the atlas size are what the trace line has to repeat.
        tiles.cells[{9, 2}] = ui_models::Cell{{0, 64}, {200, 100}};
        tiles.width = tiles.height = 512;
        pane.name = "WolfPane";
        // Drops earlier log lines, so the comparison below sees the trace of the next two
        // conversions alone.
        engine::log::clear_recent();
        (void)scene.convert(entry_of(pane));
        pane.name.reset();
        (void)scene.convert(entry_of(pane));
        std::vector<std::string> traced;
        // Each line is cut at the trace's own prefix, which keeps whatever the logger puts before
        // it out of the comparison.
        for (const std::string& line : engine::log::recent())
            if (const auto at = line.find("tile-trace: "); at != std::string::npos) traced.push_back(line.substr(at));
        EXPECT_EQ(traced,
                  (std::vector<std::string>{
                      "tile-trace: composite Creature\\Wolf\\Wolf.mdx pane WolfPane FrameHandle { index: 9, generation: 2 } "
                      "rect=(100.0,50.0)-(200.0,100.0) size_px=200x100 z=42 alpha=1.00 "
                      "cell=Some(Cell { origin: [0, 64], size: [200, 100] }) atlas=(512, 512)",
                      "tile-trace: composite Creature\\Wolf\\Wolf.mdx pane <anonymous> FrameHandle { index: 9, generation: 2 } "
                      "rect=(100.0,50.0)-(200.0,100.0) size_px=200x100 z=42 alpha=1.00 "
                      "cell=Some(Cell { origin: [0, 64], size: [200, 100] }) atlas=(512, 512)"}));
    }
    {
        // The variable is present but set to 0, which must count as switched off.
        engine::env::ScopedEnv unset({{"QUARNEL_TILE_TRACE", "0"}});
        engine::log::clear_recent();
        (void)scene.convert(e);
        for (const std::string& line : engine::log::recent())
            EXPECT_EQ(line.find("tile-trace: "), std::string::npos) << "the trace is off without the switch";
    }

    // Without a model file the pane depends on a booth, and the context has no booth images yet,
    // so nothing is drawn even for this name.
    pane.model.reset();
    pane.name = "CharacterModelFrame";
    EXPECT_TRUE(scene.convert(entry_of(pane)).empty()) << "no booth renders it";

    // With the booth's image the pane is drawn from it and recorded under the booth's name; a name
    // in another letter case is no booth's.
    portrait::PortraitImages portraits;
    BoothPanes panes;
    const auto rendered = scene.images.add(engine::Image{});
    // The image is stored under the booth's name, not the frame's: the frame TabardModel is looked
    // up as "paperdoll".
    portraits.entries["paperdoll"] = portrait::PortraitImage{rendered};
    scene.context.booth.portraits = &portraits;
    scene.context.booth.panes = &panes;
    pane.name = "TabardModel";
    const auto drawn = scene.convert(entry_of(pane));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, rendered);
    EXPECT_EQ(panes.requests.count("paperdoll"), 1u);
    // Emptied so that the check after the next conversion cannot be met by the request just
    // recorded.
    panes.requests.clear();
    pane.name = "tabardmodel";
    EXPECT_TRUE(scene.convert(entry_of(pane)).empty());
    EXPECT_TRUE(panes.requests.empty());

    // A booth's frame that a script gave a model file shows the file as a tile, not the booth.
    tiles.requests.clear();
    pane.name = "TabardModel";
    pane.model = "Creature\\Wolf\\Wolf.mdx";
    EXPECT_TRUE(scene.convert(entry_of(pane)).empty());
    ASSERT_TRUE(tiles.requests.contains({9, 2}));
    EXPECT_EQ(tiles.requests.at({9, 2}).file, "Creature\\Wolf\\Wolf.mdx");
    EXPECT_TRUE(panes.requests.empty()) << "the booth is not asked for";
}

// The link span carries the text between the markers, "item:1", and a rectangle converted back to
// y up, so that it can be compared with interface coordinates. It has to lie within the entry: not
// left of 100 and not above 550.
TEST(EntryConversion, FrameTextHandsItsHyperlinksBackInInterfaceUnits) {
    Scene scene;
    ASSERT_TRUE(scene.atlas);
    quad::Text text;
    text.text = "|Hitem:1|h[Sword]|h";
    text.justify_h = types::JustifyH::Left;
    auto e = entry_of(text);
    // The text belongs to a frame here, not to a region as in entry_of, and the span names that
    // frame.
    e.target = FrameHandle{5, 1};
    // Larger than the window on purpose. Turned over, y 0 to 1000 becomes −400 to 600, and the
    // extra pixel at the bottom makes it 601.
    e.clip = Rect{0, 0, 1000, 1000};
    const auto quads = scene.convert(e);
    ASSERT_FALSE(quads.empty());
    ASSERT_EQ(scene.links.size(), 1u);
    const auto& span = scene.links[0];
    EXPECT_EQ(span.frame, (FrameHandle{5, 1}));
    EXPECT_EQ(span.link, "item:1");
    EXPECT_GE(span.rect.left, 100.0f);
    EXPECT_LE(span.rect.top, 550.0f);
    EXPECT_LT(span.rect.bottom, span.rect.top) << "y up again";
    // A frame's text clip reaches one pixel further down (no shadow).
    EXPECT_EQ(quads[0].clip, (UiRect{0, -400, 1000, 601}));
}

// An ordinary comparison would report an entry with a NaN as changed even against its own copy.
// These functions also accept equal bits, so the copy matches, while a NaN with the other sign
// does not.
TEST(PaintEquality, ANaNEqualsItsOwnBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto e = entry_of(quad::Texture{.color = types::Rgba{nan, 0, 0, 1}});
    e.rect->left = nan;
    const auto copy = e;
    EXPECT_TRUE(same_entry(e, copy));
    auto other = e;
    other.rect->left = -nan;  // another NaN: other bits
    EXPECT_FALSE(same_entry(e, other));
    auto moved = e;
    // The NaN must not hide a real difference: the same entry with another alpha is still unequal.
    moved.alpha = 0.5f;
    EXPECT_FALSE(same_entry(e, moved));

    UiQuad q;
    q.color.g = nan;
    const UiQuad q2 = q;
    EXPECT_FALSE(q == q2) << "the quad's own equality lets no NaN equal itself";
    EXPECT_TRUE(same_quad(q, q2));
    UiQuad q3 = q;
    // An absent clamp and a present one differ, even though this one covers the full range of 0 to
    // 1.
    q3.uv_clamp = glm::vec4{0, 0, 1, 1};
    EXPECT_FALSE(same_quad(q, q3));
    // The two zeros differ in their sign bit but compare equal as numbers, so bit equality is an
    // addition to the usual comparison and not a replacement for it.
    EXPECT_TRUE(same_float(0.0f, -0.0f));
}

}  // namespace
}  // namespace quarnel_app::ui_script::extract
