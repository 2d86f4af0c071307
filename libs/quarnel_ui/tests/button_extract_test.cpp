// What a script-built button draws in each of its states: the face of the state, the highlight on
// hover or lock (never while disabled), the check textures, and the label's colour per state.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script {
namespace {

// The button's region quads in draw order: a texture by its path ("+" when additive), a text by its
// text and colour.
std::vector<std::string> button_quads(UiScript& host, std::string_view owner) {
    host.resolve_and_measure();
    std::vector<std::string> lines;
    for (const types::ExtractedQuad& q : host.extract()) {
        if (std::holds_alternative<widget::FrameHandle>(q.target) || host.target_owner_name(q.target) != owner) continue;
        if (const auto* tex = std::get_if<types::quad::Texture>(&q.content)) {
            lines.push_back(tex->path.value_or("-") + (tex->additive ? "+" : ""));
        } else if (const auto* text = std::get_if<types::quad::Text>(&q.content)) {
            const auto c = text->color.value_or(types::Rgba{});
            lines.push_back(fmt::format("'{}' {} {} {} {}", text->text.value_or(""), c[0], c[1], c[2], c[3]));
        }
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(ButtonExtract, EachStateDrawsItsFaceHighlightAndLabelColour) {
    auto built = UiScript::create();
    ASSERT_TRUE(built) << built.error().message;
    UiScript& host = *built;
    const auto ran = host.run(R"(
        CreateFont("BtnNormal"); BtnNormal:SetTextColor(1, 1, 0, 1)
        CreateFont("BtnHigh"); BtnHigh:SetTextColor(1, 1, 1, 1)
        CreateFont("BtnGray"); BtnGray:SetTextColor(0.5, 0.5, 0.5, 1)
        local b = CreateFrame("CheckButton", "Gold", UIParent)
        b:SetWidth(60); b:SetHeight(20); b:SetPoint("CENTER", UIParent, "CENTER", 0, 0)
        b:SetNormalTexture("Up"); b:SetPushedTexture("Down"); b:SetDisabledTexture("Off")
        b:SetHighlightTexture("Glow"); b:SetCheckedTexture("Tick"); b:SetDisabledCheckedTexture("GrayTick")
        b:SetTextFontObject("BtnNormal"); b:SetHighlightFontObject("BtnHigh"); b:SetDisabledFontObject("BtnGray")
        b:SetText("Go")
    )");
    ASSERT_TRUE(ran) << ran.error().message;
    const widget::FrameHandle gold = *host.model_mut()->arena.lookup("Gold");
    const std::string normal_label = "'Go' 1 1 0 1", high_label = "'Go' 1 1 1 1", gray_label = "'Go' 0.5 0.5 0.5 1";

    EXPECT_EQ(button_quads(host, "Gold"), (Lines{"Up", normal_label}));
    host.model_mut()->hover = gold;
    EXPECT_EQ(button_quads(host, "Gold"), (Lines{"Up", high_label, "Glow+"}));
    {
        auto m = host.model_mut();
        button::edge(*m, gold, button::Transition::MouseDown);
    }
    EXPECT_EQ(button_quads(host, "Gold"), (Lines{"Down", high_label, "Glow+"}));
    ASSERT_TRUE(host.run("Gold:SetChecked(1); Gold:Disable()"));
    // Disabled: the disabled face, the disabled check, no highlight even though hovered and locked.
    ASSERT_TRUE(host.run("Gold:LockHighlight()"));
    EXPECT_EQ(button_quads(host, "Gold"), (Lines{"Off", "GrayTick", gray_label}));
    host.model_mut()->hover.reset();
    ASSERT_TRUE(host.run("Gold:Enable()"));
    EXPECT_EQ(button_quads(host, "Gold"), (Lines{"Up", "Tick", high_label, "Glow+"}));
}

}  // namespace
}  // namespace quarnel_ui::script
