// The colour picker: the stored colour and its read-back in whole 255ths, the methods as scripts
// call them (the slots' textures, the firing of OnColorSelect, the kind errors), and the wheel and
// value-bar drags over a laid-out picker, with the thumbs the draw list places.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/colorselect/colorselect.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/slider/slider.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::colorselect {
namespace {

using widget::kinds::ColorSelectState;

std::span<const host::InstallStep> colorselect_test_steps() {
    static const std::array<host::InstallStep, 5> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"colorselect::install", &colorselect::install},
    }};
    return steps;
}

struct PickerHost : testing::ObjectHost {
    PickerHost() : ObjectHost(make_picker()) {}
    static UiScript make_picker() {
        auto built = UiScript::create_with_steps(colorselect_test_steps());
        if (!built) ADD_FAILURE() << "picker host: " << built.error().message;
        return std::move(built.value());
    }
    FrameHandle frame(const char* name) { return *model()->arena.lookup(name); }
};

// The bytes that the read-back answers, as "r g b".
std::string colorselect_test_bytes(const std::array<double, 3>& rgb) {
    return fmt::format("{} {} {}", rgb[0] * 255, rgb[1] * 255, rgb[2] * 255);
}

TEST(ColorSelectColour, StoredAsHueSaturationValueAndReadBackInWhole255ths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double r, g, b;
        const char* bytes;  // what the read-back answers, in 255ths
        float hue, saturation, value;
    };
    const Case cases[] = {
        {1, 0, 0, "255 0 0", 0, 1, 1},
        {0.5, 0.5, 0.5, "128 128 128", -1, 0, 128 * 0.003921568859368563},
        {0, 0, 0, "0 0 0", -1, 0, 0},
        {2, -1, nan, "255 0 0", 0, 1, 1},
        // Rounded to the nearest 255th on the way in: 127.5 + 0.5, 63.75 + 0.5, 191.25 + 0.5.
        {0.5, 0.25, 0.75, "128 64 191", std::nanf(""), std::nanf(""), std::nanf("")},
        // The hue arithmetic lands just under a whole 255th, and the read-back cuts to the step below.
        {0, 7 / 255.0, 114 / 255.0, "0 6 114", std::nanf(""), std::nanf(""), std::nanf("")},
        {0, 1, 0, "0 255 0", 120, 1, 1},
        {0, 0, 1, "0 0 255", 240, 1, 1},
    };
    for (const Case& c : cases) {
        ColorSelectState state;
        state.set_rgb(c.r, c.g, c.b);
        EXPECT_EQ(colorselect_test_bytes(state.rgb_f64()), c.bytes) << c.r << " " << c.g << " " << c.b;
        if (!std::isnan(c.hue)) {
            EXPECT_EQ(state.hue, c.hue) << c.r;
            EXPECT_EQ(state.saturation, c.saturation) << c.r;
            EXPECT_EQ(state.value, c.value) << c.r;
        }
    }
    // A new picker is white, hue 0.
    const ColorSelectState fresh;
    EXPECT_EQ(fresh.rgb_f64(), (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(fresh.hue, 0.0f);
}

TEST(ColorSelectColour, EveryStoredByteComesBackItselfOrOneBelowAndHue360ReadsAsZero) {
    ColorSelectState state;
    int below = 0;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 11) {
                state.set_rgb(r / 255.0, g / 255.0, b / 255.0);
                const auto rgb = state.rgb_f64();
                const int in[3] = {r, g, b};
                for (int i = 0; i < 3; ++i) {
                    const double bytes = rgb[i] * 255;
                    ASSERT_EQ(bytes, std::round(bytes));
                    ASSERT_TRUE(bytes == in[i] || bytes == in[i] - 1) << r << " " << g << " " << b;
                    below += bytes != in[i];
                }
            }
    EXPECT_GT(below, 0);  // the one-below case is real, not hypothetical
    ColorSelectState full;
    full.hue = 360;
    full.saturation = 1;
    full.value = 1;
    EXPECT_EQ(colorselect_test_bytes(full.rgb_f64()), "255 0 0");
}

constexpr const char* picker_setup = R"(
    P = CreateFrame('ColorSelect', 'Picker')
    F = CreateFrame('Frame', 'Plain')
    LOG = {}
    P:SetScript('OnColorSelect', function()
        table.insert(LOG, string.format('%d %d %d', arg1 * 255, arg2 * 255, arg3 * 255))
    end)
    function TAKE() local out = table.concat(LOG, ';') LOG = {} return out end
)";

TEST(ColorSelectMethods, SetColorRgbFiresWithTheColourReadBackEveryTime) {
    PickerHost host;
    ASSERT_EQ(host.all(picker_setup), "");
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return P:GetColorRGB()", "1,1,1"},
        {"P:SetColorRGB(1, 0, 0) return P:GetColorRGB()", "1,0,0"},
        {"return TAKE()", "255 0 0"},
        {"P:SetColorRGB(1, 0, 0) P:SetColorRGB(1, 0, 0) return TAKE()", "255 0 0;255 0 0"},
        {"P:SetColorRGB(0, 7/255, 114/255) local r, g, b = P:GetColorRGB() return r, g == 6/255, b == 114/255, TAKE()",
         "0,true,true,0 6 114"},
        {"P:SetColorRGB(0.5, 0.25, 0.75) local r, g, b = P:GetColorRGB() return r == 128/255, g == 64/255, b == 191/255",
         "true,true,true"},
        // Anything but a number, a numeric string too, is 0.
        {"TAKE() P:SetColorRGB(2, -1, '0.5') return TAKE()", "255 0 0"},
        {"P:SetColorRGB(nil, {}, true) return P:GetColorRGB()", "0,0,0"},
        {"return pcall(P.SetColorRGB, F, 1, 1, 1)", "false,runtime error: not a ColorSelect"},
        {"return pcall(P.GetColorWheelTexture, F)", "false,runtime error: not a ColorSelect"},
        {"return pcall(P.GetColorRGB, {})",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
    };
    for (const auto& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;

    // A handler that raises leaves the colour set and is recorded.
    ASSERT_EQ(host.all("P:SetScript('OnColorSelect', function() error('boom') end) P:SetColorRGB(0, 1, 0)"), "");
    EXPECT_EQ(host.all("return P:GetColorRGB()"), "0,1,0");
    const auto errors = host.model()->errors;
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("boom"), std::string::npos) << errors.back();

    // A destroyed picker's wrapper is stale.
    {
        auto model = host.model();
        model->arena.destroy(*model->arena.lookup("Picker"));
    }
    EXPECT_EQ(host.all("return pcall(P.GetColorRGB, P)"), "false,runtime error: stale frame handle");
}

TEST(ColorSelectMethods, SlotTexturesAreMadeOnceInTheirLayerAndRefilled) {
    PickerHost host;
    ASSERT_EQ(host.all(picker_setup), "");
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return P:GetColorWheelTexture(), P:GetColorWheelThumbTexture(), P:GetColorValueTexture(), "
         "P:GetColorValueThumbTexture()",
         "nil,nil,nil,nil"},
        {"P:SetColorWheelTexture('wheel.blp') local t = P:GetColorWheelTexture() return t:GetDrawLayer(), t:GetTexture()",
         "ARTWORK,wheel"},
        {"P:SetColorWheelThumbTexture(nil) local t = P:GetColorWheelThumbTexture() return t:GetDrawLayer(), t:GetTexture()",
         "OVERLAY,nil"},
        {"P:SetColorValueThumbTexture('thumb', ' border ') return P:GetColorValueThumbTexture():GetDrawLayer()", "BORDER"},
        {"P:SetColorValueTexture(1, 1, 1) V = P:GetColorValueTexture() return V:GetDrawLayer(), V:GetTexture()",
         "ARTWORK,Solid Texture"},
        // A later call moves and refills the same texture; an unknown layer leaves the layer.
        {"P:SetColorValueTexture(nil, 'BACKGROUND') return P:GetColorValueTexture() == V, V:GetDrawLayer()",
         "true,BACKGROUND"},
        {"P:SetColorValueTexture('bar', 'NOWHERE') return V:GetDrawLayer(), V:GetTexture()", "BACKGROUND,bar"},
        {"return P:GetColorValueThumbTexture() == P:GetColorValueThumbTexture()", "true"},
        {"return pcall(P.SetColorWheelTexture, P, string.char(255))",
         "false,runtime error: bad argument #2 (invalid UTF-8 text)"},

    };
    for (const auto& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;

    // The solid white of the value texture, and the file that replaced it.
    auto model = host.model();
    const auto& state = std::get<ColorSelectState>(model->arena.frame(*model->arena.lookup("Picker"))->state);
    const types::RegionData& value = model->region_data.at(*state.textures[ColorSelectState::value_texture]);
    EXPECT_EQ(value.texture, std::optional<std::string>("bar"));
    EXPECT_FALSE(value.solid_color.has_value());
    const types::RegionData& wheel_thumb = model->region_data.at(*state.textures[ColorSelectState::wheel_thumb]);
    EXPECT_FALSE(wheel_thumb.texture || wheel_thumb.solid_color);
}

TEST(ColorSelectMethods, ANumberFirstArgumentMakesASolidColour) {
    PickerHost host;
    ASSERT_EQ(host.all(picker_setup), "");
    struct Case {
        const char* call;
        types::Color expected;
    };
    const Case cases[] = {
        {"P:SetColorValueTexture(1, 1, 1)", {1, 1, 1, 1}},
        {"P:SetColorValueTexture(0.5, 'ARTWORK', 0.25, 0.5)", {0.5f, 0, 0.25f, 0.5f}},
        {"P:SetColorValueTexture(0.5, 1, 1, 'half')", {0.5f, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.all(fmt::format("P:SetColorValueTexture('file') {}", c.call)), "") << c.call;
        auto model = host.model();
        const auto& state = std::get<ColorSelectState>(model->arena.frame(*model->arena.lookup("Picker"))->state);
        const types::RegionData& data = model->region_data.at(*state.textures[ColorSelectState::value_texture]);
        EXPECT_EQ(data.solid_color, std::optional(c.expected)) << c.call;
        EXPECT_FALSE(data.texture.has_value()) << c.call;
    }
}

// A picker whose 100 x 100 wheel has its bottom left at (0, 0) and whose 10-wide value bar runs
// from y 0 to 80 at x 110 to 120; the thumbs are 4 x 4 and 6 x 2.
constexpr const char* laid_out_picker = R"(
    P:SetWidth(140) P:SetHeight(100) P:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 0, 0)
    P:SetColorWheelTexture(nil) P:SetColorWheelThumbTexture('thumb') P:SetColorValueTexture(nil)
    P:SetColorValueThumbTexture('vthumb')
    local w, wt, v, vt = P:GetColorWheelTexture(), P:GetColorWheelThumbTexture(), P:GetColorValueTexture(),
        P:GetColorValueThumbTexture()
    w:ClearAllPoints() w:SetWidth(100) w:SetHeight(100) w:SetPoint('BOTTOMLEFT', P, 'BOTTOMLEFT', 0, 0)
    v:ClearAllPoints() v:SetWidth(10) v:SetHeight(80) v:SetPoint('BOTTOMLEFT', P, 'BOTTOMLEFT', 110, 0)
    wt:SetWidth(4) wt:SetHeight(4) vt:SetWidth(6) vt:SetHeight(2)
)";

struct Drag {
    bool press;  // a press starts a drag; otherwise the pointer moves
    float x, y;
    const char* fired;  // the colour fired, or "-" for none
    float hue, saturation, value;
};

void colorselect_test_run(PickerHost& host, const std::vector<Drag>& steps) {
    lua_State* L = host.L();
    const FrameHandle picker = host.frame("Picker");
    for (const Drag& step : steps) {
        std::optional<ColorChange> change;
        {
            auto model = host.model();
            if (step.press) {
                change = begin_drag(*model, drag_record(L), picker, step.x, step.y);
            } else {
                change = drag_move(*model, drag_record(L), step.x, step.y);
            }
        }
        if (change) fire_color_select(L, change->frame, change->rgb);
        const std::string fired = host.all("return TAKE()");
        EXPECT_EQ(fired.empty() ? "-" : fired, step.fired) << step.x << " " << step.y;
        auto model = host.model();
        const auto& state = std::get<ColorSelectState>(model->arena.frame(picker)->state);
        EXPECT_NEAR(state.hue, step.hue, 1e-3) << step.x << " " << step.y;
        EXPECT_EQ(state.saturation, step.saturation) << step.x << " " << step.y;
        EXPECT_EQ(state.value, step.value) << step.x << " " << step.y;
    }
}

TEST(ColorSelectDrag, WheelAngleAndDistanceAndBarHeight) {
    PickerHost host;
    ASSERT_EQ(host.all(picker_setup), "");
    ASSERT_EQ(host.all(laid_out_picker), "");
    host.host.resolve_layout();
    const float grey = float(128 * 0.003921568859368563);
    ASSERT_EQ(host.all("P:SetColorRGB(0.5, 0.5, 0.5) TAKE()"), "");
    colorselect_test_run(host, {
        // Off both textures: no drag, and a move afterwards does nothing either.
        {true, 130, 50, "-", -1, 0, grey},
        {false, 50, 50, "-", -1, 0, grey},
        // The bar keeps a grey grey: only the value moves.
        {true, 115, 20, "63 63 63", -1, 0, 0.25f},
        // Beyond the bar the value stays at its edge.
        {false, 300, 500, "255 255 255", -1, 0, 1},
        // A press exactly on the wheel's left edge, level with its centre: full saturation, hue 0.
        {true, 0, 50, "255 0 0", 360, 1, 1},
        {false, 50, 0, "127 255 0", 90, 1, 1},      // below the centre
        // Right of it: the hue comes out a hair above 180, and green a 255th short.
        {false, 100, 50, "0 254 255", 180, 1, 1},
        {false, 50, 100, "127 0 255", 270, 1, 1},   // above it
        {false, 50, -400, "127 255 0", 90, 1, 1},   // far outside: still the rim
        {false, 50, 50, "255 255 255", 180, 0, 1},  // the centre: no saturation
    });
    // The release ends the drag.
    end_drag(drag_record(host.L()));
    colorselect_test_run(host, {{false, 0, 50, "-", 180, 0, 1}});
}

TEST(ColorSelectDrag, ARefilledWheelSizedByItsFillTakesTheNewSize) {
    PickerHost host;
    host.model()->texture_size_probe = [](std::string_view path) -> std::optional<std::pair<uint32_t, uint32_t>> {
        if (path == "big") return std::pair<uint32_t, uint32_t>{64, 64};
        if (path == "small") return std::pair<uint32_t, uint32_t>{16, 16};
        return std::nullopt;
    };
    ASSERT_EQ(host.all(picker_setup), "");
    ASSERT_EQ(host.all(R"(
        P:SetWidth(140) P:SetHeight(100) P:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 0, 0)
        P:SetColorWheelTexture('big')
        local w = P:GetColorWheelTexture()
        w:ClearAllPoints() w:SetPoint('BOTTOMLEFT', P, 'BOTTOMLEFT', 0, 0)
    )"),
              "");
    const struct {
        const char* call;
        float side;  // the wheel's width and height after the next layout pass
    } cases[] = {
        {"", 64},
        {"P:SetColorWheelTexture('small')", 16},
        {"P:SetColorWheelTexture(1, 0, 0)", 8},  // a solid colour is 8 x 8
        {"P:SetColorWheelTexture('big', 'BORDER')", 64},
    };
    const FrameHandle picker = host.frame("Picker");
    for (const auto& c : cases) {
        ASSERT_EQ(host.all(c.call), "") << c.call;
        host.host.resolve_layout();
        const HitRects rects = hit_rects(*host.model(), picker);
        ASSERT_TRUE(rects.wheel.has_value()) << c.call;
        EXPECT_EQ(rects.wheel->right - rects.wheel->left, c.side) << c.call;
        EXPECT_EQ(rects.wheel->top - rects.wheel->bottom, c.side) << c.call;
    }
}

TEST(ColorSelectDrag, ThumbsFollowTheColourInTheDrawList) {
    PickerHost host;
    ASSERT_EQ(host.all(picker_setup), "");
    ASSERT_EQ(host.all(laid_out_picker), "");
    struct Case {
        const char* colour;
        const char* wheel_thumb;  // bottom left top right
        const char* value_thumb;
    };
    const Case cases[] = {
        {"1, 0, 0", "[48 -2 52 2]", "[99 112 101 118]"},    // hue 0 on the left edge; value 1 at the wheel's height
        {"0.5, 0.5, 0.5", "[48 48 52 52]", "[49.1961 112 51.1961 118]"},  // no saturation: the centre
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.all(fmt::format("P:SetColorRGB({})", c.colour)), "");
        host.host.resolve_layout();
        std::vector<std::string> lines;
        const auto quads = host.host.extract();
        const FrameHandle picker = host.frame("Picker");
        auto model = host.model();
        const auto& state = std::get<ColorSelectState>(model->arena.frame(picker)->state);
        auto rect_of = [&](size_t slot) {
            for (const types::ExtractedQuad& quad : quads) {
                if (quad.target == order::ZTarget(*state.textures[slot]) && quad.rect) {
                    return fmt::format("[{:g} {:g} {:g} {:g}]", quad.rect->bottom, quad.rect->left, quad.rect->top,
                                       quad.rect->right);
                }
            }
            return std::string("-");
        };
        EXPECT_EQ(rect_of(ColorSelectState::wheel_thumb), c.wheel_thumb) << c.colour;
        EXPECT_EQ(rect_of(ColorSelectState::value_thumb), c.value_thumb) << c.colour;
        // The module's own placement rules give the same places.
        auto text = [](const layout::Rect& r) {
            return fmt::format("[{:g} {:g} {:g} {:g}]", r.bottom, r.left, r.top, r.right);
        };
        const layout::Rect wheel = model->region_rects.at(*state.textures[ColorSelectState::wheel]);
        const layout::Rect bar = model->region_rects.at(*state.textures[ColorSelectState::value_texture]);
        const auto centre = wheel_thumb_centre(wheel, state);
        EXPECT_EQ(text(layout::Rect{centre[1] - 2, centre[0] - 2, centre[1] + 2, centre[0] + 2}), c.wheel_thumb);
        EXPECT_EQ(text(value_thumb_rect(bar, wheel, std::array{6.0f, 2.0f}, state)), c.value_thumb);
        bool wheel_special = false;
        for (const types::ExtractedQuad& quad : quads) {
            if (quad.target == order::ZTarget(*state.textures[ColorSelectState::wheel])) {
                wheel_special = std::holds_alternative<types::quad::ColorWheel>(quad.content);
            }
        }
        EXPECT_TRUE(wheel_special) << c.colour;
    }
}

}  // namespace
}  // namespace quarnel_ui::script::colorselect
