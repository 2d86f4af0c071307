/*
 * Checks exit handling in two ways: whole app runs under the exit-frame runner, and the exit
 * condition alone on a bare world. In the app runs, save systems bump one shared counter while
 * another system counts frames and writes AppExit on a chosen one; the test then reads the return
 * code and the counters. The condition test steps the messages by hand, so it needs no app or
 * runner.
 */
#include "quarnel_app/shutdown.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"

namespace {

using namespace quarnel_app::shutdown;

struct Saves {
    int count = 0;
};

void save(engine::ResMut<Saves> s) { ++s->count; }

struct Frames {
    int n = 0;
};

// Runs the loop of the program with a system that decides when (and in which schedule) to exit.
int run_with(engine::App& app) {
    app.add_plugin(ExitFrameRunnerPlugin{});
    return app.run();
}

TEST(ExitFrame, SavesRunOnceInTheFrameOfTheFirstExitMessage) {
    engine::App app;
    app.init_resource<Saves>().init_resource<Frames>();
    // Five systems share one function and one counter, so 5 means one run each; a second exit
    // frame would give 10.
    for (int i = 0; i < 5; ++i) on_app_exit(app, engine::system("save" + std::to_string(i), &save));
    app.add_systems(engine::Update, engine::system("exit", [](engine::ResMut<Frames> f,
                                                              engine::MessageWriter<engine::AppExit> w) {
                        if (++f->n == 3) {
                            w.write(engine::AppExit::error(7));
                            w.write(engine::AppExit::success());  // two in one frame: one exit frame
                        }
                    }));
    // The first message decides the code: 7, not the 0 of the success written after it.
    EXPECT_EQ(run_with(app), 7);
    EXPECT_EQ(app.world().res<Saves>()->count, 5);
    EXPECT_EQ(app.world().res<Frames>()->n, 3);
}

TEST(ExitFrame, ExitWrittenLateInLastStillRunsTheSaves) {
    engine::App app;
    app.init_resource<Saves>().init_resource<Frames>();
    on_app_exit(app, engine::system("save", &save));
    // Ordered after OnAppExit, so the message appears once that set has had its turn in frame 2.
    app.add_systems(engine::Last, engine::system("late_exit", [](engine::ResMut<Frames> f,
                                                                 engine::MessageWriter<engine::AppExit> w) {
                                      if (++f->n == 2) w.write(engine::AppExit::success());
                                  }).after(OnAppExit));
    EXPECT_EQ(run_with(app), 0);
    EXPECT_EQ(app.world().res<Saves>()->count, 1);
}

TEST(ExitFrame, TheConditionFiresOnceWhileMessagesKeepComing) {
    engine::World world;
    world.add_message<engine::AppExit>();
    world.init_resource<Saves>();
    // Built once outside the loop, so what it remembers carries over from frame to frame.
    auto cond = engine::Condition::named("the_exit_frame", &the_exit_frame).make();
    std::vector<bool> got;
    for (int frame = 0; frame < 4; ++frame) {
        if (frame >= 1) world.write(engine::AppExit::success());
        got.push_back(engine::evaluate_condition(*cond, world));
        world.update_messages();
    }
    EXPECT_EQ(got, (std::vector<bool>{false, true, false, false}));
}

}  // namespace
