// The wave spawner: boss and ring times, the top-up cadence from the rung's pressure, the scaling
// of a new foe, the fixed-seed spawn draws, and the system on a headless app.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/skarrow/enemies.hpp"
#include "quarnel_app/skarrow/unit.hpp"

namespace {

namespace en = quarnel_app::skarrow::enemies;
namespace sd = quarnel_app::skarrow::data;
using ArenaRun = quarnel_app::skarrow::Run;
using quarnel_app::skarrow::Hero;
using quarnel_app::skarrow::Rng;
using quarnel_app::skarrow::Selection;
using quarnel_app::skarrow::Tuning;

// Measures distance on the ground plane and leaves height out, so the ranges checked below do not
// depend on the height a foe stands at.
float flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The count is cumulative: whole 135-second spans since the start, capped at the list's length
// unless the rung is endless. 945 s holds 7 spans, which gives 6 from a list of six and 7 when
// endless; 5000 s holds 37. An empty list gives 0 even when endless, and so does a negative or NaN
// clock.
TEST(ArenaEnemies, BossesArriveEvery135SecondsUpToTheZonesListUnlessTheRungIsEndless) {
    struct Case {
        float clock;
        std::size_t bosses;
        bool endless;
        std::uint32_t due;
    };
    const Case cases[] = {
        {0, 6, false, 0},      {134.9f, 6, false, 0}, {135, 6, false, 1},   {810, 6, false, 6},
        {945, 6, false, 6},    {945, 6, true, 7},     {5000, 6, true, 37},  {945, 0, true, 0},
        {-10, 6, true, 0},     {NAN, 6, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        EXPECT_EQ(en::bosses_due(c.clock, c.bosses, c.endless), c.due);
    }
}

// The first ring is due at 67.5 s and the next 135 s later, at 202.5 s, so a ring time falls
// midway between two boss times. Like the boss count, the wave number is cumulative.
TEST(ArenaEnemies, RingsComeHalfwayBetweenBossesAndGrowWithRunTime) {
    EXPECT_EQ(en::ring_wave(0), 0u);
    EXPECT_EQ(en::ring_wave(67.4f), 0u);
    EXPECT_EQ(en::ring_wave(67.5f), 1u);
    EXPECT_EQ(en::ring_wave(202.5f), 2u);
    const Tuning normal = Tuning::of(sd::DIFFICULTIES[0]);
    EXPECT_EQ(en::ring_size(67.5f, normal), 4u);   // 4.45
    // The size is 4 + 6 × clock / 900 with the fraction dropped: 877.5 s gives 4 + 5.85 = 9.85,
    // hence 9 and not 10.
    EXPECT_EQ(en::ring_size(877.5f, normal), 9u);  // 9.85
}

TEST(ArenaEnemies, ATopUpTickSpawnsASixthOfTheMissingFoesAtMostFour) {
    struct Case {
        std::uint64_t target, living;
        std::uint32_t spawned;
    };
    // The sixth is rounded up: 10 missing gives 1.67 and so 2, 13 missing gives 3, and a single
    // missing foe still brings one. The counts are unsigned, so 30 living against a target of 20
    // must give 0 rather than a wrapped difference.
    for (const Case c : {Case{20, 10, 2}, Case{171, 0, 4}, Case{20, 19, 1}, Case{20, 20, 0}, Case{20, 30, 0},
                         Case{20, 8, 2}, Case{20, 7, 3}}) {
        SCOPED_TRACE(c.living);
        EXPECT_EQ(en::top_up_count(c.target, c.living), c.spawned);
    }
    const auto& pressure = Tuning::of(sd::DIFFICULTIES[0]).pressure;
    // The three points lie on one line of 8 more foes a minute: 20 at the start, 28 after one
    // minute, 20 + 8 × 15 = 140 after fifteen.
    EXPECT_EQ(pressure.alive(0), 20u);
    EXPECT_EQ(pressure.alive(60), 28u);
    EXPECT_EQ(pressure.alive(900), 140u);
}

TEST(ArenaEnemies, NewFoesScaleWithRunTimeAndRung) {
    const Tuning normal = Tuning::of(sd::DIFFICULTIES[0]);
    sd::EnemyDef row{.name = "row", .health = 64, .speed = 5, .damage = 8, .scale = 1.0f, .experience = 3};
    const auto plain = en::scaled(row, normal, 0, false, false);
    // Ordinary foes get a compressed form of the row's numbers: health 64 is 8 × 8 and becomes 8 ×
    // 8^0.6, about 27.9, while damage 8 is 2 × 4 and becomes about 4.6. Speed passes through
    // unchanged.
    EXPECT_FLOAT_EQ(plain.health, 8.0f * std::pow(8.0f, 0.6f));
    EXPECT_FLOAT_EQ(plain.damage, 2.0f * std::pow(4.0f, 0.6f));
    EXPECT_FLOAT_EQ(plain.speed, 5.0f);
    const auto ring = en::scaled(row, normal, 0, false, true);
    EXPECT_FLOAT_EQ(ring.health, 4.0f * plain.health);
    EXPECT_FLOAT_EQ(ring.speed, 2.0f * plain.speed);
    const auto late = en::scaled(row, normal, 900, false, false);
    EXPECT_FLOAT_EQ(late.health, 1.5f * plain.health);
    EXPECT_FLOAT_EQ(late.damage, 1.4f * plain.damage);
    // Bosses take the rung's own health and damage; past 900 s the growth goes on.
    EXPECT_FLOAT_EQ(en::scaled(row, normal, 0, true, false).health, 350.0f);
    // Boss health runs in a straight line from 350 at the start through 1500 at 900 s, whatever
    // the row's 64 says. At 1800 s the factor is 2, which gives 350 + 2300 = 2650.
    EXPECT_FLOAT_EQ(en::scaled(row, normal, 1800, true, false).health, 350.0f + 2.0f * (1500.0f - 350.0f));
    EXPECT_FLOAT_EQ(en::scaled(row, normal, 900, true, false).damage, 22.0f);

    const en::Enemy e = en::make_enemy(row, normal, 0, false, false);
    // The foe keeps the address of its row, not a copy, so the row has to outlive it. The traits
    // below are therefore changed after the checks on this first foe.
    EXPECT_EQ(e.def, &row);
    EXPECT_EQ(e.health, e.max_health);
    EXPECT_FLOAT_EQ(e.radius, 0.6f);
    EXPECT_EQ(e.experience, 3u);
    EXPECT_EQ(e.attack_timer, 0.5f);
    EXPECT_EQ(e.summon_timer, 2.0f);
    row.traits = {.behaviour = 0, .big = true, .phased = true};
    const en::Enemy big = en::make_enemy(row, normal, 0, true, false);
    EXPECT_FLOAT_EQ(big.radius, 1.3f);
    EXPECT_TRUE(big.phased);
    EXPECT_TRUE(big.boss);
}

// The draws of three top-up foes from one seed: pool slot (index below 3), then the angle, then
// the distance 34 + 8 × random. The table was worked out from the generator's rule by hand.
TEST(ArenaEnemies, TopUpDrawsFollowTheGeneratorInOrder) {
    // One generator runs through all the rows, so a later row matches only if each earlier foe
    // took exactly its three draws. The first offset is about 34.6 long, which means a distance
    // draw near 0.076.
    struct Row {
        std::size_t slot;
        float x, z;
    };
    const Row rows[] = {{0, 0.6860f, -34.6057f}, {0, 26.0864f, 24.3492f}, {1, -39.2179f, -7.9292f}};
    Rng rng{.state = 12345};
    for (const Row& row : rows) {
        const en::TopUp t = en::draw_top_up(rng);
        EXPECT_EQ(t.slot, row.slot);
        EXPECT_NEAR(t.offset.x, row.x, 1e-3f);
        // The offset is two-dimensional: its y component is the world's z.
        EXPECT_NEAR(t.offset.y, row.z, 1e-3f);
    }
    // A boss's place takes one draw, the angle.
    Rng a{.state = 12345};
    const glm::vec3 at = en::draw_around(a, {10, 2, -4}, 30.0f);
    Rng b{.state = 12345};
    const float angle = b.unit() * 2.0f * 3.14159265f;
    // Equal states after one hand-made draw prove that the placement used exactly one. A further
    // draw would shift every later spawn of the same seed.
    EXPECT_EQ(a.state, b.state);
    EXPECT_NEAR(at.x, 10.0f + 30.0f * std::cos(angle), 1e-3f);
    EXPECT_NEAR(at.z, -4.0f + 30.0f * std::sin(angle), 1e-3f);
    EXPECT_EQ(at.y, 2.0f);
}

// A headless app with the spawner's resources, a hero at (10, 2, -4) and a fixed seed.
struct Field {
    engine::App app;
    engine::Entity hero;

    Field() {
        engine::World& w = app.world();
        w.insert_resource(engine::VirtualTime{});
        w.insert_resource(Selection{});
        w.insert_resource(ArenaRun{});
        w.insert_resource(Rng{.state = 12345});
        w.insert_resource(en::Spawner{});
        app.add_message<en::Summon>();
        app.add_systems(engine::Update, engine::system("spawn", &en::spawn_enemies));
        hero = w.spawn(Hero{}, engine::Transform::from_xyz(10, 2, -4));
    }
    engine::World& w() { return app.world(); }
    ArenaRun& run() { return *w().res_mut<ArenaRun>(); }
    // Time moves only by this call, as the fixture adds no plug-in to drive the clock. The spawner
    // then runs once with that step.
    void frame(float dt) {
        w().res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    }
    // The entity and place are copies, but the enemy pointer leads to the component inside the
    // world. The tests take a new list after a frame instead of reusing an old one.
    struct Foe {
        engine::Entity entity;
        glm::vec3 at;
        const en::Enemy* enemy;
    };
    std::vector<Foe> foes() {
        std::vector<Foe> out;
        for (auto [e, t, enemy] : w().query<engine::Entity, const engine::Transform&, const en::Enemy&>())
            out.push_back({e, t.translation, &enemy});
        return out;
    }
};

TEST(ArenaEnemies, TheFieldFillsFourFoesPerTickOnTheTopUpCadence) {
    Field f;
    f.frame(0.05f);  // the first tick is due at once
    auto foes = f.foes();
    ASSERT_EQ(foes.size(), 4u);
    EXPECT_EQ(f.run().next_serial, 5u);
    const glm::vec3 hero{10, 2, -4};
    for (const auto& foe : foes) {
        const float d = flat(foe.at, hero);
        EXPECT_GE(d, 34.0f);
        EXPECT_LT(d, 42.0f);
        EXPECT_EQ(foe.at.y, 2.0f);  // no terrain: the hero's height
        EXPECT_FALSE(foe.enemy->boss);
        EXPECT_TRUE(f.w().get<quarnel_app::skarrow::Marks>(foe.entity));
        const std::uint64_t guid = f.w().get<quarnel_app::net::Guid>(foe.entity)->value;
        EXPECT_EQ(guid & 0xFFFF000000000000ull, 0xF130000000000000ull);
        // The first object field repeats the low 32 bits of the guid.
        EXPECT_EQ(f.w().get<quarnel_app::net::ObjectStore>(foe.entity)->fields.raw(0), std::uint32_t(guid));
        // Turned toward the hero: its forward axis (−Z) points at it.
        const glm::vec3 fwd = f.w().get<engine::Transform>(foe.entity)->rotation * glm::vec3(0, 0, -1);
        const glm::vec3 to = glm::normalize(glm::vec3(hero.x - foe.at.x, 0, hero.z - foe.at.z));
        EXPECT_NEAR(glm::dot(fwd, to), 1.0f, 1e-4f);
    }
    f.frame(0.05f);
    f.frame(0.05f);
    EXPECT_EQ(f.foes().size(), 4u);  // 0.1 s of the 0.12 s tick
    f.frame(0.05f);
    EXPECT_EQ(f.foes().size(), 7u);  // 16 missing: 3
    // Then 3, 2, 2, 1, … until the 20 of the first minute stand; dying foes do not count.
    for (int i = 0; i < 12; ++i) f.frame(0.12f);
    // Nine ticks lead from 7 to 20 (10, 12, 14, then one at a time), so the remaining frames also
    // show that a full field stays at its target.
    EXPECT_EQ(f.foes().size(), 20u);
    f.w().get_mut<en::Enemy>(f.foes()[0].entity)->dying = true;
    f.frame(0.12f);
    // The dying foe is still in the world, so the query finds 20 standing foes and that one.
    EXPECT_EQ(f.foes().size(), 21u);
}

TEST(ArenaEnemies, NothingSpawnsWithoutExactlyOneStandingHeroAndSummonsBecomeLesserFoes) {
    Field f;
    // What counts is that the optional holds a value: a fall time of zero still means the hero is
    // down.
    f.run().fallen = 0.0f;
    f.w().write(en::Summon{{1, 2, 3}});
    f.frame(0.2f);
    EXPECT_TRUE(f.foes().empty());
    f.run().fallen.reset();
    const engine::Entity twin = f.w().spawn(Hero{}, engine::Transform::from_xyz(0, 0, 0));
    f.frame(0.2f);
    EXPECT_TRUE(f.foes().empty());
    f.w().despawn(twin);
    f.w().res_mut<en::Spawner>()->timer = 100.0f;  // no top-up this frame
    f.w().write(en::Summon{{1, 2, 3}});
    f.frame(0.2f);
    const auto foes = f.foes();
    // One foe, not two: the summon written while the hero was down is not carried over to this
    // frame.
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_EQ(foes[0].enemy->def, &sd::LESSER);
    EXPECT_EQ(foes[0].at, glm::vec3(1, 2, 3));
}

TEST(ArenaEnemies, BossesAndRingsArriveOnTheirTimesWithTheirBanners) {
    Field f;
    f.w().res_mut<en::Spawner>()->timer = 1e9f;
    const auto& roster = sd::roster(0);
    const glm::vec3 hero{10, 2, -4};

    f.run().clock = 135.0f;
    // At 135 s the ring of 67.5 s is already due, so without this the frame would bring that ring
    // along with the boss.
    f.run().wave = 1;  // this ring came already
    f.frame(0.01f);
    auto foes = f.foes();
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_TRUE(foes[0].enemy->boss);
    EXPECT_EQ(foes[0].enemy->def, &roster.bosses[0]);
    EXPECT_NEAR(flat(foes[0].at, hero), 30.0f, 1e-4f);
    // 135 / 900 = 0.15, so the boss has 350 + 172.5 = 522.5 health.
    EXPECT_FLOAT_EQ(foes[0].enemy->health, 350.0f + 0.15f * (1500.0f - 350.0f));
    EXPECT_EQ(f.run().bosses, 1u);
    ASSERT_TRUE(f.run().banner);
    EXPECT_EQ(f.run().banner->text, std::string(roster.bosses[0].name) + " approaches!");
    EXPECT_EQ(f.run().banner->seconds, 4.0f);
    f.frame(0.01f);
    EXPECT_EQ(f.foes().size(), 1u);  // once

    f.run().clock = 202.5f;
    f.frame(0.01f);
    foes = f.foes();
    // The boss from before plus five ring foes. No second boss comes, since 202.5 s holds just one
    // full span of 135.
    ASSERT_EQ(foes.size(), 1u + 5u);  // 4 + 0.225 × 6 = 5.35
    EXPECT_EQ(f.run().wave, 2u);
    EXPECT_EQ(f.run().banner->text, "They're surrounding you!");
    EXPECT_EQ(f.run().banner->seconds, 3.0f);
    const auto pool = sd::wave_pool(202.5f, roster.foes.size());
    std::vector<float> angles;
    for (const auto& foe : foes) {
        if (foe.enemy->boss) continue;
        EXPECT_EQ(foe.enemy->def, &roster.foes[pool[0]]);
        EXPECT_NEAR(flat(foe.at, hero), 26.0f, 1e-4f);
        angles.push_back(std::atan2(foe.at.z - hero.z, foe.at.x - hero.x));
    }
    // Evenly spaced, the first on +x.
    EXPECT_NEAR(angles[0], 0.0f, 1e-5f);
    // Neighbours stand a fifth of a turn apart, about 1.257 radians. The check relies on the query
    // listing ring foes in spawn order, and these first two angles stay below half a turn, where
    // atan2 would switch to negative values.
    EXPECT_NEAR(angles[1], 2.0f * 3.14159265f / 5.0f, 1e-5f);
}

}  // namespace
