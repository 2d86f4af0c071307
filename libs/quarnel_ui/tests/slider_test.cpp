// Sliders: the value rule (clamp, steps from the minimum, the half step past the maximum, NaN),
// the methods as scripts call them with their OnValueChanged firing, the thumb texture, and the
// thumb drag over a laid-out slider with the thumb the draw list places.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/slider/slider.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::slider {
namespace {

std::span<const host::InstallStep> slider_test_steps() {
    static const std::array<host::InstallStep, 5> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"slider::install", &slider::install},
    }};
    return steps;
}

struct SliderHost : testing::ObjectHost {
    SliderHost() : ObjectHost(make_slider()) {}
    static UiScript make_slider() {
        auto built = UiScript::create_with_steps(slider_test_steps());
        if (!built) ADD_FAILURE() << "slider host: " << built.error().message;
        return std::move(built.value());
    }
};

TEST(SliderValueRule, ClampsThenStepsFromTheMinimumAndMayPassTheTopByHalfAStep) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float min, max, step, in, out;
    };
    const Case cases[] = {
        {0, 100, 0, 150, 100},
        {0, 100, 0, -3, 0},
        {0, 1, 0, 0.1f, 0.1f},  // narrowed to single precision, nothing more
        {0, 10, 4, 10, 12},     // kept as written: 10 is 2.5 steps, rounded up past the top
        {0, 10, 4, 9, 8},
        {0, 10, 4, 6, 8},  // a half step rounds away from the minimum
        {0, 10, 4, 5.9f, 4},
        {2, 10, 4, 3.9f, 2},
        {-10, 10, 4, -7.9f, -6},
        {0, 10, -2, 3, 2},      // a negative step: trunc((3 - 1) / -2) = -1 steps
        {0, 10, -4, 9, 4},      // trunc((9 - 2) / -4) = -1
        {0, 10, -3, 5, 3},
        {0, 10, -3, 4.4f, 0},   // trunc((4.4 - 1.5) / -3) = 0
        {0, 10, -4, 6, 4},
        {10, 0, 4, 5, -2},      // reversed ends, below the minimum: trunc((-10 - 2) / 4) = -3
        {0, 10, inf, 5, nan},   // an infinite step: a count of inf / inf, NaN, so 0 steps of inf
        {0, 10, -inf, 0, nan},
        {10, 0, 0, 5, 0},       // reversed ends: everything becomes the top
        {0, 100, 0, nan, nan},  // NaN passes without a step ...
        {0, 100, 5, nan, 0},    // ... and becomes the minimum with one
        {0, 100, nan, 42, nan},  // a NaN step is a step: its count is 0, times NaN
        {0, 1e9f, 1e-30f, 5e8f, 0},  // a count beyond 32 bits saturates
    };
    for (const Case& c : cases) {
        widget::kinds::SliderState s;
        s.min = c.min;
        s.max = c.max;
        s.step = c.step;
        const float out = s.snap_to_step(c.in);
        if (std::isnan(c.out)) {
            EXPECT_TRUE(std::isnan(out)) << c.in;
        } else if (c.step == 1e-30f) {
            EXPECT_EQ(out, float(double(std::numeric_limits<int32_t>::max()) * double(c.step))) << c.in;
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(out), std::bit_cast<uint32_t>(c.out)) << c.min << " " << c.step << " " << c.in;
        }
    }
}

constexpr const char* slider_setup = R"(
    S = CreateFrame('Slider', 'Knob')
    F = CreateFrame('Frame', 'Plain')
    LOG = {}
    S:SetScript('OnValueChanged', function() table.insert(LOG, arg1 ~= arg1 and 'nan' or tostring(arg1)) end)
    function TAKE() local out = table.concat(LOG, ';') LOG = {} return out end
)";

struct Snippet {
    const char* code;
    const char* expected;
};

void slider_test_snippets(SliderHost& host, const std::vector<Snippet>& cases) {
    for (const Snippet& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

TEST(SliderMethods, NothingIsStoredBeforeARangeAndOnlyChangesFire) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    slider_test_snippets(host, {
        {"S:SetValue(5) return S:GetValue(), S:GetOrientation(), S:GetThumbTexture(), TAKE()", "0,VERTICAL,nil,"},
        {"return S:GetMinMaxValues()", "0,0"},
        {"S:SetMinMaxValues(0, 100) return TAKE()", ""},
        {"S:SetValue(0) return S:GetValue(), TAKE()", "0,0"},  // the first stored value always fires
        {"S:SetValue(150) S:SetValue(100) S:SetValue(-3) return S:GetValue(), TAKE()", "0,100;0"},
        {"S:SetValue(37) S:SetValueStep(10) return S:GetValue(), S:GetValueStep(), TAKE()", "40,10,37;40"},
        {"S:SetMinMaxValues(0, 20) return S:GetValue(), TAKE()", "20,20"},
        {"S:SetMinMaxValues(10, 0) S:SetValueStep(0) S:SetValue(5) return S:GetValue(), S:GetMinMaxValues()",
         "0,10,0"},
        {"TAKE() S:SetMinMaxValues(0, 1) S:SetValue(0.1) return S:GetValue() == 0.1, math.abs(S:GetValue() - 0.1) < 1e-7",
         "false,true"},
        {"S:SetValue(0/0) S:SetValue(0/0) return TAKE()", "0.10000000149012;nan;nan"},
        {"return pcall(S.SetValue, S, 'x')", "false,runtime error: bad argument #2 (number expected, got string)"},
        {"S:SetValue('0.5') return S:GetValue()", "0.5"},
    });
    // A new step re-rules the value; above the top a stepped value changes only where the rule moves it.
    slider_test_snippets(host, {
        {"TAKE() S:SetMinMaxValues(0, 10) S:SetValueStep(4) S:SetValue(10) S:SetValue(11) return S:GetValue(), TAKE()",
         "12,0;12"},
    });
}

// The value rule's result is stored even when it equals the stored value: without a step, -0
// replaces 0, and nothing fires.
TEST(SliderMethods, AnEqualValueIsStoredWithoutFiring) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    slider_test_snippets(host, {
        {"S:SetMinMaxValues(-1, 1) S:SetValueStep(0) S:SetValue(0) TAKE() return S:GetValue()", "0"},
        {"S:SetValue(-0) return tostring(S:GetValue()), TAKE()", "-0,"},
    });
}

TEST(SliderMethods, OrientationWordsAndKindErrors) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    slider_test_snippets(host, {
        {"S:SetOrientation('horizontal') return S:GetOrientation()", "HORIZONTAL"},
        {"return pcall(S.SetOrientation, S, ' VERTICAL')",
         "false,runtime error: SetOrientation: unknown orientation ' VERTICAL'"},
        {"return S:GetOrientation()", "HORIZONTAL"},
        {"S:SetOrientation('Vertical') return S:GetOrientation()", "VERTICAL"},
        {"return pcall(S.SetOrientation, S, 1)", "false,runtime error: SetOrientation: unknown orientation '1'"},
        {"return pcall(S.SetOrientation, S)", "false,runtime error: bad argument #2 (string expected, got no value)"},
        {"return pcall(S.SetValue, F, 1)", "false,runtime error: not a Slider"},
        {"return pcall(S.GetThumbTexture, F)", "false,runtime error: not a Slider"},
    });
    // A handler that raises is recorded; the value stays.
    ASSERT_EQ(host.all("S:SetMinMaxValues(0, 9) S:SetScript('OnValueChanged', function() error('boom') end) S:SetValue(3)"),
              "");
    EXPECT_EQ(host.all("return S:GetValue()"), "3");
    const auto errors = host.model()->errors;
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("boom"), std::string::npos) << errors.back();
    {
        auto model = host.model();
        model->arena.destroy(*model->arena.lookup("Knob"));
    }
    EXPECT_EQ(host.all("return pcall(S.GetValue, S)"), "false,runtime error: stale frame handle");
}

TEST(SliderMethods, AHandlerMayStoreAgainAndTheChainEndsOnAnEqualValue) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    // The model is let go before the handler runs, so the handler can call the slider again.
    ASSERT_EQ(host.all("S:SetMinMaxValues(0, 100) S:SetScript('OnValueChanged', function() "
                       "table.insert(LOG, tostring(arg1)) if arg1 < 50 then this:SetValue(arg1 + 20) end end)"),
              "");
    EXPECT_EQ(host.all("S:SetValue(5) return S:GetValue(), TAKE()"), "65,5;25;45;65");
    // The same firing for a receiver given as its object.
    lua_State* L = host.L();
    Step fired = protect(L, [](lua_State* state) {
        lua_getglobal(state, "S");
        fire_value_changed_self(state, lua_gettop(state), 70.0f);
        fire_value_changed_self(state, lua_gettop(state), std::nullopt);
        lua_pop(state, 1);
    });
    ASSERT_TRUE(fired) << fired.error().message;
    EXPECT_EQ(host.all("return TAKE()"), "70");
}

TEST(SliderMethods, TheThumbIsMadeOnceInOverlayAndRefilled) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    slider_test_snippets(host, {
        {"S:SetThumbTexture('Interface\\\\Knob') T = S:GetThumbTexture() return T:GetDrawLayer(), T:GetTexture()",
         "OVERLAY,Interface\\Knob"},
        {"S:SetThumbTexture(1, 0, 0) return S:GetThumbTexture() == T, T:GetTexture()", "true,Solid Texture"},
        {"S:SetThumbTexture(nil, 'ARTWORK') return T:GetDrawLayer(), T:GetTexture()", "ARTWORK,Solid Texture"},
    });
    auto model = host.model();
    const auto& state = std::get<widget::kinds::SliderState>(model->arena.frame(*model->arena.lookup("Knob"))->state);
    EXPECT_EQ(model->region_data.at(*state.thumb).solid_color, std::optional(types::Color{1, 0, 0, 1}));
}

// A horizontal slider 100 wide and 10 high at the screen's bottom left, range 0 to 100, with a
// 20 x 10 thumb.
constexpr const char* laid_out_slider = R"(
    S:SetWidth(100) S:SetHeight(10) S:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 0, 0)
    S:SetOrientation('HORIZONTAL') S:SetMinMaxValues(0, 100) S:SetValue(0)
    S:SetThumbTexture('knob') S:GetThumbTexture():SetWidth(20) S:GetThumbTexture():SetHeight(10)
    TAKE()
)";

struct Pointer {
    enum { Press, Move, Release } what;
    float x, y;
    const char* fired;  // "-" for none
};

void slider_test_pointer(SliderHost& host, const std::vector<Pointer>& steps) {
    lua_State* L = host.L();
    const FrameHandle knob = *host.model()->arena.lookup("Knob");
    for (const Pointer& step : steps) {
        std::optional<ValueChange> change;
        {
            auto model = host.model();
            if (step.what == Pointer::Press) change = begin_drag(*model, drag_record(L), knob, step.x, step.y);
            else if (step.what == Pointer::Move) change = drag_move(*model, drag_record(L), step.x, step.y);
            else end_drag(drag_record(L));
        }
        if (change) fire_value_changed(L, change->frame, change->value);
        const std::string fired = host.all("return TAKE()");
        EXPECT_EQ(fired.empty() ? "-" : fired, step.fired) << step.x << " " << step.y;
    }
}

TEST(SliderDrag, APressOffTheThumbJumpsToItAndOnTheThumbKeepsItsGrab) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    ASSERT_EQ(host.all(laid_out_slider), "");
    host.host.resolve_layout();
    slider_test_pointer(host, {
        // 70 from the left misses the thumb (0 … 20): the pointer holds its middle, (70 - 10) / 80.
        {Pointer::Press, 70, 5, "75"},
        {Pointer::Move, 70, 5, "-"},
        {Pointer::Move, 90, 400, "100"},  // far off the slider the drag goes on, at its end
        {Pointer::Move, -50, 5, "0"},
        {Pointer::Release, 0, 0, "-"},
        {Pointer::Move, 50, 5, "-"},
        // On the thumb (now 0 … 20), held 15 from its leading edge: nothing until the pointer moves.
        {Pointer::Press, 15, 5, "-"},
        {Pointer::Move, 55, 5, "50"},
        {Pointer::Release, 0, 0, "-"},
    });
    EXPECT_EQ(drag_record(host.L()), SliderDrag{});
}

TEST(SliderDrag, NoDragWithoutATravelAThumbOrARectangle) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    ASSERT_EQ(host.all(laid_out_slider), "");
    // Before a layout pass the slider has no rectangle: the press is not a drag.
    slider_test_pointer(host, {{Pointer::Press, 70, 5, "-"}});
    EXPECT_FALSE(drag_record(host.L()).active);
    // A thumb as long as the track cannot travel.
    ASSERT_EQ(host.all("S:GetThumbTexture():SetWidth(100)"), "");
    host.host.resolve_layout();
    slider_test_pointer(host, {{Pointer::Press, 70, 5, "-"}, {Pointer::Move, 90, 5, "-"}});
    // A plain frame under the pointer is not a slider.
    {
        auto model = host.model();
        end_drag(drag_record(host.L()));
        EXPECT_EQ(begin_drag(*model, drag_record(host.L()), model->arena.lookup("Plain"), 1, 1), std::nullopt);
        EXPECT_FALSE(drag_record(host.L()).active);
        EXPECT_EQ(begin_drag(*model, drag_record(host.L()), std::nullopt, 1, 1), std::nullopt);
    }
}

TEST(SliderDrag, TheDrawListPlacesTheThumbByTheValue) {
    SliderHost host;
    ASSERT_EQ(host.all(slider_setup), "");
    ASSERT_EQ(host.all(laid_out_slider), "");
    struct Case {
        const char* setup;
        const char* thumb;  // bottom left top right
    };
    const Case cases[] = {
        {"S:SetValue(0)", "[0 0 10 20]"},
        {"S:SetValue(25)", "[0 20 10 40]"},
        {"S:SetValue(100)", "[0 80 10 100]"},
        // Vertical, 100 high and 10 wide: the minimum at the top.
        {"S:SetOrientation('VERTICAL') S:SetWidth(10) S:SetHeight(100) S:GetThumbTexture():SetWidth(10) "
         "S:GetThumbTexture():SetHeight(20) S:SetValue(0)",
         "[80 0 100 10]"},
        {"S:SetValue(100)", "[0 0 20 10]"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.all(c.setup), "") << c.setup;
        host.host.resolve_layout();
        const auto quads = host.host.extract();
        const FrameHandle knob = *host.model()->arena.lookup("Knob");
        auto model = host.model();
        const auto& state = std::get<widget::kinds::SliderState>(model->arena.frame(knob)->state);
        std::string rect = "-";
        for (const types::ExtractedQuad& quad : quads) {
            if (quad.target == order::ZTarget(*state.thumb) && quad.rect) {
                rect = fmt::format("[{:g} {:g} {:g} {:g}]", quad.rect->bottom, quad.rect->left, quad.rect->top,
                                   quad.rect->right);
            }
        }
        EXPECT_EQ(rect, c.thumb) << c.setup;
    }
}

}  // namespace
}  // namespace quarnel_ui::script::slider
