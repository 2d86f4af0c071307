// The least painter on a bare model: interface units land on window pixels with y turned down,
// draw order becomes ascending z, and what the object model says is not drawn (hidden regions,
// disabled layers, detached regions, textures with neither file nor colour) stays out.
#include "quarnel_app/ui_objects/painter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_app::ui_objects {
namespace {

using quarnel_ui::layout::Rect;
using quarnel_ui::widget::FrameKind;
namespace draw_layer = quarnel_ui::widget::draw_layer;
namespace region_kind = quarnel_ui::widget::region_kind;

TEST(ObjectPainter, TexturePathsBecomeArchiveAssetPaths) {
    EXPECT_EQ(texture_asset_path("Interface\\Tooltips\\UI-Tooltip-Background"), "mpq://Interface/Tooltips/UI-Tooltip-Background.blp");
    EXPECT_EQ(texture_asset_path("Interface\\Icons\\Spell.tga"), "mpq://Interface/Icons/Spell.tga");
    EXPECT_EQ(texture_asset_path("Interface\\v1.2\\Plain"), "mpq://Interface/v1.2/Plain.blp") << "a dot in a folder is no extension";
}

// One frame holds a region for each case, and the painting must contain just the backdrop, the
// fill, the art and the caption. The regions are created out of draw order on purpose of the
// check: art comes before fill, yet fill must be painted first because its layer is lower.
TEST(ObjectPainter, PaintsTheSettledTreeInDrawOrderAtWindowPixels) {
    quarnel_ui::script::model::Model model;
    model.set_screen_size(400, 200);  // a 200 x 100 window: half a pixel per unit
    const auto frame = model.arena.create(FrameKind::Frame, "Panel", std::nullopt);
    model.frame_rects[frame] = Rect{20, 40, 120, 240};  // bottom, left, top, right
    quarnel_ui::script::backdrop::Backdrop backdrop;
    backdrop.bg_file = "Interface\\Bg";
    backdrop.bg_color = {0.5f, 0.5f, 0.5f, 1};
    model.backdrops[frame] = backdrop;

    // Gives the region its rectangle directly, since no layout pass runs here to work one out. The
    // result of create_region is dereferenced unchecked, so the frame must already exist in the
    // arena.
    const auto add_region = [&](uint8_t kind, uint8_t layer, Rect rect) {
        const auto region = *model.arena.create_region(frame, kind, layer, 0);
        model.region_rects[region] = rect;
        return region;
    };
    const auto art = add_region(region_kind::texture, draw_layer::artwork, Rect{100, 60, 120, 100});
    model.region_data[art].texture = "Interface\\Art";
    model.region_data[art].alpha = 0.5f;
    const auto fill = add_region(region_kind::texture, draw_layer::background, Rect{20, 40, 40, 240});
    // The solid colour is multiplied by the vertex colour, so opaque red under a half-transparent
    // white comes out as (1, 0, 0, 0.5).
    model.region_data[fill].solid_color = quarnel_ui::script::types::Color{1, 0, 0, 1};
    model.region_data[fill].vertex_color = {1, 1, 1, 0.5f};
    const auto caption = add_region(region_kind::font_string, draw_layer::overlay, Rect{60, 60, 80, 200});
    model.region_data[caption].text = "Caption";
    model.region_data[caption].text_height = 20;
    const auto hidden = add_region(region_kind::texture, draw_layer::artwork, Rect{20, 40, 120, 240});
    model.region_data[hidden].texture = "Interface\\Hidden";
    model.region_data[hidden].hidden = true;
    // This region has a rectangle but neither a file nor a colour, so it must add no quad and
    // cause no lookup.
    const auto empty = add_region(region_kind::texture, draw_layer::artwork, Rect{20, 40, 120, 240});
    model.region_data[empty];
    const auto highlight = add_region(region_kind::texture, draw_layer::highlight, Rect{20, 40, 120, 240});
    model.region_data[highlight].texture = "Interface\\Highlight";
    // The mask has one bit per layer number. The highlight region is not hidden and names a file,
    // so this bit alone keeps it out of the painting.
    model.arena.frame_mut(frame)->disabled_layers = 1u << draw_layer::highlight;

    std::vector<std::string> asked;
    // The lookup finds no image for any path, yets quads for the backdrop and the art are still
    // expected: a texture that cannot be resolved keeps its place in the painting.
    const Painting painting = paint(model, PaintView{200, 100}, [&](std::string_view path) -> std::optional<engine::Handle<engine::Image>> {
        asked.emplace_back(path);
        return std::nullopt;
    }, 0);

    // The fill has no file to ask for, and the hidden and highlight regions are dropped before
    // their files are looked up.
    EXPECT_EQ(asked, (std::vector<std::string>{"Interface\\Bg", "Interface\\Art"}));
    ASSERT_EQ(painting.quads.size(), 3u) << "the backdrop's background, the fill and the art";
    const ui_pass::UiQuad& bg = painting.quads[0];
    // UiRect runs left, top, right, bottom. Left 40 and right 240 halve to 20 and 120; y is
    // flipped against the screen height of 200, so top 120 gives (200 - 120) / 2 = 40 and bottom
    // 20 gives 90.
    EXPECT_EQ(bg.rect, (ui_pass::UiRect{20, 40, 120, 90}));
    ASSERT_TRUE(bg.corners);
    EXPECT_EQ((*bg.corners)[0], glm::vec2(20, 40)) << "the top-left corner";
    const ui_pass::UiQuad& filled = painting.quads[1];
    EXPECT_EQ(filled.rect, (ui_pass::UiRect{20, 80, 120, 90}));
    EXPECT_FALSE(filled.texture);
    EXPECT_EQ(filled.color, glm::vec4(1, 0, 0, 0.5f));
    const ui_pass::UiQuad& drawn = painting.quads[2];
    EXPECT_EQ(drawn.rect, (ui_pass::UiRect{30, 40, 50, 50}));
    EXPECT_EQ(drawn.color, glm::vec4(1, 1, 1, 0.5f));
    EXPECT_LT(bg.z, filled.z) << "the background layer first";
    EXPECT_LT(filled.z, drawn.z);

    ASSERT_EQ(painting.texts.size(), 1u);
    EXPECT_EQ(painting.texts[0].text, "Caption");
    EXPECT_EQ(painting.texts[0].box, (ui_pass::UiRect{30, 60, 100, 70}));
    // Text height scales like the rectangles: 20 units at half a pixel each.
    EXPECT_EQ(painting.texts[0].size, 10.0f);
    EXPECT_GT(painting.texts[0].z, drawn.z) << "the overlay layer over the artwork";
}

}  // namespace
}  // namespace quarnel_app::ui_objects
