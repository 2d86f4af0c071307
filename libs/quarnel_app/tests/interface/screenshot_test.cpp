// Screenshots: names by the UTC second with the same-second suffix, files never overwritten, and the
// ask → capture → write → report road with a recording interface.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/app/task_pool_plugin.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/interface/screenshot.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::screenshot {
namespace {

// Stands in for the interface at both ends: the plug-in takes the asks from it and reports
// outcomes back through fire_event. Taking swaps the count for 0, so three asks are handed over in
// one frame and not seen again in the next.
struct AskingHost final : quarnel_app_test::QuietScriptHost {
    uint32_t asks = 0;
    std::vector<std::string> events;
    uint32_t take_screenshot_asks() override { return std::exchange(asks, 0); }
    void fire_event(std::string_view name) override { events.emplace_back(name); }
};

constexpr int64_t k2007 = 1172984767;  // 2007-03-04 05:06:07 UTC

TEST(Screenshots, NamesBySecondWithTheSameSecondSuffix) {
    // The name is month, day, year, then the time, in UTC: 4 March 2007 gives 030407. Number 1
    // carries no suffix; suffixes start at _2.
    EXPECT_EQ(file_name(k2007, 1), "ScrnShot_030407_050607.png");
    ScreenshotState s;
    EXPECT_EQ(next_name(s, k2007), "ScrnShot_030407_050607.png");
    EXPECT_EQ(next_name(s, k2007), "ScrnShot_030407_050607_2.png");
    EXPECT_EQ(next_name(s, k2007), "ScrnShot_030407_050607_3.png");
    // A new second starts the numbering over, so the name has no suffix although three were given
    // out just before.
    EXPECT_EQ(next_name(s, k2007 + 1), "ScrnShot_030407_050608.png");
    EXPECT_EQ(file_name(0, 1), "ScrnShot_010170_000000.png");
}

TEST(Screenshots, AFileAlreadyOnDiskIsNeverOverwritten) {
    quarnel_app_test::TempDir dir;
    const auto folder = dir.path() / "Screenshots";
    std::filesystem::create_directories(folder);
    // Two names of the same second are taken by files the state knows nothing of. Starting at
    // number 1, the write has to step over 1 and 2 and lands on _3.
    std::ofstream(folder / file_name(k2007, 1)) << "from another process";
    std::ofstream(folder / file_name(k2007, 2)) << "and another";
    const std::vector<uint8_t> png{1, 2, 3};
    auto written = write_new_file(folder, k2007, 1, png);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->filename(), "ScrnShot_030407_050607_3.png");
    EXPECT_EQ(quarnel_app_test::slurp(folder / file_name(k2007, 1)), "from another process");
    EXPECT_EQ(quarnel_app_test::slurp(*written), std::string("\x01\x02\x03", 3));
    if (geteuid() != 0) {  // root writes through a read-only folder
        // Mode 0500 still lets the folder be listed and entered but not written to. The later
        // second is a free name, so the refusal comes from the folder and not from a clash of
        // names.
        chmod(folder.c_str(), 0500);
        auto refused = write_new_file(folder, k2007 + 5, 1, png);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find(folder.string()), std::string::npos);
        // Write permission comes back so that the folder's contents can be deleted again.
        chmod(folder.c_str(), 0700);
    }
}

TEST(Screenshots, AFolderThatCannotBeMadeFailsNamingTheFile) {
    quarnel_app_test::TempDir home;
    const auto folder = home.path() / "Screenshots";
    // A plain file sits where the folder should be, so the folder can't be created, not even by
    // root. The temporary stream closes at the end of the statement, before the write is tried.
    std::ofstream(folder) << "a plain file";
    // Starting at number 2 shows that the error names the file that was asked for, suffix
    // included, and not merely the folder.
    auto refused = write_new_file(folder, k2007, 2, std::vector<uint8_t>{1, 2, 3});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with((folder / "ScrnShot_030407_050607_2.png").string() + ": ")) << refused.error();
}

TEST(Screenshots, AsksBecomeCapturesNextFrameAndOutcomesReachTheInterface) {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    engine::App app;
    app.add_plugin(ScreenshotPlugin{});
    // Counts the capture requests alive in the world, each being an entity with a Screenshot
    // component.
    auto count = [&] {
        size_t n = 0;
        for (auto [e] : app.world().query<engine::Entity, engine::With<engine::Screenshot>>()) n += e != engine::Entity::PLACEHOLDER;
        return n;
    };
    // Without an interface nothing is asked for.
    app.update();
    EXPECT_EQ(count(), 0u);
    auto host = std::make_shared<AskingHost>();
    app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    // Three asks take two updates to become requests: the first takes the number from the host,
    // the second spawns one entity per ask.
    host->asks = 3;
    app.update();  // taken
    EXPECT_EQ(count(), 0u);
    app.update();  // requested
    EXPECT_EQ(count(), 3u);
    // The engine delivers two frames: a good one and one it cannot read.
    std::vector<engine::Entity> shots;
    // The entities are gathered before anything is triggered, so the observers don't run while the
    // query is being walked.
    for (auto [e] : app.world().query<engine::Entity, engine::With<engine::Screenshot>>()) shots.push_back(e);
    engine::Image good = engine::Image::solid(2, 2, {10, 20, 30, 255});
    // The single-channel R8 format is what makes this image unreadable as a screenshot. The third
    // request gets no answer, which is why two events are expected and not three.
    engine::Image bad = engine::Image::solid(2, 2, {0, 0, 0, 0}, engine::gpu::Format::R8);
    app.world().trigger_on(shots[0], engine::ScreenshotCaptured{good});
    app.world().trigger_on(shots[1], engine::ScreenshotCaptured{bad});
    app.update();
    EXPECT_EQ(host->events, (std::vector<std::string>{"SCREENSHOT_SUCCEEDED", "SCREENSHOT_FAILED"}));
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(home.path() / "Screenshots")) {
        EXPECT_TRUE(f.path().filename().string().starts_with("ScrnShot_"));
        const std::string bytes = quarnel_app_test::slurp(f.path());
        // A PNG starts with an 8-byte signature, then 4 bytes of length, 4 of chunk type and the
        // header: width at 16, height at 20, bit depth at 24, colour type at 25. Reading byte 25
        // therefore needs at least 26 bytes.
        ASSERT_GE(bytes.size(), 26u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        EXPECT_EQ(uint8_t(bytes[25]), 2);  // colour type 2: RGB, no alpha
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(Screenshots, WithoutAHomeFolderEveryCaptureFails) {
    engine::env::ScopedEnv env({{"QUARNEL_CAPTURE", "1"}});
    engine::App app;
    app.add_plugin(ScreenshotPlugin{});
    auto host = std::make_shared<AskingHost>();
    app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    host->asks = 1;
    app.update();
    app.update();
    // The capture itself succeeds here; what fails is finding a folder to put it in, and the
    // interface still hears of it.
    for (auto [x] : app.world().query<engine::Entity, engine::With<engine::Screenshot>>())
        app.world().trigger_on(x, engine::ScreenshotCaptured{engine::Image::solid(1, 1, {1, 2, 3, 4})});
    app.update();
    EXPECT_EQ(host->events, (std::vector<std::string>{"SCREENSHOT_FAILED"}));
}

TEST(Screenshots, TheOffscreenWindowIsWrittenAsAPngInAHeadlessApp) {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    engine::App app;
    app.add_plugin(engine::TaskPoolPlugin{});
    engine::platform::WindowPlugin wp;
    wp.primary.title = "screenshot test";
    wp.primary.physical = {32, 24};
    wp.primary.focused = false;
    app.add_plugin(std::move(wp));
    app.add_plugin(engine::AssetPlugin{});
    app.add_plugin(engine::render::RenderPlugin{});
    app.add_plugin(ScreenshotPlugin{});
    app.update();
    // The caps can be looked for only after an update has let the render plug-in start. Without
    // them there is no frame to capture, so the test goes no further.
    if (!app.world().res<engine::render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
    auto host = std::make_shared<AskingHost>();
    app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    host->asks = 1;
    // Stops at the first outcome, good or bad, and gives up after 200 frames. Frames 0 to 10 run
    // without a pause; the other 189 sleep 10 ms each, so a write that never ends costs about two
    // seconds.
    for (int i = 0; i < 200 && host->events.empty(); ++i) {
        app.update();
        if (i > 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the write runs on the I/O pool
    }
    ASSERT_EQ(host->events, (std::vector<std::string>{"SCREENSHOT_SUCCEEDED"}));
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(home.path() / "Screenshots")) files.push_back(f.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string bytes = quarnel_app_test::slurp(files[0]);
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height in the header, big-endian at bytes 16 and 20.
    EXPECT_EQ(uint8_t(bytes[19]), 32);
    // Bytes 19 and 23 are the lowest of their four-byte numbers, which is enough for 32 and 24.
    EXPECT_EQ(uint8_t(bytes[23]), 24);
}

}  // namespace
}  // namespace quarnel_app::screenshot
