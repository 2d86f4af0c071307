// The additive glue highlight in the program's interface image on the headless driver, through the
// gamma-1 decode: the stored texel bytes add onto the stored bytes below, weighted by the texel's
// alpha, the destination alpha stays, and the rectangle picks the part of the texture shown.
#include <gtest/gtest.h>

#include "engine/ui/material_node.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/tests/game/ui_gamma/display_frame.hpp"

namespace quarnel_app::glue::add_material {
namespace {

using ui_gamma_test::Px;

class AddHighlight : public ui_gamma_test::DisplayFrame {
protected:
    void add_more_plugins() override { app.add_plugin(engine::UiMaterialPlugin<AddUiMaterial>{}); }
    // Stored 100 in colour, half alpha: the destination the highlights land on.
    glm::vec4 clear() const override { return {100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 0.5f}; }
};

TEST_F(AddHighlight, AddsStoredTexelBytesAndKeepsTheDestinationAlpha) {
    engine::World& w = app.world();
    // Left texel opaque grey 128, right texel transparent white.
    const auto art = texture(2, 1, {{128, 128, 128, 255}, {255, 255, 255, 0}});
    const auto white = texture(1, 1, {{255, 255, 255, 255}});
    auto& store = *w.res_mut<engine::Assets<AddUiMaterial>>();
    auto material = [&](glm::vec4 rect, engine::Handle<engine::Image> tex) {
        return engine::MaterialNode<AddUiMaterial>{store.add(AddUiMaterial{rect, std::move(tex)})};
    };
    w.spawn(at({0, 0}, {8, 8}), material({0, 0, 1, 1}, art));
    w.spawn(at({8, 0}, {8, 8}), material({0, 0, 0.5f, 1}, art));
    w.spawn(at({0, 16}, {8, 8}), engine::BackgroundColor{{0, 0, 0, 1}});
    w.spawn(at({0, 16}, {8, 8}, 1), material({0, 0, 1, 1}, white));
    const engine::Image img = capture();
    const ui_gamma_test::PixelCase cases[] = {
        {1, 4, {228, 228, 228, 128}, "grey 128 over 100"},
        {6, 4, {100, 100, 100, 128}, "a transparent texel leaves the destination"},
        {14, 4, {228, 228, 228, 128}, "the left half of the texture stretched over the node"},
        {4, 20, {255, 255, 255, 255}, "opaque white over the opaque black node"},
        {20, 20, {100, 100, 100, 128}, "the clear elsewhere"},
    };
    expect_pixels(img, cases);
    const uint8_t clear_alpha = px(img, 20, 20)[3];
    for (const auto& c : cases) {
        if (c.want[3] != 255) {
            EXPECT_EQ(px(img, c.x, c.y)[3], clear_alpha) << c.what << ": the destination alpha, exactly";
        }
    }
}

}  // namespace
}  // namespace quarnel_app::glue::add_material
