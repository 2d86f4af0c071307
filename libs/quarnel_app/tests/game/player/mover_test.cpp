#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/env.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/mover.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/collision.hpp"

namespace mover_test {
namespace {

using namespace quarnel_app::player;
namespace coll = quarnel_world::collision;
using mover::StepVerdict;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kLift = 1.0138888f;
const engine::Entity kFloorOwner{3, 0};
const engine::Entity kLedgeOwner{4, 0};

// A quad of two triangles whose front side faces `front`.
void add_quad(coll::MeshData& d, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 e, glm::vec3 front) {
    const auto base = uint32_t(d.vertices.size());
    d.vertices.insert(d.vertices.end(), {a, b, c, e});
    if (glm::dot(glm::cross(b - a, c - a), front) >= 0.0f) {
        d.triangles.push_back({base, base + 1, base + 2});
        d.triangles.push_back({base, base + 2, base + 3});
    } else {
        d.triangles.push_back({base, base + 2, base + 1});
        d.triangles.push_back({base, base + 3, base + 2});
    }
}

coll::MeshCollider floor_at(float y, float half) {
    coll::MeshData d;
    add_quad(d, {-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}, {0, 1, 0});
    return *coll::build_mesh_collider(std::move(d));
}

// A collision world of a floor at 0 and what each test puts on it.
struct Scene {
    coll::CollisionWorld cw;
    Scene() { cw.add_mesh(kFloorOwner, floor_at(0.0f, 40.0f)); }
    Scene& box(glm::vec3 centre, glm::vec3 half) {
        cw.add_box(kLedgeOwner, centre, half);
        return *this;
    }
    coll::WorldCollision view() const { return {cw, nullptr}; }
};

Player standing_at(glm::vec3 feet) {
    Player p;
    p.position = feet;
    return p;
}

// Runs `frames` steps with the same input; returns the highest feet height seen.
float run(Player& p, const Scene& s, int frames, const mover::StepInput& in, mover::StepOutcome* last = nullptr,
          bool* ever_airborne = nullptr) {
    float top = p.position.y;
    for (int i = 0; i < frames; ++i) {
        const auto out = mover::step(p, kDt, s.view(), PlayerCapsule{}, in);
        top = std::max(top, p.position.y);
        if (ever_airborne && p.airborne) *ever_airborne = true;
        if (last) *last = out;
    }
    return top;
}

mover::StepInput walking_along(glm::vec3 dir, float speed = 7.0f) {
    mover::StepInput in;
    in.wishing = true;
    in.wish = dir;
    in.move_speed = speed;
    return in;
}

TEST(Mover, CapsuleIsThePlayersShape) {
    const auto shape = mover::capsule_shape(PlayerCapsule{});
    EXPECT_EQ(shape.kind, coll::Shape::Kind::Capsule);
    EXPECT_FLOAT_EQ(shape.radius, 0.33333334f);
    EXPECT_FLOAT_EQ(2.0f * (shape.half_height + shape.radius), 2.0277776f) << "total height";
    EXPECT_FLOAT_EQ(PlayerCapsule{}.centre, shape.half_height + shape.radius) << "the centre stands on the feet";
}

TEST(Mover, VerdictTexts) {
    using K = StepVerdict::Kind;
    struct Case {
        StepVerdict v;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{K::NoOpposingFace}, "no opposing face"},
        {{K::NoHeadroom}, "up=0.00 NO-HEADROOM -> slide"},
        {{K::NoFloor, 1.0f, 0.4f}, "up=1.00 fwd=0.40 down=miss NO-FLOOR -> slide"},
        {{K::SteepFloor, 1.0f, 1.19f, 0.5f, 0.3f}, "up=1.00 fwd=1.19 down=(d=0.50 ny=+0.30) STEEP-FLOOR -> slide"},
        {{K::NetZero, 0.5f, 0.1f, 0.49f, 1.0f, 0.01f},
         "up=0.50 fwd=0.10 down=(d=0.49 ny=+1.00) dy=+0.010 NET-ZERO -> slide"},
        {{K::Commit, 1.0f, 1.19f, 0.5f, 1.0f, 0.5f}, "up=1.00 fwd=1.19 dy=+0.500 -> COMMIT"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.text(), c.text);
}

// The step-up probe in front of ledges (top 0.5: it climbs along the face; 0.9: the contact is too
// high, so it is lifted first), a wall taller than the step height and a ledge
// under a roof that leaves no headroom; then whether walking on takes the player onto it.
TEST(Mover, StepsOntoALowLedgeAndSlidesAlongAWall) {
    struct Case {
        const char* name;
        Scene scene;
        StepVerdict::Kind verdict;
        float feet;   // feet height after walking on
        bool passes;  // the player gets past x 4.5
    };
    std::vector<Case> cases;
    cases.push_back({"half-yard ledge", std::move(Scene().box({6, 0.25f, 0}, {2, 0.25f, 5})), StepVerdict::Kind::Commit,
                     0.5f, true});
    cases.push_back({"0.9 yd ledge, lifted first", std::move(Scene().box({6, 0.45f, 0}, {2, 0.45f, 5})),
                     StepVerdict::Kind::Commit, 0.9f, true});
    cases.push_back({"wall", std::move(Scene().box({6, 2.0f, 0}, {2, 2.0f, 5})), StepVerdict::Kind::NetZero, 0.0f,
                     false});
    cases.push_back({"ledge under a low roof",
                     std::move(Scene().box({6, 0.25f, 0}, {2, 0.25f, 5}).box({0, 2.05f, 0}, {10, 0.01f, 10})),
                     StepVerdict::Kind::NoHeadroom, 0.0f, false});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 centre(3.55f, kLift, 0);
        const auto g = mover::grounded_step(c.scene.view(), PlayerCapsule{}, centre, {7, 0, 0}, 0.1f, {});
        EXPECT_EQ(g.verdict.kind, c.verdict) << g.verdict.text();
        if (c.verdict == StepVerdict::Kind::Commit) {
            EXPECT_NEAR(g.verdict.dy, c.feet, 0.03f);
            EXPECT_NEAR(g.verdict.target.y - kLift, c.feet, 0.03f) << "the target stands on the ledge";
        }

        Player p = standing_at({3.0f, 0, 0});
        run(p, c.scene, 30, walking_along({1, 0, 0}));
        EXPECT_NEAR(p.position.y, c.feet, 0.05f);
        EXPECT_EQ(p.position.x > 4.5f, c.passes) << p.position.x;
        if (!c.passes) {
            EXPECT_NEAR(p.position.x, 4.0f - PlayerCapsule{}.radius, 0.05f) << "held at the face";
        }
        EXPECT_FALSE(p.airborne);
    }

    // Walking at the wall at an angle slides along it.
    Scene wall;
    wall.box({6, 2.0f, 0}, {2, 2.0f, 20});
    Player p = standing_at({3.0f, 0, 0});
    run(p, wall, 60, walking_along(glm::normalize(glm::vec3(1, 0, 1))));
    EXPECT_NEAR(p.position.x, 4.0f - PlayerCapsule{}.radius, 0.05f);
    EXPECT_GT(p.position.z, 2.5f) << "the motion along the wall survives";
}

// Walking off a shelf: a drop within the snap allowance keeps the player on the ground; a deeper
// one is a fall.
TEST(Mover, SnapsDownSmallDropsAndFallsOffHighOnes) {
    struct Case {
        const char* name;
        float shelf;
        bool falls;
    };
    const std::vector<Case> cases = {{"0.15 drop", 0.15f, false}, {"3 yd drop", 3.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.box({-10, c.shelf * 0.5f, 0}, {10, c.shelf * 0.5f, 10});  // top at `shelf`, edge at x 0
        Player p = standing_at({-1.0f, c.shelf, 0});
        bool airborne = false;
        mover::StepOutcome last;
        run(p, s, 90, walking_along({1, 0, 0}), &last, &airborne);
        EXPECT_EQ(airborne, c.falls);
        EXPECT_GT(p.position.x, 1.0f);
        EXPECT_NEAR(p.position.y, 0.0f, 0.02f) << "on the floor below in the end";
        EXPECT_TRUE(last.grounded);
        ASSERT_TRUE(last.ground_entity);
        EXPECT_EQ(*last.ground_entity, kFloorOwner);
    }
}

// A 30° ramp is walked up and down without leaving the ground.
TEST(Mover, FollowsARampBothWays) {
    Scene s;
    coll::MeshData d;
    const float rise = 4.0f * 0.57735027f;  // 4 yd run at 30°
    add_quad(d, {0, 0, -5}, {4, rise, -5}, {4, rise, 5}, {0, 0, 5}, {-0.5f, 0.87f, 0});
    add_quad(d, {4, rise, -5}, {10, rise, -5}, {10, rise, 5}, {4, rise, 5}, {0, 1, 0});
    s.cw.add_mesh(kLedgeOwner, *coll::build_mesh_collider(std::move(d)));
    Player p = standing_at({-1, 0, 0});
    bool airborne = false;
    run(p, s, 60, walking_along({1, 0, 0}), nullptr, &airborne);
    EXPECT_GT(p.position.x, 4.5f);
    EXPECT_NEAR(p.position.y, rise, 0.05f);
    run(p, s, 60, walking_along({-1, 0, 0}), nullptr, &airborne);
    EXPECT_LT(p.position.x, -0.5f);
    EXPECT_NEAR(p.position.y, 0.0f, 0.05f);
    EXPECT_FALSE(airborne);
}

TEST(Mover, StandingStillStaysPut) {
    Scene s;
    Player p = standing_at({1, 0, 2});
    mover::StepOutcome last;
    run(p, s, 30, {}, &last);
    EXPECT_NEAR(glm::length(p.position - glm::vec3(1, 0, 2)), 0.0f, 1e-4f);
    EXPECT_EQ(p.vertical_speed, 0.0f);
    EXPECT_TRUE(last.grounded);
    EXPECT_FALSE(p.airborne);
}

// The step's trace line tells how the step met the ground: a step in the air looks for none, a step
// up a ledge shows its climb.
TEST(Mover, TraceLinesTellTheAirAndTheClimb) {
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-mover-trace-" + std::to_string(::getpid()));
    quarnel_assets::trace::reset_for_tests();
    move_trace::reset_for_tests();
    std::stringstream text;
    {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "move"}});
        Player jumper = standing_at({-20, 0, 0});
        mover::StepInput jump;
        jump.jump = true;
        mover::step(jumper, kDt, Scene().view(), PlayerCapsule{}, jump);
        run(jumper, Scene(), 5, {});
        Player walker = standing_at({3.0f, 0, 0});
        run(walker, std::move(Scene().box({6, 0.25f, 0}, {2, 0.25f, 5})), 30, walking_along({1, 0, 0}));
        text << std::ifstream(path).rdbuf();
    }
    quarnel_assets::trace::reset_for_tests();
    std::filesystem::remove(path);
    EXPECT_NE(text.str().find("move snap - "), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("snap miss (reach 0.000)"), std::string::npos) << "no miss where none was looked for";
    EXPECT_NE(text.str().find(" climb=0."), std::string::npos) << text.str();
}

TEST(Mover, JumpRisesToItsApexAndComesBack) {
    Scene s;
    Player p = standing_at({0, 0, 0});
    mover::StepInput jump;
    jump.jump = true;
    const auto first = mover::step(p, kDt, s.view(), PlayerCapsule{}, jump);
    EXPECT_TRUE(first.launched);
    EXPECT_FLOAT_EQ(p.launch_speed, 7.955547f);
    EXPECT_TRUE(p.airborne);
    mover::StepOutcome last;
    const float top = run(p, s, 120, {}, &last);
    EXPECT_NEAR(top, 7.955547f * 7.955547f / (2.0f * 19.291105f), 0.01f);
    EXPECT_NEAR(p.position.y, 0.0f, 0.02f);
    EXPECT_TRUE(last.grounded);
    EXPECT_FALSE(p.airborne);
}

TEST(Mover, FallSpeedIsCapped) {
    struct Case {
        bool safe_fall;
        float cap;
    };
    for (const auto& c : {Case{false, 60.148f}, Case{true, 7.0f}}) {
        SCOPED_TRACE(c.safe_fall);
        Scene s;
        Player p = standing_at({0, 500, 0});
        p.safe_fall = c.safe_fall;
        float lowest = 0, previous_y = p.position.y, fastest_drop = 0;
        for (int i = 0; i < 240; ++i) {
            mover::step(p, kDt, s.view(), PlayerCapsule{}, {});
            lowest = std::min(lowest, p.vertical_speed);
            fastest_drop = std::max(fastest_drop, previous_y - p.position.y);
            previous_y = p.position.y;
        }
        EXPECT_FLOAT_EQ(lowest, -c.cap);
        EXPECT_LE(fastest_drop, c.cap * kDt + 1e-3f);
    }
}

// A body that drops into a crevice of two steep faces too narrow for it comes to rest after three
// stuck frames instead of falling for ever.
TEST(Mover, WedgedInACreviceComesToRest) {
    coll::CollisionWorld cw;
    coll::MeshData d;
    // Faces 75° steep meeting at x 0, y 0: the left one faces +x and up, the right one −x and up.
    const float run = 2.0f, rise = 2.0f * 3.7320508f;
    add_quad(d, {-run, rise, -5}, {0, 0, -5}, {0, 0, 5}, {-run, rise, 5}, {1, 0.27f, 0});
    add_quad(d, {run, rise, -5}, {0, 0, -5}, {0, 0, 5}, {run, rise, 5}, {-1, 0.27f, 0});
    cw.add_mesh(kLedgeOwner, *coll::build_mesh_collider(std::move(d)));
    const coll::WorldCollision view(cw, nullptr);
    Player p = standing_at({0, 4, 0});
    bool rested = false;
    for (int i = 0; i < 180 && !rested; ++i) {
        mover::step(p, kDt, view, PlayerCapsule{}, {});
        rested = p.wedge_rest;
    }
    ASSERT_TRUE(rested);
    EXPECT_EQ(p.vertical_speed, 0.0f);
    const glm::vec3 at = p.position;
    mover::StepOutcome last;
    for (int i = 0; i < 30; ++i) last = mover::step(p, kDt, view, PlayerCapsule{}, {});
    EXPECT_TRUE(last.grounded);
    EXPECT_FALSE(p.airborne);
    EXPECT_NEAR(glm::length(p.position - at), 0.0f, 0.01f) << "it stays where it came to rest";
}

TEST(Mover, HoverSettlesOneYardUpAtMostSevenPerSecond) {
    Scene s;
    Player p = standing_at({0, 0, 0});
    p.hovering = true;
    mover::step(p, kDt, s.view(), PlayerCapsule{}, {});
    EXPECT_GT(p.position.y, 0.0f);
    EXPECT_LE(p.position.y, 7.0f * kDt + 1e-4f);
    mover::StepOutcome last;
    run(p, s, 90, {}, &last);
    EXPECT_NEAR(p.position.y, 1.0f, 0.03f);
    EXPECT_TRUE(last.grounded);
    // Walking keeps the hover height.
    run(p, s, 30, walking_along({0, 0, 1}));
    EXPECT_NEAR(p.position.y, 1.0f, 0.05f);
    EXPECT_GT(p.position.z, 2.0f);
}

// With water support the surface is ground: a body above it lands on it, one under it is lifted
// onto it, and walking keeps it there.
TEST(Mover, StandsOnWaterWithSupport) {
    struct Case {
        const char* name;
        float feet;
    };
    for (const auto& c : {Case{"falls onto the surface", 5.0f}, Case{"lifted from under it", 1.0f}}) {
        SCOPED_TRACE(c.name);
        Scene s;
        Player p = standing_at({0, c.feet, 0});
        mover::StepInput in = walking_along({1, 0, 0});
        in.water_support = true;
        in.water_surface = 2.0f;
        mover::StepOutcome last;
        run(p, s, 90, in, &last);
        EXPECT_NEAR(p.position.y, 2.0f, 0.02f);
        EXPECT_GT(p.position.x, 5.0f);
        EXPECT_TRUE(last.grounded);
        EXPECT_FALSE(last.ground_entity) << "water is no entity";
    }
    // Without support the same body sinks to the floor.
    Scene s;
    Player p = standing_at({0, 5, 0});
    run(p, s, 90, {});
    EXPECT_NEAR(p.position.y, 0.0f, 0.02f);
}

TEST(Mover, RootedOrHeldBodiesDoNotMove) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        Scene s;
        Player p = standing_at({0, 3, 0});
        (held ? p.snap_hold : p.rooted) = true;
        p.vertical_speed = -5;
        mover::StepInput in = walking_along({1, 0, 0});
        in.jump = true;
        mover::StepOutcome last;
        run(p, s, 10, in, &last);
        EXPECT_EQ(p.position, glm::vec3(0, 3, 0));
        EXPECT_EQ(p.vertical_speed, 0.0f);
        EXPECT_FALSE(last.launched);
        EXPECT_EQ(last.held, held);
        EXPECT_FALSE(p.airborne);
    }
}

TEST(Mover, KnockbackLaunchesAndTheAirNudgeComesOnce) {
    Scene s;
    Player p = standing_at({0, 0, 0});
    mover::StepInput in;
    in.knockback = glm::vec3(3, 6, 0);
    const auto out = mover::step(p, kDt, s.view(), PlayerCapsule{}, in);
    EXPECT_TRUE(out.launched && out.knockback_flown);
    EXPECT_TRUE(p.knocked_back && p.air_momentum);
    EXPECT_EQ(p.horizontal_velocity, glm::vec3(3, 0, 0)) << "no wish replaces a knockback's flight";

    // A jump from standing gives the air control one nudge at the air speed; a jump on the run keeps
    // its momentum.
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        Player q = standing_at({0, 0, 0});
        mover::StepInput up = running ? walking_along({1, 0, 0}) : mover::StepInput{};
        up.jump = true;
        mover::step(q, kDt, s.view(), PlayerCapsule{}, up);
        mover::StepInput turn = walking_along({0, 0, 1});
        turn.air_speed = 2.5f;
        const auto first = mover::step(q, kDt, s.view(), PlayerCapsule{}, turn);
        const auto second = mover::step(q, kDt, s.view(), PlayerCapsule{}, turn);
        EXPECT_EQ(first.air_nudge, !running);
        EXPECT_FALSE(second.air_nudge);
        EXPECT_EQ(q.horizontal_velocity, running ? glm::vec3(7, 0, 0) : glm::vec3(0, 0, 2.5f));
    }
}

}  // namespace
}  // namespace mover_test
