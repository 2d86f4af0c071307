// The arena's fill and sweep materials drawn by the engine's interface-material pipeline on the
// headless driver, read back as stored bytes: the vertical ramp's clamped middle stop, the light's
// off switch and its one-pixel floor, corner rounding by the node's height, the radial fade, and the
// cooldown sweep's pie, soft band and overshoot as its value is rewritten in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/ui/material_node.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/tests/game/ui_gamma/display_frame.hpp"

namespace quarnel_app::skarrow::fill {
namespace {

using hud::SweepUiMaterial;
using ui_gamma_test::Px;

// The byte a linear colour stores: the interface writes display-referred values.
int stored_byte(double linear) {
    const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return int(std::lround(c * 255.0));
}

class ArenaMaterials : public ui_gamma_test::DisplayFrame {
protected:
    glm::vec4 clear() const override { return {1, 1, 1, 1}; }
    void add_more_plugins() override {
        app.add_plugin(engine::UiMaterialPlugin<FillMaterial>{});
        app.add_plugin(engine::UiMaterialPlugin<SweepUiMaterial>{});
    }

    template <class M>
    engine::Handle<M> node(glm::vec2 pos, glm::vec2 size, M material) {
        auto h = app.world().res_mut<engine::Assets<M>>()->add(std::move(material));
        app.world().spawn(at(pos, size), engine::MaterialNode<M>{h});
        return h;
    }
    engine::Image draw_one(FillMaterial m) {
        engine::World& w = app.world();
        for (auto [e] : w.query<engine::Entity, engine::With<engine::MaterialNode<FillMaterial>>>()) w.despawn(e);
        node({0, 0}, {32, 32}, m);
        return capture();
    }
};

TEST_F(ArenaMaterials, AMiddleStopAtAnEndActsAsAThousandthInside) {
    const Colour red = Colour::linear(1, 0, 0), green = Colour::linear(0, 1, 0), blue = Colour::linear(0, 0, 1);
    const engine::Image at_zero = draw_one(FillMaterial::vertical(red, green, 0.0f, blue, 0.0f));
    EXPECT_EQ(at_zero.data, draw_one(FillMaterial::vertical(red, green, 0.001f, blue, 0.0f)).data);
    // Even the first row is past the top colour's thousandth: it is almost all middle colour.
    const Px top = px(at_zero, 16, 0);
    EXPECT_LE(top[0], 12);
    EXPECT_GE(top[1], 240);
    const engine::Image at_one = draw_one(FillMaterial::vertical(red, green, 1.0f, blue, 0.0f));
    EXPECT_EQ(at_one.data, draw_one(FillMaterial::vertical(red, green, 0.999f, blue, 0.0f)).data);
    const Px bottom = px(at_one, 16, 31);
    EXPECT_LE(bottom[2], 12);
    EXPECT_GE(bottom[1], 240);
}

TEST_F(ArenaMaterials, ALightWithoutPeakAlphaIsOffAndItsRadiiAreAtLeastOnePixel) {
    const Colour black = Colour::linear(0, 0, 0, 1);
    const FillMaterial base = FillMaterial::radial(black, black);
    const engine::Image plain = draw_one(base);
    EXPECT_EQ(plain.data, draw_one(FillMaterial::with_glow(base, Colour::linear(1, 1, 1, 0), 0.5f, 0.5f, 0.5f, 0.5f)).data);
    // Radii of 0 light exactly what radii of one pixel (1/32 of the height) light.
    const engine::Image tiny = draw_one(FillMaterial::with_glow(base, Colour::linear(1, 1, 1, 1), 0.5f, 0.5f, 0.0f, 0.0f));
    EXPECT_EQ(tiny.data, draw_one(FillMaterial::with_glow(base, Colour::linear(1, 1, 1, 1), 0.5f, 0.5f, 1.0f / 32, 1.0f / 32)).data);
    // The pixel at the light's centre gets 1 − √0.5 of it; two pixels off, nothing.
    EXPECT_NEAR(px(tiny, 16, 16)[0], stored_byte(1 - std::sqrt(0.5)), 1);
    EXPECT_LE(px(tiny, 18, 16)[0], 1);
    EXPECT_LE(px(plain, 16, 16)[0], 1);
}

TEST_F(ArenaMaterials, CornerRadiusIsAFractionOfTheHeightAndZeroLeavesTheCorners) {
    // Opaque black over the white clear, blended as stored: a pixel's byte is 255 × the part of it
    // the node leaves uncovered.
    const Colour black = Colour::linear(0, 0, 0, 1);
    node({0, 0}, {16, 16}, FillMaterial::vertical(black, black, 0.5f, black, 0.25f));   // radius 4 px
    node({16, 0}, {16, 32}, FillMaterial::vertical(black, black, 0.5f, black, 0.25f));  // radius 8 px
    node({0, 16}, {16, 16}, FillMaterial::vertical(black, black, 0.5f, black, 0.0f));
    const engine::Image img = capture();
    struct Case {
        uint32_t x, y;
        int want;
        const char* what;
    };
    const Case cases[] = {
        // The edge is about a pixel wide: this pixel keeps 0.96 of its coverage.
        {1, 1, 10, "just inside the short node's rounding"},
        {0, 0, 255, "the short node's corner is cut"},
        {17, 1, 255, "the same spot is outside the tall node's larger rounding"},
        {24, 16, 0, "the tall node's middle"},
        {0, 16, 0, "a square node keeps its corner pixel"},
        {15, 31, 0, "and its other corner"},
    };
    for (const auto& c : cases) EXPECT_NEAR(px(img, c.x, c.y)[0], c.want, 2) << c.what;
}

TEST_F(ArenaMaterials, TheRadialFadeRunsFromTheCentreToTheCorners) {
    const engine::Image img = draw_one(FillMaterial::radial(Colour::linear(1, 0, 0), Colour::linear(0, 0, 1)));
    const Px centre = px(img, 16, 16), corner = px(img, 0, 0), side = px(img, 16, 0);
    EXPECT_GE(centre[0], 240);
    EXPECT_LE(centre[2], 40);
    EXPECT_GE(corner[2], 240);
    EXPECT_LE(corner[0], 40);
    // Halfway out along a side: the Oklab midpoint has neither end's purity.
    EXPECT_LT(side[0], centre[0]);
    EXPECT_LT(side[2], corner[2]);
}

TEST_F(ArenaMaterials, TheSweepDarkensClockwiseFromTwelveWithASoftBandAndCoversAllPastOne) {
    struct Probe {
        uint32_t x, y;
        int alpha_255;  // out of 255, −1: inside the soft band (between clear and full)
    };
    struct Case {
        float sweep;
        std::vector<Probe> probes;
    };
    // Pixel (15, 0) lies 0.032 rad anticlockwise of 12 o'clock, inside the 0.05 rad band; (16, 0)
    // just clockwise of it; (24, 8) at 0.85 rad; (24, 24) at 2.3 rad; (8, 8) at 5.4 rad.
    const Case cases[] = {
        {0.0f, {{24, 24, 0}, {16, 0, 0}, {15, 0, 0}}},
        {0.25f, {{24, 8, 140}, {24, 24, 0}, {8, 8, 0}, {16, 0, 140}}},
        {1.0f, {{24, 24, 140}, {8, 8, 140}, {16, 0, 140}, {15, 0, -1}}},
        {1.5f, {{15, 0, 140}, {8, 8, 140}}},
    };
    engine::World& w = app.world();
    const auto h = node({0, 0}, {32, 32}, SweepUiMaterial{0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        w.res_mut<engine::Assets<SweepUiMaterial>>()->get_mut(h)->sweep = c.sweep;
        const engine::Image img = capture();
        for (const Probe& p : c.probes) {
            // Black at that alpha over the white clear, blended as stored.
            const int got = px(img, p.x, p.y)[0];
            if (p.alpha_255 < 0) {
                EXPECT_GT(got, 115 + 10) << p.x << "," << p.y;
                EXPECT_LT(got, 245) << p.x << "," << p.y;
            } else {
                EXPECT_NEAR(got, 255 - p.alpha_255, 1) << p.x << "," << p.y;
            }
        }
    }
}

}  // namespace
}  // namespace quarnel_app::skarrow::fill
