// The player's body and mover follow the controlled identity; the frame's flags follow the input,
// the fall and the server's modes.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/embodiment.hpp"
#include "quarnel_app/game/player/follow.hpp"

namespace game_player_embodiment_test_file {

namespace {

using namespace quarnel_app::player;
namespace net = quarnel_app::net;
using quarnel_app::creature_anim::MovementState;

// Runs the two body systems over a small world and checks the pure flag function this_frame on its
// own. The fixture holds two entities reachable by GUID; a test changes the own GUID, the
// possessed GUID or control_lost in the resources, runs a system again and reads which entity now
// carries the body and mover components. State stays in the world between runs, so the steps
// within a test depend on their order. The flag cases need no world: a player, an input and a
// frame go in, and a set of flags comes out.
struct Embodiment : ::testing::Test {
    engine::World w;
    engine::SystemId embody, mirror;
    engine::Entity me, unit;
    Embodiment() {
        w.insert_resource(Player{});
        w.init_resource<follow::FollowState>();
        w.init_resource<Approach>();
        w.init_resource<net::SelfGuid>();
        w.init_resource<net::GuidIndex>();
        embody = w.register_system("embody", &maintain_embodiment);
        mirror = w.register_system("mirror", &mirror_mover_collision_height);
        me = w.spawn(net::SelfPlayer{});
        unit = w.spawn(net::motion::remote::RemoteMotion{});
        // The tests pick an identity by number alone: 7 leads to the own player, 9 to the unit
        // that starts out with remote motion.
        w.res_mut<net::GuidIndex>()->map = {{7, me}, {9, unit}};
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on to its own checks.
    void run() { ASSERT_TRUE(w.run_system(embody)); }
    Player& p() { return *w.res_mut<Player>(); }
    bool embodied(engine::Entity e) { return w.has<net::Embodied>(e); }
    // Needs both components, so a false result does not tell which one is missing; the
    // control-lost step therefore asks for each by itself.
    bool mover(engine::Entity e) { return w.has<net::ActiveMover>(e) && w.has<MovementState>(e); }
};

TEST_F(Embodiment, FollowsTheControlledIdentity) {
    run();
    EXPECT_FALSE(embodied(me) || mover(me)) << "no own GUID yet: no body";
    EXPECT_FALSE(p().reseat_pending);

    w.res_mut<net::SelfGuid>()->guid = 7;
    run();
    EXPECT_TRUE(embodied(me) && mover(me));
    EXPECT_TRUE(p().reseat_pending);

    // Cleared by hand so that finding it true again proves that the second change of body set it.
    // The followee and the approach are filled in for the same reason: the switch must have
    // something to end.
    p().reseat_pending = false;
    w.res_mut<follow::FollowState>()->followee = 5;
    w.res_mut<Approach>()->state = approach::ApproachState::Approaching;
    // Possession wins over the own GUID, which stays 7 throughout; resetting it later is enough to
    // bring the body back to the own player.
    p().possessed = 9;
    run();
    EXPECT_TRUE(embodied(unit) && mover(unit)) << "moved in the same frame";
    EXPECT_FALSE(embodied(me) || mover(me));
    EXPECT_FALSE(w.has<net::motion::remote::RemoteMotion>(unit)) << "the extrapolation lets go of it";
    EXPECT_TRUE(p().reseat_pending);
    EXPECT_FALSE(w.res<follow::FollowState>()->followee);
    EXPECT_TRUE(w.res<Approach>()->idle());

    p().possessed.reset();
    p().control_lost = true;
    run();
    EXPECT_TRUE(embodied(me));
    EXPECT_FALSE(w.has<net::ActiveMover>(me) || w.has<MovementState>(me)) << "control lost: no mover";
    p().control_lost = false;
    run();
    EXPECT_TRUE(mover(me));
}

TEST_F(Embodiment, MirrorsTheBodysCollisionHeight) {
    w.res_mut<net::SelfGuid>()->guid = 7;
    run();
    ASSERT_TRUE(w.run_system(mirror));
    EXPECT_EQ(w.res<Player>()->collision_height, kInitialCollisionHeight);
    w.insert(me, CollisionHeight{1.5f});
    // The tick is taken right before the run, so a difference can only come from the mirror
    // system. The height is read through res and not p(), which asks for mutable access.
    const auto before = w.res_changed_tick<Player>();
    ASSERT_TRUE(w.run_system(mirror));
    EXPECT_EQ(w.res<Player>()->collision_height, 1.5f);
    EXPECT_NE(w.res_changed_tick<Player>(), before);
    const auto after = w.res_changed_tick<Player>();
    ASSERT_TRUE(w.run_system(mirror));
    EXPECT_EQ(w.res_changed_tick<Player>(), after) << "marked changed only when the height differs";
}

TEST(ThisFrame, FlagsOfTheFrame) {
    struct Case {
        const char* what;
        Player player;
        MoveInput input;
        std::optional<SwimInput> swim;
        FrameContext frame;
        FrameFlags want;
    };
    Player walking;
    walking.walking = true;
    Player rooted;
    // The walking and water-walking modes are set as well, so that the expected 0x100 shows which
    // of them survives the root.
    rooted.rooted = true;
    rooted.walking = true;
    rooted.water_walking = true;
    Player falling;
    falling.airborne = true;
    // The frames' times lie at binary fractions after 9.0, so the milliseconds come out exact:
    // 9.25 gives 250 and 9.125 gives 125.
    falling.fall_start = 9.0;
    // The direction kept from the jump differs from the key held in the falling case (0x1 against
    // 0x2), which tells the two reported flag words apart.
    falling.jump_dir_bits = 0x1;
    Player modes;
    // The four modes give four separate bits, which together make 0x70000400.
    modes.water_walking = modes.safe_fall = modes.hovering = modes.flag_0400 = true;
    // Copied after falling is filled in, so it shares the fall start and the jump direction.
    Player forced = falling;
    forced.forced_forward = true;
    Player riding;
    riding.transport = engine::Entity{};
    riding.transport_guid = 1;
    const Case cases[] = {
        {"forward and strafe left", {}, {1, -1}, {}, {}, {0x5, 0x5, 0, false}},
        {"backward, strafe right, turn left", {}, {-1, 1, false, true}, {}, {}, {0x1a, 0x1a, 0, false}},
        {"turning blocked", {}, {0, 0, true, true, true}, {}, {}, {0, 0, 0, false}},
        {"walk mode", walking, {1}, {}, {}, {0x101, 0x101, 0, false}},
        {"rooted keeps only the walk bit", rooted, {1, 1, false, true}, {}, {.suppressed = true}, {0x100, 0x100, 0, false}},
        {"modes", modes, {}, {}, {}, {0x70000400, 0x70000400, 0, false}},
        {"swimming forward left, no turns", {}, {0, 0, false, true}, SwimInput{1, -1}, {}, {0x200005, 0x200005, 0, false}},
        {"swimming backward right", falling, {}, SwimInput{-1, 1}, {.airborne = true, .now = 10}, {0x20000a, 0x20000a, 1000, false}},
        {"a jump starts with fall time 0", {}, {1}, {}, {.airborne = true, .jump_started = true, .now = 5},
         {0x2001, 0x2001, 0, false}},
        {"falling reports the time and the jump's directions", falling, {-1}, {}, {.airborne = true, .now = 9.25},
         {0x2002, 0x2001, 250, false}},
        {"a fall without a jump is far after half a second", falling, {}, {}, {.airborne = true, .now = 9.5},
         {0x6000, 0x6001, 500, false}},
        {"landing", falling, {}, {}, {.now = 10}, {0, 0, 1000, true}},
        {"forced forward in the air", forced, {-1}, {}, {.airborne = true, .now = 9.125}, {0x2001, 0x2001, 125, false}},
        {"directions and turns not allowed", {}, {1, 0, false, true}, {}, {.directions_allowed = false, .turns_allowed = false},
         {0, 0, 0, false}},
        {"riding", riding, {}, {}, {}, {0x2000000, 0x2000000, 0, false}},
    };
    for (const auto& c : cases) {
        // this_frame writes to the player it is given, so each case works on a copy and the cases
        // built from the same player do not affect one another.
        Player p = c.player;
        EXPECT_EQ(this_frame(p, c.input, c.swim, c.frame), c.want) << c.what;
    }

    // A jump is far once the player sinks 0.11111 below the take-off height.
    Player p;
    p.jump_speed = 7.9f;
    // The take-off at height 10 is remembered in p, and the next two calls are measured against
    // it. They must use the same player in this order.
    this_frame(p, {}, {}, {.airborne = true, .jump_started = true, .now = 1, .height = 10});
    EXPECT_FALSE(p.falling_far);
    EXPECT_EQ(p.jump_start_vspeed, 7.9f);
    // Two seconds after take-off the drop is 0.1, still under 0.11111, whereas the fall without a
    // jump above is far after 0.5 s.
    this_frame(p, {}, {}, {.airborne = true, .now = 3, .height = 9.9f});
    EXPECT_FALSE(p.falling_far) << "time alone does not make a jump far";
    // The drop is now 0.12, past the limit, so 0x4000 joins the falling bit 0x2000.
    EXPECT_EQ(this_frame(p, {}, {}, {.airborne = true, .now = 3.1, .height = 9.88f}).mover, 0x6000u);
    EXPECT_TRUE(p.falling_far);
}

}  // namespace
}  // namespace game_player_embodiment_test_file
