// The window following the display configuration: kind and size, vertical sync, the interface's
// graphics restarts, the resolutions it is offered and the start-up check of a pinned window.
#include "quarnel_app/interface/video/display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/monitor.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/video/config.hpp"
#include "quarnel_app/interface/video/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace interface_video_display_test_file {

namespace {

namespace video = quarnel_app::video;
using engine::platform::PresentMode;
using engine::platform::Window;
using engine::platform::WindowMode;
using video::ScreenResolution;
using Resolutions = std::vector<ScreenResolution>;

// Counts the recent log lines that contain the text anywhere, so a short prefix counts a whole
// family of lines and a full sentence counts one exact message. The result covers everything since
// the last clear_recent, which is why tests clear the log just before the step they measure.
size_t log_count(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// The plug-in over a primary window that no platform backs: the systems' edits stay on the
// component, where the window plug-in would pick them up.
struct VideoApp {
    // Declared ahead of the app, so the variables are set before the app is built and stay in
    // place until after it is destroyed. Moving this member below the app would reverse both.
    engine::env::ScopedEnv env;
    engine::App app;
    engine::Entity window;

    // The configuration starts as the window is, so the first frame leaves the window alone.
    explicit VideoApp(Window start = {}, std::vector<std::pair<std::string, std::string>> vars = {}) : env(vars) {
        // Lines left by an earlier test in the same process would spoil the counts. What the first
        // frame logs further down is kept, and the start-up tests read it from there.
        engine::log::clear_recent();
        app.add_message<engine::AppExit>();
        app.init_resource<quarnel_app::cvars::Cvars>();
        video::VideoConfig initial;
        // Both borderless kinds map to Fullscreen, since the configuration has no separate value
        // for them. The mode and the present mode have to be read here, before start is moved into
        // the world.
        initial.mode = start.mode == WindowMode::Windowed ? video::DisplayMode::Windowed : video::DisplayMode::Fullscreen;
        initial.vsync = start.present == PresentMode::Fifo;
        app.insert_resource(initial);
        app.add_plugin(video::VideoPlugin{});
        window = app.world().spawn(std::move(start), engine::platform::PrimaryWindow{});
        app.update();
    }
    // Looks the component up on each call instead of keeping a pointer, so the tests see the
    // window as the latest frame left it.
    const Window& win() { return *app.world().get<Window>(window); }
    video::VideoConfig& config() { return *app.world().res_mut<video::VideoConfig>(); }
    uint32_t restarts() { return app.world().res<video::GxRestarts>()->count; }
    // The local interpreter is moved into the world, so the reference returned is the one looked
    // up afterwards. Tests raise script requests through that reference and read back what the
    // systems published to it.
    quarnel_ui::script::UiScript& install() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(app.world(), std::move(*vm));
        return *quarnel_app::ui_script::installed_vm(app.world());
    }
    // A new cursor on each call starts from the oldest message still held, so asking does not
    // consume anything. The codes come out in the order they were sent; an empty list means that
    // no exit was requested.
    std::vector<uint8_t> exits() {
        std::vector<uint8_t> out;
        const auto* m = app.world().res<engine::Messages<engine::AppExit>>();
        engine::MessageCursor c;
        while (const engine::AppExit* e = m->next(c)) out.push_back(e->code);
        return out;
    }
};

// The size is in physical pixels. With a scale override the logical size is the physical one
// divided by it: 1920x1080 at 1.5 is 1280x720 logical.
Window window_of(WindowMode mode, glm::uvec2 physical, std::optional<float> scale = std::nullopt) {
    Window w;
    w.mode = mode;
    w.physical = physical;
    w.scale_override = scale;
    return w;
}

// The window is touched only when its kind is not yet what the configuration asks for. A size that
// differs on its own is not a reason to act, as the last case shows.
TEST(DisplaySettings, TheWindowTakesTheKindTheConfigurationAsksFor) {
    struct Case {
        const char* what;
        Window start;
        video::DisplayMode mode;
        bool maximized;
        WindowMode want;
        glm::uvec2 physical;
        const char* line;  // nullptr: nothing is applied
    };
    // Maximized turns Windowed into a borderless window but adds nothing to Fullscreen. The
    // configured size is logical, so 1280x720 at scale 1.5 becomes 1920x1080 physical, and it is
    // written only when the window ends up windowed. A window borderless on the primary monitor
    // already satisfies Fullscreen and is not moved to the current one.
    const Case cases[] = {
        {"windowed and maximized", window_of(WindowMode::Windowed, {800, 600}), video::DisplayMode::Windowed, true,
         WindowMode::BorderlessCurrent, {800, 600}, "video: display mode Windowed, maximized (BorderlessFullscreen(Current))"},
        {"full screen", window_of(WindowMode::Windowed, {800, 600}), video::DisplayMode::Fullscreen, false,
         WindowMode::BorderlessCurrent, {800, 600}, "video: display mode Fullscreen (BorderlessFullscreen(Current))"},
        {"full screen, maximized", window_of(WindowMode::Windowed, {800, 600}), video::DisplayMode::Fullscreen, true,
         WindowMode::BorderlessCurrent, {800, 600}, "video: display mode Fullscreen (BorderlessFullscreen(Current))"},
        {"windowed at scale 1.5", window_of(WindowMode::BorderlessPrimary, {2560, 1440}, 1.5f), video::DisplayMode::Windowed,
         false, WindowMode::Windowed, {1920, 1080}, "video: display mode Windowed (Windowed)"},
        {"already borderless on the primary", window_of(WindowMode::BorderlessPrimary, {800, 600}),
         video::DisplayMode::Fullscreen, false, WindowMode::BorderlessPrimary, {800, 600}, nullptr},
        {"already windowed: the size waits", window_of(WindowMode::Windowed, {800, 600}), video::DisplayMode::Windowed, false,
         WindowMode::Windowed, {800, 600}, nullptr},
    };
    for (const Case& c : cases) {
        VideoApp t(c.start);
        // The constructor has already run one frame, so its lines are dropped and the counts cover
        // only the change below.
        engine::log::clear_recent();
        t.config() = video::VideoConfig{1280, 720, true, c.mode, c.maximized};
        t.app.update();
        EXPECT_EQ(t.win().mode, c.want) << c.what;
        EXPECT_EQ(t.win().physical, c.physical) << c.what;
        // The prefix count proves that there is exactly one mode line or none at all; the full
        // text is then checked separately, so an extra line with other wording would still be
        // caught.
        EXPECT_EQ(log_count("video: display mode"), c.line ? 1u : 0u) << c.what;
        if (c.line) {
            EXPECT_EQ(log_count(c.line), 1u) << c.what;
        }
    }
}

// A restart writes the kind and size again even if the kind is unchanged, because it is the only
// moment at which a new windowed size takes effect. Vertical sync does not need one: it follows
// the configuration in the next frame.
TEST(DisplaySettings, ARestartReassertsTheKindAndSizeButThePresentModeOnlyWhenItDiffers) {
    VideoApp t(window_of(WindowMode::Windowed, {800, 600}));
    auto& vm = t.install();
    t.config() = video::VideoConfig{800, 600, true, video::DisplayMode::Windowed, false};
    t.app.update();
    auto& store = *t.app.world().res_mut<quarnel_app::cvars::Cvars>();
    // Latched means that the store keeps the value aside. The configuration does not see it until
    // a restart commits it, so the frame that follows still shows 800x600.
    ASSERT_EQ(store.set("gxResolution", "1024x768"), quarnel_app::cvars::WriteOutcome::Latched);
    t.app.update();
    EXPECT_EQ(t.win().physical, glm::uvec2(800, 600)) << "staged: nothing yet";

    engine::log::clear_recent();
    // Stands in for a script asking for a restart: the systems read this counter from the
    // interpreter's model.
    vm.model_mut()->cvar_state->restart_gx_asks = 1;
    t.app.update();
    EXPECT_EQ(t.restarts(), 1u);
    EXPECT_EQ(t.win().mode, WindowMode::Windowed);
    EXPECT_EQ(t.win().physical, glm::uvec2(1024, 768)) << "the committed size reaches the window in the restart's frame";
    EXPECT_EQ(log_count("video: RestartGx \u2014 1 staged setting(s) committed"), 1u);
    EXPECT_EQ(log_count("video: display mode Windowed (Windowed)"), 1u);
    EXPECT_EQ(log_count("video: vsync"), 0u) << "the present mode already was right";

    // A windowed size change without a restart waits for the next one.
    engine::log::clear_recent();
    // The edit goes straight into the configuration, past the store, so there is nothing staged to
    // commit. The width still stays at 1024 because the kind is already right and no restart was
    // asked for.
    t.config().width = 1280;
    t.app.update();
    EXPECT_EQ(t.win().physical, glm::uvec2(1024, 768));
    EXPECT_EQ(log_count("video: display mode"), 0u);

    t.config().vsync = false;
    t.app.update();
    EXPECT_EQ(t.win().present, PresentMode::AutoNoVsync);
    EXPECT_EQ(log_count("video: vsync off (AutoNoVsync)"), 1u);
    // A further frame without any change must not log or apply the present mode again, so the
    // count stays at the one line from the frame before.
    t.app.update();
    EXPECT_EQ(log_count("video: vsync"), 1u) << "nothing changed since";
}

// The restart count follows the number of requests, while the staged settings are committed once
// for the frame, with a single log line. Listeners comparing the count therefore see it move by
// two.
TEST(DisplaySettings, TwoRestartRequestsInOneFrameCountTwiceAndCommitOnce) {
    VideoApp t(window_of(WindowMode::Windowed, {800, 600}));
    auto& vm = t.install();
    auto& store = *t.app.world().res_mut<quarnel_app::cvars::Cvars>();
    ASSERT_EQ(store.set("gxVSync", "0"), quarnel_app::cvars::WriteOutcome::Latched);
    t.app.update();
    EXPECT_EQ(t.win().present, PresentMode::Fifo);
    engine::log::clear_recent();
    vm.model_mut()->cvar_state->restart_gx_asks = 2;
    t.app.update();
    EXPECT_EQ(t.restarts(), 2u);
    EXPECT_EQ(log_count("video: RestartGx"), 1u);
    EXPECT_EQ(log_count("1 staged setting(s) committed"), 1u);
    EXPECT_EQ(t.win().present, PresentMode::AutoNoVsync) << "the committed change is observed before the apply systems";
    t.app.update();
    EXPECT_EQ(log_count("video: RestartGx"), 1u) << "the asks were taken";
}

TEST(DisplaySettings, TheRestartCountWrapsAround) {
    VideoApp t;
    auto& vm = t.install();
    // The count is unsigned and 32 bits wide, so two requests on top of the largest value give
    // 0xFFFFFFFF + 2 = 1. Readers can rely on the count being different, not on it being larger.
    t.app.world().res_mut<video::GxRestarts>()->count = 0xFFFFFFFFu;
    vm.model_mut()->cvar_state->restart_gx_asks = 2;
    t.app.update();
    EXPECT_EQ(t.restarts(), 1u);
}

// The parameters are not in the order of the aggregate: the scale comes last here so that it can
// default to 1, but it sits between size and modes in Monitor.
engine::platform::Monitor monitor(glm::uvec2 size, std::vector<glm::uvec2> modes, float scale = 1.0f) {
    return {size, scale, std::move(modes)};
}

// A monitor's own size is offered along with its modes. Each size is divided by the monitor's
// scale, must reach 800x600 and must be wide enough for its height; duplicates are merged. If
// nothing survives, the fixed fallback list is offered, so the result is not empty.
TEST(DisplaySettings, TheOfferedResolutionsComeFromEveryMonitorFilteredAndSorted) {
    const Resolutions fallback = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    struct Case {
        const char* what;
        std::vector<engine::platform::Monitor> monitors;
        Resolutions want;
    };
    // At scale 1.5, 2560/1.5 = 1706.67 is rounded to 1707. A scale of zero or below counts as 1,
    // which also avoids dividing by zero. The ratio limit lies between 1247/1000, dropped, and
    // 1248/1000, kept. Sorting goes by area first: 1680x1050 (1,764,000) precedes 1600x1200
    // (1,920,000). On equal areas, as with 1600x1200 and 1920x1000, the smaller width comes first.
    const Case cases[] = {
        {"no monitor", {}, fallback},
        {"a tall mode is dropped", {monitor({1280, 1024}, {{1280, 1024}, {1024, 1280}})}, {{1280, 1024}}},
        {"too low", {monitor({1024, 576}, {{1024, 576}, {1024, 599}})}, fallback},
        {"the least size counts", {monitor({1024, 600}, {{800, 600}, {799, 600}})}, {{800, 600}, {1024, 600}}},
        {"listed twice", {monitor({1920, 1080}, {{1920, 1080}, {1920, 1080}, {1280, 1024}})}, {{1280, 1024}, {1920, 1080}}},
        {"monitor scale", {monitor({2560, 1440}, {{2560, 1440}}, 1.5f)}, {{1707, 960}}},
        {"unknown scale counts as 1", {monitor({1920, 1080}, {}, 0.0f), monitor({1600, 900}, {}, -1.0f)}, {{1600, 900}, {1920, 1080}}},
        {"ratio at the edge", {monitor({1248, 1000}, {{1247, 1000}, {800, 640}})}, {{800, 640}, {1248, 1000}}},
        {"every monitor, sorted by area then width",
         {monitor({1600, 1200}, {{1600, 1200}}), monitor({1920, 1080}, {{1680, 1050}, {2048, 1152}})},
         {{1680, 1050}, {1600, 1200}, {1920, 1080}, {2048, 1152}}},
        {"same area: narrower first", {monitor({1920, 1000}, {{1600, 1200}})}, {{1600, 1200}, {1920, 1000}}},
    };
    for (const Case& c : cases) EXPECT_EQ(video::offered_resolutions(c.monitors), c.want) << c.what;
}

TEST(DisplaySettings, TheCurrentResolutionIsTheLogicalSizeWhenBothSidesCount) {
    EXPECT_EQ(video::current_resolution(window_of(WindowMode::Windowed, {1920, 1080}, 1.5f)), (ScreenResolution{1280, 720}));
    // The halves go down here: 1001/2 = 500.5 gives 500 and 601/2 = 300.5 gives 300.
    EXPECT_EQ(video::current_resolution(window_of(WindowMode::Windowed, {1001, 601}, 2.0f)), (ScreenResolution{500, 300}));
    // A width of 1 at scale 2 comes to 0.5 and counts as zero. One side without a whole pixel is
    // enough for there to be no current resolution.
    EXPECT_EQ(video::current_resolution(window_of(WindowMode::Windowed, {1, 600}, 2.0f)), std::nullopt);
    EXPECT_EQ(video::current_resolution(window_of(WindowMode::Windowed, {0, 0})), std::nullopt);
}

TEST(DisplaySettings, ResolutionsAreHandedToEachInterpreterOnceUntilTheyChange) {
    auto first = quarnel_ui::script::UiScript::create();
    auto second = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(first && second);
    // The memo holds what was last handed over and to which interpreter. The same memo is passed
    // to all the calls below, and the return value tells whether that call published anything.
    quarnel_app::ui_script::VmMemo<video::PublishedResolutions> memo;
    const Resolutions list = {{1280, 1024}, {1920, 1080}};
    // Returns a copy of the list, so a comparison does not depend on what a later publish does to
    // the model.
    const auto shown = [](quarnel_ui::script::UiScript& vm) { return vm.model_mut()->cvar_state->screen_resolutions; };

    EXPECT_TRUE(video::publish_resolutions(*first, list, ScreenResolution{1920, 1080}, memo));
    EXPECT_EQ(shown(*first), list);
    // The current resolution is published as a zero-based index into the list, not as a size:
    // 1920x1080 is entry 1.
    EXPECT_EQ(first->model_mut()->cvar_state->current_resolution, 1u);
    EXPECT_FALSE(video::publish_resolutions(*first, list, ScreenResolution{1920, 1080}, memo));
    // 1000x700 is not in the list, so it is inserted at its sorted place. Its area of 700,000 is
    // smaller than the 1,310,720 of 1280x1024, and it comes first.
    EXPECT_TRUE(video::publish_resolutions(*first, list, ScreenResolution{1000, 700}, memo)) << "a new current size";
    EXPECT_EQ(shown(*first), (Resolutions{{1000, 700}, {1280, 1024}, {1920, 1080}}));
    EXPECT_TRUE(video::publish_resolutions(*first, list, std::nullopt, memo));
    EXPECT_EQ(first->model_mut()->cvar_state->current_resolution, std::nullopt);

    EXPECT_TRUE(video::publish_resolutions(*second, list, std::nullopt, memo)) << "a new interpreter is told again";
    EXPECT_EQ(shown(*second), list);
}

TEST(DisplaySettings, TheFeedPublishesThroughThePlugin) {
    VideoApp t(window_of(WindowMode::Windowed, {1600, 1200}, 2.0f));
    auto& vm = t.install();
    // The frame inside the constructor ran before there was an interpreter, so this one is needed
    // to feed it. The window is 1600x1200 at scale 2, hence 800x600 logical, which is entry 0 of
    // the list.
    t.app.update();
    // No platform in this app: no monitors, so the fallback list, with the window's logical size.
    EXPECT_EQ(vm.model_mut()->cvar_state->screen_resolutions,
              (Resolutions{{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}));
    EXPECT_EQ(vm.model_mut()->cvar_state->current_resolution, 0u);
}

TEST(DisplaySettings, TheStartUpLineNamesTheModeAndBothSizes) {
    VideoApp t(window_of(WindowMode::Windowed, {1601, 900}, 2.0f));
    // The line was written by the constructor's own frame. It keeps the fraction, 1601/2 = 800.5,
    // where the current resolution would be cut to a whole number.
    EXPECT_EQ(log_count("video: Windowed, 800.5x450 logical / 1601x900 physical (scale 2)"), 1u);
}

// Compares the size asked for in the environment with the size the window really has. A mismatch
// is only reported in an ordinary run, but in a capture it also requests an exit with code 1.
TEST(DisplaySettings, APinnedWindowThatWasClampedStopsOnlyACapture) {
    using Vars = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Vars env;
        Window window;
        const char* line;  // nullptr: nothing said
        std::vector<uint8_t> exits;
    };
    // Without QUARNEL_DPI the request is logical: 640x360 at scale 2 matches a physical 1280x720.
    // With QUARNEL_DPI set it is compared in physical pixels, so 1280x720 matches the same window
    // even though its logical size is 640x360. Either of the two capture variables makes the run a
    // capture.
    const Case cases[] = {
        {"nothing asked", {}, window_of(WindowMode::Windowed, {640, 480}), nullptr, {}},
        {"got it", {{"QUARNEL_WIN", "1280x720"}, {"QUARNEL_CAPTURE", "x"}}, window_of(WindowMode::Windowed, {1280, 720}), nullptr, {}},
        {"got it at scale 2", {{"QUARNEL_WIN", "640x360"}}, window_of(WindowMode::Windowed, {1280, 720}, 2.0f), nullptr, {}},
        {"clamped, not a capture", {{"QUARNEL_WIN", "3000x2000"}}, window_of(WindowMode::Windowed, {1920, 1080}),
         "window: asked for 3000x2000 logical, got 1920x1080 \u2014 the window manager clamped it to the display. Harmless here", {}},
        {"clamped capture", {{"QUARNEL_WIN", "3000x2000"}, {"QUARNEL_CAPTURE_UI", ""}}, window_of(WindowMode::Windowed, {1920, 1080}),
         "window: REFUSING this capture \u2014 asked for 3000x2000 logical, got 1920x1080.", {1}},
        {"pinned density: physical", {{"QUARNEL_WIN", "1280x720"}, {"QUARNEL_DPI", "2"}, {"QUARNEL_CAPTURE", "x"}},
         window_of(WindowMode::Windowed, {1280, 720}, 2.0f), nullptr, {}},
        {"pinned density, clamped", {{"QUARNEL_WIN", "1280x720"}, {"QUARNEL_DPI", "2"}, {"QUARNEL_CAPTURE", "x"}},
         window_of(WindowMode::Windowed, {1000, 720}, 2.0f), "asked for 1280x720 physical, got 1000x720", {1}},
    };
    for (const Case& c : cases) {
        // The check runs in the first frame, which is inside the constructor, so the variables and
        // the window must both be handed over here; setting them afterwards would come too late.
        VideoApp t(c.window, c.env);
        EXPECT_EQ(log_count("window: "), c.line ? 1u : 0u) << c.what;
        if (c.line) {
            EXPECT_EQ(log_count(c.line), 1u) << c.what;
        }
        EXPECT_EQ(t.exits(), c.exits) << c.what;
    }
}

}  // namespace
}  // namespace interface_video_display_test_file
