// The interface quad pass's diagnostic switches and their tests of the environment, the frame's diff
// line and the three-a-second limiter of the pan lines.
#include "quarnel_app/render2d/ui_pass/diagnostics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"

namespace quarnel_app::ui_pass {
namespace {

// Checks the switches read from the environment, the line describing a frame's change, the limiter
// of pan lines and the text of such a line. None of it needs an app: quads are built by hand and
// the limiter is given its time as an argument, so nothing sleeps. Expected lines are compared
// whole, so a change in wording, number format or order of checks shows up here. The environment
// belongs to the whole process, which is why rows set it through a scoped object.
TEST(UiPassSwitches, EachSwitchUsesItsOwnTest) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        UiPassSwitches want;
    };
    // Two rules apply. The diff, freeze and one-texture switches turn on when the variable exists,
    // even if it is empty, "0" or "false". The probe and cost switches need exactly "1", so
    // "true", "2" or a leading space leaves them off.
    const Case cases[] = {
        {{}, {}},
        {{{"QUARNEL_UI_DIFF", ""}}, {.diff = true}},
        {{{"QUARNEL_UI_DIFF", "0"}}, {.diff = true}},
        {{{"QUARNEL_UI_DIFF", "\xff"}}, {.diff = true}},  // present, though not text
        {{{"QUARNEL_UI_PROBE", "1"}}, {.probe = true}},
        {{{"QUARNEL_UI_PROBE", "true"}}, {}},
        {{{"QUARNEL_UI_PROBE", "yes"}}, {}},
        {{{"QUARNEL_UI_PROBE", "2"}}, {}},
        {{{"QUARNEL_UI_PROBE", " 1"}}, {}},
        {{{"QUARNEL_FREEZE_UI_MESH", ""}}, {.freeze_mesh = true}},
        {{{"QUARNEL_FREEZE_UI_MESH", "\xff"}}, {.freeze_mesh = true}},
        {{{"QUARNEL_PROBE_UI_ONE_TEX", "false"}}, {.one_texture = true}},
        {{{"QUARNEL_PROBE_UI_ONE_TEX", "\xff"}}, {.one_texture = true}},
        {{{"QUARNEL_UI_COST", "1"}}, {.cost = true}},
        {{{"QUARNEL_UI_COST", "yes"}}, {}},
        {{{"QUARNEL_UI_DIFF", "x"}, {"QUARNEL_UI_PROBE", "1"}, {"QUARNEL_FREEZE_UI_MESH", "x"}, {"QUARNEL_PROBE_UI_ONE_TEX", "x"},
          {"QUARNEL_UI_COST", "1"}},
         {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that one row's variables are gone before the next row is
        // read.
        engine::env::ScopedEnv env(c.env);
        EXPECT_EQ(ui_pass_switches(), c.want) << (c.env.empty() ? "(none)" : c.env[0].first + "=" + c.env[0].second);
    }
}

TEST(UiPassDiagnostics, FrameDiffLineNamesTheFirstChange) {
    engine::Assets<engine::Image> images;
    // Reserving an id and giving its handle a path is enough for the path to be printed; no image
    // is ever stored.
    const engine::UntypedAssetId at = images.provider()->reserve();
    const engine::Handle<engine::Image> loaded(images.provider()->strong(at, "Interface\\Buttons\\Tab.blp"),
                                               engine::AssetId<engine::Image>::from_untyped(at));
    UiQuad a;
    a.rect = {0, 0, 10, 10};
    UiQuad b = a;
    // The fractional edge sits beside whole ones, which must still print with ".0".
    b.rect = {1, 2, 11.5f, 12};
    struct Case {
        const char* name;
        std::function<void(UiQuads&)> change;
        std::string want;
    };
    const Case cases[] = {
        {"base dirty outranks the overlay", [&](UiQuads& q) {
             // The extra quad would by itself give a count line, so the expected text shows that
             // the base lane is looked at first.
             q.base_dirty = true;
             q.overlay.push_back(b);
         }, "[ui-diff] BASE lane dirty"},
        {"moved quad", [&](UiQuads& q) { q.overlay[1] = b; },
         "[ui-diff] overlay 1/2 differs: tex=None rect UiRect { min_x: 0.0, min_y: 0.0, max_x: 10.0, max_y: 10.0 } -> "
         "UiRect { min_x: 1.0, min_y: 2.0, max_x: 11.5, max_y: 12.0 } uv_changed=false color_changed=false"},
        {"texture coordinates, colour and a texture with a path", [&](UiQuads& q) {
             // The previous frame has no texture here, so the printed path must come from the
             // current one. The rectangle is printed although it did not move, and the path's
             // backslashes come out doubled.
             q.overlay[0].uvs[3].y = 0.5f;
             q.overlay[0].color.a = NAN;
             q.overlay[0].texture = loaded;
         }, "[ui-diff] overlay 0/2 differs: tex=Some(\"Interface\\\\Buttons\\\\Tab.blp\") rect UiRect { min_x: 0.0, min_y: 0.0, "
            "max_x: 10.0, max_y: 10.0 } -> UiRect { min_x: 0.0, min_y: 0.0, max_x: 10.0, max_y: 10.0 } uv_changed=true color_changed=true"},
        {"longer", [&](UiQuads& q) { q.overlay.push_back(a); }, "[ui-diff] overlay COUNT changed: 2 -> 3"},
        {"shorter", [&](UiQuads& q) { q.overlay.pop_back(); }, "[ui-diff] overlay COUNT changed: 2 -> 1"},
    };
    for (const Case& c : cases) {
        UiQuads q;
        q.overlay = {a, a};
        // The previous frame is copied before the row's change, which is then the only difference.
        q.prev_overlay = q.overlay;
        c.change(q);
        EXPECT_EQ(frame_diff_line(q), c.want) << c.name;
    }
}

TEST(UiPassDiagnostics, PanLimiterLetsThreeLinesThroughEachSecond) {
    using std::chrono::milliseconds;
    // A start on a whole second puts the borders between seconds at multiples of 1000 ms.
    const PanLimiter::Clock::time_point t0{std::chrono::hours(5)};
    struct Check {
        int ms;  // since the first check
        bool admitted;
    };
    // Seconds are fixed slots and do not restart after a gap: the lines at 4200, 4300 and 4400 use
    // up second 4, yet 5000 is admitted only 800 ms after the first of them.
    const Check checks[] = {
        {0, true},     {10, true},    {20, true},    {30, false},   {999, false},  // second 0
        {1000, true},  {1500, true},  {1999, true},  {1999, false},               // second 1
        {4200, true},                                                             // a gap of seconds
        {4300, true},  {4400, true},  {4500, false}, {5000, true},
    };
    // One limiter serves all rows, so their order matters and times must not go back.
    PanLimiter limiter;
    for (const Check& c : checks) EXPECT_EQ(limiter.admit(t0 + milliseconds(c.ms)), c.admitted) << c.ms;
}

TEST(UiPassDiagnostics, PanLineCountsQuadsByFourVertices) {
    // The third argument is a vertex count: 12 vertices make the 3 quads in the text.
    EXPECT_EQ(pan_line(3, "key", 12, engine::AssetId<engine::Image>{7, 2}),
              "[ui-pan] slot 3 rewrite: key (quads=3, key.tex=AssetId { index: 7, generation: 2 })");
}

}  // namespace
}  // namespace quarnel_app::ui_pass
