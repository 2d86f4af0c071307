// The script bridge end to end on the headless driver, over the generated fixture installation: the
// booted app with the interface plug-in logs both boot sentinels of the installation's interface
// (the global strings and the emote tokens); then an interpreter made by the game side holds the
// small interface kept beside this test (ui_bridge/interface: the screen, the world frame and a
// panel with a button, a texture, a font string, an edit box and a colour picker), loaded through
// the interface file loader from a chain of its own, and is installed as the world's.
//
// From there nothing calls the interpreter directly: the pointer is moved over the button on the
// window, the button clicked and "abc" typed as the platform delivers them (the window's pointer,
// mouse-button and keyboard messages), and the plug-in's own tick, input routing and paint bring
// them to the interface quad pass. The pictures of the hover and of the typed text with its caret
// are compared with goldens; the paint's cost record shows which path each frame's paint took: an
// unchanged frame skipped, the hover and the press spliced into the quads, a typed letter (which
// moves the focused box's caret) painted in full, as every change of the focused box is.
//
// To take new goldens, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_bridge/golden/* and commit them.
#include <cstdint>
#include <filesystem>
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
#include "engine/platform/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"
#include "quarnel_app/interface/ui_script/plugin.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_bridge::end_to_end_test {
namespace {

namespace fs = std::filesystem;
namespace ui_scene = quarnel_app::testing::ui_scene;
namespace golden = quarnel_app::testing::golden;
namespace us = quarnel_app::ui_script;
using engine::platform::KeyboardInput;
using engine::platform::KeyCode;
using engine::platform::MouseButton;
using engine::platform::MouseButtonInput;
using quarnel_app::testing::golden::match_golden;
using quarnel_app::testing::golden::Picture;
using quarnel_app::testing::golden::rgb_of;
using quarnel_fixtures::log_lines_with;

constexpr uint32_t kW = 640, kH = 360;
// At interface scale 1 the screen is 768 units high: window pixels per interface unit.
constexpr double kPixelsPerUnit = double(kH) / 768.0;
constexpr int kTextureFrames = 4;
constexpr std::string_view kInterfaceFiles[] = {"FrameXML.toc", "UIParent.xml", "WorldFrame.xml", "BridgePanel.xml"};

// A point of the layout in units from the screen's top left, as window pixels.
glm::dvec2 window_point(double x, double y_down) { return {x * kPixelsPerUnit, y_down * kPixelsPerUnit}; }
// BridgeButton: the panel's top left is (100, 100), the button 20 right and 40 down in it, 160 × 32.
const glm::dvec2 kOverButton = window_point(100 + 20 + 80, 100 + 40 + 16);
// Below the panel, over nothing but the world frame.
const glm::dvec2 kOverNothing = window_point(40, 700);

// The small interface kept beside this test as the FrameXML folder of an archive of its own.
std::vector<quarnel_fixtures::NamedBytes> bridge_interface_files() {
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (std::string_view name : kInterfaceFiles) {
        const std::string text = ui_scene::read_text(ui_scene::tests_dir("ui_bridge") / "interface" / name);
        EXPECT_FALSE(text.empty()) << name;
        files.emplace_back("Interface\\FrameXML\\" + std::string(name), quarnel_fixtures::text_bytes(text));
    }
    return files;
}

// The booted app with the interface plug-in in a window of the test's size at interface scale 1,
// with the paint's cost record asked for. The world runs as the viewer's capture run (fixed frames,
// a fixed clock), but the interface is not in capture mode: under it the paint never skips.
struct BridgeRun {
    explicit BridgeRun(const fs::path& data) : env_(scene_env(data)) {
        ui_scene::boot_ui_app(app);
        app.add_plugin(us::UiScriptPlugin{});
        app.add_systems(engine::Update,
                        engine::system<&world_backdrop::claim_backdrop>("quarnel_app::world_backdrop::claim_backdrop"));
        // A capture run pins the pointer out of the interface; here the test moves it itself.
        app.world().insert_resource(us::CapturePointerPinned{false});
        app.world().insert_resource(us::UiCostWanted{true});
    }
    static golden::EnvVars scene_env(const fs::path& data) {
        auto vars = ui_scene::sized_scene_env(data, kW, kH);
        vars.emplace_back("QUARNEL_UI_SCALE", "1");
        return vars;
    }

    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }
    quarnel_ui::script::UiScript* vm() { return us::installed_vm(app.world()); }
    const us::UiFrameCost& cost() { return *app.world().res<us::UiFrameCost>(); }
    std::string eval(std::string_view expression) {
        if (!vm()) return "(no interpreter)";
        auto text = vm()->eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }

    // The primary window the platform opened; the pointer is where its position says.
    engine::platform::Window* window() {
        engine::World& w = app.world();
        auto* platform = w.non_send_mut<engine::platform::PlatformContext>();
        return platform ? w.get_mut<engine::platform::Window>(platform->primary) : nullptr;
    }
    void point_at(glm::dvec2 at) {
        if (auto* win = window()) win->cursor_physical = at;
    }
    void mouse(bool pressed) { app.world().write(MouseButtonInput{MouseButton::Left, pressed, 0}); }
    void letter(KeyCode code, char c) {
        app.world().write(KeyboardInput{code, {}, true, std::string(1, c), false});
    }
    void release(KeyCode code) { app.world().write(KeyboardInput{code, {}, false, std::nullopt, false}); }

    engine::env::ScopedEnv env_;
    golden::ParkedReset parked_;
    engine::App app;
};

// The paint of the frame just run: skipped, spliced (entries re-converted in place of their old
// quads) or painted in full.
enum class Path { Skip, Splice, Full };
Path last_path(const us::UiFrameCost& cost) {
    if (cost.skipped) return Path::Skip;
    return cost.changed + cost.dropped > 0 ? Path::Splice : Path::Full;
}
std::string path_name(Path p) { return p == Path::Skip ? "skip" : p == Path::Splice ? "splice" : "full"; }

class BridgeEndToEndScene : public quarnel_app::testing::golden::InstalledScene<BridgeEndToEndScene> {
protected:
    std::optional<Picture> shoot(BridgeRun& run) {
        auto shot = quarnel_app::testing::golden::capture_primary(run.app);
        if (!shot) {
            ADD_FAILURE() << "no capture";
            return std::nullopt;
        }
        EXPECT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kW, kH));
        return rgb_of(*shot);
    }
    void frames(BridgeRun& run, int n) {
        for (int i = 0; i < n; ++i) run.app.update();
    }

public:
    static constexpr const char* kFolder = "quarnel-ui-bridge";
};

TEST_F(BridgeEndToEndScene, BootSentinelsThenHoverClickAndTypingReachTheQuadPass) {
    const size_t strings_before = log_lines_with("ui_script: GlobalStrings loaded");
    const size_t tokens_before = log_lines_with("ui_script: 6 emote tokens loaded");
    BridgeRun run(*data_);
    run.app.update();
    if (!run.has_gpu()) {
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    // Start-up built the boot interpreter over the installation's archives: both sentinels held.
    EXPECT_EQ(log_lines_with("ui_script: GlobalStrings loaded"), strings_before + 1);
    EXPECT_EQ(log_lines_with("ui_script: 6 emote tokens loaded"), tokens_before + 1);
    ASSERT_NE(run.vm(), nullptr) << "no boot interpreter installed";
    EXPECT_EQ(run.eval("return SPELL_FAILED_NO_AMMO .. ' ' .. EMOTE87_TOKEN"), "Needs ammunition SIT");
    ASSERT_TRUE(golden::settle_world(run.app)) << "the world around the camera did not finish loading";

    // Entering the world: a new interpreter holding the bridge interface replaces the boot one.
    auto vm = us::lifecycle::new_vm(run.app.world());
    ASSERT_TRUE(vm.has_value());
    quarnel_fixtures::MemoryChain interface_chain(bridge_interface_files());
    const ui_scene::TocReport load = ui_scene::load_core(*vm, ui_scene::chain_reader(interface_chain.shared()));
    EXPECT_EQ(load.warnings, std::vector<std::string>{});
    EXPECT_EQ(load.errors, std::vector<std::string>{});
    EXPECT_EQ(load.missing, std::vector<std::string>{});
    // UIParent, WorldFrame, the panel, the button, the edit box and the colour picker.
    EXPECT_EQ(load.frames, 6u);
    for (const auto& [name, kind] : {std::pair<std::string_view, std::string_view>{"BridgeButton", "Button"},
                                     {"BridgeEdit", "EditBox"},
                                     {"BridgeColor", "ColorSelect"}})
        EXPECT_EQ(vm->widget_kind(name), std::optional<std::string>(kind)) << name;
    vm->fire_event("VARIABLES_LOADED", {});
    vm->fire_event("PLAYER_ENTERING_WORLD", {});
    const uint64_t session = vm->session();
    us::install_vm(run.app.world(), std::move(*vm));
    ASSERT_NE(run.vm(), nullptr);
    EXPECT_EQ(run.vm()->session(), session);

    // The pointer over nothing; the first paints are full, then an unchanged frame is a skip.
    run.point_at(kOverNothing);
    frames(run, kTextureFrames);
    run.app.update();
    EXPECT_EQ(path_name(last_path(run.cost())), "skip");
    EXPECT_GT(run.cost().quads, 0u);

    // Every step's frame and the path its paint took.
    std::vector<std::string> paths;
    const auto step = [&](std::string_view name) {
        run.app.update();
        paths.push_back(std::string(name) + ": " + path_name(last_path(run.cost())));
    };

    // Over the button: its enter handler and its highlight, one entry more.
    run.point_at(kOverButton);
    step("hover");
    EXPECT_TRUE(run.app.world().res<PlayerUiHover>()->hovered);
    frames(run, kTextureFrames);
    std::vector<std::pair<std::string, Picture>> pictures;
    if (auto picture = shoot(run)) pictures.emplace_back("hover", std::move(*picture));

    // A click, pressed and released on two frames: the pushed texture, then the button's handler
    // focuses the edit box (a focused box's caret is a new kind of input to the paint: in full).
    run.mouse(true);
    step("press");
    run.mouse(false);
    step("release");
    EXPECT_TRUE(run.app.world().res<UiKeyboardCapture>()->edit_box_focused);

    // "abc", a letter a frame, each key released on the next; the letters go to the box and are
    // kept from the key bindings.
    const std::pair<KeyCode, char> letters[] = {{KeyCode::KeyA, 'a'}, {KeyCode::KeyB, 'b'}, {KeyCode::KeyC, 'c'}};
    for (const auto& [code, c] : letters) {
        run.letter(code, c);
        step(std::string("type ") + c);
        EXPECT_EQ(run.app.world().res<UiKeyboardCapture>()->consumed, std::vector<KeyCode>{code}) << c;
        run.release(code);
        step(std::string("lift ") + c);
    }
    // A typed letter moves the focused edit box's caret, and a moved caret, selection or scroll of the
    // focused box always takes the full path; the frames after it are skips again.
    const std::string typing = "full";
    const std::vector<std::string> want_paths = {
        "hover: splice", "press: splice",     "release: full",   "type a: " + typing, "lift a: skip",
        "type b: " + typing, "lift b: skip", "type c: " + typing, "lift c: skip"};
    EXPECT_EQ(paths, want_paths);

    EXPECT_EQ(run.eval("return BridgeEdit:GetText()"), "abc");
    // A new edit box's first flush reports its empty text, and once more after its text region was
    // seated at its measured height.
    EXPECT_EQ(run.eval("return table.concat(BridgeLog, ';')"),
              "text ;text ;enter;click LeftButton;text a;text ab;text abc");
    frames(run, kTextureFrames);
    if (auto picture = shoot(run)) pictures.emplace_back("typed", std::move(*picture));
    EXPECT_EQ(run.vm()->take_errors(), std::vector<std::string>{});

    for (const auto& [name, picture] : pictures)
        match_golden(picture, "bridge_" + name + "_640x360.png", update_, ui_scene::golden_dir("ui_bridge"));
}

}  // namespace
}  // namespace quarnel_app::ui_bridge::end_to_end_test
