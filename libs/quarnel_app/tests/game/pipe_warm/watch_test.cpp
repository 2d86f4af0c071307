// The pipeline cache watch: the one-line description of a pipeline, the shared counts, and the
// first-sight reports (quiet under the cover, "LIVE" warnings in the world, the trace file).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "quarnel_app/game/pipe_warm/watch.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

using quarnel_app_test::TempDir;
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::pipe_warm {
namespace watch_testing {

namespace gpu = engine::gpu;
using quarnel_fixtures::log_lines_with;

// A blended model pipeline in which every described part differs from a plain default: unsorted
// defines, two vertex buffers, no culling and a negative bias.
gpu::PipelineDesc model_pipeline() {
    gpu::PipelineDesc d;
    d.label = "model";
    d.vs = {"embedded://quarnel_world/shaders/model.glsl"};
    d.fs = {"embedded://quarnel_world/shaders/model.glsl"};
    d.fs_entry = "fragment";
    // Out of alphabetical order on purpose; the description must list them sorted, so that the
    // same set of defines always gives the same text.
    d.defs = {"SKINNED", "FOG_MODE=4", "ALPHA_KEY"};
    // Two buffers, printed as stride and shader locations: stride32@[0,1] and stride8@[6]. Formats
    // and offsets do not appear in the text.
    d.vertex = {gpu::VertexLayout{32, {{0, gpu::VertexAttr::F32x3, 0}, {1, gpu::VertexAttr::F32x3, 12}}},
                gpu::VertexLayout{8, {{6, gpu::VertexAttr::U16x4, 0}}}};
    d.cull = gpu::Cull::None;
    d.depth = gpu::DepthState{gpu::Format::Depth32F, false, gpu::Compare::GreaterEqual, -8};
    d.samples = 4;
    gpu::Blend alpha{{gpu::Factor::SrcAlpha, gpu::Factor::OneMinusSrcAlpha}, {gpu::Factor::One, gpu::Factor::OneMinusSrcAlpha}};
    d.targets = {gpu::ColorTarget(gpu::Format::RGBA16F, alpha)};
    return d;
}

// Compares whole strings, so a change of order, separator or default wording in describe() shows
// up here.
TEST(PipeDescribe, NamesEveryPartThatMakesAPipelineDistinct) {
    struct Case {
        const char* name;
        gpu::PipelineDesc desc;
        std::string want;
    };
    gpu::PipelineDesc depth_only;
    depth_only.vs = {"embedded://engine/render/shaders/prepass.glsl"};
    depth_only.vertex = {gpu::VertexLayout{12, {{0, gpu::VertexAttr::F32x3, 0}}}};
    // Starts from the depth-only case and adds a fragment shader but no colour target. The text
    // must tell the two apart: frag=none without the stage, or the shader followed by none without
    // a target.
    gpu::PipelineDesc no_target = depth_only;
    no_target.fs = {"embedded://engine/render/shaders/prepass.glsl"};
    no_target.depth.reset();
    no_target.cull = gpu::Cull::Front;
    const Case cases[] = {
        {"blended model with defines out of order", model_pipeline(),
         "label=model vs=embedded://quarnel_world/shaders/model.glsl vs_defs=[ALPHA_KEY+FOG_MODE=4+SKINNED] "
         "bufs=[stride32@[0,1];stride8@[6]] cull=none bias=-8 depth_write=false cmp=greater-equal "
         "fs=embedded://quarnel_world/shaders/model.glsl#fragment fs_defs=[ALPHA_KEY+FOG_MODE=4+SKINNED] "
         "blend=src-alpha*1-src-alpha:add/one*1-src-alpha:add mask=0xf samples=4"},
        {"unlabelled depth-only pass", depth_only,
         "label=? vs=embedded://engine/render/shaders/prepass.glsl vs_defs=[] bufs=[stride12@[0]] cull=back bias=0 "
         "depth_write=false cmp=none frag=none samples=1"},
        {"fragment stage without a colour target", no_target,
         "label=? vs=embedded://engine/render/shaders/prepass.glsl vs_defs=[] bufs=[stride12@[0]] cull=front bias=0 "
         "depth_write=false cmp=none fs=embedded://engine/render/shaders/prepass.glsl fs_defs=[] none samples=1"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.desc), c.want) << c.name;
}

// Raises the log level to Debug for one scope. The old filter is saved by the member initialiser,
// which runs before the constructor body changes the level, and the destructor puts it back even
// when an ASSERT leaves the test early.
struct DebugLog {
    engine::log::Filter old = engine::log::filter();
    DebugLog() {
        engine::log::clear_recent();
        engine::log::set_level(engine::log::Level::Debug);
    }
    ~DebugLog() { engine::log::set_filter(old); }
};

// A cache stand-in: each pipeline's label and whether it settled.
struct FakeCache {
    // The position in the vector is the pipeline's index, the number printed in brackets in the
    // reports.
    std::vector<std::pair<std::string, bool>> pipelines;
    // Remembers each index whose text was asked for, which lets a test prove that nothing was
    // described a second time or without need.
    std::vector<uint64_t> described;
    void watch(PipeShared& shared, WatchMemo& memo) {
        // Supplies the cache as a size and two callbacks. What the watch has already seen lives in
        // memo, so a test must pass the same one on every call.
        watch_cache(
            pipelines.size(), [&](uint64_t i) { return pipelines[i].second; },
            [&](uint64_t i) {
                described.push_back(i);
                return pipelines[i].first;
            },
            shared, memo);
    }
};

// Takes one cache through four watch steps: two pipelines first seen under the cover, one of them
// settling, an idle step, and a third pipeline that appears once the cover is gone. Counts, log
// lines and trace file are checked along the way.
TEST(PipeWatch, ReportsEachNewPipelineOnceQuietlyUnderTheCoverAndLiveInTheWorld) {
    DebugLog level;
    TempDir dir;
    const std::string trace = (dir.path() / "pipes.txt").string();
    engine::env::ScopedEnv env{{"QUARNEL_PIPE_TRACE", trace}};
    PipeShared shared;
    WatchMemo memo;
    FakeCache cache{{{"label=a", false}, {"label=b", true}}, {}};
    // Nothing has set the covered flag yet, so these two reports also show that a new record
    // counts as covered.
    cache.watch(shared, memo);
    EXPECT_EQ(shared.total, 2u);
    EXPECT_EQ(shared.settled, 1u);
    EXPECT_EQ(log_lines_with("pipeline compiled (covered) [0] label=a"), 1u);
    EXPECT_EQ(log_lines_with("pipeline compiled (covered) [1] label=b"), 1u);
    EXPECT_EQ(log_lines_with("LIVE"), 0u);

    // The first settles; nothing new is described, the counts follow.
    cache.pipelines[0].second = true;
    cache.watch(shared, memo);
    EXPECT_EQ(shared.settled, 2u);
    // Still one request per pipeline: a change from pending to settled moves the counts but is not
    // a new sighting.
    EXPECT_EQ(cache.described, (std::vector<uint64_t>{0, 1}));

    // Nothing grew and all settled: the watch does not walk the cache at all.
    cache.watch(shared, memo);
    EXPECT_EQ(cache.described.size(), 2u);

    // The player sees the world: a new pipeline is a hitch.
    shared.covered = false;
    cache.pipelines.push_back({"label=c", false});
    cache.watch(shared, memo);
    // The two covered reports are not warnings, so the LIVE one is the only WARN line.
    EXPECT_EQ(log_lines_with("WARN"), 1u);
    EXPECT_EQ(log_lines_with("pipeline compiled LIVE [2] label=c"), 1u);
    EXPECT_EQ(shared.total, 3u);
    EXPECT_EQ(shared.settled, 2u);
    // The record lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would try to free it. Three known and two settled means one is still compiling.
    EXPECT_TRUE((PipeWatch{std::shared_ptr<PipeShared>(&shared, [](PipeShared*) {})}.compiling()));

    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    // The whole file is compared: one line per pipeline in order of sighting, each with the state
    // at that moment. The earlier lines keep their covered mark after the world becomes visible.
    EXPECT_EQ(text.str(), "[0] covered label=a\n[1] covered label=b\n[2] LIVE label=c\n");
}

// Building the text is skipped when neither the debug log nor a trace file would take it. The
// counts must not depend on that, because the warm-up pass waits on them.
TEST(PipeWatch, UnderTheCoverWithNoOneReadingNothingIsDescribedButEverythingCounted) {
    engine::env::ScopedEnv env{};
    const engine::log::Filter old = engine::log::filter();
    engine::log::set_level(engine::log::Level::Info);
    PipeShared shared;
    WatchMemo memo;
    FakeCache cache{{{"label=a", true}, {"label=b", false}}, {}};
    cache.watch(shared, memo);
    // Put back straight after the watch step, before any check, so the lowered level does not last
    // into other tests.
    engine::log::set_filter(old);
    EXPECT_TRUE(cache.described.empty());
    EXPECT_EQ(shared.total, 2u);
    EXPECT_EQ(shared.settled, 1u);
}

// The directory in the path does not exist, so the trace cannot be opened. The watch must carry on
// and still publish its counts.
TEST(PipeWatch, AnUnwritableTraceFileLosesOnlyTheTrace) {
    engine::env::ScopedEnv env{{"QUARNEL_PIPE_TRACE", "/nonexistent-dir/pipes.txt"}};
    PipeShared shared;
    WatchMemo memo;
    FakeCache cache{{{"label=a", true}}, {}};
    cache.watch(shared, memo);
    EXPECT_EQ(shared.total, 1u);
    EXPECT_EQ(shared.settled, 1u);
}

// Two independent reasons for covered are combined: the loading cover is up, or the state is
// anything but InWorld. A client with no state resource at all counts as outside the world.
TEST(PipeWatch, CoverIsPublishedWhileTheLoadingCoverIsUpOrTheClientIsOutsideTheWorld) {
    using char_select::ClientState;
    struct Case {
        bool has_cover, up;
        std::optional<ClientState> state;
        bool covered;
    };
    const Case cases[] = {
        {true, true, ClientState::InWorld, true},
        {true, false, ClientState::InWorld, false},
        {false, false, ClientState::InWorld, false},
        {true, false, ClientState::Login, true},
        {true, false, std::nullopt, true},
    };
    // A new application per row, because an absent cover or state is itself the case being tested
    // and must not be left over from the row before.
    for (const Case& c : cases) {
        engine::App app;
        app.add_plugin(std::make_unique<engine::FnPlugin>("quarnel_app::pipe_warm::plugin", &plugin));
        auto& w = app.world();
        if (c.has_cover) {
            loading_screen::LoadingScreen cover;
            cover.up = c.up;
            w.insert_resource(std::move(cover));
        }
        if (c.state) w.insert_resource(engine::State<ClientState>{*c.state});
        app.update();
        EXPECT_EQ(w.res<PipeWatch>()->shared->covered.load(), c.covered)
            << c.has_cover << c.up << (c.state ? int(*c.state) : -1);
    }
}

// The render application is inserted before the plug-in, so both worlds are there when it sets up
// its resources. Comparing the shared pointers shows that they hold the same record and not two
// equal ones.
TEST(PipeWatch, TheMainAndTheRenderWorldShareOneRecord) {
    engine::App app;
    app.insert_render_app();
    app.add_plugin(std::make_unique<engine::FnPlugin>("quarnel_app::pipe_warm::plugin", &plugin));
    const auto* main = app.world().res<PipeWatch>();
    const auto* render = app.render_app()->world().res<PipeWatch>();
    ASSERT_TRUE(main && render);
    EXPECT_EQ(main->shared, render->shared);
    EXPECT_FALSE(main->compiling()) << "nothing is compiling before the first watch";
}

// Both counts are unsigned, so a plain 3 - 5 would wrap to 18446744073709551614 and look like a
// huge backlog; the result has to stop at 0. With 1 settled, the usual 3 - 1 = 2 applies.
TEST(PipeWatch, PendingNeverGoesBelowZero) {
    PipeWatch watch;
    watch.shared->total = 3;
    watch.shared->settled = 5;  // read between the two stores of one watch step
    EXPECT_EQ(watch.pending(), 0u);
    EXPECT_FALSE(watch.compiling());
    watch.shared->settled = 1;
    EXPECT_EQ(watch.pending(), 2u);
}

}  // namespace watch_testing
}  // namespace quarnel_app::pipe_warm
