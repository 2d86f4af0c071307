// The app's end-to-end scene tests on the headless driver: the fixture installation a suite runs
// over, the environment its app boots with, the screenshot's colour and the comparison with a
// golden picture or text under QUARNEL_APP_GOLDEN_DIR (or, with QUARNEL_UPDATE_GOLDEN=1 outside CI,
// its rewrite), over the fixtures' golden-picture helpers.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/switches.hpp"
#include "engine/render/image.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/golden_png.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace quarnel_app::testing::golden {

using quarnel_fixtures::golden::distance;
using quarnel_fixtures::golden::Picture;
using quarnel_fixtures::golden::read_png;
using quarnel_fixtures::golden::write_png;

// The window's colour as the screen shows it (a window has no alpha of its own).
inline Picture rgb_of(const engine::Image& img) {
    Picture p{img.desc.w, img.desc.h, {}};
    const size_t pixels = size_t(p.w) * p.h;
    p.rgb.resize(pixels * 3);
    for (size_t i = 0; i < pixels && i * 4 + 3 < img.data.size(); ++i)
        for (size_t k = 0; k < 3; ++k) p.rgb[i * 3 + k] = img.data[i * 4 + k];
    return p;
}

inline const uint8_t* pixel(const Picture& p, uint32_t x, uint32_t y) { return &p.rgb[(size_t(y) * p.w + x) * 3]; }

// QUARNEL_UPDATE_GOLDEN=1 asks for new golden pictures; under CI that is itself a failure.
inline bool update_requested() {
    const auto asked = quarnel_fixtures::golden::golden_update();
    if (!asked.refusal.empty()) ADD_FAILURE() << asked.refusal;
    return asked.rewrite;
}

// Compares the shot with its golden picture (in the app tests' golden folder, or in `folder`), or
// rewrites it. The shot is also left in the temporary folder for a look when they differ.
inline void match_golden(const Picture& got, const std::string& name, bool update,
                         const std::filesystem::path& folder = QUARNEL_APP_GOLDEN_DIR) {
    const std::filesystem::path golden = folder / name;
    if (update) {
        std::filesystem::create_directories(golden.parent_path());
        EXPECT_TRUE(write_png(got, golden)) << golden;
        return;
    }
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / ("quarnel-" + name);
    write_png(got, shot);
    const std::string mismatch = quarnel_fixtures::golden::golden_mismatch(got, golden, shot);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// Compares a text with its golden file (in the app tests' golden folder, or in `folder`), or
// rewrites the file; a missing golden is a failure that says how to take one.
inline void match_golden_text(const std::string& got, const std::string& name, bool update,
                              const std::filesystem::path& folder = QUARNEL_APP_GOLDEN_DIR) {
    const std::filesystem::path golden = folder / name;
    if (update) {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary | std::ios::trunc) << got;
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "no golden text " << golden << "; QUARNEL_UPDATE_GOLDEN=1 takes one";
        return;
    }
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want) << "differs from " << golden << "; QUARNEL_UPDATE_GOLDEN=1 takes a new one";
}

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// The switches a GPU test passes through to the environment its app boots with, so that a missing
// device still fails under CI.
inline EnvVars gpu_passthrough() {
    EnvVars vars;
    if (auto ci = engine::env::var("CI")) vars.emplace_back("CI", *ci);
    if (auto gpu = engine::switches::require_gpu.var()) vars.emplace_back("QUARNEL_REQUIRE_GPU", *gpu);
    return vars;
}

// The viewer's deterministic settings over the written installation: a 320x180 window, fixed 50 ms
// frames, noon, particles off, looking over the first tile's pond; `capture` makes it a capture run.
inline EnvVars viewer_scene_env(const std::filesystem::path& data, bool capture) {
    EnvVars vars{{"QUARNEL_DATA", data.string()}, {"QUARNEL_WIN", "320x180"},   {"QUARNEL_NOVSYNC", "1"},
                 {"QUARNEL_FIXED_DT", "50,0"},    {"QUARNEL_CLOCK", "720"},    {"QUARNEL_NO_PARTICLES", "1"},
                 {"QUARNEL_WORLDVIEW_AT", "-266,-300,40"}};
    if (capture) vars.emplace_back("QUARNEL_CAPTURE", "1");
    for (auto& v : gpu_passthrough()) vars.push_back(std::move(v));
    return vars;
}

// A suite of scene tests over one fixture installation, written for the suite into the temporary
// folder under `Suite::kFolder` and removed after it. Each test learns whether golden pictures are
// to be rewritten.
template <class Suite>
class InstalledScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                          (std::string(Suite::kFolder) + "-" + std::to_string(::getpid())) / "Data");
        installed_ = bool(quarnel_fixtures::installation::write_installation(*data_));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(data_->parent_path(), ec);
        delete data_;
        data_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(installed_) << "the fixture installation could not be written";
        update_ = update_requested();
    }

    static inline std::filesystem::path* data_ = nullptr;
    static inline bool installed_ = false;
    bool update_ = false;
};

// The pictures the primary window's captures delivered, oldest first.
struct CapturedShots {
    std::vector<engine::Image> images;
};

// Asks for the picture `shot` takes and runs up to `frames` frames until it arrives; none when it
// never does.
inline std::optional<engine::Image> capture(engine::App& app, engine::Screenshot shot, int frames) {
    engine::World& w = app.world();
    if (!w.res<CapturedShots>()) w.insert_resource(CapturedShots{});
    w.res_mut<CapturedShots>()->images.clear();
    const engine::Entity e = w.spawn(std::move(shot));
    w.observe(e, "keep", [](engine::Trigger<engine::ScreenshotCaptured> t, engine::ResMut<CapturedShots> s) {
        s->images.push_back(t.event().image);
    });
    for (int i = 0; i < frames && w.res<CapturedShots>()->images.empty(); ++i) app.update();
    auto& images = w.res_mut<CapturedShots>()->images;
    if (images.empty()) return std::nullopt;
    engine::Image picture = std::move(images.back());
    images.clear();
    return picture;
}

// A picture of the primary window.
inline std::optional<engine::Image> capture_primary(engine::App& app, int frames = 6) {
    return capture(app, engine::Screenshot::primary_window(), frames);
}

// A read-back of an off-screen render target.
inline std::optional<engine::Image> capture_target(engine::App& app, const engine::Handle<engine::Image>& image,
                                                   int frames = 8) {
    return capture(app, engine::Screenshot{engine::RenderTarget::to_image(image)}, frames);
}

// The rectangle (x0, y0, w, h) of a read-back target (RGBA, 16-bit floats, premultiplied alpha) laid
// over the linear colour `behind`, in sRGB bytes; pixels outside the image stay black.
inline Picture picture_over(const engine::Image& img, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h,
                            std::array<double, 3> behind = {0.05, 0.3, 0.05}) {
    const auto srgb_of = [](double linear) {
        linear = std::clamp(linear, 0.0, 1.0);
        return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    };
    const auto half = [&](size_t at) {
        const auto bits = uint16_t(img.data[at] | img.data[at + 1] << 8);
        return double(glm::unpackHalf1x16(bits));
    };
    Picture p{w, h, {}};
    p.rgb.resize(size_t(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t src = (size_t(y0 + y) * img.desc.w + x0 + x) * 8;
            if (x0 + x >= img.desc.w || src + 7 >= img.data.size()) continue;
            const double alpha = std::clamp(half(src + 6), 0.0, 1.0);
            for (size_t k = 0; k < 3; ++k)
                p.rgb[(size_t(y) * w + x) * 3 + k] =
                    uint8_t(std::lround(srgb_of(half(src + k * 2) + (1.0 - alpha) * behind[k]) * 255.0));
        }
    return p;
}

// The primary window's colour, which should be w × h; none, with a failure, when nothing arrived.
inline std::optional<Picture> shoot_primary(engine::App& app, uint32_t w, uint32_t h) {
    auto shot = capture_primary(app);
    if (!shot) {
        ADD_FAILURE() << "no capture";
        return std::nullopt;
    }
    EXPECT_EQ(std::pair(uint32_t(shot->desc.w), uint32_t(shot->desc.h)), std::pair(w, h));
    return rgb_of(*shot);
}

// Held by a scene test before its app: the parked materials' shared store is emptied before the app
// is made and after it is gone.
struct ParkedReset {
    ParkedReset() { quarnel_world::model_mat::parked::reset_for_tests(); }
    ~ParkedReset() { quarnel_world::model_mat::parked::reset_for_tests(); }
};

// Steps frames until the world around the camera has loaded for ten frames in a row (as the
// viewer's capture run waits for it); false when it did not within the frame limit.
inline bool settle_world(engine::App& app) {
    uint32_t ready = 0;
    for (int frame = 0; frame < 2000 && ready < 10; ++frame) {
        app.update();
        ready = quarnel_world::worldview::world_loaded(app.world()) ? ready + 1 : 0;
    }
    return ready >= 10;
}

}  // namespace quarnel_app::testing::golden
