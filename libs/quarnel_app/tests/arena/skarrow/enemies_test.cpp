// The wave spawner: boss and ring times, the top-up cadence from the rung's pressure, the scaling
// of a new foe, the fixed-seed spawn draws, and the system on a headless app.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_app/game/ui_unit/combat_text.hpp"

namespace arena_skarrow_enemies_test_file {

namespace {

namespace en = quarnel_app::skarrow::enemies;
namespace sd = quarnel_app::skarrow::data;
using ArenaRun = quarnel_app::skarrow::Run;
using quarnel_app::skarrow::Hero;
using quarnel_app::skarrow::Rng;
using quarnel_app::skarrow::Selection;
using quarnel_app::skarrow::Tuning;

float flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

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

TEST(ArenaEnemies, RingsComeHalfwayBetweenBossesAndGrowWithRunTime) {
    EXPECT_EQ(en::ring_wave(0), 0u);
    EXPECT_EQ(en::ring_wave(67.4f), 0u);
    EXPECT_EQ(en::ring_wave(67.5f), 1u);
    EXPECT_EQ(en::ring_wave(202.5f), 2u);
    const Tuning normal = Tuning::of(sd::DIFFICULTIES[0]);
    EXPECT_EQ(en::ring_size(67.5f, normal), 4u);   // 4.45
    EXPECT_EQ(en::ring_size(877.5f, normal), 9u);  // 9.85
}

TEST(ArenaEnemies, ATopUpTickSpawnsASixthOfTheMissingFoesAtMostFour) {
    struct Case {
        std::uint64_t target, living;
        std::uint32_t spawned;
    };
    for (const Case c : {Case{20, 10, 2}, Case{171, 0, 4}, Case{20, 19, 1}, Case{20, 20, 0}, Case{20, 30, 0},
                         Case{20, 8, 2}, Case{20, 7, 3}}) {
        SCOPED_TRACE(c.living);
        EXPECT_EQ(en::top_up_count(c.target, c.living), c.spawned);
    }
    const auto& pressure = Tuning::of(sd::DIFFICULTIES[0]).pressure;
    EXPECT_EQ(pressure.alive(0), 20u);
    EXPECT_EQ(pressure.alive(60), 28u);
    EXPECT_EQ(pressure.alive(900), 140u);
}

TEST(ArenaEnemies, NewFoesScaleWithRunTimeAndRung) {
    const Tuning normal = Tuning::of(sd::DIFFICULTIES[0]);
    sd::EnemyDef row{.name = "row", .health = 64, .speed = 5, .damage = 8, .scale = 1.0f, .experience = 3};
    const auto plain = en::scaled(row, normal, 0, false, false);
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
    EXPECT_FLOAT_EQ(en::scaled(row, normal, 1800, true, false).health, 350.0f + 2.0f * (1500.0f - 350.0f));
    EXPECT_FLOAT_EQ(en::scaled(row, normal, 900, true, false).damage, 22.0f);

    const en::Enemy e = en::make_enemy(row, normal, 0, false, false);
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
        EXPECT_NEAR(t.offset.y, row.z, 1e-3f);
    }
    // A boss's place takes one draw, the angle.
    Rng a{.state = 12345};
    const glm::vec3 at = en::draw_around(a, {10, 2, -4}, 30.0f);
    Rng b{.state = 12345};
    const float angle = b.unit() * 2.0f * 3.14159265f;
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
    void frame(float dt) {
        w().res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    }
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
    EXPECT_EQ(f.foes().size(), 20u);
    f.w().get_mut<en::Enemy>(f.foes()[0].entity)->dying = true;
    f.frame(0.12f);
    EXPECT_EQ(f.foes().size(), 21u);
}

TEST(ArenaEnemies, NothingSpawnsWithoutExactlyOneStandingHeroAndSummonsBecomeLesserFoes) {
    Field f;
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
    f.run().wave = 1;  // this ring came already
    f.frame(0.01f);
    auto foes = f.foes();
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_TRUE(foes[0].enemy->boss);
    EXPECT_EQ(foes[0].enemy->def, &roster.bosses[0]);
    EXPECT_NEAR(flat(foes[0].at, hero), 30.0f, 1e-4f);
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
    EXPECT_NEAR(angles[1], 2.0f * 3.14159265f / 5.0f, 1e-5f);
}

TEST(ArenaEnemies, FoesOnOneSpotAreNudgedApartByTheirIndexAndOverlapsPushedOut) {
    const auto push = en::spacing({{{0, 0, 0}, 0.6f}, {{0, 0, 0}, 0.6f}, {{1.0f, 0, 0}, 0.6f}, {{20, 0, 20}, 0.6f}});
    // 0 and 1 share a spot: each gets its index nudge; 2 overlaps both by 0.2 and is pushed along +x.
    EXPECT_NEAR(push[0].x, 0.1f * std::sin(0.0f) - 0.2f, 1e-5f);
    EXPECT_NEAR(push[0].y, 0.1f * std::cos(0.0f), 1e-5f);
    EXPECT_NEAR(push[1].x, 0.1f * std::sin(1.0f) - 0.2f, 1e-5f);
    EXPECT_NEAR(push[1].y, 0.1f * std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(push[2].x, 0.4f, 1e-5f);
    EXPECT_EQ(push[3], glm::vec2(0.0f));
    // Across a cell border neighbours still count.
    const auto border = en::spacing({{{2.9f, 0, 0}, 0.6f}, {{3.1f, 0, 0}, 0.6f}});
    EXPECT_NEAR(border[0].x, -1.0f, 1e-4f);
    EXPECT_NEAR(border[1].x, 1.0f, 1e-4f);
}

// A crowd over many cells, with negative places, foes on cell borders and foes sharing a spot: every
// foe is pushed by each foe within reach, wherever their cells lie, and by nothing else.
TEST(ArenaEnemies, CrowdPushesAreThePairwisePushesOfFoesInReach) {
    std::vector<en::Body> crowd;
    for (int i = 0; i < 150; ++i) {
        const float angle = float(i) * 2.399963f;
        const float distance = 0.4f * float(i % 37);
        crowd.push_back({{std::cos(angle) * distance - 3.0f, 0.0f, std::sin(angle) * distance + 6.0f}, 0.4f + 0.1f * float(i % 6)});
    }
    crowd.push_back({{3.0f, 0.0f, -3.0f}, 0.6f});
    crowd.push_back({{2.999f, 0.0f, -3.001f}, 0.6f});
    const auto push = en::spacing(crowd);
    ASSERT_EQ(push.size(), crowd.size());
    int pushed = 0;
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        glm::vec2 want(0.0f);
        for (std::size_t j = 0; j < crowd.size(); ++j) {
            if (j == i) continue;
            const glm::vec2 apart{crowd[i].position.x - crowd[j].position.x, crowd[i].position.z - crowd[j].position.z};
            const float d = glm::length(apart), reach = crowd[i].radius + crowd[j].radius;
            if (d < reach && d > 0.0001f) want += apart / d * (reach - d);
            // Foes on one spot are nudged by the foe's own index.
            if (d <= 0.0001f) want += glm::vec2(0.1f * std::sin(float(i)), 0.1f * std::cos(float(i)));
        }
        EXPECT_NEAR(push[i].x, want.x, 1e-4f) << i;
        EXPECT_NEAR(push[i].y, want.y, 1e-4f) << i;
        if (want != glm::vec2(0.0f)) ++pushed;
    }
    EXPECT_GT(pushed, 100);
}

// A headless app running move_enemies around a hero at the origin.
struct Moving {
    engine::App app;
    engine::Entity hero;

    Moving() {
        engine::World& w = app.world();
        w.insert_resource(engine::VirtualTime{});
        w.insert_resource(ArenaRun{});
        w.insert_resource(Rng{.state = 777});
        en::install(app);
        app.add_systems(engine::Update, engine::system("move", &en::move_enemies));
        hero = w.spawn(Hero{}, engine::Transform::from_xyz(0, 0, 0));
    }
    engine::World& w() { return app.world(); }
    ArenaRun& run() { return *w().res_mut<ArenaRun>(); }
    engine::Entity foe(const sd::EnemyDef& def, glm::vec3 at) {
        // What spawn_enemy gives a foe, without the unit fields the movement does not read.
        en::Enemy e = en::make_enemy(def, run().tuning, 0, false, false);
        return w().spawn(e, engine::Transform::from_translation(at), quarnel_app::creature_anim::MovementState{},
                         quarnel_app::net::ObjectStore{}, quarnel_app::net::Guid{0xF130000000000001ull});
    }
    en::Enemy& enemy(engine::Entity e) { return *w().get_mut<en::Enemy>(e); }
    glm::vec3 at(engine::Entity e) { return w().get<engine::Transform>(e)->translation; }
    void frame(float dt) {
        w().res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    }
    template <class M>
    std::size_t count() {
        return w().res<engine::Messages<M>>()->len();
    }
};

// A plain row of each behaviour; foes keep a pointer to their row, so the rows live on.
const sd::EnemyDef& row(std::uint8_t behaviour) {
    static const auto rows = [] {
        std::array<sd::EnemyDef, 10> r{};
        for (std::uint8_t b = 0; b < r.size(); ++b)
            r[b] = sd::EnemyDef{.name = "row", .health = 8, .speed = 4, .damage = 2, .scale = 1.0f, .experience = 1,
                                .traits = {.behaviour = b}};
        return r;
    }();
    return rows.at(behaviour);
}

TEST(ArenaEnemies, FoesChaseTheHeroFleeWhenFearedAndStopAtContactToStrike) {
    const sd::EnemyDef& plain = row(en::kChaser);
    Moving m;
    const engine::Entity chaser = m.foe(plain, {10, 0, 0});
    const engine::Entity scared = m.foe(plain, {0, 0, 10});
    m.enemy(scared).fear_time = 5.0f;
    const engine::Entity stunned = m.foe(plain, {-10, 0, 0});
    m.enemy(stunned).stun_time = 5.0f;
    const engine::Entity close = m.foe(plain, {1.5f, 0, 0});  // inside 0.6 + 1.05
    m.enemy(close).attack_timer = 0.0f;
    m.frame(0.5f);
    EXPECT_NEAR(m.at(chaser).x, 8.0f, 1e-4f);
    EXPECT_NEAR(m.at(scared).z, 12.0f, 1e-4f);
    EXPECT_EQ(m.at(stunned), glm::vec3(-10, 0, 0));
    EXPECT_EQ(m.at(close), glm::vec3(1.5f, 0, 0));
    const auto* ms = m.w().get<quarnel_app::creature_anim::MovementState>(chaser);
    EXPECT_FLOAT_EQ(ms->speed, 4.0f);
    EXPECT_EQ(ms->flags, 1u);
    EXPECT_EQ(m.w().get<quarnel_app::creature_anim::MovementState>(close)->flags, 0u);
    // The close foe struck once and waits 1.3 s for the next blow.
    EXPECT_FLOAT_EQ(m.enemy(close).attack_timer, 1.3f);
    EXPECT_LT(m.run().health, 120.0f);
    EXPECT_EQ(m.count<quarnel_app::creature_anim::SwingMessage>(), 1u);
    // Turning toward the hero is a share of 10 × dt, here all the way.
    const glm::vec3 fwd = m.w().get<engine::Transform>(chaser)->rotation * glm::vec3(0, 0, -1);
    EXPECT_NEAR(fwd.x, -1.0f, 1e-4f);
}

TEST(ArenaEnemies, AFoeFarBehindIsMovedPastTheHeroAndSkipsItsTurn) {
    Moving m;
    const engine::Entity far = m.foe(row(en::kChaser), {80, 0, 0});
    m.enemy(far).attack_timer = 0.0f;
    m.frame(0.1f);
    EXPECT_NEAR(m.at(far).x, -38.0f, 1e-4f);
    EXPECT_EQ(m.count<quarnel_app::creature_anim::SwingMessage>(), 0u);
}

TEST(ArenaEnemies, CastersKeepTheirBandAndCastUnlessStunned) {
    struct Case {
        const char* name;
        float stun, root;
        bool casts;
        bool moves;
    };
    const Case cases[] = {{"free", 0, 0, true, false}, {"stunned", 5, 0, false, false}, {"rooted", 0, 5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Moving m;
        const engine::Entity caster = m.foe(row(en::kCaster), {20, 0, 0});
        m.enemy(caster).stun_time = c.stun;
        m.enemy(caster).root_time = c.root;
        m.frame(1.1f);
        EXPECT_EQ(m.at(caster).x, 20.0f);
        EXPECT_EQ(m.count<quarnel_app::creature_anim::CastEvent>() > 0, c.casts);
        EXPECT_EQ(m.run().health < 120.0f, c.casts);
    }
    // Too close: it backs off.
    Moving m;
    const engine::Entity caster = m.foe(row(en::kCaster), {5, 0, 0});
    m.frame(0.5f);
    EXPECT_NEAR(m.at(caster).x, 7.0f, 1e-4f);
}

TEST(ArenaEnemies, ASummonerCallsSixLesserFoesTwoSecondsInThenEveryEight) {
    Moving m;
    const engine::Entity summoner = m.foe(row(en::kSummoner), {5, 0, 0});
    m.run().hold_time = 1e9f;  // held: it stays put but still summons
    std::vector<float> at;
    float t = 0.0f;
    std::size_t seen = 0;
    for (int i = 0; i < 700; ++i) {
        m.frame(0.1f);
        t += 0.1f;
        const std::size_t n = m.count<en::Summon>();
        if (n > seen) at.push_back(t);
        seen = n;
    }
    ASSERT_EQ(m.enemy(summoner).summons, 6u);
    ASSERT_GE(at.size(), 1u);
    EXPECT_NEAR(at[0], 2.0f, 0.11f);
}

TEST(ArenaEnemies, AnImmuneHeroTakesNothingButReflectsWhileADodgedBlowNeverDoes) {
    Moving m;
    const engine::Entity foe = m.foe(row(en::kChaser), {1, 0, 0});
    m.enemy(foe).attack_timer = 0.0f;
    m.run().immune_time = 5.0f;
    m.run().reflect_time = 5.0f;
    m.run().reflect = 2.0f;
    m.frame(0.1f);
    EXPECT_FLOAT_EQ(m.run().health, 120.0f);
    ASSERT_EQ(m.count<quarnel_app::skarrow::Hit>(), 1u);
    engine::MessageCursor c;
    const auto* hit = m.w().res<engine::Messages<quarnel_app::skarrow::Hit>>()->read(c).front();
    EXPECT_EQ(hit->target, foe);
    EXPECT_FLOAT_EQ(hit->damage, 2.0f);
    EXPECT_EQ(hit->colour, 0xFFFFFFFFu);
}

TEST(ArenaEnemies, AnExploderGoesOffOnceNearTheHeroAndLeavesABomb) {
    Moving m;
    const engine::Entity bomber = m.foe(row(en::kExploder), {2, 0, 0});  // within 0.6 + 1.9
    m.frame(0.1f);
    const en::Enemy& e = m.enemy(bomber);
    EXPECT_TRUE(e.dying);
    EXPECT_EQ(e.health, 0.0f);
    EXPECT_TRUE(m.w().get<quarnel_app::skarrow::Dying>(bomber));
    EXPECT_EQ(m.w().get<quarnel_app::net::ObjectStore>(bomber)->fields.raw(22), 0u);
    EXPECT_EQ(m.run().kills, 1u);
    ASSERT_EQ(m.w().res<quarnel_app::skarrow::Hazards>()->list.size(), 1u);
    EXPECT_FLOAT_EQ(m.w().res<quarnel_app::skarrow::Hazards>()->list[0].damage, 2.0f * e.damage);
    EXPECT_EQ(m.count<quarnel_app::skarrow::Loot>(), 1u);
    m.frame(0.1f);
    EXPECT_EQ(m.run().kills, 1u);
}

// The blast is a death like a slain foe's: the loot lies where the exploder went off, and its
// health field falls to 0 in its store without a field change, so nothing reads the blast as a
// death that other deaths are not.
TEST(ArenaEnemies, AnExploderDropsItsLootWhereItWentOffAndAnnouncesNoFieldChange) {
    namespace net = quarnel_app::net;
    Moving m;
    m.app.add_message<net::FieldChanged>();  // as the arena plug-in registers it for its other writers
    const engine::Entity bomber = m.foe(row(en::kExploder), {2, 0, 0});
    *m.w().get_mut<net::ObjectStore>(bomber) =
        net::ObjectStore{net::ObjectFields::from_pairs(quarnel_app::skarrow::units::unit_fields({.serial = 7}))};
    m.frame(0.1f);

    ASSERT_EQ(m.count<quarnel_app::skarrow::Loot>(), 1u);
    engine::MessageCursor loot;
    const auto* drop = m.w().res<engine::Messages<quarnel_app::skarrow::Loot>>()->read(loot).front();
    EXPECT_EQ(drop->position, m.at(bomber));
    EXPECT_LT(drop->position.x, 2.0f);  // it stepped in before it went off
    EXPECT_EQ(drop->experience, 1u);
    EXPECT_FALSE(drop->boss);

    EXPECT_EQ(m.w().get<net::ObjectStore>(bomber)->fields.raw(22), 0u);
    EXPECT_EQ(m.count<net::FieldChanged>(), 0u);
}

TEST(ArenaEnemies, AChargerWindsUpChargesAtThreeTimesItsSpeedAndRecovers) {
    Moving m;
    const engine::Entity charger = m.foe(row(en::kCharger), {17, 0, 0});
    struct Step {
        std::uint8_t charge;
        float x;  // after the frame
    };
    // 0.25 s frames: five frames of walking at 4, the wind-up on the sixth (it stands), three frames
    // later the charge at 12, then recovery at 0.4 of its speed.
    const Step steps[] = {{0, 16}, {0, 15}, {0, 14}, {0, 13}, {0, 12}, {1, 12}, {1, 12}, {1, 12},
                          {2, 9},  {2, 6},  {2, 3},  {3, 2.6f}};
    for (const Step& s : steps) {
        m.frame(0.25f);
        EXPECT_EQ(m.enemy(charger).charge, s.charge);
        EXPECT_NEAR(m.at(charger).x, s.x, 1e-4f);
    }
    // Feared, its state stays where it is.
    m.enemy(charger).fear_time = 5.0f;
    const float timer = m.enemy(charger).charge_timer;
    m.frame(0.25f);
    EXPECT_EQ(m.enemy(charger).charge, 3u);
    EXPECT_EQ(m.enemy(charger).charge_timer, timer);
}

TEST(ArenaEnemies, ThePhasedBossPausesThenCallsAStormOnTheHerosPlace) {
    static const sd::EnemyDef def = [] {
        sd::EnemyDef d = row(en::kChaser);
        d.traits.phased = true;
        return d;
    }();
    Moving m;
    const engine::Entity boss = m.foe(def, {60, 0, 0});
    m.enemy(boss) = en::make_enemy(def, m.run().tuning, 0, true, false);
    m.enemy(boss).health = m.enemy(boss).max_health / 2.0f;
    const float speed = m.enemy(boss).speed;
    m.frame(0.5f);
    EXPECT_EQ(m.enemy(boss).phase, 1u);
    EXPECT_EQ(m.run().banner->text, "row calls the storm!");
    for (int i = 0; i < 4; ++i) m.frame(0.5f);
    EXPECT_EQ(m.at(boss).x, 60.0f);  // still in its pause
    m.frame(0.5f);
    EXPECT_EQ(m.enemy(boss).phase, 2u);
    EXPECT_FLOAT_EQ(m.enemy(boss).speed, speed * 1.15f);
    for (int i = 0; i < 5; ++i) m.frame(0.5f);
    EXPECT_FLOAT_EQ(m.enemy(boss).storm_fuse, 1.5f);
    EXPECT_FLOAT_EQ(m.run().health, 120.0f);
    for (int i = 0; i < 3; ++i) m.frame(0.5f);
    EXPECT_FLOAT_EQ(m.run().health, 120.0f - 45.0f);
}

TEST(ArenaEnemies, AHealerRestoresFifteenPercentToFoesWithinEightOnceAPulse) {
    Moving m;
    m.run().hold_time = 1e9f;  // everyone stays put
    const engine::Entity healer = m.foe(row(en::kHealer), {20, 0, 0});
    const engine::Entity near = m.foe(row(en::kChaser), {27, 0, 0});
    const engine::Entity far = m.foe(row(en::kChaser), {29, 0, 0});
    for (const engine::Entity e : {healer, near, far}) m.enemy(e).health = 1.0f;
    const float max = m.enemy(near).max_health;
    m.frame(1.0f);
    EXPECT_FLOAT_EQ(m.enemy(near).health, 1.0f + 0.15f * max);
    EXPECT_FLOAT_EQ(m.enemy(healer).health, 1.0f + 0.15f * max);
    EXPECT_FLOAT_EQ(m.enemy(far).health, 1.0f);
    EXPECT_FLOAT_EQ(m.enemy(healer).pulse_timer, 4.0f);
    m.enemy(near).health = max - 0.1f;
    m.frame(4.0f);
    EXPECT_FLOAT_EQ(m.enemy(near).health, max);  // capped
}

TEST(ArenaEnemies, ADasherDashesAtOnePointSixItsSpeedThenRests) {
    Moving m;
    const engine::Entity dasher = m.foe(row(en::kDasher), {40, 0, 0});
    m.enemy(dasher).dash_timer = 0.5f;
    m.frame(0.5f);  // the clock runs out: the dash starts, at 6.4 yards a second
    EXPECT_TRUE(m.enemy(dasher).dashing);
    EXPECT_FLOAT_EQ(m.enemy(dasher).dash_timer, 2.5f);
    EXPECT_NEAR(m.at(dasher).x, 40.0f - 3.2f, 1e-4f);
    m.frame(2.5f);  // the dash clock runs out: it stands
    EXPECT_NEAR(m.at(dasher).x, 40.0f - 3.2f, 1e-4f);
    m.frame(0.5f);  // half a second later the dash ends and it walks again at 4 the same frame
    EXPECT_FALSE(m.enemy(dasher).dashing);
    EXPECT_FLOAT_EQ(m.enemy(dasher).dash_timer, 5.0f);
    EXPECT_NEAR(m.at(dasher).x, 40.0f - 3.2f - 2.0f, 1e-4f);
}

}  // namespace
}  // namespace arena_skarrow_enemies_test_file
