// The frame object model end to end on the headless driver: over the generated fixture
// installation, the viewer's world with the interface quad pass and the text engine, and one
// interface host that runs movable_panel.lua (a movable top-level panel with a backdrop, textures,
// a caption and two child buttons), installed, ticked and painted as the programs do; the window
// must match its golden picture. A press on the panel's title strip, two pointer motions and the
// release, through the host's pointer entry points, move the panel (a second golden picture), and the panel's
// OnShow, OnHide and OnEvent log is exactly what the script and the fired event call for.
//
// To take new pictures as the golden ones, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look
// at libs/quarnel_app/tests/ui_script/golden/movable_panel_*.png and commit them.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "tests/fixtures/golden_png.hpp"

namespace quarnel_app::ui_script::panel_test {
namespace {

namespace fs = std::filesystem;
namespace ui_scene = quarnel_app::testing::ui_scene;
using engine::Image;
using quarnel_app::testing::golden::Picture;
using quarnel_app::testing::golden::rgb_of;
using quarnel_app::testing::golden::match_golden;

constexpr uint32_t kW = 320, kH = 180;

// One booted app with the installed interface host ticked and painted into its quad pass; frames
// are stepped by the test.
class PanelRun {
public:
    explicit PanelRun(const fs::path& data) : env_(quarnel_app::testing::golden::viewer_scene_env(data, true)) {
        ui_scene::boot_ui_app(app);
        // The render probes answer from the installation's archives, as the program's would.
        if (ui_scene::install_fresh_host(app, {ui_scene::world_chain(app), data.parent_path() / "AddOns"}))
            ui_scene::add_script_painting(app);
    }

    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }
    bool has_host() { return installed_vm(app.world()) != nullptr; }
    quarnel_ui::script::UiScript& host() { return *installed_vm(app.world()); }

    bool settle() { return quarnel_app::testing::golden::settle_world(app); }

    // The results of an expression as texts, or the error's text as the one result.
    std::vector<std::string> eval(std::string_view expression) { return ui_scene::eval_texts(host(), expression); }

    engine::env::ScopedEnv env_;
    quarnel_app::testing::golden::ParkedReset parked_;
    engine::App app;
};

class MovablePanelScene : public quarnel_app::testing::golden::InstalledScene<MovablePanelScene> {
public:
    static constexpr const char* kFolder = "quarnel-ui-objects";

protected:
    std::optional<Picture> shoot(PanelRun& run) {
        return quarnel_app::testing::golden::shoot_primary(run.app, kW, kH);
    }
};

// Until the text widgets' methods arrive, the caption's text and height are written as SetText and
// SetTextHeight would store them.
void give_caption_text(quarnel_ui::script::UiScript& host, const std::string& text, float height) {
    auto model = host.model_mut();
    const auto id = model->region_names.find("MovablePanelCaption");
    if (id == model->region_names.end()) return;
    if (const auto region = model->regions_by_id.get(id->second)) {
        model->region_data[*region].text = text;
        model->region_data[*region].text_height = height;
    }
}

TEST_F(MovablePanelScene, AScriptedPanelIsPaintedDraggedByItsTitleAndLogsItsHandlers) {
    PanelRun run(*data_);
    ASSERT_TRUE(run.has_host());
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }

    const std::string script = ui_scene::read_text(ui_scene::tests_dir("ui_script") / "movable_panel.lua");
    ASSERT_FALSE(script.empty());
    auto ran = run.host().run(script);
    ASSERT_TRUE(ran) << ran.error().message;
    if (run.eval("tostring(MovablePanelCaption.SetText == nil)") == std::vector<std::string>{"true"})
        give_caption_text(run.host(), "Drag me by the strip", 40);
    {
        quarnel_ui::script::host::LuaEntry entry(run.host().lua());
        quarnel_ui::script::tick::fire_event_into(run.host().lua(), "ADDON_LOADED", {quarnel_ui::script::types::ScriptValue("MovablePanel")});
    }
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});
    // The render probes answer from the installation: an art file it holds exists, one it lacks
    // does not.
    ASSERT_TRUE(run.host().run("ProbeFrame = CreateFrame('Frame') ProbeFrame:Hide()"));
    EXPECT_EQ(run.eval("tostring(ProbeFrame:CreateTexture():SetTexture("
                       "'Interface\\\\Glues\\\\Common\\\\Glue-RightArrow-Button-Up')) .. ',' .. "
                       "tostring(ProbeFrame:CreateTexture():SetTexture('Interface\\\\Nowhere\\\\Missing'))"),
              (std::vector<std::string>{"1,nil"}));

    ASSERT_TRUE(run.settle()) << "the world around the camera did not finish loading";
    const auto before = shoot(run);
    if (!before) return;
    match_golden(*before, "movable_panel_320x180.png", update_, ui_scene::golden_dir("ui_script"));
    EXPECT_EQ(run.eval("MovablePanel:GetLeft(), MovablePanel:GetTop()"), (std::vector<std::string>{"160", "648"}));

    // Press on the title strip, two motions, release: the panel follows the pointer by (+120, -60).
    quarnel_ui::script::UiScript& host = run.host();
    host.mouse_move(400, 620);
    host.mouse_button(400, 620, "LeftButton", true);
    EXPECT_TRUE(host.model_mut()->move_drag) << "the press on the title strip starts a move";
    host.mouse_move(460, 590);
    run.app.update();
    host.mouse_move(520, 560);
    host.mouse_button(520, 560, "LeftButton", false);
    EXPECT_FALSE(host.model_mut()->move_drag) << "the release ends a move by the title";
    host.mouse_move(600, 500);
    EXPECT_EQ(run.eval("MovablePanel:GetLeft(), MovablePanel:GetTop(), MovablePanel:IsUserPlaced()"),
              (std::vector<std::string>{"280", "588", "1"}));
    EXPECT_EQ(run.eval("MovablePanelButton1:GetLeft(), MovablePanelButton1:GetBottom()"),
              (std::vector<std::string>{"330", "178"}))
        << "the children move with the panel";
    EXPECT_TRUE(run.host().take_user_placed_change());

    const auto after = shoot(run);
    if (!after) return;
    match_golden(*after, "movable_panel_moved_320x180.png", update_, ui_scene::golden_dir("ui_script"));
    EXPECT_GT(quarnel_app::testing::golden::distance(*before, *after, 4).first, 1.0) << "the panel moved in the picture";

    EXPECT_EQ(run.eval("table.concat(PanelLog, '\\n')"),
              std::vector<std::string>{"OnHide MovablePanel\n"
                                       "OnHide MovablePanelButton1\n"
                                       "OnHide MovablePanelButton2\n"
                                       "OnShow MovablePanel\n"
                                       "OnShow MovablePanelButton1\n"
                                       "OnShow MovablePanelButton2\n"
                                       "OnEvent MovablePanel ADDON_LOADED MovablePanel\n"
                                       "OnEvent MovablePanelButton2 ADDON_LOADED MovablePanel"});
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_script::panel_test
