// The frame-time journal: row statistics, GPU grouping, and the file road with simulated real time.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/diagnostics.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tools/perf/clock.hpp"
#include "quarnel_app/tools/perf/journal.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::perf::journal {
namespace {

std::vector<std::string> lines_of(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

size_t fields(const std::string& row) { return size_t(std::count(row.begin(), row.end(), ',')) + 1; }

TEST(FpsJournal, MeanAndNinetyFifthPercentile) {
    std::vector<float> sixty;
    for (int i = 60; i >= 1; --i) sixty.push_back(float(i));
    const auto [mean, p95] = mean_p95(sixty);
    EXPECT_FLOAT_EQ(mean, 30.5f);
    EXPECT_EQ(p95, 57.0f);  // index round(59 × 0.95) = 56 of 1..60
    EXPECT_EQ(mean_p95({4.0f}).second, 4.0f);
}

TEST(FpsJournal, GpuPassesGroupedAndCountedOncePerInstant) {
    EXPECT_EQ(pass_group("main_opaque_pass_3d"), 0u);
    EXPECT_EQ(pass_group("static_gx"), 1u);
    EXPECT_EQ(pass_group("main_transmissive_pass_3d"), 2u);
    EXPECT_EQ(pass_group("ffx_glow_blur"), 3u);
    EXPECT_EQ(pass_group("tonemapping"), 4u);
    EXPECT_EQ(pass_group("ui_gamma_decode"), 5u);
    EXPECT_EQ(pass_group(""), 6u);
    engine::DiagnosticsStore store;
    store.add("render/main_opaque_pass_3d/elapsed_gpu", 1.0, 2.0);
    store.add("render/main_opaque_pass_3d/elapsed_gpu", 2.0, 4.0);
    store.add("render/ui/elapsed_gpu", 2.0, 1.0);
    store.add("render/main_opaque_pass_3d/shadow/elapsed_gpu", 2.0, 100.0);  // nested: nowhere
    store.add("fps", 2.0, 60.0);
    GpuAccum g;
    g.fold(store, true);
    EXPECT_EQ(g.frames, 2u);
    EXPECT_DOUBLE_EQ(g.sums[0], 6.0);
    EXPECT_DOUBLE_EQ(g.sums[5], 1.0);
    EXPECT_DOUBLE_EQ(g.sums[6], 0.0);
    EXPECT_EQ(g.columns(2), (std::vector<std::string>{"main_opaque_pass_3d=3.000", "ui=0.500"}));
    g.fold(store, true);  // nothing newer than what was counted
    EXPECT_EQ(g.frames, 2u);
}

TEST(FpsJournal, RowsEverySecondAndTheSettingOpensAndClosesTheFile) {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    engine::World w;
    w.insert_resource(FpsJournal{});
    w.insert_resource(FpsJournalSetting{true});
    w.insert_resource(engine::DiagnosticsStore{});
    const auto start = engine::SteadyClock::now();
    w.insert_resource(engine::RealTime(start));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            w.res_mut<engine::RealTime>()->update_with_duration(std::chrono::milliseconds(20));
            journal_fps(w);
        }
    };
    frames(120);  // 2.4 s: rows at 1 s and 2 s after opening
    w.res_mut<FpsJournalSetting>()->on = false;
    frames(1);
    w.res_mut<FpsJournalSetting>()->on = true;
    frames(60);
    const auto path = home.path() / "Diagnostics" / "fps-journal.csv";
    const auto lines = lines_of(path);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("# quarnel fps journal | gpu ? | backend ? | driver ? | gpu_spans ?"));
    EXPECT_EQ(lines[1], kHeader);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("#"); }), 1);
    for (size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(fields(lines[i]), 35u) << lines[i];
        EXPECT_TRUE(lines[i].ends_with(",")) << lines[i];
        EXPECT_NE(lines[i].find(",20.00,0,0,"), std::string::npos) << lines[i];  // p95 of 20 ms frames
        EXPECT_NE(lines[i].find(",,,,"), std::string::npos);  // no focus point, no GPU frames
    }
    EXPECT_EQ(lines.size(), 2u + 3u);  // two rows, then one after reopening
}

TEST(FpsJournal, AnUncreatableFileIsWarnedEveryFrameAndTheEnvironmentOverridesTheSetting) {
    quarnel_app_test::TempDir home;
    std::ofstream(home.path() / "plain") << "x";
    engine::World w;
    FpsJournal j;
    j.env_path = home.path() / "plain" / "journal.csv";  // under a file: cannot be created
    w.insert_resource(std::move(j));
    w.insert_resource(FpsJournalSetting{false});
    w.insert_resource(engine::RealTime());
    engine::log::clear_recent();
    for (int i = 0; i < 3; ++i) journal_fps(w);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("fps journal: cannot create " +
                                               (home.path() / "plain" / "journal.csv").string() + ": "),
              3u);  // every frame tries again and warns again
    EXPECT_FALSE(w.res<FpsJournal>()->open_path);
    w.res_mut<FpsJournal>()->env_path = home.path() / "env.csv";
    journal_fps(w);
    EXPECT_EQ(w.res<FpsJournal>()->open_path, home.path() / "env.csv");  // on although the setting is off
}

TEST(FpsJournal, CpuClocksAnswer) {
    EXPECT_TRUE(clock::process_cpu_secs().has_value());
    EXPECT_TRUE(clock::main_thread_cpu_secs().has_value());
}

}  // namespace
}  // namespace quarnel_app::perf::journal

namespace quarnel_app::perf::journal {
namespace {

double g_cpu = 10.0;
std::optional<double> fake_process() { return g_cpu; }
std::optional<double> fake_thread() { return g_cpu / 2; }
std::optional<double> failing() { return std::nullopt; }

TEST(FpsJournal, OneRowsExactTextOverFakeClocksAndDiagnostics) {
    quarnel_app_test::TempDir dir;
    clock::set_sources(&fake_process, &fake_thread);
    engine::env::ScopedEnv env({{"QUARNEL_GPU_PASSES", ""}});
    engine::World w;
    FpsJournal j;
    j.env_path = dir.path() / "j.csv";
    w.insert_resource(std::move(j));
    w.insert_resource(engine::DiagnosticsStore{});
    // The player stands at game (1.25, -2, 3); two streamed units and one plain entity; the art
    // caches hold 1 … 6 entries and dropped 7, around the focus (10, 20, 30).
    quarnel_app::player::Player player;
    player.inactive = false;
    player.position = glm::vec3(2.0f, 3.0f, -1.25f);
    w.insert_resource(player);
    w.spawn(quarnel_app::net::NetEntity{});
    w.spawn(quarnel_app::net::NetEntity{});
    w.spawn();
    quarnel_world::terrain::ArtCensus census;
    census.live = {1, 2, 3, 4, 5, 6};
    census.dropped = {0, 7, 0, 0, 0, 0};
    w.insert_resource(census);
    quarnel_world::doodad_anim::UvAnimMaterials uv;  // one scrolling material, two tinted
    uv.entries[1];
    w.insert_resource(std::move(uv));
    quarnel_world::doodad_anim::TintAnimMaterials tint;
    tint.entries[1];
    tint.entries[2];
    w.insert_resource(std::move(tint));
    quarnel_world::terrain::ArtScopeState scope;
    scope.known = true;
    scope.focus = glm::vec3(10, 20, 30);
    w.insert_resource(scope);
    w.insert_resource(engine::RealTime(engine::SteadyClock::now()));
    // The first update only records the instant: one sample of 0 ms, then 24 of 40 ms.
    auto step = [&](int ms) {
        w.res_mut<engine::RealTime>()->update_with_duration(std::chrono::milliseconds(ms));
        journal_fps(w);
    };
    ::testing::internal::CaptureStderr();
    step(0);
    auto& store = *w.res_mut<engine::DiagnosticsStore>();
    for (int i = 0; i < 25; ++i) {
        g_cpu += 0.05;  // 50 ms of process CPU a frame
        store.add("render/main_opaque_pass_3d/elapsed_gpu", 100 + i, 2.0);
        store.add("render/ui/elapsed_gpu", 100 + i, 0.5);
        step(40);
    }
    clock::set_sources(nullptr, nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();  // the log goes there too
    EXPECT_NE(err.find("\nGPU_PASSES frames=25 main_opaque_pass_3d=2.000 ui=0.500\n"), std::string::npos) << err;
    const auto lines = lines_of(dir.path() / "j.csv");
    ASSERT_EQ(lines.size(), 3u);
    // 26 samples: the opening frame's 0 ms, then 25 of 40 ms (mean 1000/26); 1.25 s of process CPU
    // and 0.625 s of thread CPU over those 26 frames; 25 GPU frames of 2 ms opaque and 0.5 ms UI.
    EXPECT_EQ(lines[2],
              "1.0,1.2,-2.0,3.0,38.46,40.00,2,3,48.08,0,0,0,0,1,2,1,2,3,4,5,6,7,10.0,20.0,30.0,24.04,"
              "2.50,2.00,0.00,0.00,0.00,0.00,0.50,0.00,");
    (void)failing;
}

}  // namespace
}  // namespace quarnel_app::perf::journal
