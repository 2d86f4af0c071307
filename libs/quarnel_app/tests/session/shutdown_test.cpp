/*
 * Runs small apps until they exit and checks when the systems registered with on_app_exit get
 * their turn. Test systems count frames in one resource and saves in another, and write AppExit in
 * a chosen frame; the loop then returns the exit code. A failing system takes a different path: it
 * aborts the process, which is observed from outside as a death test. The condition the_exit_frame
 * is also evaluated directly against a bare world, without a loop.
 */
#include "quarnel_app/session/shutdown.hpp"

#include <csignal>

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace session_shutdown_test_file {

namespace {

using namespace quarnel_app::shutdown;

// Summed over all systems that run save, so the total shows both a skipped save and a repeated
// one.
struct Saves {
    int count = 0;
};

void save(engine::ResMut<Saves> s) { ++s->count; }

// Advanced by the test systems themselves, not by the runner, so it tells how often that system
// ran.
struct Frames {
    int n = 0;
};

// Runs the loop of the program with a system that decides when (and in which schedule) to exit.
int run_with(engine::App& app) {
    // The plugin supplies the loop, so it has to be added before run. The result is the exit code
    // carried by the AppExit message.
    app.add_plugin(ExitFrameRunnerPlugin{});
    return app.run();
}

TEST(ExitFrame, SavesRunOnceInTheFrameOfTheFirstExitMessage) {
    engine::App app;
    app.init_resource<Saves>().init_resource<Frames>();
    // Five systems share one function under different names, so a count of 5 means one run for
    // each of them.
    for (int i = 0; i < 5; ++i) on_app_exit(app, engine::system("save" + std::to_string(i), &save));
    app.add_systems(engine::Update, engine::system("exit", [](engine::ResMut<Frames> f,
                                                              engine::MessageWriter<engine::AppExit> w) {
                        // The messages go out in the third frame. The result is 7 because the
                        // first message decides the code, and the frame counter stops at 3 because
                        // the loop does not start another Update.
                        if (++f->n == 3) {
                            w.write(engine::AppExit::error(7));
                            w.write(engine::AppExit::success());  // two in one frame: one exit frame
                        }
                    }));
    EXPECT_EQ(run_with(app), 7);
    EXPECT_EQ(app.world().res<Saves>()->count, 5);
    EXPECT_EQ(app.world().res<Frames>()->n, 3);
}

TEST(ExitFrame, ExitWrittenLateInLastStillRunsTheSaves) {
    engine::App app;
    app.init_resource<Saves>().init_resource<Frames>();
    on_app_exit(app, engine::system("save", &save));
    // Ordering the writer after OnAppExit means the saves' place in the second frame has passed
    // when the message appears. The loop must still give the save its one turn before it ends, or
    // a late exit would lose data.
    app.add_systems(engine::Last, engine::system("late_exit", [](engine::ResMut<Frames> f,
                                                                 engine::MessageWriter<engine::AppExit> w) {
                                      if (++f->n == 2) w.write(engine::AppExit::success());
                                  }).after(OnAppExit));
    EXPECT_EQ(run_with(app), 0);
    EXPECT_EQ(app.world().res<Saves>()->count, 1);
}

// Succeeds on its first call and fails on its second. The context goes in front of the cause,
// giving "loading the map: disk gone".
engine::Result<void> fail_in_frame_two(engine::ResMut<Frames> f) {
    if (++f->n < 2) return {};
    return std::unexpected(engine::Error("disk gone").with_context("loading the map"));
}

// A fatal failure is a crash, not an exit: the saving systems do not run from the broken world, and
// the process stops through the crash hook. Only saves that already ran in their exit frame are on disk.
TEST(ExitFrameDeathTest, AFatalFailureStopsThroughTheFatalPathWithoutTheSaves) {
    struct Case {
        const char* name;
        engine::ScheduleLabel where;
        bool failing_save;
        bool exit_frame;  // the failure comes in the exit frame, after its saves
        const char* saved;
    };
    // "<missing>" is what slurp reports when the save never wrote its file. In the last row the
    // failure comes in Update with no exit requested, so the failing save is never reached and the
    // message must name `fail`.
    const Case cases[] = {
        {"in Update", engine::Update, false, false, "<missing>"},
        {"in Last after the exit set", engine::Last, false, false, "<missing>"},
        {"in the exit frame after its saves", engine::Last, false, true, "saved\n"},
        {"with a save that would fail too", engine::Update, true, false, "<missing>"},
    };
    for (const auto& c : cases) {
        // The block below runs in a child process, whose counters the parent cannot see. A file is
        // what survives the abort, and a new directory for each case keeps one row's file out of
        // the next.
        quarnel_app_test::TempDir dir;
        const auto saved = dir.path() / "saved";
        EXPECT_EXIT(
            {
                engine::App app;
                app.init_resource<Frames>();
                on_app_exit(app, engine::system("save", [saved] {
                                // Opened for appending, so a save that ran twice would leave two
                                // lines and not match the expected single one.
                                std::FILE* f = std::fopen(saved.c_str(), "ab");
                                std::fputs("saved\n", f);
                                std::fclose(f);
                            }));
                if (c.failing_save)
                    on_app_exit(app, engine::system("save_fails", []() -> engine::Result<void> {
                                    return std::unexpected(engine::Error("no room"));
                                }));
                if (c.exit_frame)
                    app.add_systems(engine::Update, engine::system("leave", [](engine::Res<Frames> f,
                                                                               engine::MessageWriter<engine::AppExit> w) {
                                        // In frame one this sees 0 in Update, and the failing
                                        // system counts to 1 in Last. In frame two it sees 1 and
                                        // asks to exit; Last then runs the save first and the
                                        // failure after it, so the file exists.
                                        if (f->n == 1) w.write(engine::AppExit::success());
                                    }));
                auto fail = engine::system("fail", &fail_in_frame_two);
                app.add_systems(c.where, c.where == engine::Last ? std::move(fail).after(OnAppExit) : std::move(fail));
                run_with(app);
            },
            testing::KilledBySignal(SIGABRT), "fatal error at .*: system `fail`: loading the map: disk gone")
            << c.name;
        EXPECT_EQ(quarnel_app_test::slurp(saved), c.saved) << c.name;
    }
}

TEST(ExitFrame, TheConditionFiresOnceWhileMessagesKeepComing) {
    engine::World world;
    world.add_message<engine::AppExit>();
    world.init_resource<Saves>();
    // Made once, outside the loop, because the condition has to remember between evaluations that
    // it has already fired.
    auto cond = engine::Condition::named("the_exit_frame", &the_exit_frame).make();
    std::vector<bool> got;
    for (int frame = 0; frame < 4; ++frame) {
        // The first frame has no message and gives false, the second gives true. Later frames
        // bring new messages, yet stay false, so the saves cannot be started again.
        if (frame >= 1) world.write(engine::AppExit::success());
        got.push_back(engine::evaluate_condition(*cond, world));
        world.update_messages();
    }
    EXPECT_EQ(got, (std::vector<bool>{false, true, false, false}));
}

}  // namespace
}  // namespace session_shutdown_test_file
