// Zone hazards: fuses burning down, the strongest of a frame's blasts, armour, shield and grace,
// the fallen hero's cleared list, and the red rings.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gizmos.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/arena/skarrow/hazard.hpp"

namespace arena_skarrow_hazard_test_file {

namespace {

namespace hz = quarnel_app::skarrow::hazards;
using ArenaRun = quarnel_app::skarrow::Run;
using hz::Hazard;
using hz::Hazards;

// An exploder's bomb of `damage` (a foe of half that, not weakened).
Hazard bomb(float damage, glm::vec3 at = {0, 0, 0}) { return Hazard::bomb(damage / 2.0f, 1.0f, at); }

TEST(ArenaHazards, AnExplodersBombIsTwiceItsWeakenedDamageOnARingOfFourForThreeSeconds) {
    // Twice 6 weakened by 0.5 is 6 again. The bomb() helper above passes half the wanted damage
    // and a factor of 1, so its argument is the damage that results.
    const Hazard h = Hazard::bomb(6.0f, 0.5f, {1, 2, 3});
    EXPECT_EQ(h.damage, 6.0f);
    EXPECT_EQ(h.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(h.radius, 4.0f);
    EXPECT_EQ(h.life, 3.0f);
    EXPECT_EQ(h.fuse, 3.0f);
}

TEST(ArenaHazards, ABombGoesOffOnceWhenItsFuseRunsOutAndIsRemovedEitherWay) {
    struct Case {
        const char* name;
        glm::vec3 hero;
        std::optional<float> blast;
    };
    // Only x and z count, and the ring itself is inside. The outside case is 3 away on both axes,
    // under the radius of 4 on each, but √18 ≈ 4.24 in a straight line, so a square test would
    // wrongly hit it.
    const Case cases[] = {
        {"inside", {3, 50, 0}, 12.0f},                  // height does not count
        {"on the ring", {0, 0, 4}, 12.0f},
        {"outside", {3, 0, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hazards h{{bomb(12.0f)}};
        // Two of the three seconds pass: no blast yet, and fuse and life both stand at 1. The next
        // 1.5 s carries them past 0.
        EXPECT_EQ(hz::burn(h, 2.0f, c.hero), std::nullopt);
        ASSERT_EQ(h.list.size(), 1u);
        EXPECT_FLOAT_EQ(h.list[0].fuse, 1.0f);
        EXPECT_FLOAT_EQ(h.list[0].life, 1.0f);
        EXPECT_EQ(hz::burn(h, 1.5f, c.hero), c.blast);
        // The entry goes even when the hero was out of reach, so it cannot go off again.
        EXPECT_TRUE(h.list.empty());
    }
}

// After one second the lives are -0.5, 8 and still NaN. Every ordered comparison with NaN is
// false, so an entry must be kept for being above 0; removing those at or below 0 would keep the
// NaN one for good.
TEST(ArenaHazards, EntriesEndWhenLifeOrFuseRunsOutOrIsNotANumber) {
    Hazards h{{Hazard{.damage = 1, .radius = 4, .life = 0.5f, .fuse = 9.0f},
               Hazard{.damage = 2, .radius = 4, .life = 9.0f, .fuse = 9.0f},
               Hazard{.damage = 3, .radius = 4, .life = NAN, .fuse = 9.0f}}};
    // Life running out is no blast: the fuse never reached 0.
    EXPECT_EQ(hz::burn(h, 1.0f, {0, 0, 0}), std::nullopt);
    ASSERT_EQ(h.list.size(), 1u);
    EXPECT_EQ(h.list[0].damage, 2.0f);
}

TEST(ArenaHazards, OnlyTheStrongestOfAFramesBlastsCounts) {
    ArenaRun run;
    run.health = 100.0f;
    // The hero stands at the origin: the bombs of 20 and 30 reach him, while the one of 90 is 30
    // away and must not be picked for its size.
    Hazards h{{bomb(20.0f), bomb(30.0f, {1, 0, 1}), bomb(90.0f, {30, 0, 0})}};
    const auto strike = hz::step(h, run, 5.0f, 3.0f, {0, 0, 0});
    ASSERT_TRUE(strike);
    // 30 less 5 armour is 25. Adding the two blasts up would take 40 or 45, depending on whether
    // armour counted for each or once.
    EXPECT_FLOAT_EQ(strike->through, 25.0f);
    EXPECT_FLOAT_EQ(run.health, 75.0f);
    EXPECT_FLOAT_EQ(run.hurt_time, 0.4f);
    EXPECT_TRUE(h.list.empty());
}

// The hurt time works both ways: a blast that lands sets it to 0.4, and while it runs the next one
// does nothing.
TEST(ArenaHazards, BlastFollowsArmourShieldAndGrace) {
    struct Case {
        const char* name;
        float damage, block, shield, shield_time, hurt_time, immune_time;
        bool fallen;
        float through, health, shield_left, hurt_after;
    };
    // Armour leaves at least 1 of a blow: 5 against 8 still hurts. In the partial case 10 loses 2
    // to armour and 3 to the shield, so 5 get through. A shield that takes everything still starts
    // the 0.4 s of grace, but a blow stopped by grace does not renew it: 0.2 stays 0.2.
    const Case cases[] = {
        {"armour above the damage still hurts 1", 5, 8, 0, 0, 0, 0, false, 1, 99, 0, 0.4f},
        {"shield takes it all", 10, 0, 25, 2, 0, 0, false, 0, 100, 15, 0.4f},
        {"shield takes part", 10, 2, 3, 2, 0, 0, false, 5, 95, 0, 0.4f},
        {"shield without its time is ignored", 10, 0, 25, 0, 0, 0, false, 10, 90, 25, 0.4f},
        {"grace", 10, 0, 0, 0, 0.2f, 0, false, 0, 100, 0, 0.2f},
        {"immune", 10, 0, 0, 0, 0, 1, false, 0, 100, 0, 0},
        {"fallen", 10, 0, 0, 0, 0, 0, true, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaRun run;
        run.health = 100.0f;
        run.shield = c.shield;
        run.shield_time = c.shield_time;
        run.hurt_time = c.hurt_time;
        run.immune_time = c.immune_time;
        // A value of 0 already counts as fallen, so the field must not be tested as if zero meant
        // standing.
        if (c.fallen) run.fallen = 0.0f;
        EXPECT_FLOAT_EQ(hz::blast(run, c.block, c.damage).through, c.through);
        EXPECT_FLOAT_EQ(run.health, c.health);
        EXPECT_FLOAT_EQ(run.shield, c.shield_left);
        EXPECT_FLOAT_EQ(run.hurt_time, c.hurt_after);
    }
}

TEST(ArenaHazards, AStepDoesNothingWithoutTimeAndClearsTheListOnceTheHeroFell) {
    ArenaRun run;
    Hazards h{{bomb(10.0f)}};
    // Zero, negative and NaN steps must leave the fuse alone: a negative one would lengthen it,
    // and a NaN would spread into fuse and life and remove the bomb.
    for (const float dt : {0.0f, -1.0f, NAN}) EXPECT_EQ(hz::step(h, run, 0.0f, dt, {0, 0, 0}), std::nullopt);
    ASSERT_EQ(h.list.size(), 1u);
    EXPECT_EQ(h.list[0].fuse, 3.0f);
    run.fallen = 1.0f;
    // Five seconds would set the bomb off under the hero, but once he has fallen the list is
    // emptied without a strike.
    EXPECT_EQ(hz::step(h, run, 0.0f, 5.0f, {0, 0, 0}), std::nullopt);
    EXPECT_TRUE(h.list.empty());
}

TEST(ArenaHazards, AStrikeShowsTheImpactAndTheRedNumberOfWhatGotThrough) {
    quarnel_app::creature_anim::PlaySeq seq;
    engine::ResourceTicks ticks;
    engine::Messages<quarnel_app::creature_anim::CastEvent> casts;
    engine::Messages<quarnel_app::creature_anim::SpellGoTargets> go;
    engine::Messages<quarnel_app::creature_anim::SwingMessage> swings;
    engine::Messages<quarnel_app::combat_text::CombatTextSpawn> numbers;
    // The writers point at the locals above, which therefore have to outlive fx; no app is needed.
    quarnel_app::skarrow::Fx fx{engine::ResMut<quarnel_app::creature_anim::PlaySeq>(&seq, &ticks, 0, 1),
                                engine::MessageWriter(&casts), engine::MessageWriter(&go),
                                engine::MessageWriter(&swings), engine::MessageWriter(&numbers)};
    const engine::Entity hero{4, 0};
    // Each call writes an impact, but only an amount above 0 writes a number, hence two casts and
    // one number below.
    hz::show(fx, hero, {0.0f});  // grace or a full shield: the impact alone
    hz::show(fx, hero, {7.0f});
    EXPECT_EQ(casts.len(), 2u);
    engine::MessageCursor c;
    for (const auto* e : casts.read(c)) {
        EXPECT_EQ(e->kind, quarnel_app::creature_anim::CastEvent::Kind::Impact);
        EXPECT_EQ(e->spell, 11129u);
        EXPECT_EQ(e->caster, hero);
    }
    // This must stop the test on failure, since front() on an empty result is undefined.
    ASSERT_EQ(numbers.len(), 1u);
    engine::MessageCursor n;
    const auto* number = numbers.read(n).front();
    EXPECT_EQ(number->text, "7");
    EXPECT_EQ(number->colour, 0xFFFF3030u);
    EXPECT_EQ(number->category, 0u);
}

TEST(ArenaHazards, DrawOutlinesEachHazardWithAClosedRaisedRing) {
    engine::App app;
    app.world().init_resource<engine::Gizmos>().enabled = true;
    // The first bomb lies off the origin on all three axes, so a ring that ignored its position
    // would show.
    app.world().insert_resource(Hazards{{bomb(1.0f, {10, 2, -5}), bomb(1.0f)}});
    app.add_systems(engine::Update, engine::system("draw", &hz::draw));
    app.update();
    const auto strips = app.world().res_mut<engine::Gizmos>()->take();
    ASSERT_EQ(strips.size(), 2u);
    const auto& ring = strips[0].points;
    // Thirty-three points make 32 segments: the last repeats the first to close the strip.
    ASSERT_EQ(ring.size(), 33u);
    EXPECT_EQ(ring.front(), ring.back());
    for (const glm::vec3& p : ring) {
        // The ring floats 0.08 above the hazard's height of 2. The distance below is measured on x
        // and z alone, round the centre (10, -5).
        EXPECT_FLOAT_EQ(p.y, 2.08f);
        EXPECT_NEAR(std::hypot(p.x - 10.0f, p.z + 5.0f), 4.0f, 1e-5f);
    }
    // The gizmo's colour is linear, so the sRGB values are converted: 0.2 becomes ((0.2 + 0.055) /
    // 1.055)^2.4 ≈ 0.0331. Alpha is not converted.
    EXPECT_NEAR(strips[0].color.r, 0.8900f, 1e-3f);  // sRGB 0.95
    EXPECT_NEAR(strips[0].color.g, 0.0331f, 1e-3f);  // sRGB 0.2
    EXPECT_NEAR(strips[0].color.b, 0.0100f, 1e-3f);  // sRGB 0.1
    EXPECT_FLOAT_EQ(strips[0].color.a, 0.85f);
}

// The tick is a template on the hero's component, so an empty marker of the test's own is enough
// to stand for him.
struct TestHero {};

// The system runs only for exactly one hero and shows what the blast did.
TEST(ArenaHazards, TickActsOnTheOneHeroOnly) {
    engine::App app;
    engine::World& w = app.world();
    // There is no time plug-in here: the clock moves only when frame() advances it, just before
    // the update that reads the step.
    w.insert_resource(engine::VirtualTime{});
    w.init_resource<quarnel_app::creature_anim::PlaySeq>();
    app.add_message<quarnel_app::creature_anim::CastEvent>();
    app.add_message<quarnel_app::creature_anim::SpellGoTargets>();
    app.add_message<quarnel_app::creature_anim::SwingMessage>();
    app.add_message<quarnel_app::combat_text::CombatTextSpawn>();
    w.insert_resource(ArenaRun{});
    w.insert_resource(Hazards{{bomb(30.0f)}});
    app.add_systems(engine::Update, engine::system("tick", &hz::tick<TestHero>));
    const auto frame = [&](float dt) {
        w.res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    };
    // Both stand about 1.41 from the bomb, well inside its ring, so only their number can hold the
    // blast back.
    const engine::Entity hero = w.spawn(TestHero{}, engine::Transform::from_xyz(1, 0, 1));
    const engine::Entity twin = w.spawn(TestHero{}, engine::Transform::from_xyz(1, 0, 1));
    // Three seconds are the whole fuse. That the bomb is still listed shows the time was not
    // burned off it at all.
    frame(3.0f);
    EXPECT_EQ(w.res<Hazards>()->list.size(), 1u);  // two heroes: nothing burns
    w.despawn(twin);
    const float health = w.res<ArenaRun>()->health;
    // A step as long as the fuse brings it to exactly 0, which already counts as run out.
    frame(3.0f);
    EXPECT_TRUE(w.res<Hazards>()->list.empty());
    EXPECT_FLOAT_EQ(w.res<ArenaRun>()->health, health - 30.0f);  // a fresh run has no armour
    const auto* casts = w.res<engine::Messages<quarnel_app::creature_anim::CastEvent>>();
    // One cast and one number in total: the frame with two heroes has shown nothing.
    ASSERT_EQ(casts->len(), 1u);
    engine::MessageCursor c;
    EXPECT_EQ(casts->read(c).front()->caster, hero);
    EXPECT_EQ(w.res<engine::Messages<quarnel_app::combat_text::CombatTextSpawn>>()->len(), 1u);
}

}  // namespace
}  // namespace arena_skarrow_hazard_test_file
