// The least painter's drawing of the lines widgets keep themselves: an edit box's text in its text
// insets above the box's own art, the newest lines of a message frame from its top down as far as
// the frame holds, and the lines a scrolling message frame's viewport shows, from the bottom up.
// Faded lines are not drawn; the frame's alpha tints the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/ui_objects/painter.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace quarnel_app::ui_objects {
namespace {

using quarnel_ui::layout::Rect;
using quarnel_ui::widget::FrameKind;
namespace kinds = quarnel_ui::widget::kinds;

const PaintedText* text_of(const Painting& painting, std::string_view text) {
    for (const PaintedText& t : painting.texts)
        if (t.text == text) return &t;
    return nullptr;
}

TEST(WidgetLinesPainter, EditBoxTextAndMessageLinesLandInTheirFrames) {
    quarnel_ui::script::model::Model model;
    model.set_screen_size(400, 200);  // a 200 x 100 window: half a pixel per unit

    const auto box = model.arena.create(FrameKind::EditBox, "Input", std::nullopt);
    model.frame_rects[box] = Rect{20, 40, 60, 240};  // bottom, left, top, right
    auto& editing = std::get<kinds::EditBoxState>(model.arena.frame_mut(box)->state);
    editing.set_text("say hi");
    editing.text_insets = {10, 10, 0, 0};
    const auto field = *model.arena.create_region(box, quarnel_ui::widget::region_kind::texture,
                                                  quarnel_ui::widget::draw_layer::background, 0);
    model.region_rects[field] = model.frame_rects[box];
    model.region_data[field].solid_color = quarnel_ui::script::types::Color{0.2f, 0.2f, 0.3f, 1};

    const auto notices = model.arena.create(FrameKind::MessageFrame, "Notices", std::nullopt);
    model.frame_rects[notices] = Rect{100, 0, 150, 400};  // two rows of 20
    auto& plain = std::get<kinds::MessageFrameState>(model.arena.frame_mut(notices)->state);
    plain.add("oldest", 1, 1, 1, 1);
    plain.add("middle", 1, 1, 1, 1);
    plain.add("newest", 1, 0, 0, 1);
    plain.add("faded", 1, 1, 1, 0);

    const auto history = model.arena.create(FrameKind::ScrollingMessageFrame, "History", std::nullopt);
    model.frame_rects[history] = Rect{0, 0, 45, 400};  // two whole rows of 20
    model.arena.frame_mut(history)->effective_alpha = 0.5f;
    auto& scrolling = std::get<kinds::ScrollingMessageState>(model.arena.frame_mut(history)->state);
    for (const char* line : {"first", "second", "third"}) scrolling.add(line, 0, 1, 0);

    PaintView view{200, 100};
    view.kind_text_height = 20;
    const Painting painting = paint(model, view, [](std::string_view) { return std::nullopt; }, 0);

    std::vector<std::string> drawn;
    for (const PaintedText& t : painting.texts) drawn.push_back(t.text);
    std::ranges::sort(drawn);
    EXPECT_EQ(drawn, (std::vector<std::string>{"middle", "newest", "say hi", "second", "third"}))
        << "the faded line, the line below the notices' last row and the history's scrolled-off line stay out";

    const PaintedText* typed = text_of(painting, "say hi");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->box, (ui_pass::UiRect{25, 75, 115, 85})) << "within the insets, centred on the box's middle";
    EXPECT_EQ(typed->size, 10.0f);
    ASSERT_EQ(painting.quads.size(), 1u);
    EXPECT_GT(typed->z, painting.quads[0].z) << "the text over the box's background";

    const PaintedText* newest = text_of(painting, "newest");
    const PaintedText* middle = text_of(painting, "middle");
    ASSERT_TRUE(newest && middle);
    EXPECT_EQ(newest->box, (ui_pass::UiRect{0, 25, 200, 35})) << "the newest notice on the top row";
    EXPECT_EQ(middle->box, (ui_pass::UiRect{0, 35, 200, 45}));
    EXPECT_EQ(newest->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(newest->justify.horizontal, quarnel_ui::justify::Horizontal::Center);

    const PaintedText* third = text_of(painting, "third");
    const PaintedText* second = text_of(painting, "second");
    ASSERT_TRUE(third && second);
    EXPECT_EQ(third->box, (ui_pass::UiRect{0, 87.5f, 200, 97.5f})) << "the newest history line on the bottom row";
    EXPECT_EQ(second->box, (ui_pass::UiRect{0, 77.5f, 200, 87.5f}));
    EXPECT_EQ(third->color, glm::vec4(0, 1, 0, 0.5f)) << "tinted by the frame's alpha";
    EXPECT_EQ(third->justify.horizontal, quarnel_ui::justify::Horizontal::Left);
}

}  // namespace
}  // namespace quarnel_app::ui_objects
