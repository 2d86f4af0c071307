// The scroll frame's methods as scripts call them, over the real object system and layout: the
// child argument's forms, offsets stored bit for bit (0 and -0 differ), the scroll events, the
// ranges from the child's subtree and UpdateScrollChildRect's announcement.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/scrollframe.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::scrollframe {
namespace {

std::span<const host::InstallStep> scroll_host_steps() {
    static const std::array<host::InstallStep, 5> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"scrollframe::install", &scrollframe::install},
    }};
    return steps;
}

struct ScrollHost : testing::ObjectHost {
    ScrollHost() : ObjectHost(make_scroll()) {}
    static UiScript make_scroll() {
        auto built = UiScript::create_with_steps(scroll_host_steps());
        if (!built) ADD_FAILURE() << "scroll host: " << built.error().message;
        return std::move(built.value());
    }
};

struct Snippet {
    const char* code;
    const char* expected;
};

void expect_snippets(ScrollHost& host, const std::vector<Snippet>& cases) {
    for (const Snippet& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

// A 100 x 50 scroll frame at the screen's bottom left, a 40 x 200 child inside it and a log of the
// scroll events.
constexpr const char* scroll_setup = R"(
    S = CreateFrame('ScrollFrame', 'Scroller')
    S:SetWidth(100) S:SetHeight(50) S:SetPoint('BOTTOMLEFT', UIParent or nil, 'BOTTOMLEFT', 10, 10)
    C = CreateFrame('Frame', 'Content', S)
    C:SetWidth(40) C:SetHeight(200) C:SetPoint('TOPLEFT', S, 'TOPLEFT', 0, 0)
    F = CreateFrame('Frame', 'Plain')
    LOG = {}
    local function note(name) return function() table.insert(LOG, name .. '(' .. tostring(arg1) .. ',' .. tostring(arg2) .. ')') end end
    S:SetScript('OnVerticalScroll', note('v'))
    S:SetScript('OnHorizontalScroll', note('h'))
    S:SetScript('OnScrollRangeChanged', note('r'))
    function TAKE() local out = table.concat(LOG, ' ') LOG = {} return out end
)";

TEST(ScrollMethods, ChildArgumentFormsAndTheLayoutMark) {
    ScrollHost host;
    ASSERT_EQ(host.all(scroll_setup), "");
    expect_snippets(host, {
        {"return S:GetScrollChild()", "nil"},
        {"S:SetScrollChild(C) return S:GetScrollChild() == C", "true"},
        {"S:SetScrollChild(nil) return S:GetScrollChild()", "nil"},
        {"S:SetScrollChild('Content') return S:GetScrollChild() == C", "true"},
        {"S:SetScrollChild('NoSuchFrame') return S:GetScrollChild()", "nil"},
        {"S:SetScrollChild(C) S:SetScrollChild({}) return S:GetScrollChild()", "nil"},
        {"S:SetScrollChild(C) S:SetScrollChild(C:CreateTexture()) return S:GetScrollChild()", "nil"},
        {"S:SetScrollChild(C) S:SetScrollChild(5) return S:GetScrollChild()", "nil"},
        {"S:SetScrollChild(F) return S:GetScrollChild() == F, TAKE()", "true,"},
    });

    // Clearing a set child marks the layout; clearing again changes nothing.
    {
        auto model = host.model();
        model->resolved_epoch = model->layout_epoch;
        model->touched_ids.emplace();
    }
    ASSERT_EQ(host.all("S:SetScrollChild(nil)"), "");
    EXPECT_FALSE(host.model()->touched_ids.has_value());
    uint64_t epoch = 0;
    {
        auto model = host.model();
        epoch = model->layout_epoch;
        model->touched_ids.emplace();
    }
    ASSERT_EQ(host.all("S:SetScrollChild(nil) S:SetScrollChild('x')"), "");
    EXPECT_EQ(host.model()->layout_epoch, epoch);
    EXPECT_TRUE(host.model()->touched_ids.has_value());
}

TEST(ScrollMethods, OffsetsCompareBitsAndFireOnce) {
    ScrollHost host;
    ASSERT_EQ(host.all(scroll_setup), "");
    expect_snippets(host, {
        {"return S:GetVerticalScroll(), S:GetHorizontalScroll()", "0,0"},
        {"S:SetVerticalScroll(0) return TAKE()", ""},
        {"S:SetVerticalScroll(-0) return TAKE(), 1 / S:GetVerticalScroll()", "v(-0,nil),-inf"},
        {"S:SetVerticalScroll(-0) return TAKE()", ""},
        {"S:SetVerticalScroll(0) return TAKE()", "v(0,nil)"},
        {"S:SetVerticalScroll(12.5) S:SetVerticalScroll(12.5) return TAKE(), S:GetVerticalScroll()", "v(12.5,nil),12.5"},
        {"S:SetVerticalScroll(1/3) return S:GetVerticalScroll()", "0.33333334326744"},
        {"S:SetVerticalScroll(-5000) return TAKE(), S:GetVerticalScroll()", "v(0.33333334326744,nil) v(-5000,nil),-5000"},
        {"S:SetHorizontalScroll('7') return TAKE(), S:GetHorizontalScroll(), S:GetVerticalScroll()", "h(7,nil),7,-5000"},
        {"local nan = 0/0 S:SetHorizontalScroll(nan) TAKE() S:SetHorizontalScroll(nan) return TAKE()", ""},
    });
}

TEST(ScrollMethods, ErrorsOfReceiverAndArguments) {
    ScrollHost host;
    ASSERT_EQ(host.all(scroll_setup), "");
    expect_snippets(host, {
        {"return pcall(S.GetVerticalScroll, F)", "false,runtime error: not a ScrollFrame"},
        {"return pcall(S.SetScrollChild, F, C)", "false,runtime error: not a ScrollFrame"},
        {"return pcall(S.GetScrollChild, F)", "false,runtime error: not a ScrollFrame"},
        {"return pcall(S.SetVerticalScroll, S, 'ten')",
         "false,runtime error: bad argument #2 (number expected, got string)"},
        {"return pcall(S.SetHorizontalScroll, S)", "false,runtime error: bad argument #2 (number expected, got no value)"},
        {"return pcall(S.GetVerticalScroll, 5)", "false,runtime error: bad argument #1 (table expected, got number)"},
        {"return pcall(S.GetVerticalScroll, {})",
         "false,runtime error: not a quarnel frame/region object (missing T[0] identity)"},
        // The range getters and UpdateScrollChildRect accept a frame of another kind.
        {"return S.GetVerticalScrollRange(F), S.GetHorizontalScrollRange(F)", "0,0"},
        {"F:SetScript('OnScrollRangeChanged', function() R = arg1 .. '/' .. arg2 end) S.UpdateScrollChildRect(F) return R",
         "0/0"},
        // A failing handler is recorded; the offset stays and the call succeeds.
        {"S:SetScript('OnVerticalScroll', function() error('boom') end) S:SetVerticalScroll(3) return S:GetVerticalScroll()", "3"},
    });
    const auto errors = host.model()->errors;
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("boom"), std::string::npos) << errors.back();
}

TEST(ScrollMethods, RangesFollowTheChildSubtree) {
    ScrollHost host;
    ASSERT_EQ(host.all(scroll_setup), "");
    expect_snippets(host, {
        // No child: both ranges 0, and the announcement still comes.
        {"S:UpdateScrollChildRect() return TAKE(), S:GetVerticalScrollRange()", "r(0,0),0"},
        // 200 tall in a 50-tall window; 40 wide in 100 wide gives no range, never a negative one.
        {"S:SetScrollChild(C) S:UpdateScrollChildRect() return TAKE()", "r(0,150)"},
        {"return S:GetVerticalScrollRange(), S:GetHorizontalScrollRange()", "150,0"},
        // The same ranges are announced again.
        {"S:UpdateScrollChildRect() return TAKE()", "r(0,150)"},
        // A shown grandchild reaching below the child widens the span; hidden ones do not.
        {"G = CreateFrame('Frame', nil, C) G:SetWidth(300) G:SetHeight(10) G:SetPoint('TOPLEFT', C, 'BOTTOMLEFT', 0, -20)"
         " S:UpdateScrollChildRect() return TAKE()",
         "r(200,180)"},
        {"G:Hide() S:UpdateScrollChildRect() return TAKE()", "r(0,150)"},
        {"T = C:CreateTexture() T:SetWidth(10) T:SetHeight(10) T:SetPoint('TOPLEFT', C, 'TOPLEFT', 0, 30)"
         " S:UpdateScrollChildRect() return TAKE()",
         "r(0,180)"},
        {"T:Hide() S:UpdateScrollChildRect() return TAKE()", "r(0,150)"},
        // The child at half scale spans half as many units of its own; the range counts them in its units.
        {"C:SetScale(0.5) S:UpdateScrollChildRect() return TAKE()", "r(0,150)"},
        // Offsets are not clamped to a smaller range.
        {"C:SetScale(1) S:SetVerticalScroll(140) C:SetHeight(60) S:UpdateScrollChildRect() TAKE()"
         " return S:GetVerticalScrollRange(), S:GetVerticalScroll()",
         "10,140"},
    });
}

// A measurer whose every text is 10 units a byte wide and 300 units tall, counting its calls.
struct TallTextMeasure final : measure::TextMeasure {
    int calls = 0;
    measure::TextSize measure(const types::MeasureRequest& request) override {
        ++calls;
        const float width = 10.0f * static_cast<float>(request.text.size());
        return {width, 300.0f, width};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest&) override { return {{0}, {0}, 0}; }
};

TEST(ScrollMethods, UpdateScrollChildRectMeasuresTheChildsTextFirst) {
    ScrollHost host;
    auto measurer = std::make_shared<TallTextMeasure>();
    host.host.set_text_measurer(measurer);
    ASSERT_EQ(host.all(scroll_setup), "");
    ASSERT_EQ(host.all("S:SetScrollChild(C) S:UpdateScrollChildRect() return TAKE()"), "r(0,150)");
    ASSERT_EQ(host.all("L = C:CreateFontString() L:SetPoint('TOPLEFT', C, 'TOPLEFT', 0, 0)"), "");
    {
        // The text as a text setter leaves it: written and named for measuring.
        auto model = host.model();
        const auto child = model->arena.lookup("Content");
        ASSERT_TRUE(child.has_value());
        const auto regions = model->arena.frame(*child)->regions;
        ASSERT_EQ(regions.size(), 1u);
        model->region_data[regions[0]].text = "abc";
        model->touch_measure(regions[0]);
        model->touch_layout_region(regions[0]);
    }
    const int before = measurer->calls;
    // The 300-tall text reaches 100 below the 200-tall child: the range grows by that.
    EXPECT_EQ(host.all("S:UpdateScrollChildRect() return TAKE()"), "r(0,250)");
    EXPECT_GT(measurer->calls, before);
}

TEST(ScrollMethods, DestroyedFramesDropOut) {
    ScrollHost host;
    ASSERT_EQ(host.all(scroll_setup), "");
    ASSERT_EQ(host.all("S:SetScrollChild(C) S:UpdateScrollChildRect() return TAKE()"), "r(0,150)");
    ASSERT_EQ(host.all("D = CreateFrame('ScrollFrame', 'Doomed')"), "");
    {
        auto model = host.model();
        model->arena.destroy(*model->arena.lookup("Content"));
        model->arena.destroy(*model->arena.lookup("Doomed"));
        model->touch_layout();
    }
    expect_snippets(host, {
        // The child's handle is stale: no child is shown and the ranges are 0.
        {"return S:GetScrollChild(), S:GetVerticalScrollRange()", "nil,0"},
        {"S:UpdateScrollChildRect() return TAKE()", "r(0,0)"},
        {"return pcall(D.GetVerticalScroll, D)", "false,runtime error: stale frame handle"},
        {"return pcall(D.SetVerticalScroll, D, 1)", "false,runtime error: stale frame handle"},
        {"return D:GetVerticalScrollRange()", "0"},
    });
}

// Each new offset marks the layout, so the next pass moves the child: its top left sits at the
// scroll frame's top left shifted by the offsets, whatever its own anchors say.
TEST(ScrollMethods, OffsetsMoveTheChildOnTheNextPass) {
    ScrollHost host;
    ASSERT_EQ(host.all(scroll_setup), "");
    ASSERT_EQ(host.all("C:ClearAllPoints() C:SetPoint('CENTER', nil, 'CENTER', 300, 300) S:SetScrollChild(C)"), "");
    expect_snippets(host, {
        {"return C:GetLeft(), C:GetTop()", "10,60"},
        {"S:SetVerticalScroll(75) return C:GetLeft(), C:GetTop()", "10,135"},
        {"S:SetHorizontalScroll(-4.5) return C:GetLeft(), C:GetTop()", "5.5,135"},
        {"S:SetScrollChild(nil) return C:GetLeft() > 300", "true"},
    });
}

// A scroll frame made its own child, or the child of its own child, forms a cycle: the pass leaves
// it unplaced without hanging, and the ranges are 0.
TEST(ScrollMethods, SelfAndCyclicChildrenDoNotHang) {
    ScrollHost host;
    ASSERT_EQ(host.all(scroll_setup), "");
    expect_snippets(host, {
        {"S:SetScrollChild(S) S:UpdateScrollChildRect() return TAKE()", "r(0,0)"},
        {"local inner = CreateFrame('ScrollFrame', 'Inner', C) inner:SetScrollChild(S) S:SetScrollChild(inner)"
         " S:UpdateScrollChildRect() inner:UpdateScrollChildRect() return TAKE()",
         "r(0,0)"},
    });
}

}  // namespace
}  // namespace quarnel_ui::script::scrollframe
