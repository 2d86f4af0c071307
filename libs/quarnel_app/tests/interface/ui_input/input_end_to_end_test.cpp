// Interface input end to end on the headless driver: over the generated fixture installation (its
// stock interface in interface.MPQ) and the input addon kept beside this test (ui_input/FixtureInput:
// a push button and a check button, a single-line and a multi-line edit box, a slider whose value
// a status bar shows, a colour picker and a movable panel, every handler of them appending a line
// to a Lua log), loaded as the entry load builds the core and through the addon pass's file loader,
// and ticked and painted into the interface quad pass as the programs do.
//
// Scripted pointer, key and character input goes through the host's input entry points in stages:
// clicks on the buttons, typing into both edit boxes, a pointer selection copied and pasted, the
// slider's thumb dragged and its wheel stepped, the colour wheel and value bar dragged, and the
// panel dragged to a new place. Between inputs the test does what the game side's frame does
// around them: the layout with measuring, and the focused edit box's glyph advances measured and
// handed back. After each stage the handler log (with a few probes
// of the widgets' state) is compared with the stage's expected lines, and the window is pictured.
//
// Stages whose input paths are not built yet are listed in kPendingStages: their lines are printed,
// not compared, and a pending stage that matches is reported so that it comes off the list. The
// pictures are compared only once nothing is pending (a half-built screen is not a golden).
//
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_input/golden/* and commit them.
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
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
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "tests/fixtures/golden_png.hpp"

namespace quarnel_app::ui_input::end_to_end_test {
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
constexpr std::string_view kInputAddon = "FixtureInput";
constexpr float kTickSeconds = 0.05f;
constexpr int kTextureFrames = 4;

// The stages whose input paths are not built yet; their lines are printed, not compared.
constexpr std::array<std::string_view, 0> kPendingStages = {};

// Load errors of parts not built yet; each must still be seen while it is listed.
constexpr std::array<std::string_view, 0> kPendingLoadErrors = {};

// Faults seen in the pictures that keep them from being goldens; the pictures are compared only
// once this is empty (then take the goldens, look at them, and commit them).
constexpr std::array<std::string_view, 0> kPictureFaults = {};

bool load_error_pending(std::string_view error) {
    return std::ranges::any_of(kPendingLoadErrors,
                               [&](std::string_view e) { return error.find(e) != std::string_view::npos; });
}

bool stage_pending(std::string_view stage) { return std::ranges::find(kPendingStages, stage) != kPendingStages.end(); }

// The input scene's app, in a window of the test's size.
struct InputRun : ui_scene::DrawListRun {
    explicit InputRun(const fs::path& data) : DrawListRun(data, ui_scene::sized_scene_env(data, kW, kH)) {}
};

// Copies the input addon kept beside this test into the installation's AddOns folder.
bool install_input_addon(const fs::path& addons) {
    return ui_scene::install_addon(ui_scene::tests_dir("ui_input") / kInputAddon, addons, kInputAddon);
}

// ---- the scripted input ----------------------------------------------------------------------------

// Points of the layout file, in interface units (y upward from the bottom of the 768-unit screen).
using ui_scene::Point;
constexpr Point kButton{360, 666};       // FixtureInputButton: 300..420 x 654..678
constexpr Point kCheck{452, 666};        // FixtureInputCheck: 440..464 x 654..678
constexpr Point kLineStart{300.5f, 648}; // FixtureInputLine: 300..520 x 638..658, before its first letter
constexpr Point kLineEnd{515, 648};
constexpr Point kNotes{305, 594};        // FixtureInputNotes: 300..520 from 598 down, as high as its text
constexpr Point kNotesEnd{515, 578};     // right of the end of its second row
constexpr Point kThumb{350, 510};        // FixtureInputSlider: 300..520 x 502..518; at 20 its thumb is 340..360
constexpr Point kWheelRight{688, 614};   // FixtureInputColor's wheel: 560..688 x 550..678
constexpr Point kWheelTop{624, 678};
constexpr Point kValueMiddle{716, 614};  // its value bar: 704..728 x 550..678
constexpr Point kPanel{410, 723};        // FixtureInputPanel: 300..520 x 698..748

// The shared scripted input, and a line of the test's own in the handler log, where it happens.
struct Input : ui_scene::ScriptedInput {
    void note(std::string_view line) {
        const auto done = host().eval("table.insert(FixtureInput.log, [==[" + std::string(line) + "]==])");
        if (!done) ADD_FAILURE() << "note: " << done.error().message;
    }
};

// One stage: its input, then the probes whose answers join the log (each as "= expression: answers").
// The expected lines are the handler log, then the probes, then no script errors.
struct Stage {
    std::string_view name;
    std::function<void(Input&)> input;
    std::vector<std::string_view> probes;
    std::vector<std::string> expected;
};

std::vector<Stage> input_stages() {
    return {
        {"clicked",
         [](Input& in) {
             // A click, a second one within the double-click time and a third right after it.
             in.host().set_now(10.0);
             in.click(kButton);
             in.host().set_now(10.1);
             in.click(kButton);
             in.host().set_now(10.2);
             in.click(kButton);
             in.click(kCheck);
             in.tick();
         },
         {"FixtureInputCheck:GetChecked()"},
         {"FixtureInputButton:OnEnter true", "FixtureInputButton:OnClick LeftButton",
          "FixtureInputButton:OnDoubleClick LeftButton", "FixtureInputButton:OnClick LeftButton",
          "FixtureInputButton:OnLeave true", "FixtureInputCheck:OnClick LeftButton checked",
          "= FixtureInputCheck:GetChecked(): 1"}},
        {"typed",
         [](Input& in) {
             // Each key flushes the change the one before it made; the tick flushes the last.
             in.click(kLineStart);
             in.type("Hello");
             in.tick();
             in.key("ENTER");
             // Enter in a multi-line box breaks the line.
             in.click(kNotes);
             in.type("One");
             in.key("ENTER");
             in.type("Two");
             in.tick();
         },
         {"FixtureInputLine:GetText()", "FixtureInputNotes:GetText()", "FixtureInputNotes:GetNumLetters()"},
         {"FixtureInputLine:OnEditFocusGained", "FixtureInputLine:OnTextChanged H",
          "FixtureInputLine:OnTextChanged He", "FixtureInputLine:OnTextChanged Hel",
          "FixtureInputLine:OnTextChanged Hell", "FixtureInputLine:OnTextChanged Hello",
          "FixtureInputLine:OnEnterPressed Hello", "FixtureInputLine:OnEditFocusLost",
          "FixtureInputNotes:OnEditFocusGained", "FixtureInputNotes:OnTextChanged O",
          "FixtureInputNotes:OnTextChanged On", "FixtureInputNotes:OnTextChanged One",
          "FixtureInputNotes:OnTextChanged One|n", "FixtureInputNotes:OnTextChanged One|nT",
          "FixtureInputNotes:OnTextChanged One|nTw", "FixtureInputNotes:OnTextChanged One|nTwo",
          "= FixtureInputLine:GetText(): Hello", "= FixtureInputNotes:GetText(): One\nTwo",
          "= FixtureInputNotes:GetNumLetters(): 7"}},
        {"pasted",
         [](Input& in) {
             // A drag from before the first letter to past the last selects the whole line.
             in.move(kLineStart);
             in.button(kLineStart, true);
             in.move(kLineEnd);
             in.button(kLineEnd, false);
             const auto copied = in.host().editbox_copy();
             in.note("copied " + copied.value_or("(nothing)"));
             // Below the last row and right of its end: the caret goes to the end of the text.
             in.click(kNotesEnd);
             in.host().paste(copied.value_or(""));
             in.tick();
         },
         {"FixtureInputNotes:GetText()"},
         {"FixtureInputNotes:OnEditFocusLost", "FixtureInputLine:OnEditFocusGained", "copied Hello",
          "FixtureInputLine:OnEditFocusLost", "FixtureInputNotes:OnEditFocusGained",
          "FixtureInputNotes:OnTextChanged One|nTwoHello", "= FixtureInputNotes:GetText(): One\nTwoHello"}},
        {"dragged",
         [](Input& in) {
             // The thumb, held 10 units from its leading edge, dragged 100 units right: 140 of the
             // 200 units of travel, 70; one wheel step up, 80.
             in.move(kThumb);
             in.button(kThumb, true);
             in.move(Point{kThumb.x + 100, kThumb.y});
             in.button(Point{kThumb.x + 100, kThumb.y}, false);
             in.wheel(Point{kThumb.x + 100, kThumb.y}, 1.0f);
             // The wheel from its right edge (hue 180, full saturation) to its top (hue 270), then
             // the value bar halfway down.
             in.move(kWheelRight);
             in.button(kWheelRight, true);
             in.move(kWheelTop);
             in.button(kWheelTop, false);
             in.move(kValueMiddle);
             in.button(kValueMiddle, true);
             in.button(kValueMiddle, false);
             in.tick();
         },
         {"FixtureInputSlider:GetValue()", "FixtureInputBar:GetValue()"},
         {"FixtureInputSlider:OnValueChanged 70.00", "FixtureInputBar:OnValueChanged 70.00",
          "FixtureInputSlider:OnMouseWheel 1.00", "FixtureInputSlider:OnValueChanged 80.00",
          "FixtureInputBar:OnValueChanged 80.00", "FixtureInputColor:OnColorSelect 0.00 1.00 1.00",
          "FixtureInputColor:OnColorSelect 0.50 0.00 1.00", "FixtureInputColor:OnColorSelect 0.25 0.00 0.50",
          "= FixtureInputSlider:GetValue(): 80", "= FixtureInputBar:GetValue(): 80"}},
        {"moved",
         [](Input& in) {
             // Two units do not start the drag; the next motion does, and the panel follows the
             // pointer from there: 200 units right. Moving it marks it placed by the user.
             in.note(in.host().take_user_placed_change() ? "user-placed changed" : "user-placed unchanged");
             in.move(kPanel);
             in.button(kPanel, true);
             in.move(Point{kPanel.x + 2, kPanel.y});
             in.move(Point{kPanel.x + 40, kPanel.y - 10});
             in.move(Point{kPanel.x + 240, kPanel.y - 10});
             in.button(Point{kPanel.x + 240, kPanel.y - 10}, false);
             in.note(in.host().take_user_placed_change() ? "user-placed changed" : "user-placed unchanged");
             in.tick();
         },
         {"FixtureInputPanel:GetLeft(), FixtureInputPanel:GetTop()"},
         {"user-placed unchanged", "FixtureInputPanel:OnDragStart LeftButton", "FixtureInputPanel:OnDragStop",
          "FixtureInputPanel:OnReceiveDrag", "user-placed changed",
          "= FixtureInputPanel:GetLeft(), FixtureInputPanel:GetTop(): 500 748"}},
    };
}

// The handler log since the last take, one entry a line.
std::vector<std::string> take_handler_log(InputRun& run) {
    auto text = run.host().eval_string("FixtureInput_TakeLog()");
    if (!text) return {"(log unreadable: " + text.error().message + ")"};
    std::vector<std::string> lines;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return lines;
}

std::string probe_line(InputRun& run, std::string_view expression) {
    std::string line = "= " + std::string(expression) + ":";
    for (const auto& answer : run.eval(expression)) line += " " + answer;
    return line;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += "\n    " + line;
    return out;
}

class InputEndToEndScene : public quarnel_app::testing::golden::InstalledScene<InputEndToEndScene> {
protected:
    // Textures a stage shows for the first time (a check mark, a highlight) load over a few frames:
    // the picture is taken once they are in.
    std::optional<Picture> shoot(InputRun& run) {
        for (int frame = 0; frame < kTextureFrames; ++frame) run.app.update();
        auto shot = run.screenshot();
        if (!shot) {
            ADD_FAILURE() << "no capture";
            return std::nullopt;
        }
        EXPECT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kW, kH));
        return rgb_of(*shot);
    }

public:
    static constexpr const char* kFolder = "quarnel-ui-input";
};

TEST_F(InputEndToEndScene, InputAddonTakesClicksTypingPastesDragsAndAMove) {
    ASSERT_TRUE(install_input_addon(data_->parent_path() / "AddOns"));
    InputRun run(*data_);
    ASSERT_TRUE(run.has_host());
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    ASSERT_TRUE(run.source.chain) << "no patch chain over the installation";
    const auto* atlas = run.app.world().res<ui_text::engine::gpu::UiFontAtlas>();
    ASSERT_TRUE(atlas) << "no text engine: the installation's fonts did not load";
    const auto measurer = std::make_shared<ui_text::measurer::AtlasMeasurer>(atlas->engine, kUnitsToPixels);
    run.host().set_text_measurer(measurer);

    const ui_scene::TocReport load = ui_scene::load_with_addon(run.host(), run.source, kInputAddon);
    EXPECT_EQ(load.warnings, std::vector<std::string>{});
    EXPECT_EQ(load.missing, std::vector<std::string>{});
    for (const auto& error : load.errors) EXPECT_TRUE(load_error_pending(error)) << error;
    for (std::string_view pending_error : kPendingLoadErrors)
        EXPECT_TRUE(std::ranges::any_of(load.errors,
                                        [&](const std::string& e) { return e.find(pending_error) != std::string::npos; }))
            << "the load no longer reports \"" << pending_error << "\": take it off the pending list";
    // The world frame, UIParent, the status panel, GameTooltip and its bar, the 39 frames of the menu
    // and option stand-ins; the panel, the two buttons, the two edit boxes, the slider, the status
    // bar and the colour picker.
    EXPECT_EQ(load.frames, 52u);
    const std::pair<std::string_view, std::string_view> kinds[] = {
        {"FixtureInputButton", "Button"},   {"FixtureInputCheck", "CheckButton"}, {"FixtureInputLine", "EditBox"},
        {"FixtureInputNotes", "EditBox"},   {"FixtureInputSlider", "Slider"},     {"FixtureInputBar", "StatusBar"},
        {"FixtureInputColor", "ColorSelect"}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(run.host().widget_kind(name), std::optional<std::string>(kind)) << name;
    // Two frames after the load. The layout file's default values are set before its handlers,
    // so they fire nothing; a new edit box's first flush reports its (empty) text, and the
    // multi-line box reports it once more after it took the height of one line and its text
    // region was seated again.
    run.host().resolve();
    for (int frame = 0; frame < 2; ++frame) {
        run.host().tick(kTickSeconds);
        run.host().resolve();
    }
    EXPECT_EQ(take_handler_log(run),
              (std::vector<std::string>{"FixtureInputLine:OnTextChanged ", "FixtureInputNotes:OnTextChanged ",
                                        "FixtureInputNotes:OnTextChanged "}));
    EXPECT_EQ(run.host().take_errors(), std::vector<std::string>{});

    ASSERT_TRUE(run.settle()) << "the world around the camera did not finish loading";
    std::vector<std::pair<std::string, Picture>> pictures;
    if (auto loaded = shoot(run)) pictures.emplace_back("loaded", std::move(*loaded));

    Input in{{run, measurer, kTickSeconds}};
    std::vector<std::string> pending;
    for (const Stage& stage : input_stages()) {
        stage.input(in);
        std::vector<std::string> got = take_handler_log(run);
        for (std::string_view probe : stage.probes) got.push_back(probe_line(run, probe));
        const std::vector<std::string> errors = run.host().take_errors();
        for (const auto& error : errors) got.push_back("error: " + error);

        if (stage_pending(stage.name)) {
            if (got == stage.expected)
                ADD_FAILURE() << "the " << stage.name << " stage works now: take it off the pending list";
            pending.push_back(std::string(stage.name) + " (pending):" + joined(got));
        } else {
            EXPECT_EQ(got, stage.expected) << "stage " << stage.name << ":" << joined(got);
        }
        if (auto picture = shoot(run)) pictures.emplace_back(std::string(stage.name), std::move(*picture));
    }

    for (std::string_view error : kPendingLoadErrors) pending.push_back("load error: " + std::string(error));
    if (!pending.empty() || !kPictureFaults.empty()) {
        for (std::string_view fault : kPictureFaults) pending.emplace_back(fault);
        // Written for a look, not compared.
        const fs::path dir = fs::temp_directory_path();
        for (const auto& [name, picture] : pictures)
            quarnel_app::testing::golden::write_png(picture, dir / ("quarnel-input_" + name + "_640x360.png"));
        std::cout << "[ input ] pictures not compared (written to " << dir.string()
                  << "/quarnel-input_*.png): still pending:" << joined(pending) << "\n";
        return;
    }
    for (const auto& [name, picture] : pictures) match_golden(picture, "input_" + name + "_640x360.png", update_, ui_scene::golden_dir("ui_input"));
}

}  // namespace
}  // namespace quarnel_app::ui_input::end_to_end_test
