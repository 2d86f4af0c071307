/*
 * Checks the world's stage order, its live and left conditions and the place of the state
 * transition at startup. The app tests register systems that append to a log or bump counters
 * captured by reference, then treat each update as one frame and inspect the result. The live flag
 * is written between frames, so a condition sees only the value left there when it is evaluated.
 * The edge detector and the startup order are also driven directly, without an app.
 */
#include "quarnel_world/schedule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"

namespace {

using namespace engine;
namespace ws = quarnel_world::schedule;

struct Mark {
    int value = 0;
};

TEST(WorldStages, RunNetInputStreamPresentWhateverTheOrderOfRegistration) {
    App app;
    app.add_plugin(ws::SchedulePlugin{});
    std::vector<std::string> log;
    app.init_resource<Mark>();
    // Logs 1 only if net has already run in the same frame; in order of registration it would come
    // first and log 0.
    app.add_systems(Update, system("present", [&](Res<Mark> m) { log.push_back("present sees " + std::to_string(m->value)); })
                                .in_set(ws::WorldStage::Present));
    app.add_systems(Update, system("stream", [&] { log.push_back("stream"); }).in_set(ws::WorldStage::Stream));
    app.add_systems(Update, system("input", [&] { log.push_back("input"); }).in_set(ws::WorldStage::Input));
    app.add_systems(Update, system("net", [&](ResMut<Mark> m) {
                                ++m->value;
                                log.push_back("net");
                            }).in_set(ws::WorldStage::Net));
    app.update();
    EXPECT_EQ(log, (std::vector<std::string>{"net", "input", "stream", "present sees 1"}));
    ASSERT_NE(app.world().res<ws::WorldLive>(), nullptr);
    EXPECT_FALSE(app.world().res<ws::WorldLive>()->live);
}

TEST(WorldLeft, TrueOnceAfterEachFallOfTheFlag) {
    // Frames of WorldLive as set before the condition is evaluated, and what it answers.
    struct Case {
        std::vector<bool> live;
        std::vector<bool> left;
    };
    const Case cases[] = {
        {{false, false}, {false, false}},
        {{true, false, false, false}, {false, true, false, false}},
        {{true, true, false, true, false}, {false, false, true, false, true}},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh edge, since it remembers the previous step. From {true, false,
        // false, false} only the second step sees a fall, and a start at false is not one.
        ws::LeftEdge edge;
        std::vector<bool> got;
        for (bool l : c.live) got.push_back(edge.step(l));
        EXPECT_EQ(got, c.left);
    }
}

TEST(WorldLeft, GatesASystemInTheAppAndKeepsItsOwnMemoryPerUse) {
    App app;
    app.add_plugin(ws::SchedulePlugin{});
    int cleanups = 0, live_frames = 0;
    app.add_systems(Update, system("clean", [&] { ++cleanups; }).run_if(ws::world_left()));
    app.add_systems(Update, system("stream", [&] { ++live_frames; }).run_if(ws::world_is_live()));
    auto set = [&](bool v) { app.world().res_mut<ws::WorldLive>()->live = v; };
    app.update();
    EXPECT_EQ(cleanups, 0);
    set(true);
    app.update();
    set(false);
    app.update();
    // A second frame after the fall: the cleanup must not repeat while the flag stays false.
    app.update();
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(live_frames, 1);
    // false → true → false between two frames: the condition sees only the last value.
    set(true);
    set(false);
    app.update();
    EXPECT_EQ(cleanups, 1);
}

TEST(StateTransition, MovesBehindPostStartupOrStaysAbsent) {
    MainScheduleOrder order;
    order.startup_labels = {StateTransition, Startup, PostStartup};
    ws::move_state_transition(order);
    EXPECT_EQ(order.startup_labels, (std::vector<ScheduleLabel>{Startup, PostStartup, StateTransition}));
    // A list without the label stays as it is; the move does not add one.
    order.startup_labels = {Startup, PostStartup};
    ws::move_state_transition(order);
    EXPECT_EQ(order.startup_labels, (std::vector<ScheduleLabel>{Startup, PostStartup}));
}

}  // namespace
