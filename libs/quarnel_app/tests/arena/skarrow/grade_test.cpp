// The colour grade: the switch that starts it off, its fade in real time (also while the world's
// clock stands), the cameras it goes on, and the pass on the headless driver: at amount 0 every
// pixel, border and alpha included, comes back bit for bit; a flat grey at the full grade matches
// the per-pixel formula; and in a running app the pass sits in the world camera's graph, so its
// picture reaches the camera's image unchanged while the grade is off and graded once it is on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/gpu/encoder.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/gpu/testing/test_window.hpp"
#include "engine/render/shaders/shaders.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/arena/skarrow/grade.hpp"
#include "quarnel_app/arena/skarrow/input.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace arena_skarrow_grade_test_file {

namespace {

using namespace std::chrono_literals;
using namespace quarnel_app::skarrow;
namespace gpu = engine::gpu;

// The switch compares the whole value with "0". Nothing is trimmed or parsed as a number, so " 0"
// and "00" leave the grade on, and so do an empty value, a word such as "off" and a byte that is
// not valid UTF-8.
TEST(GradeSwitch, OnlyExactlyZeroStartsTheGradeOff) {
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    const Case cases[] = {{std::nullopt, true}, {"", true},   {"1", true},   {"00", true},
                          {"off", true},        {" 0", true}, {"\xff", true}, {"0", false}};
    for (const Case& c : cases) {
        // The scope is declared inside the loop, so it ends with its case and the next one begins
        // without it. The optional is needed because the two kinds of case construct it from
        // different lists.
        std::optional<engine::env::ScopedEnv> env;
        if (c.value) env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{{"QUARNEL_GRADE", *c.value}});
        else env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        EXPECT_EQ(grade::starts_on(), c.on) << (c.value ? *c.value : "unset");
    }
}

// Fifteen steps of 1/60 s make the quarter second. The lower bound catches a fade that is too
// slow, the upper one a jump straight to the target.
TEST(GradeFade, CoversMostOfTheWayInAQuarterSecondAndLandsExactlyOnItsTarget) {
    float amount = 0.0f;
    for (int i = 0; i < 15; ++i) amount = grade::ease(amount, true, 1.0f / 60.0f);
    EXPECT_GT(amount, 0.94f);
    EXPECT_LT(amount, 1.0f);
    // A step of zero seconds moves nothing by itself, so these three calls isolate the snap:
    // 0.9995 and 0.0005 are each 0.0005 from their target and land on it, while 0.5 is too far
    // away and stays put.
    EXPECT_EQ(grade::ease(0.9995f, true, 0.0f), 1.0f) << "within 0.001 of the target it snaps";
    EXPECT_EQ(grade::ease(0.0005f, false, 0.0f), 0.0f) << "so the pass's identity is reached";
    EXPECT_EQ(grade::ease(0.5f, true, 0.0f), 0.5f);
    int frames = 0;
    // Comparing a float with exactly 0 can end this loop because of the snap; an easing that only
    // drew nearer would run on. The bound of 200 turns that into a failed expectation instead of a
    // hang.
    for (amount = 1.0f; amount != 0.0f && frames < 200; ++frames) amount = grade::ease(amount, false, 1.0f / 60.0f);
    EXPECT_EQ(amount, 0.0f);
    // Fewer than 60 steps of 1/60 s means that a whole fade out takes less than a second.
    EXPECT_LT(frames, 60);
}

// A small app with no window or renderer, enough to run the grade's systems. It has two 3D cameras
// that differ only in the WorldCamera marker, so a grade on the wrong one shows.
struct Graded {
    engine::App app;
    engine::Entity camera, other;

    Graded() {
        app.add_plugin(engine::TimePlugin{});
        // Each update counts as 50 ms however long it really takes, which keeps the fade's amounts
        // the same on a slow machine.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        // No input plug-in runs here, so the test supplies the actions itself and frame() sets
        // them.
        app.insert_resource(input::Actions{});
        grade::plugin(app);
        camera = app.world().spawn(engine::Camera3d{}, quarnel_world::view::WorldCamera{});
        other = app.world().spawn(engine::Camera3d{});
    }
    // The toggle is written on every call, so a press lasts for one update. Left at true, it would
    // count as a new press in the next frame.
    void frame(bool press = false) {
        app.world().res_mut<input::Actions>()->toggle_grade = press;
        app.update();
    }
    // Reads through the pointer unchecked: call it only after a frame has put a Grade on the
    // camera, which the test asserts first.
    float amount() { return app.world().get<grade::Grade>(camera)->amount; }
};

TEST(GradePlugin, StartedOffOnePressFadesInAndASecondTurnsItBackFromWhereItWas) {
    // Set before the app is built, so the value is in place whenever the plug-in reads the switch.
    engine::env::ScopedEnv env{{"QUARNEL_GRADE", "0"}};
    Graded g;
    // Only the virtual clock is paused. A fade that took its step from it would stay at 0 below.
    g.app.world().res_mut<engine::VirtualTime>()->pause();
    g.frame();
    ASSERT_NE(g.app.world().get<grade::Grade>(g.camera), nullptr);
    EXPECT_EQ(*g.app.world().get<grade::Grade>(g.camera), grade::Grade{});
    EXPECT_EQ(g.app.world().get<grade::Grade>(g.other), nullptr) << "only the world camera is graded";
    g.frame();
    EXPECT_EQ(g.amount(), 0.0f);
    // The press and the frame after it give the fade at most 0.1 s, enough to pass 0.3 but too
    // little to reach 1.
    g.frame(true);
    g.frame();
    const float rising = g.amount();
    EXPECT_GT(rising, 0.3f) << "the fade runs on the real clock while the world's clock stands";
    EXPECT_LT(rising, 1.0f);
    // The second press comes in mid-fade. In that same frame the amount must drop below where it
    // was yet stay above 0, so it turns round from its current value and does not restart from
    // either end.
    g.frame(true);
    EXPECT_LT(g.amount(), rising);
    EXPECT_GT(g.amount(), 0.0f);
    // Forty frames are two seconds, well over the time a full fade out needs.
    for (int i = 0; i < 40; ++i) g.frame();
    EXPECT_EQ(g.amount(), 0.0f);
    // Once faded out, the strengths still hold their full values. The amount alone says that the
    // grade is off, so a later fade in has only that one value to move.
    const grade::Grade settled = *g.app.world().get<grade::Grade>(g.camera);
    EXPECT_EQ(settled.sharpness, 0.4f);
    EXPECT_EQ(settled.vibrance, 0.18f);
    EXPECT_EQ(settled.curve, 0.12f);
}

// --- the pass on the GPU -------------------------------------------------------------------------

struct Gpu {
    // Members are destroyed in reverse order, so the device goes before the window it was made
    // from, and the window before the platform that opened it. Keep this order.
    std::optional<engine::platform::Platform> platform;
    std::optional<engine::platform::NativeWindow> window;
    std::optional<gpu::Device> device;
    // Holds the message of the first step that failed; the device is then empty, which is what the
    // tests check.
    std::string error;

    Gpu() {
        auto p = engine::platform::Platform::init();
        if (!p) {
            error = p.error().to_string();
            return;
        }
        platform.emplace(std::move(*p));
        auto w = platform->open_window(gpu::testing::test_window(8, 8));
        if (!w) {
            error = w.error().to_string();
            return;
        }
        // The window moves into its member before the device is created from it, so the device is
        // made from the object that lasts and not from a local that ends with the constructor.
        window.emplace(std::move(*w));
        auto d = gpu::Device::create(*window);
        if (!d) {
            error = d.error().to_string();
            return;
        }
        device.emplace(std::move(*d));
    }
};

// Looks a shader up for the pipeline cache, first among the app's own and then among the engine's,
// so the app's wins if both know a path. A path neither knows gives nullopt.
std::optional<std::string> source(std::string_view path) {
    if (auto s = quarnel_app::shaders::find(path)) return std::string(*s);
    if (auto s = engine::render::shaders::find(path)) return std::string(*s);
    return std::nullopt;
}

// Grades a w × h sRGB picture of these bytes on its stored values, as the view's pass does, and
// returns the bytes.
std::vector<std::uint8_t> graded(gpu::Device& d, std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& bytes,
                                 const grade::Grade& g) {
    gpu::TextureDesc td;
    td.label = "grade source";
    td.w = w;
    td.h = h;
    td.fmt = gpu::Format::RGBA8Srgb;
    td.usage = gpu::Sampled | gpu::Attachment | gpu::CopySrc | gpu::CopyDst;
    const std::span<const std::uint8_t> level(bytes);
    auto src = d.texture(td, {&level, 1});
    // The same description serves again with a new label, so the target matches the source in
    // size, format and usage.
    td.label = "grade target";
    auto dst = d.texture(td);
    EXPECT_TRUE(src && dst);
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
    // the early return keeps the failed results from being dereferenced.
    if (!src || !dst) return {};
    // The textures are sRGB but both views are plain unorm, so the shader reads the stored bytes
    // without decoding and writes them without encoding. The expected values below are worked out
    // on those stored values.
    auto src_view = d.view(*src, gpu::ViewDesc::unorm());
    auto dst_view = d.view(*dst, gpu::ViewDesc::unorm());
    // Sixteen bytes hold four floats, as many as the full grade below is built from.
    auto params = d.buffer("grade params", 16, gpu::Uniform | gpu::CopyDst);
    EXPECT_TRUE(src_view && dst_view && params);
    if (!src_view || !dst_view || !params) return {};
    gpu::SamplerDesc sd;
    const gpu::Sampler sampler = d.sampler(sd);
    gpu::PipelineCache cache(d, source);
    gpu::Encoder enc = d.encoder();
    // The format passed is that of the target view, RGBA8, and not the texture's own RGBA8Srgb.
    EXPECT_TRUE(grade::draw(d, enc, cache, *src_view, *dst_view, gpu::Format::RGBA8, sampler, *params, g));
    auto out = d.queue().read_texture(*dst);
    EXPECT_TRUE(out) << (out ? "" : out.error().to_string());
    // A failed read gives an empty vector, which no caller's expected picture equals.
    return out ? *out : std::vector<std::uint8_t>{};
}

TEST(GradePass, AtAmountZeroEveryPixelPassesBitForBit) {
    Gpu g;
    if (!g.device) QUARNEL_NO_GPU(g.error);
    // The picture is not square, so a mix-up of width and height would show.
    constexpr std::uint32_t w = 7, h = 5;
    std::vector<std::uint8_t> bytes(w * h * 4);
    std::uint32_t x = 12345;
    // A fixed seed gives the same noise on every run. The top eight bits are taken because the low
    // bits of such a generator repeat after a short period.
    for (auto& b : bytes) b = std::uint8_t((x = x * 1103515245u + 12345u) >> 24);
    // Green 255 with alpha 1 would not survive blending or premultiplying by alpha.
    bytes[0] = 0, bytes[1] = 255, bytes[3] = 1;  // extremes in a corner, alpha included
    EXPECT_EQ(graded(*g.device, w, h, bytes, grade::Grade{}), bytes);
}

TEST(GradePass, AFlatGreyAtTheFullGradeFollowsTheCurveWarmthAndVignette) {
    Gpu g;
    if (!g.device) QUARNEL_NO_GPU(g.error);
    // An odd size has a pixel exactly in the middle, at (4, 4), where the vignette has no effect.
    constexpr std::uint32_t w = 9, h = 9;
    const std::uint8_t grey = 100;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {grey, grey, grey, 200});
    const grade::Grade full{1.0f, 0.4f, 0.18f, 0.12f};
    const auto out = graded(*g.device, w, h, bytes, full);
    ASSERT_EQ(out.size(), bytes.size());
    // Flat: the sharpening and the vibrance leave it; the S-curve and the warmth remain, and at
    // the centre no vignette.
    const float c = grey / 255.0f;
    // For grey 100, c is 0.3922 and the S-curve alone gives 0.3407; 12% of the way there is
    // 0.3860, or 98.4 as a byte. The warmth then makes about 99.6 red, 98.4 green and 96.9 blue.
    const float curved = c + (c * c * (3 - 2 * c) - c) * 0.12f;
    const std::array<float, 3> warm{1.012f, 1.0f, 0.985f};
    // Row 4, column 4, four bytes a pixel: byte 160. The tolerance of 0.6 below covers rounding to
    // a whole byte, at most 0.5, and a little float error.
    const std::size_t centre = (4 * w + 4) * 4;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[centre + k], std::clamp(curved * warm[k], 0.0f, 1.0f) * 255.0f, 0.6f) << k;
    EXPECT_EQ(out[centre + 3], 200) << "alpha passes";
    // A corner pixel lies outside the circle and is darker than the centre.
    EXPECT_LT(out[1], out[centre + 1]);
}

// A world camera that clears an image to one colour, in an app with the render plug-in and the
// grade's; `frames` frames, then the image.
std::optional<engine::Image> world_camera_picture(int frames) {
    engine::App app;
    engine::platform::WindowPlugin wp;
    wp.primary = quarnel_fixtures::offscreen_window(32, 24);
    app.add_plugin(std::move(wp));
    app.add_plugin(engine::AssetPlugin{});
    quarnel_app::shaders::plugin(app);
    app.add_plugin(engine::render::RenderPlugin{});
    app.add_plugin(engine::TimePlugin{});
    app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
    app.insert_resource(input::Actions{});
    grade::plugin(app);
    // The first update comes before the check for RenderCaps; without them there is no renderer to
    // draw with and the caller gets nullopt.
    app.update();
    if (!app.world().res<engine::render::RenderCaps>()) return std::nullopt;
    auto target = app.world().res_mut<engine::Assets<engine::Image>>()->add(engine::Image::render_target(32, 24));
    engine::Camera cam;
    cam.target = engine::RenderTarget::to_image(target);
    cam.clear = glm::vec4(0.5f, 0.0f, 1.0f, 1.0f);  // stored as sRGB 188, 0, 255
    app.world().spawn(cam, engine::Camera3d{}, quarnel_world::view::WorldCamera{}, engine::Transform{}, engine::GlobalTransform{});
    for (int i = 0; i < frames; ++i) app.update();
    std::optional<engine::Image> shot;
    const engine::Entity e = app.world().spawn(engine::Screenshot{engine::RenderTarget::to_image(target)});
    app.world().observe(e, "keep", [&shot](engine::Trigger<engine::ScreenshotCaptured> t) { shot = t.event().image; });
    // The capture arrives through the observer in a later update, so up to five more are run,
    // stopping at the first picture. Each also moves the fade on by 0.1 s.
    for (int i = 0; i < 5 && !shot; ++i) app.update();
    EXPECT_TRUE(shot) << "no capture";
    return shot;
}

// Rows are tightly packed with four bytes a pixel. Nothing checks the bounds, so x and y must lie
// inside the picture.
std::array<std::uint8_t, 4> texel(const engine::Image& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t(y) * img.desc.w + x) * 4;
    return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
}

TEST(GradeRender, TheWorldCamerasPictureIsUntouchedWhileOffAndGradedOnceOn) {
    {
        // The inner block ends this setting before the second half sets up its own environment.
        engine::env::ScopedEnv off{{"QUARNEL_GRADE", "0"}};
        const auto shot = world_camera_picture(4);
        if (!shot) QUARNEL_NO_GPU("the render plug-in made none");
        // Checked before texel() indexes the data.
        ASSERT_EQ(shot->data.size(), 32u * 24 * 4);
        for (std::uint32_t y = 0; y < 24; ++y)
            for (std::uint32_t x = 0; x < 32; ++x) ASSERT_EQ(texel(*shot, x, y), (std::array<std::uint8_t, 4>{188, 0, 255, 255})) << x << "," << y;
    }
    engine::env::ScopedEnv on{{}};
    const auto shot = world_camera_picture(12);  // 1.2 s: the fade has landed on 1
    // The first half has already obtained a picture, so having none here is a failure and not a
    // lack of GPU.
    ASSERT_TRUE(shot);
    const auto centre = texel(*shot, 16, 12), corner = texel(*shot, 0, 0);
    EXPECT_NE(centre[0], 188) << "the S-curve and the warmth move the red";
    EXPECT_LT(corner[0], centre[0]) << "the vignette darkens the corners";
    EXPECT_EQ(centre[3], 255);
}

}  // namespace
}  // namespace arena_skarrow_grade_test_file
