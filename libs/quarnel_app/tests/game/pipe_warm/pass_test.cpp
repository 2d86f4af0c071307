// The warm-up pass over scripted frames: when it starts, the slice it reveals, completion, the
// time-outs (also for a world that never lets it start), later world entries, its lane arms and
// the view classes it warmed and reports.
#include "quarnel_app/game/pipe_warm/pass.hpp"

#include <limits>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gizmos.hpp"
#include "quarnel_app/tests/game/pipe_warm/warm_app.hpp"
#include "quarnel_world/thread_qos.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::pipe_warm {
namespace pass_testing {

using quarnel_fixtures::log_lines_with;
using testing::WarmApp;

// One row per start condition. The three rows that lack a camera, have one too many or miss the
// light run for five frames, past the third, so the frame count cannot be what holds them back.
TEST(WarmPassStart, WaitsForTheThirdCoverFrameOneWorldCameraAndTheLightBinding) {
    struct Case {
        const char* name;
        int cameras;
        bool light;
        int frames;
        bool started;
    };
    const Case cases[] = {
        {"second cover frame", 1, true, 2, false},
        {"third cover frame", 1, true, 3, true},
        {"no world camera", 0, true, 5, false},
        {"two world cameras", 2, true, 5, false},
        {"no light binding", 1, false, 5, false},
    };
    for (const Case& c : cases) {
        // The recent log is shared by the whole process, so it is emptied per case; otherwise the
        // line from the row that started would be counted in the later ones.
        engine::log::clear_recent();
        WarmApp a(c.cameras, c.light);
        a.frames(c.frames);
        EXPECT_EQ(a.pass().started_at.has_value(), c.started) << c.name;
        EXPECT_FALSE(a.pass().released) << c.name << ": the cover is held from its first frame";
        EXPECT_EQ(a.rigs() > 0, c.started) << c.name;
        EXPECT_EQ(log_lines_with("pipeline warm: menagerie up ("), c.started ? 1u : 0u) << c.name;
    }
}

// Follows one entry from start to abort: three cover frames raise the menagerie, then a single
// frame without the cover has to undo all of it, although the pass never completed.
TEST(WarmPassStart, RigsStartHiddenAndTheCoverDownReleasesAndClearsEverything) {
    WarmApp a;
    a.frames(3);
    ASSERT_TRUE(a.pass().started_at);
    EXPECT_TRUE(a.pass().placeholder);
    EXPECT_EQ(a.rigs_shown(), 0u);
    // Gives the zero above its meaning: there are rigs with a Visibility, and none of them is
    // Visible.
    EXPECT_GT(a.rigs_with_visibility(), 0u);
    // Taking the cover down resets its count to 0. The pass must let go in this same frame,
    // dropping its rigs, its placeholder and its start time.
    a.frame(false);
    EXPECT_TRUE(a.pass().released);
    EXPECT_FALSE(a.pass().started_at);
    EXPECT_FALSE(a.pass().placeholder);
    EXPECT_EQ(a.rigs(), 0u);
}

// Anything left over after the number rejects the whole text, as in 12x, and so does a second
// plus. The last row has 23 digits, more than 64 bits can hold (about 1.8e19), and must be refused
// instead of wrapped.
TEST(WarmSlice, ParsesAnUnsignedDecimalWithOneOptionalPlus) {
    struct Case {
        const char* text;
        std::optional<uint64_t> want;
    };
    const Case cases[] = {{"0", 0},   {"+12", 12},  {"24", 24},          {"-5", std::nullopt},
                          {"", std::nullopt}, {"abc", std::nullopt}, {"12x", std::nullopt}, {"++1", std::nullopt},
                          {"99999999999999999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(parse_slice(c.text), c.want) << '"' << c.text << '"';
}

// Text that does not parse falls back to 24, and 0 means no limit, expressed as the largest 64-bit
// value. Setting 24 explicitly is not logged, because it changes nothing.
TEST(WarmSlice, ComesFromTheEnvironmentAndLogsOnlyAnOverride) {
    struct Case {
        std::optional<const char*> value;
        uint64_t slice;
        bool logged;
    };
    const Case cases[] = {{std::nullopt, 24, false}, {"24", 24, false}, {"0", std::numeric_limits<uint64_t>::max(), true},
                          {"+12", 12, true},          {"-5", 24, false}, {"", 24, false}, {"many", 24, false}};
    for (const Case& c : cases) {
        engine::log::clear_recent();
        std::vector<std::pair<std::string, std::string>> vars;
        // An unset variable and an empty one are different rows: the vector stays empty for the
        // first and holds an empty text for the second.
        if (c.value) vars.emplace_back("QUARNEL_WARM_SLICE", *c.value);
        engine::env::ScopedEnv env(vars);
        EXPECT_EQ(reveal_slice(), c.slice) << c.value.value_or("unset");
        // The second call must give the same slice without logging again, which is why the line is
        // expected once and not twice. The rows run in one process, so a remembered value also has
        // to give way when the variable changes.
        EXPECT_EQ(reveal_slice(), c.slice) << "cached";
        EXPECT_EQ(log_lines_with(fmt::format("pipeline warm: slice overridden to {} rigs/frame", c.slice)), c.logged ? 1u : 0u)
            << c.value.value_or("unset");
    }
}

// Runs with the default slice of 24 and checks the first two slices closely, then lets the rest
// run through and compares the drained total with the rigs that have a Visibility.
TEST(WarmPassRun, ShowsEachRigForExactlyOneFrameASliceAtATime) {
    engine::env::ScopedEnv env{};
    WarmApp a;
    a.cache(1, 0);  // keeps the pass from finishing
    a.frames(3);
    const size_t total = a.rigs_with_visibility();
    // Two full slices need 48 rigs; with fewer, the second frame would show less than 24 and the
    // checks below would fail for the wrong reason.
    ASSERT_GT(total, 48u);
    a.frame();
    EXPECT_EQ(a.rigs_shown(), 24u);
    // Copied, because the pass replaces its revealed list on the next frame.
    std::vector<engine::Entity> first = a.pass().revealed;
    a.frame();
    EXPECT_EQ(a.rigs_shown(), 24u);
    for (engine::Entity e : first) EXPECT_EQ(*a.w.get<engine::Visibility>(e), engine::Visibility::Hidden);
    std::set<engine::Entity> both(first.begin(), first.end());
    both.insert(a.pass().revealed.begin(), a.pass().revealed.end());
    // A set drops duplicates, so 24 + 24 entries stay 48 only if the two slices have no rig in
    // common.
    EXPECT_EQ(both.size(), 48u) << "no rig is shown twice";
    EXPECT_EQ(a.pass().drained, 48u);
    EXPECT_EQ(a.pass().paced_frames, 2u);
    // Drain the rest: every rig is warmed once, then nothing is shown any more.
    a.frames(int(total / 24) + 1);
    EXPECT_EQ(a.pass().drained, total);
    EXPECT_EQ(a.rigs_shown(), 0u);
    EXPECT_FALSE(a.pass().released) << "a pipeline is still compiling";
}

// Removes the obstacles to completion one after the other. Every frame lasts 0.1 s and a slice of
// 0 shows all rigs in one frame, so the times beside the calls can be counted by hand.
TEST(WarmPassRun, CompletesOnlyWithNothingToRevealAQuarterSecondOfQuietAndNoCompile) {
    engine::env::ScopedEnv env{{"QUARNEL_WARM_SLICE", "0"}};
    engine::log::clear_recent();
    WarmApp a;
    a.frames(3);            // starts at 0.3 s
    const size_t total = a.rigs_with_visibility();
    a.frame();              // 0.4 s: everything shown at once
    EXPECT_EQ(a.rigs_shown(), total);
    // Five pipelines known and four settled leaves one pending, which holds the pass open after
    // the quiet time is over.
    a.cache(5, 4);
    a.frame();              // 0.5 s: only 0.1 s of quiet
    a.frames(3);            // 0.8 s: quiet long enough, but a pipeline compiles
    EXPECT_FALSE(a.pass().released);
    a.cache(5, 5);
    // The ninth frame, at 0.9 s. A rise in the settled count alone does not restart the quiet
    // time, as the pass completes at once.
    a.frame();
    EXPECT_TRUE(a.pass().released);
    EXPECT_TRUE(a.pass().done);
    EXPECT_FALSE(a.pass().placeholder);
    EXPECT_EQ(a.rigs(), 0u);
    // The time runs from the start of the pass and not from the cover: 0.9 s - 0.3 s = 0.60 s. One
    // paced frame, since a single one showed every rig.
    EXPECT_EQ(log_lines_with(fmt::format("pipeline warm: {} rigs drained in 0.60s over 1 paced frames", total)), 1u);
}

// Whole-second frames put the limit on an exact frame: nine seconds after the start the cover is
// still held, at ten it is released. Released without done is what sets a time-out apart from
// completion.
TEST(WarmPassRun, TimesOutTenSecondsAfterTheStartWithThePendingCount) {
    engine::log::clear_recent();
    WarmApp a;
    a.cache(7, 4);
    a.frames(3, true, 1.0);  // starts at 3 s
    a.frames(9, true, 1.0);  // 12 s
    EXPECT_FALSE(a.pass().released);
    a.frame(true, 1.0);      // 13 s
    EXPECT_TRUE(a.pass().released);
    EXPECT_FALSE(a.pass().done);
    EXPECT_EQ(a.rigs(), 0u);
    // The cover stays up for three more frames; the single log line expected below shows that the
    // pass neither starts nor times out again meanwhile.
    a.frames(3, true, 1.0);
    EXPECT_TRUE(a.pass().released) << "a timed-out pass idles while the cover stays";
    EXPECT_EQ(log_lines_with("pipeline warm: TIMED OUT with 3 pipelines pending — cover released"), 1u);
}

// The ten seconds count from the start: a cover whose world never offers a world camera is held
// however long it waits, and says nothing; the camera that comes at last lets the pass start.
TEST(WarmPassRun, AWorldThatNeverLetsThePassStartKeepsTheCoverHeld) {
    engine::log::clear_recent();
    WarmApp a(0);
    // Sixty seconds, six times the limit that applies to a pass that has started.
    a.frames(60, true, 1.0);
    EXPECT_FALSE(a.pass().released);
    EXPECT_FALSE(a.pass().started_at);
    EXPECT_EQ(log_lines_with("pipeline warm: "), 0u);
    a.world_camera();
    // The cover count is far beyond three by now, so the missing camera was the last condition and
    // the pass starts in this very frame.
    a.frame(true, 1.0);
    EXPECT_TRUE(a.pass().started_at);
    EXPECT_FALSE(a.pass().released);
}

// Ends a first world entry in one of the two ways, drops the cover, then raises it again. Only the
// timed-out pass may hold the second cover and build a second menagerie.
TEST(WarmPassEntries, ACompletedPassNeverHoldsALaterEntryATimedOutOneWarmsAgain) {
    engine::env::ScopedEnv env{{"QUARNEL_WARM_SLICE", "0"}};
    struct Case {
        const char* name;
        bool complete;
    };
    for (const Case c : {Case{"after completion", true}, Case{"after a time-out", false}}) {
        engine::log::clear_recent();
        WarmApp a;
        a.cache(1, c.complete ? 1 : 0);
        // Eight frames reach 0.8 s, past the quiet quarter second after the reveal at 0.4 s. The
        // other case starts at 0.3 s and runs out at 10.3 s, which 108 frames pass with 0.5 s to
        // spare.
        a.frames(c.complete ? 8 : 108);
        ASSERT_TRUE(a.pass().released) << c.name;
        EXPECT_EQ(a.pass().done, c.complete) << c.name;
        // One frame without the cover separates the entries and sets its count back to 0.
        a.frame(false);
        a.cache(1, 1);
        a.frame();
        EXPECT_EQ(a.pass().released, c.complete) << c.name;
        // Together with the frame above these make three cover frames, the earliest point at which
        // a second pass can start.
        a.frames(2);
        EXPECT_EQ(a.pass().started_at.has_value(), !c.complete) << c.name;
        EXPECT_EQ(log_lines_with("pipeline warm: menagerie up ("), c.complete ? 1u : 2u) << c.name;
    }
}

// Looks at the arms before the start, while the pass runs and after it is done. A pending pipeline
// keeps the middle stage from ending early.
TEST(WarmPassArms, WarmDrawsAndTheBurstFlagOnlyWhileThePassRuns) {
    engine::env::ScopedEnv env{{"QUARNEL_WARM_SLICE", "0"}};
    WarmApp a;
    a.frames(2);
    EXPECT_TRUE(a.w.res<quarnel_world::lane::EffectQuads>()->draws.empty());
    EXPECT_TRUE(a.w.res<ui_pass::UiQuads>()->overlay.empty());
    a.cache(1, 0);
    // The third frame starts the pass and the fourth is its first running one.
    a.frames(2);
    const auto& lane = *a.w.res<quarnel_world::lane::EffectQuads>();
    ASSERT_EQ(lane.draws.size(), 37u);
    EXPECT_EQ(lane.vertices.size(), 37u * 4);
    std::set<std::tuple<int, int32_t, bool, bool>> keys;
    for (const auto& d : lane.draws) {
        // Depth bias, blend, lighting and depth test together form the key. The set would shrink
        // if two of the 37 draws repeated one, so its size proves them all distinct.
        keys.insert({int(d.blend), d.depth_bias, d.lit, d.no_depth});
        EXPECT_EQ(d.texture, a.pass().placeholder->id());
        EXPECT_EQ(d.end - d.start, 4u);
    }
    EXPECT_EQ(keys.size(), 37u) << "every draw is another effect pipeline key";
    const auto& overlay = a.w.res<ui_pass::UiQuads>()->overlay;
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay[0].rect, (ui_pass::UiRect{0, 0, 1, 1}));
    // The overlay quad covers one unit square in a fully transparent colour, so it is drawn
    // without being seen.
    EXPECT_EQ(overlay[0].color, glm::vec4(0));
    EXPECT_TRUE(quarnel_world::thread_qos::COMPILE_BURST.load());
    a.cache(1, 1);
    a.frames(4);
    ASSERT_TRUE(a.pass().done);
    // One frame beyond completion. WarmApp::frame() empties both lists before the update, so
    // anything found afterwards would have been added by the finished pass.
    a.frame();
    EXPECT_TRUE(a.w.res<quarnel_world::lane::EffectQuads>()->draws.empty());
    EXPECT_TRUE(a.w.res<ui_pass::UiQuads>()->overlay.empty());
    EXPECT_FALSE(quarnel_world::thread_qos::COMPILE_BURST.load());
}

TEST(WarmPassArms, OneDebugLinePerRunningFrameWhileDebugLinesAreOn) {
    engine::env::ScopedEnv env{{"QUARNEL_WARM_SLICE", "0"}};
    for (bool enabled : {false, true}) {
        WarmApp a;
        a.w.init_resource<engine::Gizmos>().enabled = enabled;
        // Takes the lines out of the store, so each check sees only what was drawn since the
        // previous one. WarmApp::frame() does not clear them as it does the lane and overlay
        // lists.
        const auto strips = [&] { return a.w.res_mut<engine::Gizmos>()->take(); };
        a.frames(2);
        EXPECT_TRUE(strips().empty()) << "waiting for the third cover frame";
        a.cache(1, 0);
        a.frames(2);  // starts, then runs one frame
        const auto running = strips();
        if (!enabled) {
            EXPECT_TRUE(running.empty()) << "debug lines off";
            continue;
        }
        // Two frames have run but only one line is there: the frame that starts the pass draws
        // none.
        ASSERT_EQ(running.size(), 1u) << "one line per running frame";
        EXPECT_EQ(running[0].points, (std::vector<glm::vec3>{{0, 0, -0.5f}, {0.001f, 0, -0.5f}}));
        EXPECT_EQ(running[0].color, glm::vec4(1.0f));
        a.cache(1, 1);
        a.frames(4);
        ASSERT_TRUE(a.pass().done);
        (void)strips();
        // The lines of the running frames were thrown away just above, so whatever is left after
        // this frame would come from the finished pass.
        a.frame();
        EXPECT_TRUE(strips().empty()) << "a finished pass draws none";
    }
}

// The three parts of a class are the projection kind, the sample count and hdr. A camera without
// any projection component counts as Custom, not as the perspective default.
TEST(WarmViewClasses, DescribeAndDefaults) {
    engine::Camera c;
    c.msaa = 4;
    c.hdr = true;
    engine::Projection perspective;
    engine::Projection ortho{engine::Ortho{}};
    EXPECT_EQ(describe(view_class_of(c, &perspective)), "Perspective/samples=4/hdr");
    c.msaa = 1;
    c.hdr = false;
    EXPECT_EQ(describe(view_class_of(c, &ortho)), "Orthographic/samples=1/no-hdr");
    EXPECT_EQ(describe(view_class_of(c, nullptr)), "Custom/samples=1/no-hdr");
}

TEST(WarmViewClasses, ACameraOfAnUnwarmedClassIsReportedOncePerClass) {
    engine::env::ScopedEnv env{{"QUARNEL_WARM_SLICE", "0"}};
    engine::log::clear_recent();
    WarmApp a;
    a.frames(8);
    ASSERT_TRUE(a.pass().done);
    // The one world camera is the only view here, so its class is the only one warmed.
    ASSERT_EQ(a.pass().warm_keys, (std::vector<ViewClass>{{"Perspective", 4, true}}));
    engine::Camera minimap;
    a.w.spawn(minimap, engine::Camera3d{}, engine::Projection{engine::Ortho{}}, engine::Name{"minimap"});
    a.w.spawn(minimap, engine::Camera3d{}, engine::Projection{engine::Ortho{}});  // the same class again
    // No projection component, so this camera is of the Custom class, and without a name it has to
    // be logged as <unnamed>.
    a.w.spawn(minimap, engine::Camera3d{});
    a.world_camera();  // a warmed class
    // Several frames, so that a report repeated every frame would push the counts below above one.
    a.frames(3);
    EXPECT_EQ(log_lines_with("pipeline warm: camera minimap draws through Orthographic/samples=1/no-hdr — a view key the "
                             "menagerie never rendered a rig through, so its whole model-pipeline space compiles LIVE on "
                             "first sight. Give it a warm arm. Warm keys this session: Perspective/samples=4/hdr."),
              1u);
    EXPECT_EQ(log_lines_with("pipeline warm: camera <unnamed> draws through Custom/samples=1/no-hdr"), 1u);
    // Four cameras were added but only two lines appear: the second orthographic one repeats a
    // class, and the world camera's class was warmed.
    EXPECT_EQ(log_lines_with("draws through"), 2u);
}

}  // namespace pass_testing
}  // namespace quarnel_app::pipe_warm
