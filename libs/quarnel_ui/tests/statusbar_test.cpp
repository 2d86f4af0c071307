// Status bars: the range and value rules with NaN (a NaN end keeps the stored, ordered range), the
// methods as scripts call them with their OnValueChanged firing, the bar texture and its colour,
// the game side's value change, and the bar cut to the value's fraction in the draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/statusbar/statusbar.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::statusbar {
namespace {

// Follows a status bar from its stored numbers to the drawn quad. The first test drives
// StatusBarState alone, whose setters return the value to fire, or nothing when there is no
// change. The method tests repeat those rules through Lua, where an OnValueChanged handler
// collects the fired values in LOG and TAKE empties it. Another fires the handler from the C++
// side, and the last resolves the layout, extracts the quads and compares the bar's rectangle and
// texture edges. Steps and snippets run in order on the same bar, so each depends on the state
// left before it.
TEST(StatusBarRange, OrderedEndsClampTheValueAndNaNEndsKeepTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One call and the state expected after it. For a SetValue step b has no effect, and an empty
    // fired means that the handler must not run.
    struct Step {
        bool range;  // SetMinMaxValues(a, b), else SetValue(a)
        float a, b;
        std::optional<float> fired;  // NaN stands for a fired NaN
        float min, max, value;
    };
    // A range change clamps the held value and fires if that moves it: 100 in a range cut to 0 …
    // 50 becomes 50 and fires 50. If one end is NaN, the good end is dropped as well, so 30 never
    // reaches the stored 10 … 20. The last step shows that an ordinary number replaces a held NaN:
    // 25 is clamped to 20 and fires.
    const std::vector<Step> steps = {
        {false, 0, 0, std::nullopt, 0, 0, 0},   // the value a new bar holds
        {false, 5, 0, std::nullopt, 0, 0, 0},   // clamped into 0 … 0
        {true, 100, 0, std::nullopt, 0, 100, 0},
        {false, 150, 0, 100, 0, 100, 100},
        {false, 150, 0, std::nullopt, 0, 100, 100},
        {true, 0, 50, 50, 0, 50, 50},
        {false, -5, 0, 0, 0, 50, 0},
        {false, nan, 0, nan, 0, 50, nan},
        {false, nan, 0, nan, 0, 50, nan},  // NaN is always a change
        {true, 10, 20, nan, 10, 20, nan},  // a NaN value passes a new range's clamp, and fires again
        {true, nan, 30, std::nullopt, 10, 20, nan},
        {true, 30, nan, std::nullopt, 10, 20, nan},
        {true, nan, nan, std::nullopt, 10, 20, nan},
        {false, 25, 0, 20, 10, 20, 20},
    };
    widget::kinds::StatusBarState bar;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const std::optional<float> fired = s.range ? bar.set_range(s.a, s.b) : bar.set_value(s.a);
        // ASSERT, because the comparisons below read s.fired whenever a value was returned, and
        // that is valid only if both are set or both are empty.
        ASSERT_EQ(fired.has_value(), s.fired.has_value()) << "step " << i;
        // NaN does not equal itself, so an equality check would fail on the very result that is
        // wanted here.
        if (fired && std::isnan(*s.fired)) {
            EXPECT_TRUE(std::isnan(*fired)) << "step " << i;
        } else if (fired) {
            EXPECT_EQ(*fired, *s.fired) << "step " << i;
        }
        EXPECT_EQ(bar.min, s.min) << "step " << i;
        EXPECT_EQ(bar.max, s.max) << "step " << i;
        // This also fails if either end is NaN, since comparisons with NaN are false.
        EXPECT_LE(bar.min, bar.max) << "step " << i;
        if (std::isnan(s.value)) {
            EXPECT_TRUE(std::isnan(bar.value)) << "step " << i;
        } else {
            EXPECT_EQ(bar.value, s.value) << "step " << i;
        }
    }
}

// The handler finds the new value in the global arg1. A value that differs from itself is NaN, and
// it is logged as a fixed word because the printed form of NaN depends on the platform. TAKE
// returns the log joined with ";" and empties it, so a case sees just what fired since the last
// TAKE.
constexpr const char* bar_setup = R"(
    B = CreateFrame('StatusBar', 'Health')
    F = CreateFrame('Frame', 'Plain')
    K = CreateFrame('Slider', 'Knob')
    LOG = {}
    B:SetScript('OnValueChanged', function() table.insert(LOG, arg1 ~= arg1 and 'nan' or tostring(arg1)) end)
    function TAKE() local out = table.concat(LOG, ';') LOG = {} return out end
)";

struct Snippet {
    const char* code;
    const char* expected;
};

void statusbar_test_snippets(testing::ObjectHost& host, const std::vector<Snippet>& cases) {
    for (const Snippet& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

TEST(StatusBarMethods, RangeValueAndOrientationAsScriptsSeeThem) {
    testing::ObjectHost host;
    ASSERT_EQ(host.all(bar_setup), "");
    // The range 1 … 100 pushes the value from 0 to 1 and fires, and ends given as 100, 0 are
    // stored in order. In the row with three calls the second SetValue(150) is clamped to the 100
    // already held and stays silent, so the log reads "100;50". A refused orientation leaves the
    // old one. Methods taken from B and called on a slider or a plain frame are refused by the
    // receiver's kind.
    statusbar_test_snippets(host, {
        {"B:SetValue(0) return B:GetValue(), B:GetOrientation(), B:GetStatusBarTexture(), TAKE()", "0,HORIZONTAL,nil,"},
        {"return B:GetMinMaxValues()", "0,0"},
        {"return B:GetStatusBarColor()", "1,1,1,1"},
        {"B:SetMinMaxValues(1, 100) return B:GetValue(), TAKE()", "1,1"},
        {"B:SetMinMaxValues(100, 0) return B:GetMinMaxValues()", "0,100"},
        {"TAKE() B:SetValue(150) B:SetValue(150) B:SetMinMaxValues(0, 50) return TAKE()", "100;50"},
        {"B:SetValue(0/0) B:SetValue(0/0) return TAKE()", "nan;nan"},
        // A NaN end leaves the range as it was and never stops the script.
        {"B:SetValue(10) TAKE() B:SetMinMaxValues(0/0, 5) B:SetMinMaxValues(5, 0/0) return B:GetMinMaxValues()", "0,50"},
        {"return B:GetValue(), TAKE()", "10,"},
        {"B:SetOrientation('vertical') return B:GetOrientation()", "VERTICAL"},
        {"return pcall(B.SetOrientation, B, 'SIDEWAYS')", "false,runtime error: SetOrientation: unknown orientation 'SIDEWAYS'"},
        {"return B:GetOrientation()", "VERTICAL"},
        {"return pcall(B.SetValue, B)", "false,runtime error: bad argument #2 (number expected, got no value)"},
        {"return pcall(B.SetValue, K, 1)", "false,runtime error: not a StatusBar"},
        {"return pcall(B.GetValue, F)", "false,runtime error: not a StatusBar"},
    });
    // The empty result shows that the handler's error does not reach the script that set the
    // value. The value is stored all the same, as the next check reads 20.
    ASSERT_EQ(host.all("B:SetScript('OnValueChanged', function() error('boom') end) B:SetValue(20)"), "");
    EXPECT_EQ(host.all("return B:GetValue()"), "20");
    const auto errors = host.model()->errors;
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("boom"), std::string::npos) << errors.back();
    {
        auto model = host.model();
        // This removes the frame from the arena while the Lua table B lives on, so the next call
        // goes through a handle whose frame is gone and must fail with an error.
        model->arena.destroy(*model->arena.lookup("Health"));
    }
    EXPECT_EQ(host.all("return pcall(B.SetValue, B, 1)"), "false,runtime error: stale frame handle");
}

TEST(StatusBarMethods, TheBarTextureItsLayerAndItsColour) {
    testing::ObjectHost host;
    ASSERT_EQ(host.all(bar_setup), "");
    // Setting a colour is enough to create the bar texture, on ARTWORK and without a file. An
    // omitted alpha counts as 1, and the string '1' reads as 0 here. The table given as alpha is
    // refused before anything is stored, so the old colour stays. Later texture calls reuse the
    // same object T, and without a layer argument they keep BORDER. Three numbers make a solid
    // texture and do not touch the bar's colour.
    statusbar_test_snippets(host, {
        {"B:SetStatusBarColor(0, 1, 0) T = B:GetStatusBarTexture() return T:GetDrawLayer(), T:GetTexture()",
         "ARTWORK,nil"},
        {"return B:GetStatusBarColor()", "0,1,0,1"},
        {"B:SetStatusBarColor('1', 0.5, 0.25, 0.5) return B:GetStatusBarColor()", "0,0.5,0.25,0.5"},
        {"return pcall(B.SetStatusBarColor, B, 1, 1, 1, {})",
         "false,runtime error: bad argument #5 (number expected, got table)"},
        {"return B:GetStatusBarColor()", "0,0.5,0.25,0.5"},
        // The texture's own vertex colour is the same field.
        {"T:SetVertexColor(1, 0, 0) return B:GetStatusBarColor()", "1,0,0,1"},
        {"B:SetStatusBarTexture('bar', 'BORDER') return B:GetStatusBarTexture() == T, T:GetDrawLayer(), T:GetTexture()",
         "true,BORDER,bar"},
        {"B:SetStatusBarTexture('fill') return T:GetDrawLayer(), T:GetTexture()", "BORDER,fill"},
        {"B:SetStatusBarTexture(0, 0, 1) return T:GetTexture(), B:GetStatusBarColor()", "Solid Texture,1,0,0,1"},
    });
    // A fresh bar made by its texture setter sits in ARTWORK.
    ASSERT_EQ(host.all("C = CreateFrame('StatusBar') C:SetStatusBarTexture('x')"), "");
    EXPECT_EQ(host.all("return C:GetStatusBarTexture():GetDrawLayer()"), "ARTWORK");
}

TEST(StatusBarMethods, TheGameSidesChangeFiresLikeAScriptsAndADeadBarFiresNothing) {
    testing::ObjectHost host;
    ASSERT_EQ(host.all(bar_setup), "");
    // The handle is kept by value, so it can be used again after the frame it names has been
    // destroyed.
    const FrameHandle bar = *host.model()->arena.lookup("Health");
    // The bar still has its initial range 0 … 0, yet the handler receives 42: the value is passed
    // on as given, without the clamp that a script's SetValue applies.
    fire_engine_value_changed(host.L(), bar, 42);
    EXPECT_EQ(host.all("return TAKE()"), "42");
    {
        auto model = host.model();
        model->arena.destroy(bar);
    }
    fire_engine_value_changed(host.L(), bar, 43);
    EXPECT_EQ(host.all("return TAKE()"), "");
}

TEST(StatusBarDraw, TheBarIsCutToTheValuesFractionOfTheFrame) {
    testing::ObjectHost host;
    ASSERT_EQ(host.all(bar_setup), "");
    ASSERT_EQ(host.all("B:SetWidth(200) B:SetHeight(80) B:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 0, 0) "
                       "B:SetStatusBarTexture('fill') B:SetMinMaxValues(0, 100) B:SetValue(25)"),
              "");
    struct Case {
        const char* setup;
        const char* line;  // rectangle (bottom left top right) and texture edges (left right top bottom)
    };
    // Setups add up, so the third case is still vertical. A value of 25 in 0 … 100 is a quarter:
    // 50 of the 200 width, with the texture cut at 0.25. Vertically it is 20 of the 80 height,
    // taken from the bottom of the texture, 0.75 to 1. An empty range 30 … 30 counts as fraction
    // 0, which leaves a quad without height and avoids a division by zero.
    const Case cases[] = {
        {"", "[0 0 80 50] uv 0 0.25 0 1"},
        {"B:SetOrientation('VERTICAL')", "[0 0 20 200] uv 0 1 0.75 1"},
        {"B:SetMinMaxValues(30, 30)", "[0 0 0 200] uv 0 1 1 1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.all(c.setup), "") << c.setup;
        // The snippet has just changed the bar, so the layout is resolved before the quads are
        // read; their rectangles come from it.
        host.host.resolve_layout();
        const auto quads = host.host.extract();
        const FrameHandle frame = *host.model()->arena.lookup("Health");
        auto model = host.model();
        const auto& state = std::get<widget::kinds::StatusBarState>(model->arena.frame(frame)->state);
        // The dash stays if no quad belongs to the bar texture, so a bar that is not drawn fails
        // the comparison with a readable result.
        std::string line = "-";
        for (const types::ExtractedQuad& quad : quads) {
            if (quad.target != order::ZTarget(*state.bar) || !quad.rect) continue;
            const auto* texture = std::get_if<types::quad::Texture>(&quad.content);
            ASSERT_NE(texture, nullptr);
            ASSERT_TRUE(texture->tex_coords.has_value());
            const auto e = texture->tex_coords->edges();
            line = fmt::format("[{:g} {:g} {:g} {:g}] uv {:g} {:g} {:g} {:g}", quad.rect->bottom, quad.rect->left,
                               quad.rect->top, quad.rect->right, e.left, e.right, e.top, e.bottom);
        }
        EXPECT_EQ(line, c.line) << c.setup;
    }
}

}  // namespace
}  // namespace quarnel_ui::script::statusbar
