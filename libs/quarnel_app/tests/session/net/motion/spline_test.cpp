/*
 * Checks timed movement paths from their creation to the pose of a unit on them. create_spline and
 * monster_move_spline turn received data into a Spline or refuse it; Spline::sample gives
 * position, yaw and pitch at a time point, and path_rotation and place_on_path turn that into an
 * engine rotation and transform. Points are in game axes, with z up, while transforms use engine
 * axes, with y up and −Z forward. All times are passed in explicitly, so no test depends on the
 * real clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "quarnel_app/session/net/motion/spline.hpp"

namespace session_net_motion_spline_test_file {

namespace {

using namespace quarnel_app::net::motion::spline;
using namespace std::chrono_literals;
using quarnel_protocol::messages::update_object::movement::SplinePath;

// Well above zero, so that a start can be moved back by the elapsed time without passing the
// clock's origin.
const Clock::time_point kSplineStart = Clock::time_point(100s);

Spline path(std::vector<Point> pts, bool linear, Clock::duration d = 1000ms) {
    Spline s;
    s.points = std::move(pts);
    s.start = kSplineStart;
    s.duration = d;
    s.linear = linear;
    return s;
}

// Sampling at fixed fractions of the duration: a two-point smooth path eases in and out (its end
// points repeat as the outer control points), a linear one moves at constant speed.
TEST(SplineSample, PositionsAlongThePath) {
    struct Case {
        const char* name;
        Spline spline;
        // Offset from kSplineStart; it may be negative, to sample before the path begins.
        Clock::duration at;
        Point expected;
    };
    // With the end points repeated, the Catmull-Rom weights give x = 5t + 15t² − 10t³ for these
    // two points. At t = 0.25 that is 1.25 + 0.9375 − 0.15625 = 2.03125, and 0.75 gives the
    // mirrored 7.96875.
    const Spline smooth2 = path({{0, 0, 0}, {10, 0, 0}}, false);
    // Two segments of equal length share 2000ms, so the corner is reached at 1000ms, and 1500ms is
    // halfway up the second one.
    const Spline line3 = path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true, 2000ms);
    const std::vector<Case> cases = {
        {"smooth before the start", smooth2, -500ms, {0, 0, 0}},
        {"smooth at a quarter", smooth2, 250ms, {2.03125f, 0, 0}},
        {"smooth at half", smooth2, 500ms, {5, 0, 0}},
        {"smooth at three quarters", smooth2, 750ms, {7.96875f, 0, 0}},
        {"smooth past the end", smooth2, 5000ms, {10, 0, 0}},
        {"linear in the first segment", line3, 500ms, {5, 0, 0}},
        {"linear at the corner", line3, 1000ms, {10, 0, 0}},
        {"linear in the second segment", line3, 1500ms, {10, 5, 0}},
        {"linear at the end", line3, 2000ms, {10, 10, 0}},
        {"one point", path({{1, 2, 3}}, true), 300ms, {1, 2, 3}},
        {"no point", path({}, true), 300ms, {0, 0, 0}},
        {"zero duration counts as a millisecond", path({{0, 0, 0}, {4, 0, 0}}, true, 0ms), 0ms, {0, 0, 0}},
        {"zero duration is over after a millisecond", path({{0, 0, 0}, {4, 0, 0}}, true, 0ms), 1ms, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SplineSample s = c.spline.sample(kSplineStart + c.at);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.position[k], c.expected[k], 1e-5f);
    }
}

TEST(SplineSample, DirectionYawAndPitch) {
    // The smooth two-point path runs at half its average speed at the ends.
    const Spline smooth2 = path({{0, 0, 0}, {10, 0, 0}}, false);
    EXPECT_NEAR(smooth2.sample(kSplineStart).position[0], 0.0f, 1e-6f);
    // Speed as a difference over the first millisecond. The slope of the smooth curve at its start
    // is 5 against an average of 10; the tolerance covers the slight acceleration within that
    // millisecond.
    const float v_end = (smooth2.sample(kSplineStart + 1ms).position[0] - smooth2.sample(kSplineStart).position[0]) / 0.001f;
    EXPECT_NEAR(v_end, 5.0f, 0.05f);
    EXPECT_NEAR(*smooth2.sample(kSplineStart + 500ms).yaw, 0.0f, 1e-6f);
    // The average over the whole path, 10 units in one second, and not the speed at some moment.
    EXPECT_FLOAT_EQ(smooth2.speed(), 10.0f);

    const SplineSample north = path({{0, 0, 0}, {0, 5, 0}}, true).sample(kSplineStart + 100ms);
    EXPECT_NEAR(*north.yaw, std::numbers::pi_v<float> / 2, 1e-6f);
    EXPECT_FLOAT_EQ(north.pitch, 0.0f);

    // A rise of 3 over a run of 3 is a pitch of 45°.
    const SplineSample climb = path({{0, 0, 0}, {3, 0, 3}}, true).sample(kSplineStart + 100ms);
    EXPECT_NEAR(climb.pitch, std::numbers::pi_v<float> / 4, 1e-6f);

    // A vertical path has no horizontal direction, so yaw is empty while pitch is still defined.
    // Callers have to check yaw before using it.
    const SplineSample up = path({{0, 0, 0}, {0, 0, 5}}, true).sample(kSplineStart + 100ms);
    EXPECT_FALSE(up.yaw);
    EXPECT_NEAR(up.pitch, std::numbers::pi_v<float> / 2, 1e-6f);

    // Coinciding points give no direction at all: yaw is empty and pitch is a plain 0, not the NaN
    // that normalizing a zero vector would bring.
    const SplineSample same = path({{1, 1, 1}, {1, 1, 1}}, false).sample(kSplineStart + 100ms);
    EXPECT_FALSE(same.yaw);
    EXPECT_EQ(same.position, (Point{1, 1, 1}));
    EXPECT_EQ(same.pitch, 0.0f);
    EXPECT_EQ(path({{1, 1, 1}}, true).speed(), 0.0f);
}

TEST(SplineCreate, CreationBlockAndMonsterMoveRules) {
    // Builds a path record with n points one unit apart along x. Only the times and the point
    // count vary, so each refusal below has a single cause.
    auto record = [](uint32_t elapsed, uint32_t duration, size_t n) {
        SplinePath r;
        for (size_t i = 0; i < n; ++i) r.points.push_back({float(i), 0, 0});
        r.id = 7;
        r.elapsed_ms = elapsed;
        r.duration_ms = duration;
        r.flying = true;
        r.flag_0100 = true;
        return r;
    };
    EXPECT_FALSE(create_spline(record(1000, 1000, 3), kSplineStart)) << "elapsed equal to the duration";
    EXPECT_FALSE(create_spline(record(0, 0, 3), kSplineStart));
    EXPECT_FALSE(create_spline(record(0, 1000, 1), kSplineStart));
    // One millisecond before the end is still accepted. The start is moved back by the 999ms
    // already elapsed, so the path finishes at exactly one millisecond from now, and finished()
    // counts that instant as over.
    auto s = create_spline(record(999, 1000, 3), kSplineStart);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->start, kSplineStart - 999ms);
    EXPECT_EQ(s->duration, 1000ms);
    EXPECT_EQ(s->id, 7u);
    EXPECT_FALSE(s->linear);
    EXPECT_TRUE(s->run);
    EXPECT_FALSE(s->transport);
    EXPECT_FALSE(s->finished(kSplineStart));
    EXPECT_TRUE(s->finished(kSplineStart + 1ms));
    // A clock younger than the elapsed time starts the path now.
    auto young = create_spline(record(500, 1000, 2), Clock::time_point(100ms));
    ASSERT_TRUE(young);
    EXPECT_EQ(young->start, Clock::time_point(100ms));

    const std::vector<Point> two{{0, 0, 0}, {1, 0, 0}};
    // Three refusals, each from one changed argument: the third one set, a duration of 0, and a
    // single point.
    EXPECT_FALSE(monster_move_spline(two, 1, true, 500, false, false, std::nullopt, kSplineStart));
    EXPECT_FALSE(monster_move_spline(two, 1, false, 0, false, false, std::nullopt, kSplineStart));
    EXPECT_FALSE(monster_move_spline({{0, 0, 0}}, 1, false, 500, false, false, std::nullopt, kSplineStart));
    auto m = monster_move_spline(two, 3, false, 500, false, true, 0xF120000000000001ull, kSplineStart);
    ASSERT_TRUE(m);
    // A monster move carries no elapsed time, so it starts at the time passed in.
    EXPECT_EQ(m->start, kSplineStart);
    EXPECT_TRUE(m->linear);
    EXPECT_EQ(m->transport, 0xF120000000000001ull);
}

// Where the unit's nose points: the engine's forward axis is −Z, so the y of the result is the
// sine of the climb angle.
glm::vec3 forward(const glm::quat& q) { return q * glm::vec3(0, 0, -1); }
glm::vec3 up(const glm::quat& q) { return q * glm::vec3(0, 1, 0); }

TEST(SplinePlace, OrientationOnTheWorldPath) {
    // A straight path without a climb turns the unit by its yaw alone.
    const Spline north = path({{0, 0, 0}, {0, 10, 0}}, true);
    engine::Transform t;
    EXPECT_FALSE(place_on_path(north, kSplineStart + 500ms, false, t));
    // Game +y is engine −x, so halfway along the 10 units the unit stands at x = −5.
    EXPECT_NEAR(t.translation.x, -5.0f, 1e-5f);
    // Half of the yaw π/2, since a quaternion holds the cosine and sine of half the angle.
    const float half = std::numbers::pi_v<float> / 4;
    EXPECT_NEAR(t.rotation.w, std::cos(half), 1e-6f);
    EXPECT_NEAR(t.rotation.y, std::sin(half), 1e-6f);
    // The return value tells whether the path is over; the end time itself already counts.
    EXPECT_TRUE(place_on_path(north, kSplineStart + 1000ms, false, t));

    // A linear climb pitches the nose only while swimming.
    const Spline climb = path({{0, 0, 0}, {5, 0, 5}}, true);
    // The path rises at 45°, so the nose would point up by √0.5. On land it stays level although
    // the sample itself carries the pitch.
    EXPECT_NEAR(forward(*path_rotation(climb, climb.sample(kSplineStart), kSplineStart, false)).y, 0.0f, 1e-6f);
    EXPECT_NEAR(forward(*path_rotation(climb, climb.sample(kSplineStart), kSplineStart, true)).y, std::sqrt(0.5f), 1e-5f);

    // A smooth path turning left leans left (the top towards the unit's left, engine −X when facing −Z).
    const Spline left = path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 4000ms);
    // Late in the first half, where the curve already bends towards the corner. Its opening
    // stretch swings slightly the other way, because the third point also shapes the first
    // segment, so an early sample could show the opposite lean.
    const auto at = kSplineStart + 1500ms;
    const glm::quat q = *path_rotation(left, left.sample(at), at, false);
    const glm::vec3 f = forward(q);
    const glm::vec3 side = glm::normalize(glm::cross(f, glm::vec3(0, 1, 0)));  // unit's right
    EXPECT_LT(glm::dot(up(q), side), -1e-3f);

    // A hairpin within a second leans at most a quarter roll: the top never points down.
    const Spline hairpin = path({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}}, false, 3000ms);
    for (auto ms : {900ms, 1000ms, 1100ms, 1500ms}) {
        const auto now = kSplineStart + ms;
        const auto r = path_rotation(hairpin, hairpin.sample(now), now, false);
        ASSERT_TRUE(r);
        // A roll of up to 90° keeps the y of the top at 0 or above; the small negative bound only
        // absorbs rounding.
        EXPECT_GE(up(*r).y, -1e-5f) << ms.count();
    }
}

// The lean of a smooth path: none at all along a straight line, whatever its direction, and
// towards the inside of a turn. Lean is the top's tilt towards the unit's right.
TEST(SplinePlace, LeanOnlyWhereThePathTurns) {
    struct Case {
        const char* name;
        Spline spline;
        Clock::duration at;
        int lean;  // 0: upright; +1: towards the right; -1: towards the left
    };
    const std::vector<Case> cases = {
        {"straight along a diagonal", path({{0, 0, 0}, {10, 10, 0}}, false, 2000ms), 500ms, 0},
        {"straight along an axis", path({{0, 0, 0}, {10, 0, 0}}, false, 2000ms), 500ms, 0},
        {"straight against both axes", path({{3, 2, 0}, {-7, -11, 0}}, false, 3000ms), 1200ms, 0},
        {"straight through three points", path({{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}, false, 2000ms), 700ms, 0},
        {"straight while climbing", path({{0, 0, 0}, {10, 10, 4}}, false, 2000ms), 500ms, 0},
        {"turning left", path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 4000ms), 1500ms, -1},
        {"turning right", path({{0, 0, 0}, {10, 0, 0}, {10, -10, 0}}, false, 4000ms), 1500ms, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto now = kSplineStart + c.at;
        const auto q = path_rotation(c.spline, c.spline.sample(now), now, false);
        ASSERT_TRUE(q);
        // Taken from the world's up and not from the unit's, so it stays horizontal; the dot
        // product with the unit's own top then shows the roll, as its sine when the nose is level.
        const glm::vec3 right = glm::normalize(glm::cross(forward(*q), glm::vec3(0, 1, 0)));
        const float lean = glm::dot(up(*q), right);
        // Upright is held to a much tighter bound than a lean, so rounding along a straight line
        // must not show as a tilt. Multiplying by the expected sign lets one comparison serve both
        // directions.
        if (c.lean == 0)
            EXPECT_NEAR(lean, 0.0f, 1e-6f);
        else
            EXPECT_GT(lean * float(c.lean), 1e-3f);
    }
    // The diagonal's rotation is its yaw of 45° alone.
    const Spline diagonal = path({{0, 0, 0}, {10, 10, 0}}, false, 2000ms);
    // The half angle is 22.5°, with sine 0.3827 in y and cosine 0.9239 in w. Zero x and z show
    // that neither pitch nor roll was mixed in.
    const glm::quat q = *path_rotation(diagonal, diagonal.sample(kSplineStart + 500ms), kSplineStart + 500ms, false);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.38268343f, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, 0.92387953f, 1e-6f);
}

}  // namespace
}  // namespace session_net_motion_spline_test_file
