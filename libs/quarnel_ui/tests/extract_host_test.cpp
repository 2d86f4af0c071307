// The draw list through the host: frames and regions that scripts build, after the layout pass.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::testing {
namespace {

TEST(ExtractHost, ScriptBuiltTreeAfterTheLayoutPass) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    const auto ran = host->run(R"(
        local panel = CreateFrame("Frame", "ExtractPanel", UIParent)
        panel:SetWidth(200)
        panel:SetHeight(100)
        panel:SetPoint("BOTTOMLEFT", UIParent, "BOTTOMLEFT", 10, 20)
        local art = panel:CreateTexture(nil, "ARTWORK")
        art:SetTexture("Interface\\Art")
        art:SetAllPoints(panel)
        local hidden = CreateFrame("Frame", "ExtractHidden", panel)
        hidden:Hide()
    )");
    ASSERT_TRUE(ran) << ran.error().message;
    // The script only sets sizes and anchors; the rectangles checked below come out of this pass,
    // so it has to run before extract.
    host->resolve_and_measure();
    const std::vector<types::ExtractedQuad> quads = host->extract();

    std::optional<layout::Rect> panel_rect, art_rect;
    for (const auto& q : quads) {
        const auto owner = host->target_owner_name(q.target);
        // Hiding a frame takes it out of the list altogether, so no target may report its name.
        EXPECT_NE(owner, "ExtractHidden");
        if (owner != "ExtractPanel") continue;
        if (std::holds_alternative<widget::FrameHandle>(q.target)) {
            panel_rect = q.rect;
            EXPECT_TRUE(std::holds_alternative<types::quad::Frame>(q.content));
        } else {
            art_rect = q.rect;
            const auto* tex = std::get_if<types::quad::Texture>(&q.content);
            // An ASSERT ends the test here, because the next line reads through the pointer.
            ASSERT_NE(tex, nullptr);
            EXPECT_EQ(tex->path, "Interface\\Art");
        }
    }
    ASSERT_TRUE(panel_rect);
    // Rect runs bottom, left, top, right: offsets of 10 across and 20 up, with a size of 200 by
    // 100, give 20, 10, 20 + 100 and 10 + 200.
    EXPECT_EQ(*panel_rect, (layout::Rect{20, 10, 120, 210}));
    // Both sides are optionals and panel_rect is known to be set, so this also fails if the
    // texture got no quad.
    EXPECT_EQ(art_rect, panel_rect);

    // The queries answer for the same targets; a region's frame is its owner.
    const auto targets = host->live_targets();
    EXPECT_FALSE(targets.empty());
    for (const auto& target : targets) EXPECT_TRUE(host->target_frame(target).has_value());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
