// The world backdrop's arithmetic (size, scale factor, mip bias, the scale's two sources) and its
// systems over a bare world: the image made at start-up and replaced only when its size changes,
// the world cameras pointed at it only when something changed, and the interface camera's claim.
#include "quarnel_app/game/world_backdrop/plugin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"

namespace quarnel_app::world_backdrop {
namespace {

using engine::platform::PrimaryWindow;
using engine::platform::Window;

// The rows pin down four steps in order: the scale is held to 0.25 to 4, a zero side counts as 1,
// the scale shrinks again if a side would pass 8192, and each side is rounded and kept at 1 or
// more. For 5000 x 1000 at scale 2 the wide side would be 10000, so the scale drops to 8192 / 5000
// = 1.6384 and the height becomes 1638.4, rounded to 1638. The aspect ratio survives because both
// sides use the reduced scale.
TEST(BackdropSize, FollowsTheWindowTimesTheScaleWithinItsBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float scale;
        glm::uvec2 window, want;
        const char* what;
    } cases[] = {
        {0.5f, {1920, 1080}, {960, 540}, "half"},
        {1.0f, {1920, 1080}, {1920, 1080}, "whole"},
        {2.0f, {1920, 1080}, {3840, 2160}, "double"},
        {2.0f, {5000, 1000}, {8192, 1638}, "both sides shrink by the wide side's limit (scale 1.6384)"},
        {4.0f, {1000, 5000}, {1638, 8192}, "the tall side's limit"},
        {0.1f, {1920, 1080}, {480, 270}, "below the range: a quarter"},
        {9.0f, {100, 50}, {400, 200}, "above the range: four times"},
        {nan, {1920, 1080}, {480, 270}, "no number: a quarter"},
        {1.0f, {0, 720}, {1, 720}, "a zero width counts as one pixel"},
        {0.25f, {0, 0}, {1, 1}, "never smaller than 1 x 1"},
        {0.5f, {3, 5}, {2, 3}, "halves round away from zero"},
        {0.25f, {1, 1}, {1, 1}, "a quarter pixel is raised to one"},
    };
    // The checks are non-fatal, so every row runs, and the streamed text tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(backdrop_size(c.scale, c.window), c.want) << c.what;
}

// The factor is backdrop width over window width, times the window's own scale factor; the bias is
// the base-2 logarithm of factor over window scale, held at or below zero. With 960 over 1920 in a
// scale-2 window the factor is 0.5 * 2 = 1, and the bias is log2(1 / 2) = -1. A zero window scale
// must give 0, since it cannot be divided by.
TEST(BackdropSize, CameraScaleFactorAndMipBias) {
    struct Case {
        uint32_t backdrop, window;
        float window_scale, factor, bias;
        const char* what;
    } cases[] = {
        {960, 1920, 1.0f, 0.5f, -1.0f, "half resolution samples a finer mip level"},
        {3840, 1920, 1.0f, 2.0f, 0.0f, "double resolution gets no positive bias"},
        {1920, 1920, 1.0f, 1.0f, 0.0f, "whole"},
        {960, 1920, 2.0f, 1.0f, -1.0f, "a scale-2 window keeps the logical size"},
        {480, 1920, 1.0f, 0.25f, -2.0f, "a quarter"},
        {1, 0, 1.0f, 1.0f, 0.0f, "a zero-wide window counts as one pixel"},
        {960, 1920, 0.0f, 0.0f, 0.0f, "no scale factor gives no bias"},
    };
    for (const Case& c : cases) {
        // The computed factor goes on into mip_bias_for, so a wrong factor can fail both checks of
        // its row.
        const float factor = target_scale_factor(c.backdrop, c.window, c.window_scale);
        EXPECT_FLOAT_EQ(factor, c.factor) << c.what;
        EXPECT_FLOAT_EQ(mip_bias_for(factor, c.window_scale), c.bias) << c.what;
    }
}

// A finite number is held to 0.25 to 4, so "9" gives 4 and "-1" gives 0.25. Text that is not
// wholly a number, is not finite or does not fit a float ("1e50") gives 1, the same as an unset
// variable.
TEST(RenderScaleSources, TheEnvironmentGivesTheSessionDefault) {
    struct Case {
        std::optional<std::string_view> value;
        float want;
    } cases[] = {
        {std::nullopt, 1.0f}, {"0.5", 0.5f}, {"2", 2.0f},   {"9", 4.0f},        {"0.1", 0.25f}, {"-1", 0.25f},
        {"half", 1.0f},       {"", 1.0f},    {"inf", 1.0f}, {"nan", 1.0f},      {"1e50", 1.0f}, {"0.5x", 1.0f},
        {"\xff\xfe", 1.0f},  // not Unicode
    };
    for (const Case& c : cases) {
        // The list stays empty for the unset case, which keeps it apart from the row with an empty
        // string.
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.value) vars.emplace_back("QUARNEL_RENDER_SCALE", std::string(*c.value));
        engine::env::ScopedEnv env(vars);
        EXPECT_FLOAT_EQ(default_render_scale().v, c.want) << (c.value ? *c.value : "unset");
    }
}

// Here an unusable value gives 0.25, unlike the environment, where it gives 1. The name matches in
// any letter case, and blanks around the value are ignored.
TEST(RenderScaleSources, TheSettingSetsTheScaleAndAnUnusableValueGivesTheLowerEnd) {
    engine::World w;
    w.insert_resource(RenderScale{1.0f});
    // The observer has to be registered before the first trigger, or the resource would keep its
    // starting value.
    w.add_observer("on_cvar", &on_cvar);
    struct Case {
        std::string_view name, value;
        float want;
    } cases[] = {
        {"renderScale", "0.5", 0.5f},   {"RENDERSCALE", " 2 ", 2.0f},  {"renderscale", "0.1", 0.25f},
        {"renderScale", "9", 4.0f},     {"renderScale", "junk", 0.25f}, {"renderScale", "0.75", 0.75f},
        {"renderScale", "nan", 0.25f},  {"renderScale", "", 0.25f},     {"renderScale", "1", 1.0f},
        {"renderScaleX", "3", 1.0f},    {"gxResolution", "2", 1.0f},  // others leave it as it was
    };
    // All rows share one world and run in order: the last two names are not the setting's, so they
    // expect the 1.0 left by the row before them. Moving rows changes what those two check.
    for (const Case& c : cases) {
        w.trigger(cvars::CvarChanged{std::string(c.name), "", std::string(c.value)});
        EXPECT_FLOAT_EQ(w.res<RenderScale>()->v, c.want) << c.name << " = \"" << c.value << "\"";
    }
}

// A bare world with the image assets, a scale and (optionally) a primary window.
class BackdropWorld : public ::testing::Test {
protected:
    // The log is emptied first so that logged() counts lines from this test alone. The scale of
    // 0.5 is what turns a 1920 x 1080 window into the 960 x 540 expected in most of the tests
    // below.
    void SetUp() override {
        engine::log::clear_recent();
        w.init_resource<engine::Assets<engine::Image>>();
        w.insert_resource(RenderScale{0.5f});
    }
    // The size is in physical pixels. The entity is returned so that a test can resize the window
    // or override its scale factor later.
    engine::Entity open_window(glm::uvec2 physical, float scale_factor = 1.0f) {
        Window window;
        window.physical = physical;
        window.scale_factor = scale_factor;
        return w.spawn(window, PrimaryWindow{});
    }
    // The WorldCamera marker is what makes the retargeting and the claim take notice of a camera;
    // one spawned without it keeps its window target.
    engine::Entity world_camera() { return w.spawn(engine::Camera{}, quarnel_world::view::WorldCamera{}); }
    // Must run before frame() and backdrop(): it creates the WorldBackdrop resource, which
    // backdrop() dereferences without a check.
    void setup() { systems.run<&setup_backdrop>("setup_backdrop"); }
    // One frame's chain.
    void frame() {
        // The size is settled before the cameras are pointed at the image. In the other order a
        // resize would leave them on the replaced image until the next frame.
        systems.run<&track_render_size>("track_render_size");
        systems.run<&retarget_world_camera>("retarget_world_camera");
    }
    const WorldBackdrop& backdrop() { return *w.res<WorldBackdrop>(); }
    size_t images() { return w.res<engine::Assets<engine::Image>>()->len(); }
    const engine::Camera& camera(engine::Entity e) { return *w.get<engine::Camera>(e); }
    // Matches by substring, so a short text such as "render scale" counts the lines for every
    // size, while a full line counts one particular change.
    size_t logged(std::string_view text) {
        const auto lines = engine::log::recent();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    // Declared before systems, which is constructed from it; members are initialised in the order
    // of their declaration.
    engine::World w;
    testing::NamedSystems systems{w};
};

TEST_F(BackdropWorld, StartUpMakesAnAttachmentOnlyImageOfTheScaledWindow) {
    open_window({1920, 1080});
    setup();
    ASSERT_NE(w.res<WorldBackdrop>(), nullptr);
    EXPECT_EQ(backdrop().size, glm::uvec2(960, 540));
    // Start-up makes the image but points no camera at it; the record is filled in by
    // retarget_world_camera.
    EXPECT_FALSE(backdrop().retargeted);
    const engine::Image* image = w.res<engine::Assets<engine::Image>>()->get(backdrop().image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), glm::uvec2(960, 540));
    EXPECT_EQ(image->desc.fmt, engine::gpu::Format::R8);
    EXPECT_EQ(image->desc.usage, uint32_t(engine::gpu::Attachment));
    EXPECT_FALSE(image->keep_cpu);
    EXPECT_TRUE(image->data.empty()) << "the device clears it; the main world holds no pixels";
}

// The fallback size is used as it stands: the fixture's scale of 0.5 would otherwise have made it
// 640 x 360.
TEST_F(BackdropWorld, WithoutAWindowTheBackdropIs1280By720AndLaterFramesChangeNothing) {
    setup();
    EXPECT_EQ(backdrop().size, glm::uvec2(1280, 720));
    const auto first = backdrop().image.id();
    // A new scale alone must not resize the backdrop while there is no window to multiply it by.
    w.res_mut<RenderScale>()->v = 2.0f;
    frame();
    EXPECT_EQ(backdrop().image.id(), first);
    EXPECT_EQ(backdrop().size, glm::uvec2(1280, 720));
}

TEST_F(BackdropWorld, ASizeChangeReplacesTheImageOnceAndTheSameSizeMakesNone) {
    const engine::Entity window = open_window({1920, 1080});
    setup();
    // Identity is checked by id, because a needless replacement of the same size would not show in
    // the size.
    const auto first = backdrop().image.id();
    frame();
    EXPECT_EQ(backdrop().image.id(), first) << "an unchanged window";
    w.get_mut<Window>(window)->physical = {1919, 1080};  // 959.5 rounds to the same 960
    frame();
    EXPECT_EQ(backdrop().image.id(), first) << "a resize to the same backdrop";
    EXPECT_EQ(images(), 1u);
    // Neither start-up nor a frame that keeps the size writes a line, so the counts below start
    // from zero.
    EXPECT_EQ(logged("render scale"), 0u);

    w.get_mut<Window>(window)->physical = {1280, 720};
    frame();
    EXPECT_NE(backdrop().image.id(), first);
    EXPECT_EQ(backdrop().size, glm::uvec2(640, 360));
    EXPECT_EQ(images(), 1u) << "the old image left the assets";
    EXPECT_EQ(w.res<engine::Assets<engine::Image>>()->get(first), nullptr);
    EXPECT_EQ(logged("render scale 0.500: world renders at 640x360 into a 1280x720 window"), 1u);

    // The other cause of a resize: the window stays at 1280 x 720 and the scale alone doubles it
    // to 2560 x 1440.
    w.res_mut<RenderScale>()->v = 2.0f;
    frame();
    EXPECT_EQ(backdrop().size, glm::uvec2(2560, 1440));
    EXPECT_EQ(logged("render scale 2.000: world renders at 2560x1440 into a 1280x720 window"), 1u);
    frame();
    EXPECT_EQ(logged("render scale"), 2u) << "one line per change";
}

TEST_F(BackdropWorld, EveryWorldCameraRendersIntoTheBackdropWithItsFactorAndBias) {
    open_window({1920, 1080});
    const engine::Entity a = world_camera(), b = world_camera();
    const engine::Entity other = w.spawn(engine::Camera{});
    setup();
    frame();
    for (engine::Entity e : {a, b}) {
        EXPECT_EQ(camera(e).target.kind, engine::RenderTarget::ToImage);
        EXPECT_EQ(camera(e).target.image.id(), backdrop().image.id());
        EXPECT_FLOAT_EQ(camera(e).target.scale, 0.5f);
        EXPECT_FLOAT_EQ(camera(e).mip_bias, -1.0f);
    }
    EXPECT_EQ(camera(other).target.kind, engine::RenderTarget::ToWindow) << "not a world camera";
    // The record holds the image id and the factor last given to the cameras, which is what a
    // later frame can compare against.
    EXPECT_EQ(backdrop().retargeted, (Retarget{backdrop().image.id(), 0.5f}));

    // The factor becomes 3840 / 1920 = 2, whose logarithm would be +1; the bias stops at 0.
    w.res_mut<RenderScale>()->v = 2.0f;
    frame();
    EXPECT_EQ(camera(a).target.image.id(), backdrop().image.id()) << "the new image in the same frame";
    EXPECT_FLOAT_EQ(camera(a).target.scale, 2.0f);
    EXPECT_FLOAT_EQ(camera(a).mip_bias, 0.0f);
}

TEST_F(BackdropWorld, CamerasAreRetargetedOnlyWhenSomethingChangedOrACameraArrived) {
    open_window({1920, 1080});
    const engine::Entity a = world_camera();
    setup();
    frame();
    // A mark that only a rewrite would wipe out.
    w.get_mut<engine::Camera>(a)->mip_bias = 7.0f;
    frame();
    EXPECT_FLOAT_EQ(camera(a).mip_bias, 7.0f) << "nothing changed: no write";

    // The late camera arrives while image and factor are unchanged, so its arrival alone has to
    // trigger the rewrite.
    const engine::Entity late = world_camera();
    frame();
    EXPECT_EQ(camera(late).target.image.id(), backdrop().image.id()) << "a camera spawned later";
    EXPECT_FLOAT_EQ(camera(late).mip_bias, -1.0f);
    EXPECT_FLOAT_EQ(camera(a).mip_bias, -1.0f) << "every world camera is set again";
}

TEST_F(BackdropWorld, AWindowScaleFactorKeepsTheLogicalSize) {
    const engine::Entity window = open_window({1920, 1080}, 2.0f);
    const engine::Entity a = world_camera();
    setup();
    frame();
    EXPECT_FLOAT_EQ(camera(a).target.scale, 1.0f) << "960 pixels over 960 logical ones";
    EXPECT_FLOAT_EQ(camera(a).mip_bias, -1.0f);
    // The backdrop stays 960 x 540, so only the factor differs: 960 / 1920 * 1 = 0.5. The cameras
    // must follow a changed factor even when the image is the same.
    w.get_mut<Window>(window)->scale_override = 1.0f;
    frame();
    EXPECT_FLOAT_EQ(camera(a).target.scale, 0.5f) << "the override wins over the system's factor";
}

TEST_F(BackdropWorld, TheInterfaceCameraClaimsTheFirstActiveWorldCamera) {
    using quarnel_world::ffx_glow::FfxBackdrop;
    const engine::Entity ui = w.spawn(engine::Camera{}, ui_pass::PlayerUiCamera{}, FfxBackdrop{});
    // Each call runs the system again and reads the component afresh, so every check below sees
    // the current choice.
    const auto claim = [&] {
        systems.run<&claim_backdrop>("claim_backdrop");
        return w.get<FfxBackdrop>(ui)->source;
    };
    EXPECT_EQ(claim(), std::nullopt) << "no world camera";
    const engine::Entity off = world_camera();
    w.get_mut<engine::Camera>(off)->active = false;
    EXPECT_EQ(claim(), std::nullopt) << "an inactive one is no source";
    const engine::Entity on = world_camera();
    EXPECT_EQ(claim(), on);
    // Swapping the active flags shows that the claim is worked out anew and does not stick to the
    // camera chosen before.
    w.get_mut<engine::Camera>(on)->active = false;
    w.get_mut<engine::Camera>(off)->active = true;
    EXPECT_EQ(claim(), off);
}

// The plug-in's chain in one frame: a setting changed by the settings store resizes the backdrop
// and the cameras follow before the frame ends.
TEST(WorldBackdropPlugin, ARenderScaleSettingTakesEffectInTheNextFrame) {
    // An empty list of variables, so that the scale starts at the default of 1 that the 800 x 600
    // check relies on.
    const std::vector<std::pair<std::string, std::string>> none;
    engine::env::ScopedEnv env(none);
    engine::App app;
    app.init_resource<engine::Assets<engine::Image>>();
    Window window;
    window.physical = {800, 600};
    app.world().spawn(window, PrimaryWindow{});
    const engine::Entity cam = app.world().spawn(engine::Camera{}, quarnel_world::view::WorldCamera{});
    app.add_plugin(WorldBackdropPlugin{});
    app.update();
    ASSERT_NE(app.world().res<WorldBackdrop>(), nullptr);
    EXPECT_EQ(app.world().res<WorldBackdrop>()->size, glm::uvec2(800, 600)) << "the default scale is 1";
    // Triggered between two updates: the observer changes the scale at once, and the second update
    // carries it to the image and the camera, 800 x 600 * 0.5 = 400 x 300.
    app.world().trigger(cvars::CvarChanged{"renderScale", "1", "0.5"});
    app.update();
    EXPECT_EQ(app.world().res<WorldBackdrop>()->size, glm::uvec2(400, 300));
    const engine::Camera& c = *app.world().get<engine::Camera>(cam);
    EXPECT_EQ(c.target.image.id(), app.world().res<WorldBackdrop>()->image.id());
    EXPECT_FLOAT_EQ(c.target.scale, 0.5f);
    EXPECT_FLOAT_EQ(c.mip_bias, -1.0f);
}

}  // namespace
}  // namespace quarnel_app::world_backdrop
