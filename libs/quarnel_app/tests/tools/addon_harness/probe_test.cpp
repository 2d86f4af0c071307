// The render and use probes over a bare host whose "stock" frames a test script builds before the
// baseline, and the scripted probe over a written corpus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/tools/addon_harness/probe.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_app/tests/tools/addon_harness/report_print.hpp"

namespace quarnel_app::addon_harness {
namespace {

// Built before the baseline: a screen-filling top-level root, a second top-level frame, a named
// stock panel under the root and a child of that panel. The panel takes the mouse, so a hit on it
// is a hit on a stock frame.
constexpr std::string_view STOCK_LUA = R"lua(
StockRoot = CreateFrame("Frame", "StockRoot")
StockRoot:SetWidth(1024) StockRoot:SetHeight(768)
StockRoot:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 0, 0)
StockTop = CreateFrame("Frame", "StockTop")
StockTop:SetWidth(40) StockTop:SetHeight(40)
StockTop:SetPoint("BOTTOMLEFT", StockRoot, "BOTTOMLEFT", 900, 700)
StockPanel = CreateFrame("Frame", "StockPanel", StockRoot)
StockPanel:SetWidth(200) StockPanel:SetHeight(100)
StockPanel:SetPoint("BOTTOMLEFT", StockRoot, "BOTTOMLEFT", 10, 20)
StockPanel:EnableMouse(true)
StockChild = CreateFrame("Frame", "StockChild", StockPanel)
StockChild:SetWidth(50) StockChild:SetHeight(50)
StockChild:SetPoint("BOTTOMLEFT", StockPanel, "BOTTOMLEFT", 0, 0)
function Paint(frame)
  local t = frame:CreateTexture(nil, "ARTWORK")
  t:SetTexture("Interface\\Probe\\Art")
  t:SetAllPoints(frame)
  return t
end
function Panel(name, parent, x, y, mouse)
  local f = CreateFrame("Frame", name, parent)
  f:SetWidth(20) f:SetHeight(20)
  f:SetPoint("BOTTOMLEFT", StockRoot, "BOTTOMLEFT", x, y)
  if mouse then f:EnableMouse(true) end
  Paint(f)
  return f
end
)lua";

// Builds stock frames in a new host, takes a baseline, runs a short addon script and measures what
// that script added. Both probes share one pass: the points found by the render step are handed to
// the use step, which clicks and drags there, and the three results travel together in this
// struct. A case therefore needs only its addon script and the expected report.
struct Probed {
    RenderReport render;
    FramePoints points;
    UseReport used;
};

// The order is what separates old from new. The stock script must run before RenderBaseline::of,
// or its frames would be reported as the addon's; the addon script must run after it, or its own
// quads would count as existing. A script that fails is reported with its Lua message, and the
// measuring still goes on.
Probed probe_after(std::string_view addon_lua) {
    auto made = UiScript::create();
    EXPECT_TRUE(made) << made.error().message;
    UiScript& host = *made;
    host.set_screen_size(SCREEN_W, SCREEN_H);
    const auto stock = host.run(STOCK_LUA);
    EXPECT_TRUE(stock) << stock.error().message;
    host.resolve();
    const RenderBaseline baseline = RenderBaseline::of(host);
    const auto addon = host.run(addon_lua);
    EXPECT_TRUE(addon) << addon.error().message;
    auto [render, points] = render::measure_render(host, baseline);
    // Comes last because it needs the points from the render step and because its clicks run the
    // addon's handlers.
    UseReport used = use_probe::measure_use(host, baseline, points);
    return {std::move(render), std::move(points), std::move(used)};
}

TEST(RenderProbe, ClassifiesNewQuadsByTheFrameTheyLandIn) {
    struct Case {
        const char* what;
        const char* addon;
        // Filled by position: the owner names, the quads counted in new frames, then the quads
        // counted in existing frames.
        RenderReport want;
    };
    // A new frame counts as new when it has no parent or sits directly under a stock top-level
    // frame. Under a stock child frame it counts as existing, and so does a new frame nested
    // inside it: AddonOuter and AddonDeep give 0 and 2. In the last case Zed is painted twice and
    // Alpha once, which makes three quads but two owners, sorted although Zed came first.
    const Case cases[] = {
        {"nothing drawn", "", {}},
        {"a new texture on a stock frame below the top level", "Paint(StockPanel)", {{"StockPanel"}, 0, 1}},
        {"a new texture on a stock top-level frame", "Paint(StockTop)", {{"StockTop"}, 0, 1}},
        {"a new frame under a top-level stock frame", "Panel('AddonPanel', StockRoot, 300, 300)", {{"AddonPanel"}, 1, 0}},
        {"a new frame with no parent", "Panel('AddonLoose', nil, 300, 300)", {{"AddonLoose"}, 1, 0}},
        {"a new frame under a stock child frame", "Panel('AddonInner', StockChild, 300, 300)", {{"AddonInner"}, 0, 1}},
        {"a new frame under a new frame under a stock panel",
         "local outer = Panel('AddonOuter', StockPanel, 300, 300) Panel('AddonDeep', outer, 340, 300)",
         {{"AddonDeep", "AddonOuter"}, 0, 2}},
        {"an unnamed new frame is owned by its nearest named ancestor", "Panel(nil, StockRoot, 300, 300)", {{"StockRoot"}, 1, 0}},
        {"an unnamed top-level new frame names no owner", "Panel(nil, nil, 300, 300)", {{}, 1, 0}},
        {"two quads of one frame, owners listed once and ascending",
         "local f = Panel('Zed', StockRoot, 300, 300) Paint(f) Panel('Alpha', StockRoot, 400, 300)", {{"Alpha", "Zed"}, 3, 0}},
    };
    for (const Case& c : cases) {
        const Probed got = probe_after(c.addon);
        EXPECT_EQ(got.render, c.want) << c.what << " owners " << ::testing::PrintToString(got.render.owners) << " new " << got.render.in_new_frames << " old " << got.render.in_existing_frames;
        // There is one point for each new quad, not for each owner: the Zed and Alpha case has two
        // owners and three points.
        EXPECT_EQ(got.points.size(), c.want.in_new_frames + c.want.in_existing_frames) << c.what;
    }
}

TEST(RenderProbe, PointsAreTheCentresOfTheNewQuads) {
    const Probed got = probe_after("Panel('AddonPanel', StockRoot, 300, 200)");
    ASSERT_EQ(got.points.size(), 1u);
    // The panel is 20 by 20 with its bottom left corner at 300, 200, measured from a root that
    // starts at the origin, so the centre is 300 + 10 and 200 + 10.
    EXPECT_EQ(got.points[0].x, 310.0f);
    EXPECT_EQ(got.points[0].y, 210.0f);
}

TEST(UseProbe, ChoosesDistinctNewMouseFramesAndKeepsTheFirstEight) {
    struct Case {
        const char* what;
        std::string addon;
        Texts frames;
        size_t probed;
        size_t candidates;
    };
    std::string twenty;
    Texts first_eight;
    for (int i = 1; i <= 20; ++i) {
        // The frames are 20 wide and start 30 apart, so they never overlap and each centre hits a
        // different frame. The last one spans 600 to 620, still inside the 1024 wide root.
        twenty += fmt::format("Panel('Many{}', StockRoot, {}, 400, true)\n", i, 30 * i);
        if (i <= 8) first_eight.push_back(fmt::format("Many{}", i));
    }
    // candidates counts every distinct new frame that takes the mouse, probed counts those
    // exercised, and frames lists the exercised ones that have a name. Twenty panels give 20
    // candidates, 8 probed and the names Many1 to Many8; an unnamed panel gives 1 and 1 but no
    // name. StockPanel takes the mouse yet is no candidate, since it was there before the
    // baseline.
    const Case cases[] = {
        {"nothing drawn", "", {}, 0, 0},
        {"twenty new frames under distinct points", twenty, first_eight, 8, 20},
        {"a frame that takes no mouse", "Panel('Deaf', StockRoot, 300, 300, false)", {}, 0, 0},
        {"a new texture on a stock frame that takes the mouse", "Paint(StockPanel)", {}, 0, 0},
        {"two quads of one frame give one candidate", "local f = Panel('Twice', StockRoot, 300, 300, true) Paint(f)",
         {"Twice"}, 1, 1},
        {"an unnamed frame is exercised but not named", "Panel(nil, StockRoot, 300, 300, true)", {}, 1, 1},
    };
    for (const Case& c : cases) {
        const UseReport got = probe_after(c.addon).used;
        EXPECT_EQ(got.frames, c.frames) << c.what;
        EXPECT_EQ(got.probed, c.probed) << c.what;
        EXPECT_EQ(got.candidates, c.candidates) << c.what;
        // None of these scripts sets a handler, so an error here would come from the probing
        // itself.
        EXPECT_EQ(got.errors, Texts{}) << c.what;
    }
}

TEST(UseProbe, CollectsWhatTheHandlersRaiseWhileClickingAndDragging) {
    const UseReport got = probe_after(R"lua(
        local f = Panel('Clicky', StockRoot, 300, 300, true)
        f:SetScript("OnMouseDown", function() error("down " .. tostring(arg1)) end)
        f:RegisterForDrag("LeftButton")
        f:SetScript("OnDragStart", function() error("dragged") end)
    )lua").used;
    EXPECT_EQ(got.frames, Texts{"Clicky"});
    // Left click, right click, then the drag's press.
    ASSERT_GE(got.errors.size(), 3u);
    const auto count_of = [&](std::string_view needle) {
        size_t n = 0;
        // Adds one for each error that contains the text, however often the text occurs within it.
        for (const std::string& e : got.errors) n += e.find(needle) != std::string::npos;
        return n;
    };
    // The left click and the press that begins the drag both reach OnMouseDown with LeftButton in
    // arg1, which makes two; the right click adds the single RightButton.
    EXPECT_EQ(count_of("down LeftButton"), 2u);
    EXPECT_EQ(count_of("down RightButton"), 1u);
}

}  // namespace
}  // namespace quarnel_app::addon_harness
