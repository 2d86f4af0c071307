// The approach walk: which starts are refused, too far or started; the stop and near radii by verb,
// speed and height; the turn rate chosen once; the endings; and the wiring to the world.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/view.hpp"

namespace player_approach_test {
namespace {

using namespace quarnel_app::player;
using namespace quarnel_app::player::approach;
namespace net = quarnel_app::net;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The two ids must differ: the case "oneself" passes kSelf as the target, and the cases meant to
// start pass kNpc.
constexpr uint64_t kSelf = 7, kNpc = 0xF130000123000042ull;
constexpr float kPi = std::numbers::pi_v<float>;

// Update fields: health 22, max health 28, unit flags 46, the stand state in the low byte of 138.
net::ObjectStore unit(uint32_t health, uint8_t stand = 0, uint32_t flags = 0) {
    // Max health stays at 100, so zero health alone is what the tests use for a dead unit. The
    // stand argument is eight bits wide, so the upper bytes of field 138 stay zero; a value of 1
    // there is the sitting player.
    return {ObjectFields::from_pairs({{22, health}, {28, 100}, {46, flags}, {138, stand}})};
}

// Each row gets a fresh approach, a fresh player and a follow already in progress, then makes a
// single call to start. The checks cover both the answer and the side effects: following ends, and
// the approach leaves idle or stays in it.
TEST(ApproachStart, RefusedTooFarOrStarted) {
    // SelfFacts keeps the address of a store, so these three have to live as long as the table
    // that points to them.
    const net::ObjectStore alive = unit(100), dead = unit(0), sitting = unit(100, 1);
    struct Case {
        const char* what;
        std::optional<SelfFacts> self;
        ApproachVerb verb;
        uint64_t target;
        uint8_t target_class;
        float distance;
        bool possessed, control_lost;
        uint8_t want;
        // The default lets a row leave this out, so only the sitting player's row asks for
        // standing up.
        bool stand_up = false;
    };
    const SelfFacts me{kSelf, &alive};
    // A refusal row spoils one thing in a request that could otherwise start: the self facts, the
    // pairing of verb and target class, or control of the body. The distance limit belongs to the
    // refused side, so exactly 80 is too far while 79.99 starts. Use turns down kUnit but takes
    // the class value 17.
    const Case cases[] = {
        {"no self player", std::nullopt, ApproachVerb::Talk, kNpc, kTalkUnit, 10, false, false, kStartRefused},
        {"no self store", SelfFacts{kSelf, nullptr}, ApproachVerb::Talk, kNpc, kTalkUnit, 10, false, false,
         kStartRefused},
        {"talk to a corpse", me, ApproachVerb::Talk, kNpc, kCorpse, 10, false, false, kStartRefused},
        {"loot a talk unit", me, ApproachVerb::Loot, kNpc, kTalkUnit, 10, false, false, kStartRefused},
        {"use a unit", me, ApproachVerb::Use, kNpc, kUnit, 10, false, false, kStartRefused},
        {"skin a game object", me, ApproachVerb::Skin, kNpc, kGameObject, 10, false, false, kStartRefused},
        {"oneself", me, ApproachVerb::Talk, kSelf, kUnit, 10, false, false, kStartRefused},
        {"possessing", me, ApproachVerb::Talk, kNpc, kUnit, 10, true, false, kStartRefused},
        {"control lost", me, ApproachVerb::Talk, kNpc, kUnit, 10, false, true, kStartRefused},
        {"dead", SelfFacts{kSelf, &dead}, ApproachVerb::Talk, kNpc, kUnit, 10, false, false, kStartRefused},
        {"80 yards", me, ApproachVerb::Talk, kNpc, kTalkUnit, 80, false, false, kStartTooFar},
        {"just inside 80 yards", me, ApproachVerb::Loot, kNpc, kCorpse, 79.99f, false, false, kStartStarted},
        {"use a type above 3", me, ApproachVerb::Use, kNpc, 17, 10, false, false, kStartStarted},
        {"sitting: stands up", SelfFacts{kSelf, &sitting}, ApproachVerb::Skin, kNpc, kUnit, 10, false, false,
         kStartStarted, true},
    };
    for (const auto& c : cases) {
        Approach a;
        follow::FollowState f;
        // A follow is put in progress beforehand, so the test can see whether start ended it.
        // Without this the followee check below would hold for the wrong reason.
        f.start(0x99, "Dalia");
        f.moving = true;
        Player p;
        p.position = {1, 2, 3};
        if (c.possessed) p.possessed = 9;
        p.control_lost = c.control_lost;
        // The target lies along one axis from the player's own position, which makes the straight
        // distance equal to the row's distance even though the player is not at the origin.
        const glm::vec3 at = p.position + glm::vec3(0, 0, c.distance);
        const auto r = start(a, f, p, c.self, c.verb, c.target, c.target_class, at, 2.5f);
        EXPECT_EQ(r.answer, c.want) << c.what;
        EXPECT_EQ(r.stand_up, c.stand_up) << c.what;
        // Too far counts as having passed the checks: the follow is ended although no approach
        // begins. Only a refusal leaves the follow as it was.
        const bool checked = c.want != kStartRefused;
        EXPECT_EQ(f.followee.has_value(), !checked) << c.what << ": following ends once the checks pass";
        EXPECT_EQ(a.idle(), c.want != kStartStarted) << c.what;
        if (c.want == kStartStarted) {
            EXPECT_EQ(a.state, ApproachState::Approaching);
            EXPECT_EQ(a.target, c.target);
            EXPECT_EQ(a.reach, 2.5f);
            // The position at the start is recorded, so the first steering step has a real place
            // to compare with and not a leftover one.
            EXPECT_EQ(a.last_position, p.position);
            EXPECT_EQ(a.verb, c.verb);
        }
    }
}

// A player at the origin facing -z walking to a target.
struct Walk {
    Approach a;
    Player p;
    ApproachFrame f;
    // The approach is put into Approaching by hand instead of through start, so steering can be
    // tried with any verb, reach and target without the start checks.
    Walk(ApproachVerb verb, float reach, glm::vec3 target) {
        a.state = ApproachState::Approaching;
        a.verb = verb;
        a.target = kNpc;
        a.reach = reach;
        // Steps of 0.01 s turn a rate into a small expected angle: 20.94 rad/s gives 0.2094 rad
        // for each step.
        f.dt = 0.01f;
        f.target = target;
    }
    void step() { steer(a, p, f); }
    // Idle alone is not enough, because a cancelled or broken-off approach is idle too. Only an
    // arrival also leaves the verb and the target behind.
    bool arrived() const { return a.idle() && a.arrival_verb == a.verb && a.arrival_target == kNpc; }
};

// A single step from the origin decides each row: either the target is already within the stop
// distance and the approach arrives, or the player is set walking.
TEST(ApproachSteer, StopDistanceByVerbSpeedAndHeight) {
    struct Case {
        const char* what;
        ApproachVerb verb;
        float reach, speed;
        glm::vec3 target;
        bool swimming;
        bool arrives;
    };
    // For Loot and Use the reach is multiplied by speed / 7, but never by less than 1. Loot at 14
    // yd/s stops at 2.236 × 2 = 4.47, so 4.4 arrives; at 7 it does not. Use at 2.5 yd/s keeps its
    // full 4.99998 and so arrives at 4.99. The near radius of 0.5, inside which height is ignored,
    // stretches likewise: at 14 yd/s it is 1.0, so 0.9 across and 5 up arrives. Talk stretches
    // neither by speed.
    const Case cases[] = {
        {"talk within reach", ApproachVerb::Talk, 2.7777777f, 7, {0, 0, -2.77f}, false, true},
        {"talk beyond reach", ApproachVerb::Talk, 2.7777777f, 7, {0, 0, -2.79f}, false, false},
        {"talk: height ignored within 0.5 yd", ApproachVerb::Talk, 2.7777777f, 7, {0, 3, -0.4f}, false, true},
        {"talk: but not while swimming", ApproachVerb::Talk, 2.7777777f, 7, {0, 3, -0.4f}, true, false},
        {"talk: speed does not stretch it", ApproachVerb::Talk, 2.7777777f, 14, {0, 0, -3.0f}, false, false},
        {"loot at run speed", ApproachVerb::Loot, 2.236068f, 7, {0, 0, -4.4f}, false, false},
        {"loot at 14 yd/s doubles the stop distance", ApproachVerb::Loot, 2.236068f, 14, {0, 0, -4.4f}, false, true},
        {"loot at 14 yd/s doubles the near radius", ApproachVerb::Loot, 0.5f, 14, {0, 5, -0.9f}, false, true},
        {"loot at run speed: the height counts", ApproachVerb::Loot, 0.5f, 7, {0, 5, -0.9f}, false, false},
        {"walking slower never shrinks it", ApproachVerb::Use, 4.9999838f, 2.5f, {0, 0, -4.99f}, false, true},
    };
    for (const auto& c : cases) {
        Walk w(c.verb, c.reach, c.target);
        w.f.speed = c.speed;
        w.p.swimming = c.swimming;
        w.step();
        EXPECT_EQ(w.arrived(), c.arrives) << c.what;
        // Walking and arriving exclude each other: the step that arrives must also leave
        // auto_forward off, or the player would run on through the target.
        EXPECT_EQ(w.p.auto_forward, !c.arrives) << c.what;
    }
}

TEST(ApproachSteer, ArrivalFacesTheTarget) {
    // The target is 4.24 yd away, within the reach of almost 5, so the very first step arrives.
    Walk w(ApproachVerb::Use, 4.9999838f, {3, 0, -3});
    w.step();
    ASSERT_TRUE(w.arrived());
    // The expected facing is -π/4. No turn step could get there at once, since the rates seen in
    // these tests move the facing by at most about 0.21 rad in 0.01 s, so exact equality shows a
    // direct assignment.
    EXPECT_EQ(w.p.facing, std::atan2(-3.0f, 3.0f)) << "set exactly, not turned by steps";
}

// The rate depends on the angle at the first step and is stored in the approach. A half turn picks
// 1200° per second, a quarter turn 800°, and later steps reuse the stored rate whatever angle is
// left.
TEST(ApproachSteer, WideTurnRateIsKeptForTheWholeApproach) {
    Walk w(ApproachVerb::Talk, 2.7777777f, {0, 0, 20});  // behind
    w.step();
    EXPECT_EQ(w.a.state, ApproachState::Turning);
    EXPECT_NEAR(w.a.turn_rate, 20.943951f, 1e-5f);
    // The sign is dropped because a target straight behind is equally far both ways round. The
    // size is 20.94 × 0.01, which is 12°.
    EXPECT_NEAR(std::fabs(w.p.facing), 0.20943951f, 1e-5f);
    // A later small correction of 0.5 rad still turns at 1200° per second.
    w.p.facing = 0.0f;
    // This puts the target 20 yd off at a facing of -0.5. Had the rate been chosen anew for so
    // small an angle, the step could have been the narrow 0.1396 and not 0.2094.
    w.f.target = glm::vec3(20 * std::sin(-0.5f) * -1.0f, 0, -20 * std::cos(0.5f));
    w.step();
    EXPECT_NEAR(std::fabs(w.p.facing), 0.20943951f, 1e-5f);

    Walk narrow(ApproachVerb::Talk, 2.7777777f, {20, 0, 0});  // 90° to the right
    narrow.step();
    EXPECT_NEAR(narrow.a.turn_rate, 13.962634f, 1e-5f);
    // Turning right lowers the facing, hence the minus sign. The size is 13.96 × 0.01, which is
    // 8°.
    EXPECT_NEAR(narrow.p.facing, -0.13962634f, 1e-5f);
}

// Every row takes one step with a target well outside the reach, so going idle here can only come
// from an ending and not from an arrival.
TEST(ApproachSteer, Endings) {
    struct Case {
        const char* what;
        ApproachVerb verb;
        glm::vec3 target;
        bool gone, is_unit, taxi, dead, cancels;
        bool ends;
    };
    // Death ends only a Talk with a unit; Loot and Skin carry on, and the flag means nothing for a
    // target that is no unit. Distance ends the walk at exactly 80, the same limit as at the
    // start. In the overhead row the target is 0.6 across and 40 up, about 0.86° from vertical,
    // and lies just outside the near radius of 0.5.
    const Case cases[] = {
        {"walking on", ApproachVerb::Talk, {0, 0, -10}, false, true, false, false, false, false},
        {"cancelled", ApproachVerb::Talk, {0, 0, -10}, false, true, false, false, true, true},
        {"gone", ApproachVerb::Talk, {0, 0, -10}, true, false, false, false, false, true},
        {"a unit on a taxi", ApproachVerb::Loot, {0, 0, -10}, false, true, true, false, false, true},
        {"talking to a unit that died", ApproachVerb::Talk, {0, 0, -10}, false, true, false, true, false, true},
        {"looting a dead unit", ApproachVerb::Loot, {0, 0, -10}, false, true, false, true, false, false},
        {"skinning a dead unit", ApproachVerb::Skin, {0, 0, -10}, false, true, false, true, false, false},
        {"a dead game object is no unit", ApproachVerb::Use, {0, 0, -10}, false, false, false, true, false, false},
        {"80 yards", ApproachVerb::Talk, {0, 0, -80}, false, true, false, false, false, true},
        {"within 1° of straight overhead", ApproachVerb::Talk, {0.6f, 40, 0}, false, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        Walk w(c.verb, 2.0f, c.target);
        // A target that has gone is an empty optional. The constructor has filled it, so it has to
        // be cleared here.
        if (c.gone) w.f.target.reset();
        w.f.target_is_unit = c.is_unit;
        w.f.target_taxi = c.taxi;
        w.f.target_dead = c.dead;
        w.f.cancels = c.cancels;
        w.step();
        EXPECT_EQ(w.a.idle(), c.ends) << c.what;
        EXPECT_FALSE(w.a.arrival_verb) << c.what << ": an ending is no arrival";
        EXPECT_EQ(w.p.auto_forward, !c.ends) << c.what;
    }
}

// Both endings need at least two steps, because they compare the present position or distance with
// what the step before left behind.
TEST(ApproachSteer, StuckAndNoLongerClosing) {
    {
        Walk w(ApproachVerb::Talk, 2.0f, {0, 0, -10});
        w.step();
        // The stuck test needs both flags from an earlier step. A player still turning, or one not
        // driven forward, may stand still without being stuck.
        ASSERT_TRUE(w.a.aligned && w.a.drove);
        // Steering only asks for forward movement and nothing here carries it out, so the test
        // moves the player by hand. The third step below follows without a move and so counts as
        // stuck.
        w.p.position.z -= 0.01f;
        w.step();
        EXPECT_FALSE(w.a.idle()) << "moving on";
        w.step();
        EXPECT_TRUE(w.a.idle()) << "aligned, driven and not moved: stuck against a wall";
    }
    {
        Walk w(ApproachVerb::Talk, 2.0f, {0, 0, -10});
        // A rooted player stands still for a good reason. Since auto_forward stays off, two steps
        // without movement must not end the approach.
        w.p.rooted = true;
        w.step();
        w.step();
        EXPECT_FALSE(w.a.idle()) << "rooted: not driven, so not stuck";
        EXPECT_FALSE(w.p.auto_forward);
    }
    for (const ApproachVerb verb : {ApproachVerb::Loot, ApproachVerb::Talk}) {
        Walk w(verb, 2.0f, {0, 0, -10});
        w.step();
        // The target is at z = -10, so this raises the distance from 10 to 10.5. The player has
        // moved, which rules out the stuck ending; Loot gives up because the gap grew, while Talk
        // walks on.
        w.p.position.z += 0.5f;
        w.step();
        EXPECT_EQ(w.a.idle(), verb != ApproachVerb::Talk) << name(verb) << ": pushed away from the target";
    }
}

// Two parts of one feature: reading the setting into the approach, and the test of whether the
// player may use it at the moment.
TEST(ApproachSettings, AutoInteract) {
    struct Case {
        const char* name;
        const char* value;
        bool want;
    };
    // The name matches in any case but only as a whole, so a longer name changes nothing. The
    // value is trimmed and read as a number: nonzero is on, and text that is no number is off.
    for (const Case c : {Case{"AutoInteract", "1", true}, {"AUTOINTERACT", " 2 ", true}, {"autointeract", "0", false},
                         {"autointeract", "yes", false}, {"autoInteractive", "1", false}}) {
        Approach a;
        apply_cvar(c.name, c.value, a);
        EXPECT_EQ(a.auto_interact, c.want) << c.name << "=" << c.value;
    }
    const net::ObjectStore alive = unit(100), dead = unit(0);
    Player p;
    // This call has everything in order; each call after it takes away one condition: the setting,
    // the store, life and, last, control of the body.
    EXPECT_TRUE(can_auto_interact(true, &alive, p));
    EXPECT_FALSE(can_auto_interact(false, &alive, p));
    EXPECT_FALSE(can_auto_interact(true, nullptr, p));
    EXPECT_FALSE(can_auto_interact(true, &dead, p));
    p.control_lost = true;
    EXPECT_FALSE(can_auto_interact(true, &alive, p));
}

// The systems over a world: the self player, the embodied body's speeds and the target's entity.
struct ApproachWorld : ::testing::Test {
    engine::World w;
    engine::Entity me, npc;
    engine::SystemId steer_id;
    // The resources must be in the world before the systems run. The speeds, the health and the
    // target's place are read from entities here, not passed in by hand as in the tests of steer.
    ApproachWorld() {
        w.init_resource<Player>();
        w.init_resource<Approach>();
        w.init_resource<follow::FollowState>();
        w.init_resource<net::GuidIndex>();
        w.init_resource<engine::FrameTime>();
        w.add_message<StandStateRequest>();
        // Time has to move on once, or the steering system would see a frame of zero length.
        w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(0.01));
        net::UnitSpeeds fast;
        fast.run = 14.0f;
        // The player is alive but sitting, and its run speed of 14 is twice the 7 at which the
        // stop distance equals the reach.
        me = w.spawn(net::SelfPlayer{}, net::Embodied{}, net::Guid{kSelf}, unit(100, 1), fast);
        // The target is dead from the beginning and 4.4 yd ahead, between the plain loot reach of
        // 2.236 and the doubled 4.472. The same world therefore serves both for arriving and for
        // walking on.
        npc = w.spawn(engine::Transform::from_translation({0, 0, -4.4f}), net::Guid{kNpc},
                      net::NetEntity{net::EntityKind::Unit, std::nullopt, 1.0f}, unit(0));
        // The approach knows its target by id only, so the index has to lead from that id to the
        // entity that holds its place and health.
        w.res_mut<net::GuidIndex>()->map = {{kSelf, me}, {kNpc, npc}};
        steer_id = w.register_system("steer_approach", &steer_approach);
    }
    // AutoMove is handed to a system by the world, so the call is wrapped in one and run once. The
    // lambda writes to a local by reference, which holds because run_system finishes before this
    // method returns.
    uint8_t start(ApproachVerb verb, uint8_t target_class, float reach) {
        uint8_t answer = 0;
        const auto id = w.register_system("start", [&](AutoMove m) {
            answer = m.start(verb, kNpc, target_class, glm::vec3(0, 0, -4.4f), reach);
        });
        EXPECT_TRUE(w.run_system(id));
        return answer;
    }
};

TEST_F(ApproachWorld, StartStandsUpAndTheBodysSpeedStretchesTheStop) {
    ASSERT_EQ(start(ApproachVerb::Loot, kUnit, 2.236068f), kStartStarted);
    engine::MessageCursor cursor;
    const auto asked = w.res<engine::Messages<StandStateRequest>>()->read(cursor);
    ASSERT_EQ(asked.size(), 1u) << "the sitting player is asked to stand";
    // State 0 is standing; the fixture's player began with 1.
    EXPECT_EQ(asked[0]->state, 0);

    // The body's speed counts only while the player moves. Without this flag the stop would stay
    // at 2.236 and the target at 4.4 would be out of reach, as the next test shows.
    w.res_mut<Player>()->move_flags = 0x1;  // running forward at the body's 14 yd/s
    ASSERT_TRUE(w.run_system(steer_id));
    EXPECT_TRUE(w.res<Approach>()->idle());
    EXPECT_EQ(w.res<Approach>()->arrival_verb, std::optional(ApproachVerb::Loot)) << "a dead unit may be looted";
}

TEST_F(ApproachWorld, StandingStillTheStopIsTheReach) {
    ASSERT_EQ(start(ApproachVerb::Loot, kUnit, 2.236068f), kStartStarted);
    ASSERT_TRUE(w.run_system(steer_id));
    EXPECT_FALSE(w.res<Approach>()->idle());
    EXPECT_TRUE(w.res<Player>()->auto_forward);

    // Changing the verb in the middle of a walk isolates the rule about death: the same dead
    // target that Loot accepted ends a Talk at the next step, with no arrival recorded.
    w.res_mut<Approach>()->verb = ApproachVerb::Talk;
    ASSERT_TRUE(w.run_system(steer_id));
    EXPECT_TRUE(w.res<Approach>()->idle()) << "talking to a dead unit ends the approach";
    EXPECT_FALSE(w.res<Approach>()->arrival_verb);
}

}  // namespace
}  // namespace player_approach_test
