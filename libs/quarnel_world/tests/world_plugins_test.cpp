/*
 * Tests the plugin group that assembles the world and the small process-level services beside it.
 * Adding the group to an app reads environment switches and leaves resources behind, so a test
 * sets its ScopedEnv and its own settings first, then adds the group, and then reads the resources
 * or runs updates. That order matters, because the group keeps settings it finds already present.
 * Other tests cover collision casts, thread priority, the log ring, the task pools and the
 * counters of changed inputs; where such state is process-wide, they clear it or compare with a
 * baseline.
 */
#include "quarnel_world/placements/census.hpp"
#include "quarnel_world/static_gx/plugin.hpp"
#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/world_plugins.hpp"

#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_world/lighting/global_light.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/frame_pace.hpp"
#include "quarnel_world/log_ring.hpp"
#include "quarnel_world/modkeys.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/thread_qos.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace {

namespace wp = quarnel_world::world_plugins;
namespace coll = quarnel_world::collision;
using Env = std::vector<std::pair<std::string, std::string>>;

// The table and the group are checked against each other as well as by position. The table's names
// lack the quarnel_world prefix that the plugins' own names carry, so the two are compared through
// make and not by text.
TEST(WorldGroup, FortyThreeMembersInOrderWithTerrainStreamingLast) {
    const auto& m = wp::members();
    ASSERT_EQ(m.size(), 43u);
    EXPECT_EQ(m[4].name, "world_plugins::WorldFoundation");
    EXPECT_EQ(m[5].name, "schedule::SchedulePlugin");
    EXPECT_EQ(m[38].name, "ffx_glow::FfxGlowPlugin");
    EXPECT_EQ(m.back().name, "terrain_stream::TerrainPlugin");
    auto names = wp::WorldPlugins().names();
    // The running group holds every member, in table order.
    std::vector<std::string> built;
    for (const auto& member : m) built.push_back(member.make()->name());
    EXPECT_EQ(names, built);
    ASSERT_EQ(names.size(), 43u);
    EXPECT_EQ(names[0], "quarnel_world::shaders::plugin");
    // The materials come right after the shader library, ahead of the members that make them.
    EXPECT_EQ(names[1], "quarnel_world::world_plugins::terrain_material");
    EXPECT_EQ(names[2], "quarnel_world::world_plugins::model_material");
}

TEST(WorldFoundation, EnvironmentSwitches) {
    struct Case {
        Env env;
        std::optional<uint64_t> budget;
        std::optional<std::chrono::nanoseconds> fixed;
        bool program_sync, no_indirect;
    };
    // The upload budget is given in whole mebibytes: +8 gives 8 x 1048576 = 8388608, and a product
    // too large for 64 bits stops at UINT64_MAX. Zero is a real budget, while text that is not
    // wholly a number leaves none. For the step, 30 Hz gives 1e9 / 30 = 33333333 ns, cut off, and
    // zero, negative or unreadable rates set no step. QUARNEL_PHYS_PREPROP acts even when empty.
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_UPLOAD_BUDGET", "+8"}}, 8'388'608, std::nullopt, true, true},
        {{{"QUARNEL_UPLOAD_BUDGET", "0"}}, 0, std::nullopt, true, true},
        {{{"QUARNEL_UPLOAD_BUDGET", "8MB"}}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_UPLOAD_BUDGET", "-8"}}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_UPLOAD_BUDGET", "+"}}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_UPLOAD_BUDGET", ""}}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_UPLOAD_BUDGET", "18446744073709551615"}}, UINT64_MAX, std::nullopt, true, true},
        {{{"QUARNEL_PHYS_HZ", "30"}}, std::nullopt, std::chrono::nanoseconds(33'333'333), true, true},
        {{{"QUARNEL_PHYS_HZ", "0"}}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_PHYS_HZ", "-5"}}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_PHYS_HZ", "abc"}}, std::nullopt, std::nullopt, true, true},
        {{{"QUARNEL_PHYS_PREPROP", ""}}, std::nullopt, std::nullopt, false, true},
        {{{"QUARNEL_INDIRECT", "0"}}, std::nullopt, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        // Must be in place before the group is added, since the foundation reads the variables
        // then. It lasts for this turn of the loop, so cases do not leak into each other.
        engine::env::ScopedEnv env(c.env);
        const std::string label = c.env.empty() ? "none" : c.env[0].first + "=" + c.env[0].second;
        engine::App app;
        app.add_plugins(wp::WorldPlugins());
        auto& w = app.world();
        auto* budget = w.res<engine::render::RenderAssetBytesPerFrame>();
        EXPECT_EQ(budget ? budget->bytes : std::nullopt, c.budget) << label;
        auto* fixed = w.res<wp::FixedTimestep>();
        EXPECT_EQ(fixed ? std::optional(fixed->step) : std::nullopt, c.fixed) << label;
        ASSERT_NE(w.res<coll::TransformSync>(), nullptr);
        // Compares the whole setting with one expected value; when program_sync is false the test
        // only asks that the two differ.
        EXPECT_EQ(*w.res<coll::TransformSync>() == (coll::TransformSync{false, true, true, true}), c.program_sync) << label;
        EXPECT_EQ(w.res<wp::NoIndirectDrawing>() != nullptr, c.no_indirect) << label;
        EXPECT_EQ(w.res<coll::SubstepCount>()->count, 1u);
        EXPECT_EQ(w.res<coll::Gravity>()->v, glm::vec3(0, -19.291105f, 0));
        const auto* viewer = w.res<quarnel_world::view::Viewer>();
        ASSERT_NE(viewer, nullptr);
        // Nothing known of a viewer yet: no position, every other field zero.
        EXPECT_FALSE(viewer->position);
        EXPECT_EQ(viewer->self_fade, 0.0f);
        EXPECT_EQ(viewer->control_value, 0.0f);
        EXPECT_NE(w.res<quarnel_world::dev_state::DebugState>(), nullptr);
        EXPECT_NE(w.res<coll::ColliderEpoch>(), nullptr);
        EXPECT_NE(w.res<quarnel_world::modkeys::SyntheticHold>(), nullptr);
        // The foundation adds the static-geometry pass, whose store model assembly finds.
        EXPECT_TRUE(app.is_plugin_added<quarnel_world::static_gx::StaticGxPlugin>()) << label;
        // The plugin is added either way, but its store exists only when static_gx is enabled, so
        // code must check for null.
        EXPECT_EQ(w.res<quarnel_world::static_gx::StaticGx>() != nullptr, quarnel_world::static_gx::enabled()) << label;
    }
}

TEST(WorldFoundation, SettingsInsertedBeforeTheGroupSurvive) {
    // The environment asks for 8 samples and the inserted setting for 2; the 2 must win, which
    // works because it is inserted before the group.
    engine::env::ScopedEnv env({{"QUARNEL_MSAA", "8"}});
    engine::App app;
    quarnel_world::view::MsaaSetting mine;
    mine.samples = 2;
    app.insert_resource(mine);
    quarnel_assets::TexFilterSetting filter{16, false};
    app.insert_resource(filter);
    app.add_plugins(wp::WorldPlugins());
    EXPECT_EQ(app.world().res<quarnel_world::view::MsaaSetting>()->samples, 2u);
    EXPECT_EQ(*app.world().res<quarnel_assets::TexFilterSetting>(), filter);
}

// share_light_buffer returns true only on the call that hands the buffer over. It needs both the
// WorldAssets and the SharedLight resource, and can be called again until both are there.
TEST(WorldFoundation, TheWorldAssetsGetTheSharedLightBuffer) {
    engine::World w;
    EXPECT_FALSE(wp::share_light_buffer(w));
    w.init_resource<quarnel_assets::WorldAssets>();
    EXPECT_FALSE(wp::share_light_buffer(w)) << "no light buffer yet";
    // The lighting's buffer needs a device; only the handle is handed over, never dereferenced, so
    // a handle to uninitialised storage stands in for it.
    using Buffer = quarnel_assets::materials::SharedLightBuffer;
    // Static, so the bytes outlive the world's handles to them, and aligned because the pointer is
    // typed as Buffer.
    alignas(Buffer) static std::byte storage[sizeof(Buffer)];
    // The empty deleter is needed: no Buffer was ever constructed here, so the default one would
    // destroy and free an object that does not exist.
    auto buffer = std::shared_ptr<Buffer>(reinterpret_cast<Buffer*>(storage), [](Buffer*) {});
    w.insert_resource(quarnel_world::lighting::global_light::SharedLight{buffer});
    EXPECT_TRUE(wp::share_light_buffer(w));
    EXPECT_EQ(w.res<quarnel_assets::WorldAssets>()->light_buffer, buffer);
    EXPECT_FALSE(wp::share_light_buffer(w)) << "already shared";
}

TEST(WorldFoundation, TextureFilterFromTheEnvironmentAndTheMergeCensusSwitch) {
    engine::env::ScopedEnv env({{"QUARNEL_ANISO", "8"}});
    engine::App app;
    app.add_plugins(wp::WorldPlugins());
    ASSERT_NE(app.world().res<quarnel_assets::TexFilterSetting>(), nullptr);
    EXPECT_EQ(*app.world().res<quarnel_assets::TexFilterSetting>(), quarnel_assets::TexFilterSetting::from_env());
    EXPECT_EQ(app.world().res<quarnel_assets::TexFilterSetting>()->anisotropy, 8u);
    // Only the exact text 1 switches the census on; a leading space or a second digit is enough to
    // keep it off.
    struct Case {
        std::optional<std::string_view> text;
        bool on;
    } cases[] = {{"1", true}, {std::nullopt, false}, {"true", false}, {"yes", false}, {"11", false}, {" 1", false}, {"", false}};
    for (auto c : cases) EXPECT_EQ(quarnel_world::placements::census::parse_merge_census(c.text), c.on) << c.text.value_or("<unset>");
}

TEST(CollisionWorld, CollidersCanBeCastAgainstAndRemovalsBumpTheEpoch) {
    coll::CollisionWorld cw;
    const auto key = cw.add_box({0, 0, 0}, {1, 1, 1});
    auto hit = cw.ray_cast({-5, 0, 0}, {5, 0, 0});
    ASSERT_TRUE(hit);
    // The cast returns a fraction of the segment, not a distance. The box reaches 1 to each side
    // of its centre, so the ray enters at x = -1, after 4 of its 10 units: 0.4.
    EXPECT_NEAR(*hit, 0.4f, 1e-4f);
    EXPECT_FALSE(cw.ray_cast({-5, 5, 0}, {5, 5, 0}));
    EXPECT_TRUE(cw.remove(key));
    EXPECT_FALSE(cw.ray_cast({-5, 0, 0}, {5, 0, 0}));

    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(wp::WorldPlugins());
    auto e = app.world().spawn(coll::Collider{7});
    // A frame runs between adding and removing, so the two are seen apart; the final 1 shows that
    // adding a collider leaves the epoch alone.
    app.update();
    app.world().remove<coll::Collider>(e);
    app.update();
    EXPECT_EQ(app.world().res<coll::ColliderEpoch>()->value, 1u);
}

// The world group over the engine's defaults, headless: stages in order, the pacer on the engine's
// clocks, the world camera's pose current for streaming.
TEST(WorldGroup, RunsItsStagesWithAPacedClockAndAWorldCamera) {
    engine::env::ScopedEnv env({});
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(wp::WorldPlugins());
    auto& w = app.world();
    ASSERT_NE(w.res<quarnel_world::frame_pace::FramePacer>(), nullptr);
    const auto cam = w.spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::Transform::from_xyz(0, 0, 0),
                             engine::GlobalTransform{});
    namespace ws = quarnel_world::schedule;
    std::vector<std::string> stages;
    float streamed_x = -1;
    // The four systems are registered in the reverse of the expected order, so the recorded
    // sequence can come only from the stage sets.
    app.add_systems(engine::Update, engine::system("present", [&] { stages.push_back("present"); }).in_set(ws::WorldStage::Present));
    app.add_systems(engine::Update, engine::system("stream", [&](engine::Query<const engine::GlobalTransform&, engine::With<quarnel_world::view::WorldCamera>> q) {
                                        stages.push_back("stream");
                                        for (auto [g] : q) streamed_x = g.translation().x;
                                    }).in_set(ws::WorldStage::Stream));
    app.add_systems(engine::Update, engine::system("input", [&](engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>> q) {
                                        stages.push_back("input");
                                        for (auto [t] : q) t.edit().translation.x += 1;
                                    }).in_set(ws::WorldStage::Input));
    app.add_systems(engine::Update, engine::system("net", [&] { stages.push_back("net"); }).in_set(ws::WorldStage::Net));
    for (int i = 0; i < 3; ++i) app.update();
    EXPECT_EQ(stages, (std::vector<std::string>{"net", "input", "stream", "present", "net", "input", "stream", "present",
                                                "net", "input", "stream", "present"}));
    // Input moves the local Transform and Stream reads the GlobalTransform. A value of 3 after
    // three frames means the pose was carried over between these stages; a frame of lag would give
    // 2.
    EXPECT_FLOAT_EQ(streamed_x, 3);
    EXPECT_FLOAT_EQ(w.get<engine::GlobalTransform>(cam)->translation().x, 3);
    const auto* pacer = w.res<quarnel_world::frame_pace::FramePacer>();
    EXPECT_EQ(pacer->window.size(), 3u);
    EXPECT_EQ(w.res<engine::FrameTime>()->elapsed(), w.res<engine::VirtualTime>()->elapsed());
}

TEST(ThreadQos, LogsOncePerThreadWhileTheClassStays) {
    // The record of the last logged class is kept per thread and other tests may have promoted
    // this one, so it is cleared first.
    quarnel_world::thread_qos::reset_thread_record();
    using quarnel_world::thread_qos::QosClass;
    EXPECT_EQ(quarnel_world::thread_qos::promote_render_thread(), QosClass::UserInteractive);
    EXPECT_EQ(quarnel_world::thread_qos::promote_render_thread(), std::nullopt);
    // A change of class is reported once more. The flag is global, so it is put back for the tests
    // that follow.
    quarnel_world::thread_qos::COMPILE_BURST = true;
    EXPECT_EQ(quarnel_world::thread_qos::promote_render_thread(), QosClass::Default);
    quarnel_world::thread_qos::COMPILE_BURST = false;
}

// The thread's name reads in its debug form: quoted, its quotes and backslashes escaped.
TEST(ThreadQos, TheLineQuotesTheThreadsName) {
    const auto level = engine::log::filter().level;
    engine::log::set_level(engine::log::Level::Debug);
    engine::log::clear_recent();
    // A new thread has no record yet, so the promotion logs, and the rename does not touch the
    // test's own thread.
    std::thread([] {
        pthread_setname_np(pthread_self(), "gx\"\\q");
        quarnel_world::thread_qos::promote_render_thread();
    }).join();
    // Restored ahead of the ASSERT, which would leave the function early and keep the debug level
    // for later tests.
    engine::log::set_level(level);
    const auto lines = engine::log::recent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("thread QoS: render-schedule thread \"gx\\\"\\\\q\" \u2192 UserInteractive")) << lines[0];
}

TEST(LogRing, KeepsTheLastTwoHundredLinesWithTheirFields) {
    engine::log::clear_recent();
    EXPECT_TRUE(quarnel_world::log_ring::recent().empty());
    for (int i = 0; i < 250; ++i) engine::log::info(engine::log::Target{"quarnel_world::frame_pace"}, "line {}", i);
    auto lines = quarnel_world::log_ring::recent();
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_TRUE(lines.front().ends_with("s INFO  quarnel_world::frame_pace: line 50")) << lines.front();
    EXPECT_TRUE(lines.back().ends_with(": line 249"));
    // An empty message leaves two spaces before the fields; text values are quoted and numbers are
    // not.
    engine::log::event(engine::log::Level::Warn, engine::log::Target{"t"}, "", {{"count", 3}, {"name", "x"}});
    EXPECT_TRUE(quarnel_world::log_ring::recent().back().ends_with("s WARN  t:  count=3 name=\"x\""))
        << quarnel_world::log_ring::recent().back();
}

}  // namespace

#include "quarnel_world/boot.hpp"

namespace {

TEST(TunedDefaults, OnlyTheComputePoolFollowsQuarnelThreads) {
    struct Case {
        const char* value;
        size_t compute_max;
    };
    // Only the exact text 1 limits the compute pool to one thread; 2, 01 and an empty value leave
    // it without a bound. The other two pools keep their limits in each case.
    for (auto c : {Case{"1", 1}, Case{"2", SIZE_MAX}, Case{"01", SIZE_MAX}, Case{"", SIZE_MAX}}) {
        engine::env::ScopedEnv env({{"QUARNEL_THREADS", c.value}});
        auto o = quarnel_world::boot::tuned_task_pools();
        EXPECT_EQ(o.compute.max_threads, c.compute_max) << c.value;
        EXPECT_EQ(o.io.min_threads, 2u);
        EXPECT_EQ(o.io.max_threads, 8u);
        EXPECT_EQ(o.async_compute.max_threads, 4u);
        EXPECT_TRUE(o.compute.on_thread_spawn);
    }
}

}  // namespace

namespace {

TEST(StillInputs, CountFramesInWhichTheCameraOrTheSwitchesChanged) {
    engine::env::ScopedEnv env({});
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugins(wp::WorldPlugins());
    auto& w = app.world();
    const auto cam = w.spawn(quarnel_world::view::WorldCamera{}, engine::Transform{}, engine::GlobalTransform{});
    namespace ds = quarnel_world::dev_state;
    // The counters are shared by the whole process, so the test compares with values taken earlier
    // and not with zero.
    auto count = [](ds::StillInput i) { return ds::STILL_INPUTS_CHANGED[i].load(); };
    // The first frame takes in the newly spawned camera, so the baseline is read after it.
    app.update();
    const auto camera0 = count(ds::CameraPose), debug0 = count(ds::Debug);
    app.update();
    app.update();
    EXPECT_EQ(count(ds::CameraPose), camera0);  // standing still
    w.get_mut<engine::Transform>(cam)->translation.x = 4;
    w.res_mut<ds::DebugState>()->panel = true;
    app.update();
    EXPECT_EQ(count(ds::CameraPose), camera0 + 1);
    EXPECT_EQ(count(ds::Debug), debug0 + 1);

    // The portal flood's inputs: the exterior windows, the camera's interior claim, the instances.
    namespace wp2 = quarnel_world::wmo_portal;
    app.update();
    const auto windows0 = count(ds::ExteriorWindows), claim0 = count(ds::CameraInteriorClaim),
               portals0 = count(ds::PortalInstances);
    app.update();
    EXPECT_EQ(count(ds::PortalInstances), portals0);  // no instance, none changed
    w.insert_resource(wp2::ExteriorWindows{std::vector<wp2::NdcRect>{}});
    w.insert_resource(wp2::CameraInteriorClaim{});
    w.spawn(wp2::WmoPortalInstance{});
    app.update();
    // The two resources are held to at least one change, the spawned instance to exactly one.
    EXPECT_GE(count(ds::ExteriorWindows), windows0 + 1);
    EXPECT_GE(count(ds::CameraInteriorClaim), claim0 + 1);
    EXPECT_EQ(count(ds::PortalInstances), portals0 + 1);
}

TEST(MsaaSupport, FinishReadsTheAdapterOnce) {
    engine::env::ScopedEnv env({{"QUARNEL_MSAA", "16"}});
    engine::App app;
    engine::render::RenderCaps caps;
    // The list is indexed by the format's number, so it must be long enough for the three formats
    // filled in below.
    caps.caps.sample_counts.resize(16);
    for (auto f : {engine::gpu::Format::RGBA16F, engine::gpu::Format::Depth32F, engine::gpu::Format::RGBA8Srgb})
        caps.caps.sample_counts[size_t(f)] = {1, 2, 4};
    app.insert_resource(caps);
    app.add_plugins(wp::WorldPlugins());
    // finish reads the supported counts from the caps, which must be inserted before it, and
    // brings the requested 16 samples down to 4, the largest count the three formats share.
    app.finish();
    EXPECT_EQ(app.world().res<quarnel_world::view::MsaaFormats>()->counts, (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(app.world().res<quarnel_world::view::MsaaSetting>()->samples, 4u);
}

}  // namespace
