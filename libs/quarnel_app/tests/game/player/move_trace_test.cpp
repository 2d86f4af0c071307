// The movement trace: silent without its variable, the tag filter, and the frame line's rule that a
// standing player writes nothing after the first grounded step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_assets/trace.hpp"

namespace game_player_move_trace_test_file {

namespace {

namespace mt = quarnel_app::player::move_trace;
namespace trace = quarnel_assets::trace;
using quarnel_app::net::MoveKind;

// Gives each test a trace file of its own and a clean trace state. The process id in the name
// keeps two runs of the tests at the same time from writing into one file.
struct MoveTrace : ::testing::Test {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quarnel-move-trace-" + std::to_string(::getpid()));
    // The tests share one process, so what an earlier test left in either module has to go before
    // the body sets its own variables.
    void SetUp() override {
        trace::reset_for_tests();
        mt::reset_for_tests();
    }
    // The variables go first, so nothing traced later can find the path and create the file again.
    // Removing a file that was never written is no error, which the test with the trace off relies
    // on.
    void TearDown() override {
        ::unsetenv("QUARNEL_MOVE_TRACE");
        ::unsetenv("QUARNEL_MOVE_TRACE_TAGS");
        trace::reset_for_tests();
        std::filesystem::remove(path);
    }
    // A file that cannot be opened gives an empty text and no failure here.
    std::string read() const {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Calls each kind of trace once with fixed values, so that the same calls can be checked with
    // the trace off, filtered and complete.
    void every_operation() {
        mt::mover_claim("SET_ACTIVE_MOVER", 0x42);
        mt::gait("walk", true, false, false, false);
        mt::sent(MoveKind::StartForward, 0x1, 1.5f, {1, 2, 3});
        // Feet at 10 under a surface at 11 give the depth of 1.000 in the expected line.
        mt::swim(10, 11, true, 2);
        mt::frame({.looked_for_ground = true, .snap_distance = 0.5f, .old_y = 1, .new_y = 2});
        mt::settle(true, 1.25, {1, 2, 3});
        // The two bits set in 0x200001 come out in the line as swim=1 and moving=1.
        mt::posture("server", 1, 0, 0x200001);
        // The vertical speed counts downwards, so -5 is written as zspeed=-5.000 and also as
        // up=5.000.
        mt::knockback(false, {-5.0f, 1.0f, 0.0f, 3.0f});
        mt::skipped(1500, 0x42);
    }
};

TEST_F(MoveTrace, WritesNothingWhileOff) {
    ::unsetenv("QUARNEL_MOVE_TRACE");
    every_operation();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MoveTrace, TagFilterKeepsOnlyTheSentLines) {
    ::setenv("QUARNEL_MOVE_TRACE", path.c_str(), 1);
    ::setenv("QUARNEL_MOVE_TRACE_TAGS", "snd", 1);
    // All the operations run, but only the one for sent movements carries the chosen tag. Lines
    // that begin with # are set aside below, as they belong to no tag.
    every_operation();
    const std::string text = read();
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> kept;
    while (std::getline(lines, line))
        if (!line.starts_with("#")) kept.push_back(line);
    // Has to stop the test on failure, because the first element is read right after it.
    ASSERT_EQ(kept.size(), 1u) << text;
    EXPECT_NE(kept[0].find("snd  StartForward flags=0x1 o=1.5000 pos=[1.000, 2.000, 3.000]"), std::string::npos)
        << kept[0];
}

// The tag variable stays unset here, and without it no line is filtered out.
TEST_F(MoveTrace, EveryTagWritesItsLine) {
    ::setenv("QUARNEL_MOVE_TRACE", path.c_str(), 1);
    every_operation();
    const std::string text = read();
    // Searches for parts of the text, so neither the order of the lines nor what stands before the
    // tag matters.
    for (const char* want : {"mvr  SET_ACTIVE_MOVER guid=0x42", "gait walk to=walk dead=0 rooted=0 spline=0",
                             "swim y 10.000 surf 11.000 depth 1.000 < [1.472..1.500] h 2.000 mode=swim",
                             "sett world resident after 1.25s at (1.00, 2.00, 3.00)",
                             "sit  server state=1 from=0 flags=0x200001 swim=1 moving=1",
                             "knb  flown cos=1.0000 sin=0.0000 xy=3.000 zspeed=-5.000 up=5.000",
                             "sett skipped 1500 ms for mover 0x42", "move snap d=0.500 ny=1.000"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST(MoveTraceFrame, StandingStillIsQuietAfterTheFirstGroundedStep) {
    // Nothing rises, climbs or snaps in this step, so it gives no reason of its own for a line.
    const mt::StepRecord still{.looked_for_ground = true, .snap_distance = 0.0f, .old_y = 5, .new_y = 5,
                               .grounded = true};
    // The second argument says whether the step before was already grounded. With false this is
    // the landing, which is shown even though nothing moves.
    EXPECT_TRUE(mt::frame_line(still, false)) << "the first grounded step is shown";
    EXPECT_FALSE(mt::frame_line(still, true));
    struct Case {
        const char* what;
        mt::StepRecord step;
        const char* part;
    };
    // Each step has one reason to be shown in spite of the quiet rule. The slope is rise over
    // horizontal way: 0.06 over 1 gives 0.060, while 0.2 over 0.1 gives 2 and passes the cone
    // limit. A step that looked for ground without a snap distance reads as a miss; one that did
    // not look has only a dash.
    const Case shown[] = {
        {"a rise above 0.05", {.looked_for_ground = true, .snap_distance = 0.0f, .horizontal = 1, .rise = 0.06f,
                               .old_y = 5, .new_y = 5.06f, .grounded = true}, "slope=0.060"},
        {"a snap above 0.05", {.looked_for_ground = true, .snap_distance = 0.2f, .normal_y = 0.5f, .reach = 1,
                               .old_y = 5, .new_y = 5, .grounded = true}, "snap d=0.200 ny=0.500 (reach 1.000) STEEP"},
        {"the cone limit", {.horizontal = 0.1f, .rise = 0.2f, .old_y = 5, .new_y = 5, .grounded = true},
         "snap - dx=0.100 >cone"},
        {"a climb", {.looked_for_ground = true, .climb = 0.3f, .old_y = 5, .new_y = 5, .grounded = true},
         "snap miss (reach 0.000) dx=0.000 slope=0.000 climb=0.300"},
    };
    for (const auto& c : shown) {
        // Passing true rules out the first grounded step as the reason for the line.
        const auto line = mt::frame_line(c.step, true);
        ASSERT_TRUE(line) << c.what;
        EXPECT_NE(line->find(c.part), std::string::npos) << c.what << ": " << *line;
    }
}

}  // namespace
}  // namespace game_player_move_trace_test_file
