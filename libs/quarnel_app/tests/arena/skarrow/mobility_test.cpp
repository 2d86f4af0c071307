// The mobility abilities: the class table and its level gate, the gate of a use, aiming, the arena
// circle, what each kind does to the run, the hero and the foes, and the system's timers, movement,
// visuals and blows on a headless app.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hits.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace arena_skarrow_mobility_test_file {

namespace {

using namespace std::chrono_literals;

using namespace quarnel_app::skarrow;
using ArenaRun = quarnel_app::skarrow::Run;
namespace mob = quarnel_app::skarrow::mobility;

// The id must be present in data::CLASSES, because the search result is dereferenced directly. It
// returns a reference to the table's own entry, which run_of stores by address.
const data::ClassDef& class_of(std::uint8_t id) {
    return *std::find_if(data::CLASSES.begin(), data::CLASSES.end(), [&](const auto& c) { return c.class_id == id; });
}

// The name must match an entry of data::MAPS exactly. Keep the return a reference: Field subtracts
// the table's start from its address to get the stage index, which a copy would break.
const data::MapDef& zone(std::string_view name) {
    return *std::find_if(data::MAPS.begin(), data::MAPS.end(), [&](const auto& m) { return m.name == name; });
}

// Level 5 is the default because it is the lowest level at which run.mobility() returns an
// ability. Tests of the gate pass 4 to fall just below it.
ArenaRun run_of(std::uint8_t class_id, std::uint32_t level = 5) {
    ArenaRun run;
    run.class_ = &class_of(class_id);
    run.level = level;
    return run;
}

// Distance in the ground plane. Height is left out because reach, radius and stopping distance are
// checked on x and z.
float flat_distance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A circle so wide that nothing is pulled back.
constexpr mob::Circle kOpen{{0, 0, 0}, 1000.0f};
// A bare id for direct calls of mob::use, with no world behind it. It comes back as cast_target
// when an ability has no foe to aim its cast at.
constexpr engine::Entity kHero{1, 0};
// The identity rotation, written w first. Unturned, the forward axis is −Z and the yaw is 0.
const glm::quat kFacingMinusZ{1, 0, 0, 0};

TEST(ArenaMobility, EveryArenaClassHasItsAbilityAndTheOthersNone) {
    for (const data::ClassDef& c : data::CLASSES) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(mob::for_class(c.class_id), nullptr);
    }
    // Ids 6 and 10 lie between ids that do have an ability, and the rest lie outside them, so the
    // lookup has to match the id itself and return null otherwise.
    for (const std::uint8_t id : {0, 6, 10, 12, 255}) EXPECT_EQ(mob::for_class(id), nullptr) << int(id);
    const MobilityDef* blink = mob::for_class(8);
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->kind, MobilityKind::Blink);
    EXPECT_EQ(blink->value, 18.0f);
    EXPECT_EQ(blink->spell, 1953u);
    EXPECT_EQ(blink->cooldown, 10.0f);
    EXPECT_EQ(mob::for_class(9)->kind, MobilityKind::Howl);
    EXPECT_EQ(mob::for_class(5)->name, "Fade");
}

TEST(ArenaMobility, TheRunHasItsAbilityFromLevelFive) {
    EXPECT_EQ(run_of(8, 4).mobility(), nullptr);
    // The comparison is between pointers: the run hands out the same table entry that for_class
    // finds, not a copy of it.
    EXPECT_EQ(run_of(8, 5).mobility(), mob::for_class(8));
    EXPECT_EQ(run_of(1, 30).mobility(), mob::for_class(1));
}

TEST(ArenaMobility, AUseNeedsThePressTheStandingHeroPlayTheLevelAReadyAbilityAndOneHero) {
    // The defaults describe a use that fires. Each row after the first changes one condition, so a
    // failing row names the condition that is no longer checked.
    struct Case {
        const char* name;
        bool pressed = true;
        Phase phase = Phase::Playing;
        std::uint32_t level = 5;
        float cooldown = 0.0f;
        bool fallen = false;
        std::size_t heroes = 1;
        bool fires = true;
    };
    const Case cases[] = {
        {.name = "all hold"},
        {.name = "no press", .pressed = false, .fires = false},
        {.name = "level 4", .level = 4, .fires = false},
        {.name = "cooling", .cooldown = 0.01f, .fires = false},
        {.name = "fallen", .fallen = true, .fires = false},
        {.name = "cards", .phase = Phase::LevelUp, .fires = false},
        {.name = "menu", .phase = Phase::Menu, .fires = false},
        {.name = "no hero", .heroes = 0, .fires = false},
        {.name = "two heroes", .heroes = 2, .fires = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaRun run = run_of(8, c.level);
        run.mobility_cooldown = c.cooldown;
        // Zero already counts as fallen, so the gate must not treat this value as "not set".
        if (c.fallen) run.fallen = 0.0f;
        EXPECT_EQ(mob::ready(run, c.pressed, c.phase, c.heroes) != nullptr, c.fires);
    }
}

TEST(ArenaMobility, TimersBurnDownToZero) {
    ArenaRun run;
    run.mobility_cooldown = 10.0f;
    run.mobility_time = 0.2f;
    run.hold_time = 4.0f;
    mob::burn(run, 0.5f);
    EXPECT_FLOAT_EQ(run.mobility_cooldown, 9.5f);
    // 0.2 − 0.5 would be −0.3. The timer stops at exactly 0, while the other two lose the full
    // half second.
    EXPECT_EQ(run.mobility_time, 0.0f);
    EXPECT_FLOAT_EQ(run.hold_time, 3.5f);
}

TEST(ArenaMobility, FacingIsTheFlatForwardAxis) {
    const glm::vec3 up(0, 1, 0);
    EXPECT_NEAR(glm::distance(mob::facing(kFacingMinusZ), glm::vec3(0, 0, -1)), 0.0f, 1e-6f);
    // A quarter turn about +Y takes −Z to −X, so positive yaw turns left as seen from above.
    EXPECT_NEAR(glm::distance(mob::facing(glm::angleAxis(float(M_PI / 2), up)), glm::vec3(-1, 0, 0)), 0.0f, 1e-6f);
    // Tipped forward: still flat and of length 1.
    const glm::vec3 tipped = mob::facing(glm::angleAxis(0.5f, glm::vec3(1, 0, 0)));
    // The turned axis is about (0, 0.479, −0.878). Dropping y leaves a length of 0.878, so the
    // result has to be scaled back to 1; otherwise a tilted hero would travel short of the
    // ability's distance.
    EXPECT_NEAR(glm::distance(tipped, glm::vec3(0, 0, -1)), 0.0f, 1e-6f);
    // Looking straight down leaves nothing horizontal.
    EXPECT_EQ(mob::facing(glm::angleAxis(float(M_PI / 2), glm::vec3(1, 0, 0))), glm::vec3(0, 0, -1));
}

TEST(ArenaMobility, TheArenaCircleIsTheZoneInEngineSpaceAndPullsOutsidersOntoIt) {
    const mob::Circle arena = mob::arena_circle(zone("Gurubashi Arena"));
    EXPECT_EQ(arena.centre, glm::vec3(-272, 22, 13205));
    EXPECT_EQ(arena.radius, 30.0f);
    const glm::vec3 inside = arena.centre + glm::vec3(10, 5, 10);
    // Compared exactly: a point inside comes back untouched, including its height of 5 above the
    // centre.
    EXPECT_EQ(mob::clamp_to(arena, inside), inside);
    // A point 40 yards out is brought in to 30 along the same direction, and it also takes the
    // circle's height, so the offset of 7 becomes 0.
    const glm::vec3 pulled = mob::clamp_to(arena, arena.centre + glm::vec3(0, 7, 40));
    EXPECT_NEAR(glm::distance(pulled, arena.centre + glm::vec3(0, 0, 30)), 0.0f, 1e-3f);
}

TEST(ArenaMobility, AMageBlinksItsDistanceOrToTheAimPointAndStartsTheCooldown) {
    struct Case {
        const char* name;
        std::optional<glm::vec3> aim;
        glm::vec3 to;
        float yaw;
    };
    const glm::vec3 at(5, 2, 5);
    // The hero keeps its own height of 2 in each row. The point at x = 11 is 6 yards away, less
    // than 18, so the blink ends on it although the aim is at height 9. The point 100 yards off is
    // cut to 18, giving z = 5 + 18 = 23. The last one is about 0.42 yards away, too close to give
    // a direction, so the facing decides and z = 5 − 18 = −13.
    const Case cases[] = {
        {"unaimed: facing", std::nullopt, {5, 2, -13}, 0.0f},
        {"aim 6 yards east", glm::vec3(11, 9, 5), {11, 2, 5}, float(-M_PI / 2)},
        {"aim far: its distance", glm::vec3(5, 2, 105), {5, 2, 23}, float(M_PI)},
        {"aim within 0.5: facing", glm::vec3(5.3f, 2, 5.3f), {5, 2, -13}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaRun run = run_of(8);
        // mob::use writes the timers straight into the run but only returns the movement, the cast
        // target and the foes affected. That is why these tests need no world; the system applies
        // the result.
        const mob::Use u = mob::use(*run.mobility(), kHero, at, kFacingMinusZ, c.aim, kOpen, {}, run);
        ASSERT_TRUE(u.destination);
        EXPECT_NEAR(glm::distance(*u.destination, c.to), 0.0f, 1e-4f);
        // The difference is wrapped to a full turn, so that π and −π count as the same heading.
        EXPECT_NEAR(std::remainder(u.yaw - c.yaw, float(2 * M_PI)), 0.0f, 1e-5f);
        EXPECT_EQ(u.cast_target, kHero);
        EXPECT_EQ(run.mobility_cooldown, 10.0f);
        EXPECT_EQ(run.mobility_time, 0.0f);
    }
}

TEST(ArenaMobility, ABlinkTowardTheEdgeStopsOnTheCircle) {
    const mob::Circle arena = mob::arena_circle(zone("Gurubashi Arena"));
    ArenaRun run = run_of(8);
    // From 20 yards out, a blink of 18 would end 38 yards from the centre. The circle's radius of
    // 30 cuts it to 10 yards.
    const glm::vec3 at = arena.centre + glm::vec3(0, 0, -20);
    const mob::Use u = mob::use(*run.mobility(), kHero, at, kFacingMinusZ, std::nullopt, arena, {}, run);
    ASSERT_TRUE(u.destination);
    EXPECT_NEAR(flat_distance(*u.destination, arena.centre), 30.0f, 1e-3f);
    EXPECT_NEAR(u.destination->x, arena.centre.x, 1e-3f);
}

TEST(ArenaMobility, AWarriorChargesTheLivingFoeInReachNearestTheAimAndStopsShortOfIt) {
    const engine::Entity a = engine::Entity{10, 0}, b = engine::Entity{11, 0},
                         dead = engine::Entity{12, 0}, far = engine::Entity{13, 0};
    const glm::vec3 at(0, 0, 0);
    // a and b are 5 yards from the aim point; the dying foe stands on it and the far one is nearer
    // to it than a and b would be but out of reach of the hero.
    const std::vector<mob::FoeAt> foes{
        {far, {0, 0, -29}},
        {dead, {0, 0, -20}, true},
        {a, {-5, 3, -20}},
        {b, {5, 0, -20}},
    };
    ArenaRun run = run_of(1);
    const mob::Use u = mob::use(*run.mobility(), kHero, at, kFacingMinusZ, glm::vec3(0, 0, -20), kOpen, foes, run);
    // Both a and b are 5 flat yards from the aim point. With height counted, a would be about 5.83
    // away and lose, so its win shows that the distance is flat and that the foe listed first
    // takes a tie.
    ASSERT_EQ(u.stunned, a);
    EXPECT_EQ(u.cast_target, a);
    ASSERT_TRUE(u.destination);
    EXPECT_NEAR(flat_distance(*u.destination, foes[2].position), 1.5f, 1e-4f);
    // Being 1.5 yards from the foe would also hold beside or behind it. This sum holds only on the
    // straight line in front: about 20.62 yards to the foe, 19.12 of them travelled.
    EXPECT_NEAR(flat_distance(*u.destination, at) + 1.5f, flat_distance(at, foes[2].position), 1e-4f);
    EXPECT_EQ(u.destination->y, 3.0f);  // the target's height
    EXPECT_EQ(run.mobility_cooldown, 8.0f);
}

TEST(ArenaMobility, AChargeWithNoFoeInReachCarriesTheHeroHalfItsReach) {
    // The reach is 25, so a foe 26 yards away is just outside it. The hero then runs 12.5 yards
    // along its facing, and the cooldown is spent all the same.
    const std::vector<mob::FoeAt> foes{{engine::Entity{10, 0}, {0, 0, -26}}};
    ArenaRun run = run_of(1);
    const mob::Use u = mob::use(*run.mobility(), kHero, {0, 1, 0}, kFacingMinusZ, std::nullopt, kOpen, foes, run);
    EXPECT_FALSE(u.stunned);
    EXPECT_EQ(u.cast_target, kHero);
    ASSERT_TRUE(u.destination);
    EXPECT_NEAR(glm::distance(*u.destination, glm::vec3(0, 1, -12.5f)), 0.0f, 1e-4f);
    EXPECT_EQ(run.mobility_cooldown, 8.0f);
}

TEST(ArenaMobility, AChargeOntoAFoeOnTheHeroKeepsTheFacing) {
    const std::vector<mob::FoeAt> foes{{engine::Entity{10, 0}, {2, 0, 2}}};
    ArenaRun run = run_of(1);
    const mob::Use u = mob::use(*run.mobility(), kHero, {2, 0, 2}, kFacingMinusZ, std::nullopt, kOpen, foes, run);
    ASSERT_TRUE(u.destination);
    // With hero and foe on one spot there is no direction between them, and normalising it would
    // give NaN. The facing −Z stands in, and stopping 1.5 short of the foe puts the hero at z = 2
    // + 1.5 = 3.5, a step backwards.
    EXPECT_NEAR(glm::distance(*u.destination, glm::vec3(2, 0, 3.5f)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(u.yaw, 0.0f);
}

TEST(ArenaMobility, SpeedAbilitiesSetTheFactorAndItsTimeAndFadeAlsoHoldsTheFoes) {
    struct Case {
        std::uint8_t class_id;
        float speed, time, hold, cooldown;
    };
    // Only class 5 has a hold time. The others must leave it at 0, or a mere burst of speed would
    // hold the foes too.
    const Case cases[] = {
        {2, 1.6f, 5, 0, 15}, {3, 1.7f, 5, 0, 14}, {4, 1.8f, 4, 0, 15},
        {5, 1.4f, 4, 4, 18}, {7, 1.6f, 6, 0, 15}, {11, 1.8f, 4, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.class_id));
        ArenaRun run = run_of(c.class_id);
        // An aim point is passed on purpose: these abilities ignore it and give no destination.
        const mob::Use u = mob::use(*run.mobility(), kHero, {1, 2, 3}, kFacingMinusZ, glm::vec3(9, 0, 9), kOpen, {}, run);
        EXPECT_FALSE(u.destination);
        EXPECT_EQ(u.cast_target, kHero);
        EXPECT_EQ(run.mobility_speed, c.speed);
        EXPECT_EQ(run.mobility_time, c.time);
        EXPECT_EQ(run.hold_time, c.hold);
        EXPECT_EQ(run.mobility_cooldown, c.cooldown);
    }
}

TEST(ArenaMobility, AHowlFearsTheLivingOrdinaryFoesWithinItsRadius) {
    const auto e = [](std::uint32_t i) { return engine::Entity{i, 0}; };
    const std::vector<mob::FoeAt> foes{
        {e(10), {12, 0, 0}},                 // on the edge
        {e(11), {0, 0, 12.1f}},              // outside
        {e(12), {3, 0, 3}, false, true},     // a boss
        {e(13), {1, 0, 0}, true},            // dying
        {e(14), {-2, 40, 2}},                // height does not count
    };
    ArenaRun run = run_of(9);
    // The boss at about 4.2 yards and the dying foe at 1 yard are well inside the radius of 12, so
    // their flags alone keep them out. The feared foes come back in the order of the list.
    const mob::Use u = mob::use(*run.mobility(), kHero, {0, 0, 0}, kFacingMinusZ, std::nullopt, kOpen, foes, run);
    EXPECT_EQ(u.feared, (std::vector<engine::Entity>{e(10), e(14)}));
    EXPECT_FALSE(u.destination);
    EXPECT_EQ(run.mobility_cooldown, 20.0f);
}

// The system alone on a headless app: 100 ms frames of the virtual clock, a run of `class_id` at
// level 5 playing "Gurubashi Arena", one hero at the arena's centre facing −Z.
struct Field {
    engine::App app;
    engine::Entity hero;
    glm::vec3 centre;

    // The resources and message types go in before the first update, since the system already runs
    // in it.
    explicit Field(std::uint8_t class_id) {
        app.add_plugin(engine::TimePlugin{});
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
        app.insert_resource(input::Actions{});
        app.insert_resource(engine::State<Phase>{Phase::Playing});
        app.insert_resource(run_of(class_id));
        Selection selection;
        // The stage is an index into data::MAPS, taken from the entry's address.
        selection.stage = std::size_t(&zone("Gurubashi Arena") - data::MAPS.data());
        app.insert_resource(std::move(selection));
        app.insert_resource(AimPoint{});
        app.insert_resource(quarnel_app::creature_anim::PlaySeq{});
        app.add_message<quarnel_app::creature_anim::CastEvent>();
        app.add_message<quarnel_app::creature_anim::SpellGoTargets>();
        app.add_message<quarnel_app::creature_anim::SwingMessage>();
        app.add_message<quarnel_app::combat_text::CombatTextSpawn>();
        app.add_message<Hit>();
        app.add_systems(engine::Update, mob::make_cast_mobility());
        centre = mob::arena_circle(zone("Gurubashi Arena")).centre;
        hero = w().spawn(Hero{}, engine::Transform::from_translation(centre));
        app.update();  // the clock's first frame
    }
    engine::World& w() { return app.world(); }
    ArenaRun& run() { return *w().res_mut<ArenaRun>(); }
    // The offset is from the arena's centre, where the hero starts, so its flat length is the
    // foe's first distance from the hero.
    engine::Entity foe(glm::vec3 offset, bool boss = false) {
        Enemy e;
        e.boss = boss;
        return w().spawn(engine::Transform::from_translation(centre + offset), std::move(e));
    }
    // One frame, pressing the mobility action or not.
    void frame(bool press) {
        // Set on each call, also to false, so that a press does not carry over into the next
        // frame.
        w().res_mut<input::Actions>()->use_mobility = press;
        app.update();
    }
    glm::vec3 hero_at() { return w().get<engine::Transform>(hero)->translation; }
    template <class M>
    std::vector<M> sent() {
        std::vector<M> out;
        // A new cursor on each call, so reading here does not use up messages for a later call.
        engine::MessageCursor c;
        for (const M* m : w().res_mut<engine::Messages<M>>()->read(c)) out.push_back(*m);
        return out;
    }
};

TEST(ArenaMobility, TheSystemBlinksAtLevelFiveOnlyAndThenCoolsDown) {
    Field f(8);
    f.run().level = 4;
    f.frame(true);
    EXPECT_EQ(f.hero_at(), f.centre);
    EXPECT_EQ(f.run().mobility_cooldown, 0.0f);
    EXPECT_TRUE(f.sent<quarnel_app::creature_anim::SpellGoTargets>().empty());

    f.run().level = 5;
    f.frame(true);
    EXPECT_NEAR(glm::distance(f.hero_at(), f.centre + glm::vec3(0, 0, -18)), 0.0f, 1e-3f);
    // Exactly 10, not 9.9: the frame burns the timers before the ability is used, so a new
    // cooldown loses nothing in its first frame.
    EXPECT_EQ(f.run().mobility_cooldown, 10.0f);
    const auto go = f.sent<quarnel_app::creature_anim::SpellGoTargets>();
    ASSERT_EQ(go.size(), 1u);
    EXPECT_EQ(go[0].caster, f.hero);
    EXPECT_EQ(go[0].spell, 1953u);
    EXPECT_EQ(go[0].hits, std::vector<engine::Entity>{f.hero});

    // Pressing again while it cools does nothing; the cooldown runs with the virtual clock.
    const glm::vec3 there = f.hero_at();
    f.frame(true);
    EXPECT_EQ(f.hero_at(), there);
    EXPECT_NEAR(f.run().mobility_cooldown, 9.9f, 1e-4f);
}

TEST(ArenaMobility, TheCooldownStandsStillWhileTheVirtualClockIsPaused) {
    Field f(2);
    f.frame(true);
    EXPECT_EQ(f.run().mobility_cooldown, 15.0f);
    EXPECT_EQ(f.run().mobility_time, 5.0f);
    f.w().res_mut<engine::VirtualTime>()->pause();
    // On a running clock these five frames would take 0.5 seconds off both timers.
    for (int i = 0; i < 5; ++i) f.frame(false);
    EXPECT_EQ(f.run().mobility_cooldown, 15.0f);
    EXPECT_EQ(f.run().mobility_time, 5.0f);
    f.w().res_mut<engine::VirtualTime>()->unpause();
    f.frame(false);
    EXPECT_NEAR(f.run().mobility_cooldown, 14.9f, 1e-4f);
    EXPECT_NEAR(f.run().mobility_time, 4.9f, 1e-4f);
}

TEST(ArenaMobility, AChargeStunsItsTargetAndAHowlFearsOrdinaryFoesAtOnce) {
    {
        Field f(1);
        // Both foes are within the reach of 25. With no aim given, the one nearest the hero is
        // charged, and the hero stops at 10 − 1.5 = 8.5 yards.
        const engine::Entity near = f.foe({0, 0, -10});
        const engine::Entity far = f.foe({0, 0, -20});
        f.frame(true);
        // Held before the foes' turn of this frame, so the target cannot strike the hero on arrival.
        EXPECT_EQ(f.w().get<Enemy>(near)->stun_time, 1.5f);
        EXPECT_EQ(f.w().get<Enemy>(far)->stun_time, 0.0f);
        // The charge itself deals no blow; it moves the hero and stuns.
        EXPECT_TRUE(f.sent<Hit>().empty());
        EXPECT_NEAR(glm::distance(f.hero_at(), f.centre + glm::vec3(0, 0, -8.5f)), 0.0f, 1e-3f);
        const auto go = f.sent<quarnel_app::creature_anim::SpellGoTargets>();
        ASSERT_EQ(go.size(), 1u);
        EXPECT_EQ(go[0].hits, std::vector<engine::Entity>{near});
    }
    {
        // A boss charged is stunned for the whole duration, and a longer stun it has stays.
        Field f(1);
        const engine::Entity boss = f.foe({0, 0, -10}, true);
        f.frame(true);
        EXPECT_EQ(f.w().get<Enemy>(boss)->stun_time, 1.5f);
        // Cleared by hand, as the 8 second cooldown would otherwise refuse the second charge.
        f.run().mobility_cooldown = 0.0f;
        f.w().get_mut<Enemy>(boss)->stun_time = 5.0f;
        f.frame(true);
        // The longer of the two stuns wins, so a charge cannot shorten one. The value is still
        // exactly 5, so this system does not run stuns down either.
        EXPECT_EQ(f.w().get<Enemy>(boss)->stun_time, 5.0f);
    }
    {
        Field f(9);
        // At 11 yards this foe is just inside the radius of 12, and the one at 13 just outside.
        // The boss is closer than both and still stays unafraid.
        const engine::Entity ordinary = f.foe({0, 0, 11});
        const engine::Entity boss = f.foe({3, 0, 0}, true);
        const engine::Entity far = f.foe({0, 0, 13});
        f.frame(true);
        EXPECT_EQ(f.w().get<Enemy>(ordinary)->fear_time, 4.0f);
        EXPECT_EQ(f.w().get<Enemy>(boss)->fear_time, 0.0f);
        EXPECT_EQ(f.w().get<Enemy>(far)->fear_time, 0.0f);
        EXPECT_TRUE(f.sent<Hit>().empty());
        EXPECT_EQ(f.hero_at(), f.centre);
    }
}

TEST(ArenaMobility, NothingFiresWithTwoHeroes) {
    Field f(8);
    // The press is refused rather than given to one of the two heroes, and the untouched cooldown
    // shows that it was refused before anything was spent.
    f.w().spawn(Hero{}, engine::Transform::from_translation(f.centre));
    f.frame(true);
    EXPECT_EQ(f.run().mobility_cooldown, 0.0f);
    EXPECT_EQ(f.hero_at(), f.centre);
}

}  // namespace
}  // namespace arena_skarrow_mobility_test_file
