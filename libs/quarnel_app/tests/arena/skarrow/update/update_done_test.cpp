// The self-update from end to end in a temporary bundle: start-up checks a loopback HTTPS channel
// with the real downloader, stages the newer build and announces it; the exit swaps it in with
// stand-in tools; the next start records its launch and deletes the previous copy.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <variant>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/arena/skarrow/update/check.hpp"
#include "quarnel_app/arena/skarrow/update/install.hpp"
#include "quarnel_app/tests/arena/skarrow/update/bundle_fixture.hpp"
#include "quarnel_app/tests/arena/skarrow/update/https_server.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_world/build_id.hpp"

namespace arena_skarrow_update_update_done_test_file {

namespace {

namespace fs = std::filesystem;
namespace up = quarnel_app::skarrow::update;
namespace fx = update_fixture;

quarnel_world::build_id::BuildId build(const char* version, const char* commit) {
    quarnel_world::build_id::BuildId id;
    id.version = version;
    id.commit = commit;
    return id;
}

// One start of the program: an app whose world has the test's setup, start-up run, then frames
// with the per-frame poll until the check has reported (or 60 s have passed).
struct Start {
    engine::App app;
    std::string printed;  // stderr while starting and polling

    Start(const quarnel_world::build_id::BuildId& id, const up::UpdateSetup& setup) {
        app.world().insert_resource(setup);
        app.add_systems(engine::Update, engine::system<&up::poll_line>("update_done_test::poll_line"));
        ::testing::internal::CaptureStderr();
        up::startup(id, app.world());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            app.update();
            const auto* line = app.world().res<up::UpdateLine>();
            if (!line || !std::holds_alternative<up::Checking>(line->state)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        printed = ::testing::internal::GetCapturedStderr();
    }
    const up::Progress* state() {
        const auto* line = app.world().res<up::UpdateLine>();
        return line ? &line->state : nullptr;
    }
};

TEST(UpdateDone, NewerBuildIsStagedAnnouncedInstalledAtExitAndThePreviousCopyGoesAtTheNextStart) {
    quarnel_app_test::TempDir root;
    const fs::path home = root.path() / "home";
    const fs::path program = fx::make_bundle(root.path() / "Applications", "Kelvane.app", "build 0.0.1");
    const up::BundlePaths paths{root.path() / "Applications" / "Kelvane.app",
                                root.path() / "Applications" / "Kelvane.previous.app"};
    auto mark = [](const fs::path& bundle) { return fx::read_file(bundle / "Contents/MacOS/kelvane"); };

    // The channel: the newer build's archive (made with zip) and the signed file naming it.
    fx::make_bundle(root.path() / "build", "Kelvane.app", "build 0.0.2");
    fx::zip_folder(root.path() / "build", root.path() / "served" / "artifact.zip");
    const std::string archive = fx::read_file(root.path() / "served" / "artifact.zip");
    quarnel_app_test::https::Server server;
    server.serve("/stable/artifact.zip", archive);
    server.serve("/stable/tovrin-update.txt",
                 fx::signed_update("0.0.2", "c0ffee02", archive, server.url("/stable/artifact.zip")));

    const fx::StandInTools tools(root.path() / "tools");
    const up::UpdateSetup setup{tools.tools, update_test::test_key().pub, program};
    engine::env::ScopedEnv env{
        {"QUARNEL_HOME", home.string()}, {"QUARNEL_UPDATE_URL", server.url("/stable/tovrin-update.txt")}};
    const fs::path staging = home / "updates" / "0.0.2";

    {
        Start first(build("0.0.1", "c0ffee01"), setup);
        ASSERT_NE(first.state(), nullptr);
        ASSERT_EQ(*first.state(), up::Progress(up::Install{"0.0.2", "c0ffee02", staging / "artifact.zip"}));
        EXPECT_EQ(first.printed, "update: 0.0.2 is ready \u2014 it installs when you quit.\n");
        EXPECT_EQ(fx::read_file(staging / "artifact.zip"), archive);
        EXPECT_EQ(fx::read_file(home / "updates" / "0.0.1" / "launched"), "c0ffee01\n");
        EXPECT_EQ(server.requests(),
                  (std::vector<std::string>{"/stable/tovrin-update.txt", "/stable/artifact.zip"}));

        ::testing::internal::CaptureStderr();
        up::on_exit(first.app);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "update: installed for the next launch \u2014 0.0.2 is ready \u2014 it installs when you quit.\n");
    }
    EXPECT_EQ(mark(paths.bundle), "build 0.0.2");
    EXPECT_EQ(mark(paths.previous), "build 0.0.1");

    // The next start runs the new build: its launch is recorded, the previous copy deleted, and the
    // channel offers nothing newer.
    {
        Start second(build("0.0.2", "c0ffee02"), setup);
        EXPECT_EQ(second.printed, "");
        ASSERT_NE(second.state(), nullptr);
        EXPECT_EQ(*second.state(), up::Progress(up::Note{"no newer build"}));
        EXPECT_EQ(fx::read_file(staging / "launched"), "c0ffee02\n");
        EXPECT_FALSE(fs::exists(paths.previous));
        EXPECT_EQ(mark(paths.bundle), "build 0.0.2");

        ::testing::internal::CaptureStderr();
        up::on_exit(second.app);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_EQ(mark(paths.bundle), "build 0.0.2");
}

}  // namespace
}  // namespace arena_skarrow_update_update_done_test_file
