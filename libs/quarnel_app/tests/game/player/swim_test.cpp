/*
 * Checks swimming from the water query to the moved body. A liquid query becomes a surface over
 * the feet, the surface's depth decides whether the player swims, and the drive and breach steps
 * then move the player through a collision world. The step tests set up the player and the surface
 * by hand, so they do not depend on the depth decision. Most of the motion runs over a flat floor
 * at height 0, and the last test adds a wall that land movement may pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quarnel_app/game/player/swim.hpp"
#include "quarnel_world/collision.hpp"

namespace game_player_swim_test_file {

namespace {

using namespace quarnel_app::player;
namespace coll = quarnel_world::collision;

constexpr float kDt = 1.0f / 60.0f;

// The query ignores the position, so the water is one level plane everywhere. The height is
// captured by value, which lets the returned query outlive this call.
swim::LiquidQuery water_at(float surface) {
    return [surface](glm::vec3) { return std::pair<uint8_t, float>{0, surface}; };
}

// A floor at 0 across the whole test area.
struct Pool {
    coll::CollisionWorld cw;
    Pool() {
        // Four corners and two triangles, wound so that both face up.
        coll::MeshData d{{{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
        cw.add_mesh(engine::Entity{5, 0}, *coll::build_mesh_collider(std::move(d)));
    }
    // A null exclusion list means nothing is left out of the collision queries.
    coll::WorldCollision view() const { return {cw, nullptr}; }
};

TEST(Swim, SurfaceOverFeetReadsTheLiquidKind) {
    // Kind 255 means no liquid, even though a height comes with it, while kind 0 is a liquid. An
    // empty query, as in the last check, also counts as no liquid.
    EXPECT_FALSE(swim::surface_over_feet([](glm::vec3) { return std::pair<uint8_t, float>{255, 3}; }, {}).present);
    const auto s = swim::surface_over_feet(water_at(3.5f), {});
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.height, 3.5f);
    EXPECT_FALSE(swim::surface_over_feet({}, {}).present);
}

// A body 2.0277777 high starts swimming deeper than 1.5208333 and stops shallower than 1.4930556.
TEST(Swim, DepthThresholds) {
    struct Case {
        const char* name;
        bool swimming_before;
        bool levitating;
        swim::Surface surface;
        bool swims;
        float threshold;
    };
    // The start depth is 0.75 × 2.0277777 = 1.5208333 and the stop depth 1/36 less, so a swimmer
    // bobbing at the limit does not flip between the states. Exactly at the start depth a swim
    // does not begin, and exactly at the stop depth it goes on. Without liquid the start threshold
    // is reported even for a swimmer.
    const std::vector<Case> cases = {
        {"at the start depth", false, false, {true, 1.5208333f}, false, 1.5208333f},
        {"just past it", false, false, {true, 1.5209f}, true, 1.5208333f},
        {"an inch less keeps swimming", true, false, {true, 1.4930556f}, true, 1.4930556f},
        {"shallower stops", true, false, {true, 1.4930f}, false, 1.4930556f},
        {"no liquid stops", true, false, {}, false, 1.5208333f},
        {"levitating changes nothing", true, true, {}, true, 1.5208333f},
        {"levitating does not start", false, true, {true, 5.0f}, false, 1.5208333f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is left at its default, so the surface heights in the table act as depths.
        Player p;
        p.swimming = c.swimming_before;
        p.levitating = c.levitating;
        p.swim_pitch = 0.5f;
        const auto v = swim::update_swimming(p, c.surface, 0);
        EXPECT_EQ(v.swimming, c.swims);
        EXPECT_EQ(p.swimming, c.swims);
        EXPECT_NEAR(v.threshold, c.threshold, 1e-6f);
        // The swim pitch is cleared when a swim ends, not whenever the player is out of the water:
        // a player who was not swimming keeps the 0.5.
        const bool stopped = c.swimming_before && !c.swims;
        EXPECT_EQ(p.swim_pitch, stopped ? 0.0f : 0.5f);
    }
}

TEST(Swim, TheRisingHalfOfAJumpDoesNotStartASwim) {
    struct Case {
        float elapsed;
        float vertical_speed;
        bool swims;
    };
    // Half the time to the top of a 7.955547 jump is 0.2062 s.
    for (const auto& c : {Case{10.2f, 3.0f, false}, Case{10.21f, 3.0f, true}, Case{10.1f, -1.0f, true}}) {
        SCOPED_TRACE(c.elapsed);
        Player p;
        p.vertical_speed = c.vertical_speed;
        p.airborne_since = 10.0f;
        p.takeoff_vertical_speed = 7.955547f;
        EXPECT_EQ(swim::update_swimming(p, {true, 2.0f}, c.elapsed).swimming, c.swims);
    }
}

TEST(Swim, SpeedsComeFromTheServerUnlessOverridden) {
    quarnel_app::net::UnitSpeeds fast;
    fast.swim = 6.0f;
    fast.swim_back = 3.0f;
    quarnel_app::net::UnitSpeeds odd;
    odd.swim = 2.0f;
    odd.swim_back = 3.0f;
    struct Case {
        const quarnel_app::net::UnitSpeeds* speeds;
        bool override_set;
        float forward, backward;
    };
    // Without server speeds, or with the override set, the built-in pair applies. In the last case
    // backward is capped at the forward speed: 3 becomes 2.
    for (const auto& c : {Case{nullptr, false, 4.7222223f, 2.5f}, Case{&fast, false, 6.0f, 3.0f},
                          Case{&fast, true, 4.7222223f, 2.5f}, Case{&odd, false, 2.0f, 2.0f}}) {
        const auto s = swim::swim_speeds(c.speeds, c.override_set);
        EXPECT_EQ(s.forward, c.forward);
        EXPECT_EQ(s.backward, c.backward);
    }
}

// Swimming steeply up stops at the swimming depth and the speed left goes along the horizontal.
TEST(Swim, SwimmingUpStopsAtTheSwimmingDepth) {
    Pool pool;
    Player p;
    p.position = {0, 4, 0};
    p.swimming = true;
    p.swim_pitch = 1.2f;
    swim::DriveInput in;
    in.surface = {true, 10.0f};
    in.forward_sign = 1;
    // The feet may rise to 10 − 0.75 × 2.0277777 = 8.479. Climbing from 4 at 4.722 × sin 1.2 =
    // 4.40 a second takes about one of the four seconds simulated, and the rest is level swimming.
    const float depth_feet = 10.0f - 0.75f * p.collision_height;
    float highest = 0;
    mover::StepOutcome last;
    for (int i = 0; i < 240; ++i) {
        last = swim::drive_step(p, kDt, pool.view(), PlayerCapsule{}, water_at(10.0f), in);
        // The peak is followed through all steps, so an overshoot that a later step corrects is
        // still caught.
        highest = std::max(highest, p.position.y);
    }
    EXPECT_LE(highest, depth_feet + 1e-3f);
    EXPECT_NEAR(p.position.y, depth_feet, 1e-3f);
    EXPECT_NEAR(glm::length(p.horizontal_velocity), 4.7222223f, 1e-3f) << "the whole speed goes along";
    EXPECT_NEAR(last.pitch, 0.0f, 1e-3f);
    EXPECT_EQ(p.swim_speed, 4.7222223f);
    EXPECT_EQ(p.vertical_speed, 0.0f);
    EXPECT_LT(p.position.z, -5.0f) << "forward is −z";
    EXPECT_FALSE(last.grounded);

    // Below the depth the pitch is kept, and on the floor the swimmer is grounded.
    Player deep;
    deep.position = {0, 0, 0};
    // This pitch points into the floor the player stands on. The step must report it unchanged
    // although the floor blocks the downward part.
    deep.swim_pitch = -0.3f;
    const auto floor = swim::drive_step(deep, kDt, pool.view(), PlayerCapsule{}, water_at(10.0f), in);
    EXPECT_EQ(floor.pitch, -0.3f);
    EXPECT_TRUE(floor.grounded);
    EXPECT_GE(deep.position.y, -1e-3f) << "the floor holds";

    // Nothing held: no motion and no swim speed.
    Player still;
    still.position = {0, 3, 0};
    // The empty input holds no direction. The exact position check below also rules out any
    // sinking.
    const auto idle = swim::drive_step(still, kDt, pool.view(), PlayerCapsule{}, water_at(10.0f), {});
    EXPECT_EQ(still.position, glm::vec3(0, 3, 0));
    EXPECT_EQ(still.swim_speed, 0.0f);
    EXPECT_FALSE(idle.launched);
}

TEST(Swim, BreachThrowsThePlayerUp) {
    Pool pool;
    Player p;
    p.position = {0, 3, 0};
    p.knocked_back = true;
    p.horizontal_velocity = {2, 0, 0};
    const auto out = swim::breach_step(p, kDt, pool.view(), PlayerCapsule{});
    EXPECT_TRUE(out.launched);
    EXPECT_FALSE(out.grounded);
    EXPECT_EQ(p.vertical_speed, 9.096748f);
    EXPECT_EQ(p.launch_speed, 9.096748f);
    EXPECT_FALSE(p.knocked_back);
    EXPECT_TRUE(p.air_momentum);
    // The first step moves at the full launch speed: 3 + 9.096748 / 60 = 3.1516. Gravity taken off
    // within this step would break the tolerance. The sideways speed carries over as well, 2 / 60
    // along x.
    EXPECT_NEAR(p.position.y, 3.0f + 9.096748f * kDt, 1e-4f);
    EXPECT_NEAR(p.position.x, 2.0f * kDt, 1e-4f);
}

// A ghost walks through the doors listed for the mover, but in the water the body's queries hold:
// a door ahead stops both the swim and the breach out of it.
TEST(Swim, AGhostSwimmingIntoADoorIsStopped) {
    Pool pool;
    const engine::Entity door{9, 0};
    // A wall across −z at z = −1 facing the swimmer.
    coll::MeshData d{{{-5, -5, -1}, {5, -5, -1}, {5, 5, -1}, {-5, 5, -1}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
    // The wall belongs to the door's entity, the one on the exclusion list, while the floor
    // belongs to another and stays solid for everyone.
    pool.cw.add_mesh(door, *coll::build_mesh_collider(std::move(d)));
    coll::MoverTraceExclusions ghost;
    ghost.entities.insert(door);
    const coll::WorldCollision world(pool.cw, &ghost);
    // This must hold first: if the exclusion had no effect, being stopped below would say nothing
    // about the water's own queries.
    ASSERT_FALSE(world.cast_mover(mover::capsule_shape(PlayerCapsule{}), {0, 2, 0}, {0, 0, -3}, 0.02f))
        << "the land mover walks through the door";

    struct Case {
        const char* name;
        bool breach;
    };
    for (const auto& c : {Case{"swim", false}, Case{"breach", true}}) {
        SCOPED_TRACE(c.name);
        Player p;
        p.position = {0, 1, 0};
        p.swimming = true;
        p.horizontal_velocity = {0, 0, -4.7222223f};
        swim::DriveInput in;
        in.surface = {true, 10.0f};
        in.forward_sign = 1;
        // One step of 0.5 s at 4.722 would carry the body to z = -2.36, well past the wall at -1,
        // so a collision has to be what stops it.
        if (c.breach) swim::breach_step(p, 0.5f, world, PlayerCapsule{});
        else swim::drive_step(p, 0.5f, world, PlayerCapsule{}, water_at(10.0f), in);
        // The centre must stay a capsule radius in front of the wall, with 0.02 of slack.
        EXPECT_GT(p.position.z, -1.0f + PlayerCapsule{}.radius - 0.02f);
    }
}

}  // namespace
}  // namespace game_player_swim_test_file
