// The script host's runtime end to end on the headless driver: over the generated fixture
// installation with its interface fonts, the viewer's world with the interface quad pass and the
// text engine (which also measures the interface's text), and one interface host that runs
// chat_window.lua: a chat window (a scrolling history, a focused input line, a measured title) and a
// notice frame. "/fixture hello" is typed into the focused input through the host's input
// operations and run as a slash command, whose handler answers in the history; ticks fade the
// notice out. The window is pictured before and after; nothing is left in any of the host's
// outgoing queues.
//
// To take new pictures as the golden ones, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look
// at libs/quarnel_app/tests/ui_runtime/golden/*.png and commit them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "tests/fixtures/golden_png.hpp"

namespace quarnel_app::ui_runtime::chat_test {
namespace {

namespace fs = std::filesystem;
namespace ui_scene = quarnel_app::testing::ui_scene;
using engine::Image;
using quarnel_app::testing::golden::Picture;
using quarnel_app::testing::golden::match_golden;
using quarnel_app::testing::golden::rgb_of;

constexpr uint32_t kW = 640, kH = 360;
// The interface's screen is 768 units high; text is laid out and drawn at this many window pixels
// per unit.
constexpr float kUnitsToPixels = float(kH) / 768.0f;

class ChatRun {
public:
    // The viewer's deterministic settings, in a window large enough for chat-sized text.
    explicit ChatRun(const fs::path& data) : env_(ui_scene::sized_scene_env(data, kW, kH)) {
        ui_scene::boot_ui_app(app);
        if (ui_scene::install_fresh_host(app, {ui_scene::world_chain(app), data.parent_path() / "AddOns"}))
            ui_scene::add_script_painting(app);
    }

    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }
    bool has_host() { return ui_script::installed_vm(app.world()) != nullptr; }
    quarnel_ui::script::UiScript& host() { return *ui_script::installed_vm(app.world()); }
    const ui_text::engine::gpu::UiFontAtlas* atlas() { return app.world().res<ui_text::engine::gpu::UiFontAtlas>(); }

    bool settle() { return quarnel_app::testing::golden::settle_world(app); }

    std::vector<std::string> eval(std::string_view expression) { return ui_scene::eval_texts(host(), expression); }

    engine::env::ScopedEnv env_;
    quarnel_app::testing::golden::ParkedReset parked_;
    engine::App app;
};

class ChatWindowScene : public quarnel_app::testing::golden::InstalledScene<ChatWindowScene> {
public:
    static constexpr const char* kFolder = "quarnel-ui-runtime";

protected:
    std::optional<Picture> shoot(ChatRun& run) {
        return quarnel_app::testing::golden::shoot_primary(run.app, kW, kH);
    }
};

// The state of the frame of that global name, when it is of that kind.
template <class State>
State* state_of(quarnel_ui::script::model::Model& model, std::string_view name) {
    const auto found = model.arena.names.find(name);
    if (found == model.arena.names.end()) return nullptr;
    quarnel_ui::widget::Frame* frame = model.arena.frame_mut(found->second);
    return frame ? std::get_if<State>(&frame->state) : nullptr;
}

// Until the font strings' text methods arrive, the title's text, height and colour are written as
// SetText, SetTextHeight and SetTextColor would store them, and its measurement is due.
void give_title_text(quarnel_ui::script::UiScript& host) {
    auto model = host.model_mut();
    const auto id = model->region_names.find("ChatWindowTitle");
    ASSERT_NE(id, model->region_names.end());
    const auto region = model->regions_by_id.get(id->second);
    ASSERT_TRUE(region);
    auto& data = model->region_data[*region];
    data.text = "General";
    data.text_height = 26;
    data.text_color = {1, 0.82f, 0, 1};
    model->touch_measure(*region);
}

// Until the message widgets' methods arrive, the lines the script asked for are placed by the
// host's chat feed, as AddMessage would place them.
void place_pending_lines(ChatRun& run) {
    const auto count = run.host().eval_integer("table.getn(ChatWindowPending)");
    ASSERT_TRUE(count) << count.error().message;
    for (int64_t i = 1; i <= *count; ++i) {
        const std::string entry = "ChatWindowPending[" + std::to_string(i) + "]";
        const auto line = run.eval(entry + ".frame, " + entry + ".text, " + entry + ".r, " + entry + ".g, " + entry + ".b");
        ASSERT_EQ(line.size(), 5u) << line.front();
        EXPECT_TRUE(run.host().add_chat_message(line[0], line[1], std::stof(line[2]), std::stof(line[3]), std::stof(line[4])))
            << line[1];
    }
    ASSERT_TRUE(run.host().run("ChatWindowPending = {}"));
}

// Every outgoing queue of the host is empty (the selective takes first, the rest of the call
// queue last).
void expect_every_take_empty(quarnel_ui::script::UiScript& host) {
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});
    EXPECT_EQ(host.take_warnings(), std::vector<std::string>{});
    EXPECT_EQ(host.take_chat_input(), std::vector<std::string>{});
    EXPECT_TRUE(host.take_load_log_writes().empty());
    EXPECT_TRUE(host.take_selection_requests().empty());
    EXPECT_TRUE(host.take_target_by_name_requests().empty());
    EXPECT_TRUE(host.take_target_nearest_requests().empty());
    EXPECT_FALSE(host.take_target_clear());
    EXPECT_TRUE(host.take_spell_target_unit().empty());
    EXPECT_FALSE(host.take_stop_targeting());
    EXPECT_FALSE(host.take_spell_stop());
    EXPECT_TRUE(host.take_spell_casts().empty());
    EXPECT_TRUE(host.take_pet_spell_casts().empty());
    EXPECT_TRUE(host.take_shapeshift_casts().empty());
    EXPECT_TRUE(host.take_action_uses().empty());
    EXPECT_TRUE(host.take_container_uses().empty());
    EXPECT_TRUE(host.take_inventory_uses().empty());
    EXPECT_TRUE(host.take_pet_actions().empty());
    EXPECT_TRUE(host.take_pet_orders().empty());
    EXPECT_TRUE(host.take_script_calls().empty());
    EXPECT_FALSE(host.take_user_placed_change());
    EXPECT_TRUE(host.take_tapped_events().empty());
}

TEST_F(ChatWindowScene, TypedSlashCommandAnswersInTheHistoryAndTheNoticeFadesOut) {
    ChatRun run(*data_);
    ASSERT_TRUE(run.has_host());
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    // The text engine started over the installation's interface fonts; it measures for the host.
    ASSERT_TRUE(run.atlas()) << "no text engine: the installation's fonts did not load";
    run.host().set_text_measurer(std::make_shared<ui_text::measurer::AtlasMeasurer>(run.atlas()->engine, kUnitsToPixels));

    const std::string script = ui_scene::read_text(ui_scene::tests_dir("ui_runtime") / "chat_window.lua");
    ASSERT_FALSE(script.empty());
    auto ran = run.host().run(script);
    ASSERT_TRUE(ran) << ran.error().message;
    if (run.eval("tostring(ChatWindowTitle.SetText == nil)") == std::vector<std::string>{"true"}) give_title_text(run.host());
    place_pending_lines(run);
    EXPECT_EQ(run.host().widget_kind("ChatWindowHistory"), std::optional<std::string>("ScrollingMessageFrame"));
    EXPECT_EQ(run.host().widget_kind("NoticeFrame"), std::optional<std::string>("MessageFrame"));
    if (run.eval("tostring(NoticeFrame.AddMessage == nil)") == std::vector<std::string>{"true"}) {
        // Until the message widgets' methods arrive: the history keeps its lines, and the notice
        // stays two seconds and fades over one, as SetFading, SetTimeVisible, SetFadeDuration and
        // AddMessage would store them.
        auto model = run.host().model_mut();
        auto* history = state_of<quarnel_ui::widget::kinds::ScrollingMessageState>(*model, "ChatWindowHistory");
        auto* notice = state_of<quarnel_ui::widget::kinds::MessageFrameState>(*model, "NoticeFrame");
        ASSERT_TRUE(history && notice);
        history->fading = false;
        notice->time_visible = 2;
        notice->fade_duration = 1;
        notice->add("The realm restarts in five minutes.", 1, 0.3f, 0.3f, 1);
    }

    // Typed into the focused input, one character at a time.
    ASSERT_TRUE(run.host().focus_editbox("ChatWindowInput"));
    EXPECT_EQ(run.host().focused_editbox_name(), std::optional<std::string>("ChatWindowInput"));
    for (const char c : std::string_view("/fixture hello"))
        EXPECT_TRUE(run.host().char_input(std::string_view(&c, 1))) << c;
    std::string typed;
    {
        auto model = run.host().model_mut();
        const auto* input = state_of<quarnel_ui::widget::kinds::EditBoxState>(*model, "ChatWindowInput");
        ASSERT_TRUE(input);
        typed = input->text;
        EXPECT_EQ(input->caret, typed.size());
    }
    EXPECT_EQ(typed, "/fixture hello");
    run.host().tick(0.05f);
    run.host().resolve_and_measure();
    // The title is anchored by one corner: its size is the text engine's measurement.
    const auto title = run.eval("ChatWindowTitle:GetWidth(), ChatWindowTitle:GetHeight()");
    ASSERT_EQ(title.size(), 2u) << title.front();
    EXPECT_GT(std::stof(title[0]), 0.0f) << "the title was measured";
    EXPECT_GT(std::stof(title[1]), 0.0f);
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});

    ASSERT_TRUE(run.settle()) << "the world around the camera did not finish loading";
    const auto before = shoot(run);
    if (!before) return;
    match_golden(*before, "chat_window_typed_640x360.png", update_, ui_scene::golden_dir("ui_runtime"));

    // The input's text runs as a slash command; the box is emptied as a chat line's send would.
    ASSERT_EQ(typed.front(), '/');
    const size_t space = typed.find(' ');
    EXPECT_TRUE(run.host().has_slash_command(typed.substr(1, space - 1)));
    EXPECT_TRUE(run.host().run_slash_command(typed.substr(1, space - 1), typed.substr(space + 1)));
    place_pending_lines(run);
    ASSERT_TRUE(run.host().run("ChatWindowInput:SetText('')"));
    {
        auto model = run.host().model_mut();
        const auto* input = state_of<quarnel_ui::widget::kinds::EditBoxState>(*model, "ChatWindowInput");
        ASSERT_TRUE(input);
        EXPECT_EQ(input->text, "");
        const auto* history = state_of<quarnel_ui::widget::kinds::ScrollingMessageState>(*model, "ChatWindowHistory");
        ASSERT_TRUE(history);
        ASSERT_EQ(history->lines.size(), 3u);
        EXPECT_EQ(history->lines.back().text, "Fixture heard: hello");
    }

    // Ticks of 50 ms: visible for two seconds, then fading over one, then gone.
    float faded_after = -1;
    for (int frame = 1; frame <= 80 && faded_after < 0; ++frame) {
        run.host().tick(0.05f);
        auto model = run.host().model_mut();
        const auto* notice = state_of<quarnel_ui::widget::kinds::MessageFrameState>(*model, "NoticeFrame");
        ASSERT_TRUE(notice);
        if (frame == 50) {
            ASSERT_EQ(notice->lines.size(), 1u) << "half way through the fade";
            EXPECT_GT(notice->lines.front().alpha, 0.0f);
            EXPECT_LT(notice->lines.front().alpha, 1.0f);
        }
        if (notice->lines.empty()) faded_after = float(frame) * 0.05f;
    }
    EXPECT_GE(faded_after, 2.95f) << "the notice faded out too soon";
    EXPECT_LE(faded_after, 3.05f) << "the notice did not fade out";
    {
        auto model = run.host().model_mut();
        const auto* history = state_of<quarnel_ui::widget::kinds::ScrollingMessageState>(*model, "ChatWindowHistory");
        ASSERT_TRUE(history);
        for (const auto& line : history->lines) EXPECT_EQ(line.alpha, 1.0f) << "a history without fading keeps " << line.text;
    }
    run.host().resolve_and_measure();

    const auto after = shoot(run);
    if (!after) return;
    match_golden(*after, "chat_window_faded_640x360.png", update_, ui_scene::golden_dir("ui_runtime"));
    EXPECT_GT(quarnel_app::testing::golden::distance(*before, *after, 4).first, 1.0) << "the picture changed";

    expect_every_take_empty(run.host());
}

}  // namespace
}  // namespace quarnel_app::ui_runtime::chat_test
