// The frame loop: start-up order, the exit frame, message lifetime across frames, error handlers,
// the render sub-app and the clocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"

namespace app_test {
// Drives whole apps through run or update and compares what their systems recorded with the
// expected order or values. Several tests share a frame counter stepped in First, so that a system
// can act in a chosen frame. Systems capture the local logs by reference, so a log must live as
// long as the app is still being updated. This empty type is never inserted as a resource, and its
// named namespace gives the error text a plain `app_test::Missing`.
struct Missing {};
}  // namespace app_test

namespace {

using namespace engine;
using app_test::Missing;
using Log = std::vector<std::string>;

// The current frame's number: First raises it before Update and Last read it, so the first frame
// is 1.
struct Frame {
    int n = 0;
};

// Counts frames in First, so systems can act in a given frame.
void count_frames(App& app) {
    app.init_resource<Frame>();
    app.add_systems(First, system("count", [](ResMut<Frame> f) { ++f->n; }).after(labels::MessageUpdate));
}

// True in the first evaluation that finds an exit message pending (one read per evaluation).
Condition the_exit_frame() {
    // Fires on the change from no message to some. With two exit messages pending, the first
    // evaluation reads one and returns true; a second would read the other but return false,
    // because the local remembers the previous result.
    return Condition::named("the_exit_frame", [](MessageReader<AppExit> exits, Local<bool> before) {
        bool seen = exits.next() != nullptr;
        bool was = *before;
        *before = seen;
        return seen && !was;
    });
}

TEST(App, ExitFrameRunsOnceWithTwoExitMessagesAndRunReturnsTheStatus) {
    App app;
    count_frames(app);
    constexpr SetLabel OnAppExit{"OnAppExit"};
    Log log;
    app.configure_sets(Last, sets({OnAppExit}).run_if(the_exit_frame()));
    app.add_systems(Last, system("save", [&](Res<Frame> f) { log.push_back("save in frame " + std::to_string(f->n)); })
                              .in_set(OnAppExit));
    app.add_systems(Update, system("quit", [](Res<Frame> f, MessageWriter<AppExit> w) {
                        if (f->n == 3) {
                            w.write(AppExit::success());
                            // Two exit messages in one frame, the success first; the run is still
                            // expected to return 3.
                            w.write(AppExit::error(3));
                        }
                    }));
    app.add_systems(Last, system("frames", [&](Res<Frame> f) { log.push_back("frame " + std::to_string(f->n)); })
                              .after(OnAppExit));
    EXPECT_EQ(app.run(), 3);
    // Frame 3 runs to its end although the exit was written in Update. The save comes before the
    // frame line because the `frames` system is ordered after the set.
    EXPECT_EQ(log, (Log{"frame 1", "frame 2", "save in frame 3", "frame 3"}));
}

TEST(App, InitialOnEnterRunsAfterPostStartupBeforeTheFirstFrame) {
    enum class Client { Login, World };
    App app;
    Log log;
    // Makes a system body that owns a copy of its text but writes to the shared local log.
    auto note = [&](std::string s) { return [&log, s] { log.push_back(s); }; };
    app.init_state(Client::Login);
    app.add_systems(Startup, system("startup", note("Startup")));
    app.add_systems(PostStartup, system("post_startup", note("PostStartup")));
    app.add_systems(OnEnter(Client::Login), system("enter", note("OnEnter Login")));
    app.add_systems(First, system("first", note("First")).after(labels::MessageUpdate));
    app.add_systems(Update, system("update", note("Update")));
    app.update();
    app.update();
    // The second update adds only First and Update: the start-up schedules and the initial OnEnter
    // do not repeat.
    EXPECT_EQ(log, (Log{"Startup", "PostStartup", "OnEnter Login", "First", "Update", "First", "Update"}));
}

struct Note {
    int v;
};

TEST(App, MessageLeftUnreadIsSeenNextFrameAndGoneAfterTwo) {
    struct Case {
        int read_in_frame;
        // Each frame writes its own number. A first read in frame 2 gets 1 and 2; one in frame 3
        // gets 2 and 3, since note 1 is gone by then.
        std::vector<int> want;
    } cases[] = {{1, {1}}, {2, {1, 2}}, {3, {2, 3}}};
    for (auto& c : cases) {
        App app;
        count_frames(app);
        app.add_message<Note>();
        std::vector<int> got;
        app.add_systems(Update, system("write", [](Res<Frame> f, MessageWriter<Note> w) { w.write(Note{f->n}); }));
        int when = c.read_in_frame;
        // Ordered after the writer, so the note written in the same frame is part of the result.
        // The condition keeps the reader idle in the other frames, which leaves their messages
        // unread.
        app.add_systems(Update, system("read", [&](MessageReader<Note> r) {
                                    for (auto* m : r.read()) got.push_back(m->v);
                                })
                                    .after(Label{"write"})
                                    .run_if([when](Res<Frame> f) { return f->n == when; }));
        for (int i = 0; i < 3; ++i) app.update();
        EXPECT_EQ(got, c.want) << "read in frame " << c.read_in_frame;
    }
}


TEST(App, ErrorHandlers) {
    {
        App app;  // fatal by default: the app ends with status 1
        // The missing resource reaches the default handler, whose FatalError ends the run with 1.
        app.add_systems(Update, system("needs", [](Res<Missing>) {}));
        EXPECT_EQ(app.run(), 1);
    }
    {
        App app;
        count_frames(app);
        Log errors;
        app.set_error_handler([&](const Error& e, const ErrorContext& ctx) { errors.push_back(ctx.describe(e)); });
        app.add_systems(Update, system("needs", [](Res<Missing>) {}));
        // Quits in frame 2, so the failing system is reported once in each of two frames.
        app.add_systems(Update, system("quit", [](Res<Frame> f, MessageWriter<AppExit> w) {
                            if (f->n == 2) w.write(AppExit::success());
                        }));
        EXPECT_EQ(app.run(), 0);
        ASSERT_EQ(errors.size(), 2u);  // told every frame, the app went on
        EXPECT_EQ(errors[0], "system `needs`: did not run: the resource `app_test::Missing` does not exist");
    }
}

struct Score {
    int v = 0;
};

TEST(App, RenderSubAppIsOptionalAndExtractSeesTheMainWorld) {
    App app;
    EXPECT_EQ(app.render_app(), nullptr);
    app.insert_resource(Score{7});
    auto& render = app.insert_render_app();
    Log log;
    render.add_systems(ExtractSchedule, system("extract", [&](Res<MainWorld> main, Commands c) {
                           // Doubles the score, so a drawn 14 proves the value came through
                           // extraction rather than being the main world's 7.
                           c.insert_resource(Score{main->world->res<Score>()->v * 2});
                       }));
    render.add_systems(RenderStartup, system("init", [&] { log.push_back("RenderStartup"); }));
    render.add_systems(Render, system("draw", [&](Res<Score> s) { log.push_back("Render " + std::to_string(s->v)); }));
    app.update();
    app.update();
    // RenderStartup appears once for two updates, and the extracted score is already there for the
    // first Render.
    EXPECT_EQ(log, (Log{"RenderStartup", "Render 14", "Render 14"}));
    // The pointer to the main world must not outlast extraction.
    EXPECT_FALSE(render.world().has_resource<MainWorld>());
}

TEST(App, TimeAdvancesInFirstWithAManualStep) {
    App app;
    app.add_plugin(TimePlugin{});
    // Inserted after the plug-in, so it takes the place of the default strategy. The fixed 20 ms
    // step makes the result independent of how fast the test runs.
    app.insert_resource(TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(20)));
    std::vector<double> seen;
    app.add_systems(Update, system("read", [&](Res<FrameTime> t) { seen.push_back(t->elapsed_secs_f64()); }));
    for (int i = 0; i < 3; ++i) app.update();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_DOUBLE_EQ(seen[0], 0.0);  // the first update only records the instant
    EXPECT_NEAR(seen[1], 0.02, 1e-9);
    // Two steps by the third update: 2 × 20 ms = 0.04 s.
    EXPECT_NEAR(seen[2], 0.04, 1e-9);
}

TEST(App, MainScheduleOrderIsData) {
    App app;
    constexpr ScheduleLabel Network{"Network"};
    // The order is edited before the first update. Network lands between PreUpdate and the
    // per-frame StateTransition.
    app.main_schedule_order().insert_after(PreUpdate, Network);
    Log log;
    app.add_systems(Network, system("net", [&] { log.push_back("Network"); }));
    app.add_systems(PreUpdate, system("pre", [&] { log.push_back("PreUpdate"); }));
    app.add_systems(StateTransition, system("st", [&] { log.push_back("StateTransition"); }));
    app.update();
    // The first StateTransition belongs to start-up; the second is the frame's own, pushed back
    // behind Network.
    EXPECT_EQ(log, (Log{"StateTransition", "PreUpdate", "Network", "StateTransition"}));
}

}  // namespace
