// The painter fed by the draw list: items land on window pixels with y turned down and z counting
// up in draw-key order; clips travel with their quads and an empty clip draws nothing.
#include "quarnel_app/ui_objects/painter_extract.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_app::ui_objects {
namespace {

using quarnel_ui::layout::Rect;
using quarnel_ui::widget::FrameKind;
namespace types = quarnel_ui::script::types;

TEST(ExtractedPainter, ConvertsTheDrawListInOrderAtWindowPixels) {
    quarnel_ui::script::model::Model model;
    model.set_screen_size(400, 200);  // a 200 x 100 window: half a pixel per unit
    const auto scroll = model.arena.create(FrameKind::ScrollFrame, "Scroll", std::nullopt);
    model.frame_rects[scroll] = Rect{20, 40, 120, 240};
    const auto child = model.arena.create(FrameKind::Frame, "Child", scroll);
    model.frame_rects[child] = Rect{0, 40, 200, 240};
    std::get<quarnel_ui::widget::kinds::ScrollFrameState>(model.arena.frame_mut(scroll)->state).scroll_child = child;
    quarnel_ui::script::backdrop::Backdrop backdrop;
    backdrop.bg_file = "Interface\\Bg";
    backdrop.bg_color = {0.5f, 0.5f, 0.5f, 1};
    model.backdrops[scroll] = backdrop;
    const auto art = *model.arena.create_region(child, quarnel_ui::widget::region_kind::texture, 2, 0);
    model.region_rects[art] = Rect{100, 60, 120, 100};
    model.region_data[art].texture = "Interface\\Art";
    model.region_data[art].alpha = 0.5f;
    const auto caption = *model.arena.create_region(child, quarnel_ui::widget::region_kind::font_string, 3, 0);
    model.region_rects[caption] = Rect{60, 60, 80, 200};
    model.region_data[caption].text = "Caption";
    model.region_data[caption].text_height = 20;
    const auto blank = *model.arena.create_region(child, quarnel_ui::widget::region_kind::texture, 2, 0);
    model.region_rects[blank] = Rect{0, 0, 1, 1};  // neither file nor colour

    std::vector<std::string> looked_up;
    const TextureLookup lookup = [&](std::string_view path) -> std::optional<engine::Handle<engine::Image>> {
        looked_up.emplace_back(path);
        return std::nullopt;
    };
    const auto items = quarnel_ui::script::extract::extract(model);
    const ExtractedPainting painting = paint_extracted(items, model.screen, PaintView{200, 100}, lookup, 10);

    ASSERT_EQ(painting.quads.size(), 2u);
    const ui_pass::UiQuad& bg = painting.quads[0];
    EXPECT_EQ(bg.rect, (ui_pass::UiRect{20, 40, 120, 90}));
    EXPECT_EQ(bg.color, (glm::vec4{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(bg.clip, std::nullopt);
    const ui_pass::UiQuad& tex = painting.quads[1];
    EXPECT_EQ(tex.rect, (ui_pass::UiRect{30, 40, 50, 50}));
    EXPECT_EQ(tex.color, (glm::vec4{1, 1, 1, 0.5f}));
    EXPECT_EQ(tex.clip, (ui_pass::UiRect{20, 40, 120, 90}));  // the scroll frame's rectangle
    EXPECT_LT(bg.z, tex.z);
    EXPECT_EQ(looked_up, (std::vector<std::string>{"Interface\\Bg", "Interface\\Art"}));

    ASSERT_EQ(painting.texts.size(), 1u);
    EXPECT_EQ(painting.texts[0].text.text, "Caption");
    EXPECT_EQ(painting.texts[0].text.box, (ui_pass::UiRect{30, 60, 100, 70}));
    EXPECT_EQ(painting.texts[0].text.size, 10.0f);
    EXPECT_EQ(painting.texts[0].clip, (ui_pass::UiRect{20, 40, 120, 90}));
    EXPECT_GT(painting.texts[0].text.z, tex.z);

    // A scroll frame whose rectangle is inverted shuts its child out entirely.
    model.frame_rects[scroll] = Rect{120, 40, 20, 240};
    const auto shut = paint_extracted(quarnel_ui::script::extract::extract(model), model.screen, PaintView{200, 100},
                                      lookup, 0);
    EXPECT_TRUE(shut.texts.empty());
    ASSERT_EQ(shut.quads.size(), 1u);  // only the scroll frame's own, unclipped backdrop
    EXPECT_EQ(shut.quads[0].clip, std::nullopt);
}

// A message frame's lines come in the list with their frame, ahead of its background texture, but
// draw over it; they are set in the frame's font.
TEST(ExtractedPainter, MessageLinesDrawOverTheirFramesBackground) {
    quarnel_ui::script::model::Model model;
    model.set_screen_size(400, 200);
    const auto log = model.arena.create(FrameKind::ScrollingMessageFrame, "Log", std::nullopt);
    model.frame_rects[log] = Rect{20, 40, 120, 240};
    std::get<quarnel_ui::widget::kinds::ScrollingMessageState>(model.arena.frame_mut(log)->state).add("Line", 1, 1, 1);
    const auto font = *model.arena.create_region(log, quarnel_ui::widget::region_kind::font_string, 2, 0);
    model.region_data[font].font = "Fonts\\Small.ttf";
    model.region_data[font].font_height = 10;
    const auto back = *model.arena.create_region(log, quarnel_ui::widget::region_kind::texture, 0, 0);
    model.region_rects[back] = Rect{20, 40, 120, 240};
    model.region_data[back].solid_color = types::Color{0, 0, 0, 1};

    const auto items = quarnel_ui::script::extract::extract(model);
    const ExtractedPainting painting = paint_extracted(items, model.screen, PaintView{200, 100}, {}, 0);
    ASSERT_EQ(painting.quads.size(), 1u);
    ASSERT_EQ(painting.texts.size(), 1u);
    EXPECT_EQ(painting.texts[0].text.text, "Line");
    EXPECT_GT(painting.texts[0].text.z, painting.quads[0].z);
    EXPECT_EQ(painting.texts[0].font, std::optional<std::string>("Fonts\\Small.ttf"));
}

}  // namespace
}  // namespace quarnel_app::ui_objects
