// The node interface writes display-referred values once the program's node and nine-slice shaders
// are in place: a node's stored colour byte reaches the gamma-1 window unchanged, and tint and texel
// multiply as bytes do, on plain, textured, sliced and bordered nodes alike.
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/ui_gamma/display_frame.hpp"

namespace quarnel_app::ui_gamma_test {
namespace {

using engine::ImageNode;

class NodeShaders : public DisplayFrame {};

TEST_F(NodeShaders, NodeBytesReachTheGammaOneWindowUnchanged) {
    engine::World& w = app.world();
    // A texel of stored 128 under a tint of stored 128 is 128 × 128 / 255 = 64 as bytes multiply
    // (a multiply of light, decoded once more by the gamma pass, would leave about 12).
    const auto grey = texture(1, 1, {{128, 128, 128, 255}});
    const auto texels = texture(4, 4, std::vector<Px>(16, Px{100, 200, 30, 255}));
    w.spawn(at({0, 0}, {8, 8}), engine::BackgroundColor{stored(100, 37, 201)});
    w.spawn(at({8, 0}, {8, 8}), engine::BackgroundColor{stored(10, 250, 128, 0.5f)});
    ImageNode tinted;
    tinted.image = grey;
    tinted.colour = stored(128, 255, 0);
    w.spawn(at({16, 0}, {8, 8}), tinted);
    ImageNode sliced;
    sliced.image = texels;
    sliced.colour = stored(128, 255, 255);
    engine::TextureSlicer slicer;
    slicer.border = engine::BorderRect::all(1);
    sliced.mode = engine::ImageMode::sliced(slicer);
    w.spawn(at({0, 16}, {16, 16}), sliced);
    engine::ComputedNode framed = at({18, 18}, {12, 12});
    framed.border = engine::BorderRect::all(2);
    w.spawn(framed, engine::BackgroundColor{stored(90, 90, 90)},
            engine::BorderColor{stored(200, 0, 0), stored(0, 200, 0), stored(0, 0, 200), glm::vec4(0.0f)});
    const engine::Image img = capture();
    const PixelCase cases[] = {
        {3, 3, {100, 37, 201, 255}, "plain node"},
        // Half alpha over black on display values: half of each byte.
        {11, 3, {5, 125, 64, 255}, "half-covering node over the black clear"},
        {19, 3, {64, 128, 0, 255}, "texel times tint as bytes"},
        {0, 16, {50, 200, 30, 255}, "nine-slice corner"},
        {8, 24, {50, 200, 30, 255}, "nine-slice centre"},
        {18, 24, {200, 0, 0, 255}, "left border"},
        {29, 24, {0, 200, 0, 255}, "right border"},
        {24, 18, {0, 0, 200, 255}, "top border"},
        {24, 29, {0, 0, 0, 255}, "a transparent bottom border shows the clear"},
        {24, 24, {90, 90, 90, 255}, "background inside the border"},
        {31, 31, {0, 0, 0, 255}, "the clear elsewhere"},
    };
    expect_pixels(img, cases);
    // The opaque plain node exactly: no rounding drift between the stored byte and the window.
    EXPECT_EQ(px(img, 3, 3), (Px{100, 37, 201, 255}));
}

}  // namespace
}  // namespace quarnel_app::ui_gamma_test
