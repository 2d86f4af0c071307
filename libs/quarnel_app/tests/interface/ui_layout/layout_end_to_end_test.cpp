// The interface layout end to end on the headless driver: over the generated fixture installation
// (its stock interface in interface.MPQ) and the layout addon kept beside this test
// (ui_layout/FixtureLayout: a backdropped panel with font strings in the fixture fonts, a fading
// message frame, a scrolling message frame paged up, SimpleHTML notes with a header, an image and a
// link, and a scroll frame scrolled halfway down its child), loaded as the entry load builds the
// core and through the addon pass's file loader, with incremental layout checked against a full
// pass on every resolve (QUARNEL_LAYOUT_VERIFY=1, set before the host is built), and ticked and
// painted into the interface quad pass as the programs do. The window is pictured after the load and again after 12 s of
// fixed ticks, when the messages have faded.
//
// The addon's Lua file fills each widget in a step of its own and lists the steps that failed in
// FixtureLayout.failed. Steps whose widget methods are not built yet are listed in kPendingSteps
// below; the test then checks what does work, and compares the pictures only once nothing is
// pending (a half-built screen is not a golden).
//
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_layout/golden/* and commit them.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "tests/fixtures/golden_png.hpp"

namespace quarnel_app::ui_layout::end_to_end_test {
namespace {

namespace fs = std::filesystem;
namespace ui_scene = quarnel_app::testing::ui_scene;
using engine::Image;
using quarnel_app::testing::golden::match_golden;
using quarnel_app::testing::golden::Picture;
using quarnel_app::testing::golden::rgb_of;
using quarnel_ui::script::UiScript;

constexpr uint32_t kW = 640, kH = 360;
// The interface's screen is 768 units high; text is measured at this many window pixels per unit.
constexpr float kUnitsToPixels = float(kH) / 768.0f;
constexpr std::string_view kLayoutAddon = "FixtureLayout";
// 12 s of fixed ticks: the messages (4 s visible, 2 s fade) are gone.
constexpr int kTicks = 240;
constexpr float kTickSeconds = 0.05f;

// The addon's fill steps whose widget methods are not built yet. Empty once the text widgets and
// the scroll frame are complete; the pictures are compared only then.
constexpr std::array<std::string_view, 0> kPendingSteps = {};

// Faults seen in the pictures that keep them from being goldens; the pictures are compared only
// once this is empty (then take the goldens, look at them, and commit them).
constexpr std::array<std::string_view, 0> kPictureFaults = {};

bool step_pending(std::string_view step) { return std::ranges::find(kPendingSteps, step) != kPendingSteps.end(); }

quarnel_app::testing::golden::EnvVars layout_env(const fs::path& data) {
    auto vars = ui_scene::sized_scene_env(data, kW, kH);
    // Read once, when the host is built: every resolve checks the incremental pass against a full one.
    vars.emplace_back("QUARNEL_LAYOUT_VERIFY", "1");
    return vars;
}

// The layout scene's app, with its layout checks on.
struct LayoutRun : ui_scene::DrawListRun {
    explicit LayoutRun(const fs::path& data) : DrawListRun(data, layout_env(data)) {}
};

// Copies the layout addon kept beside this test into the installation's AddOns folder.
bool install_layout_addon(const fs::path& addons) {
    return ui_scene::install_addon(ui_scene::tests_dir("ui_layout") / kLayoutAddon, addons, kLayoutAddon);
}

// The fill steps that failed, as "step: error" lines.
std::vector<std::string> failed_steps(LayoutRun& run) {
    const auto count = run.eval("#FixtureLayout.failed");
    std::vector<std::string> failed;
    if (count.size() != 1) return {"(FixtureLayout.failed unreadable)"};
    const int n = std::stoi(count[0]);
    for (int i = 1; i <= n; ++i) {
        const auto line = run.eval("FixtureLayout.failed[" + std::to_string(i) + "]");
        failed.push_back(line.empty() ? std::string() : line[0]);
    }
    return failed;
}

class LayoutEndToEndScene : public quarnel_app::testing::golden::InstalledScene<LayoutEndToEndScene> {
protected:
    std::optional<Picture> shoot(LayoutRun& run) {
        auto shot = run.screenshot();
        if (!shot) {
            ADD_FAILURE() << "no capture";
            return std::nullopt;
        }
        EXPECT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kW, kH));
        return rgb_of(*shot);
    }

public:
    static constexpr const char* kFolder = "quarnel-ui-layout";
};

TEST_F(LayoutEndToEndScene, LayoutAddonLaysOutItsWidgetsAndItsMessagesFade) {
    ASSERT_TRUE(install_layout_addon(data_->parent_path() / "AddOns"));
    LayoutRun run(*data_);
    ASSERT_TRUE(run.has_host());
    // The switch is read once per process: a test run before this one in the same process may
    // have read it unset.
    if (!quarnel_ui::script::layout_pass::layout_verify_enabled())
        std::cout << "[ layout ] layout verification was read off earlier in this process\n";
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    ASSERT_TRUE(run.source.chain) << "no patch chain over the installation";
    const auto* atlas = run.app.world().res<ui_text::engine::gpu::UiFontAtlas>();
    ASSERT_TRUE(atlas) << "no text engine: the installation's fonts did not load";
    run.host().set_text_measurer(std::make_shared<ui_text::measurer::AtlasMeasurer>(atlas->engine, kUnitsToPixels));

    const ui_scene::TocReport load = ui_scene::load_with_addon(run.host(), run.source, kLayoutAddon);
    EXPECT_EQ(load.warnings, std::vector<std::string>{});
    EXPECT_EQ(load.missing, std::vector<std::string>{});
    EXPECT_EQ(load.errors, std::vector<std::string>{});
    // The world frame, UIParent, the status panel, GameTooltip and its bar, the 39 frames of the menu
    // and option stand-ins; the layout panel, the two message frames, the notes, the scroll frame and
    // its child.
    EXPECT_EQ(load.frames, 50u);
    EXPECT_EQ(run.host().widget_kind("FixtureLayoutMessages"), std::optional<std::string>("MessageFrame"));
    EXPECT_EQ(run.host().widget_kind("FixtureLayoutLog"), std::optional<std::string>("ScrollingMessageFrame"));
    EXPECT_EQ(run.host().widget_kind("FixtureLayoutNotes"), std::optional<std::string>("SimpleHTML"));
    EXPECT_EQ(run.host().widget_kind("FixtureLayoutScroll"), std::optional<std::string>("ScrollFrame"));

    // Every step either worked or is one still pending; a pending step that works is no longer pending.
    const std::vector<std::string> failed = failed_steps(run);
    std::vector<std::string> still_pending;
    for (const auto& line : failed) {
        const std::string step = line.substr(0, line.find(':'));
        EXPECT_TRUE(step_pending(step)) << line;
        still_pending.push_back(step);
    }
    for (std::string_view step : kPendingSteps)
        EXPECT_TRUE(std::ranges::find(still_pending, step) != still_pending.end())
            << "the " << step << " step works now: take it off the pending list";
    const bool complete = failed.empty();

    // The layout: sizes from the file, anchors chained from the panel.
    run.host().resolve_and_measure();
    EXPECT_EQ(run.eval("FixtureLayoutPanel:GetWidth(), FixtureLayoutPanel:GetHeight()"),
              (std::vector<std::string>{"300", "120"}));
    EXPECT_EQ(run.eval("FixtureLayoutPanel:GetLeft(), FixtureLayoutPanel:GetTop()"),
              (std::vector<std::string>{"260", "748"}));
    EXPECT_EQ(run.eval("FixtureLayoutMessages:GetLeft(), FixtureLayoutMessages:GetTop()"),
              (std::vector<std::string>{"260", "618"}));
    EXPECT_EQ(run.eval("FixtureLayoutLog:GetLeft(), FixtureLayoutLog:GetTop()"), (std::vector<std::string>{"260", "528"}));
    EXPECT_EQ(run.eval("FixtureLayoutNotes:GetLeft(), FixtureLayoutNotes:GetTop()"),
              (std::vector<std::string>{"580", "748"}));
    EXPECT_EQ(run.eval("FixtureLayoutScroll:GetWidth(), FixtureLayoutScroll:GetHeight()"),
              (std::vector<std::string>{"200", "100"}));
    EXPECT_EQ(run.eval("tostring(FixtureLayoutPanelTitle:GetWidth() > 0)"), std::vector<std::string>{"true"}) << "measured";
    if (!step_pending("log")) {
        EXPECT_EQ(run.eval("FixtureLayoutLog:GetNumMessages(), tostring(FixtureLayoutLog:AtBottom())"),
                  (std::vector<std::string>{"12", "false"}))
            << "paged up";
    }
    if (!step_pending("scroll")) {
        EXPECT_EQ(run.eval("FixtureLayoutScroll:GetVerticalScrollRange()"), std::vector<std::string>{"100"});
        EXPECT_EQ(run.eval("FixtureLayoutScroll:GetVerticalScroll()"), std::vector<std::string>{"50"});
    }
    if (!step_pending("notes")) {
        // The header, the image and the paragraph with its link: at least three regions.
        EXPECT_EQ(run.eval("tostring(#{FixtureLayoutNotes:GetRegions()} >= 3)"), std::vector<std::string>{"true"});
    }
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});

    ASSERT_TRUE(run.settle()) << "the world around the camera did not finish loading";
    const auto loaded = shoot(run);
    if (!loaded) return;

    for (int i = 0; i < kTicks; ++i) run.host().tick(kTickSeconds);
    run.host().resolve_and_measure();
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});
    // Paged up, the log does not fade (and its fading is off).
    if (!step_pending("log")) {
        EXPECT_EQ(run.eval("FixtureLayoutLog:GetNumMessages(), tostring(FixtureLayoutLog:AtBottom())"),
                  (std::vector<std::string>{"12", "false"}));
    }
    const auto faded = shoot(run);
    if (!faded) return;

    if (!complete || !kPictureFaults.empty()) {
        std::string pending;
        for (std::string_view fault : kPictureFaults) pending += "\n  " + std::string(fault);
        for (const auto& line : failed) pending += "\n  " + line;
        // Written for a look, not compared.
        const fs::path dir = fs::temp_directory_path();
        quarnel_app::testing::golden::write_png(*loaded, dir / "quarnel-layout_loaded_640x360.png");
        quarnel_app::testing::golden::write_png(*faded, dir / "quarnel-layout_faded_640x360.png");
        std::cout << "[ layout ] pictures not compared (written to " << dir.string()
                  << "/quarnel-layout_*.png): still pending:" << pending << "\n";
        return;
    }
    match_golden(*loaded, "layout_loaded_640x360.png", update_, ui_scene::golden_dir("ui_layout"));
    match_golden(*faded, "layout_faded_640x360.png", update_, ui_scene::golden_dir("ui_layout"));
    EXPECT_GT(quarnel_app::testing::golden::distance(*loaded, *faded, 4).first, 0.0) << "the messages faded";
}

}  // namespace
}  // namespace quarnel_app::ui_layout::end_to_end_test
