// Blows on foes: splash, the warder's protection, execution, control on foes and bosses, the six
// damage-over-time slots and their summed ticks, lingering areas and summons, and deaths that
// drop their loot once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/arena/skarrow/hits.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace skarrow_hits_test {
namespace {

namespace sk = quarnel_app::skarrow;
namespace hits = sk::hits;
using sk::data::Control;
using hits::Hit;

using Foe = sk::enemies::Enemy;

// These stay at file scope because a foe keeps only a pointer to its definition. The behaviour
// number picks the special trait, so kChaser, which sets none, is an ordinary foe.
const sk::data::EnemyDef kChaser{.name = "Kobold", .experience = 3};
const sk::data::EnemyDef kWarder{.name = "Warder", .traits = {.behaviour = 5}};
const sk::data::EnemyDef kLord{.name = "Lord Kazzak", .experience = 50};

// land and tick_dots report through these three callbacks instead of touching an app, so the tests
// can count and compare what would have been shown or dropped.
struct Sink {
    struct Number {
        engine::Entity unit;
        float amount;
        bool crit;
        std::uint32_t colour;
    };
    std::vector<Number> numbers;
    std::vector<engine::Entity> deaths;
    std::vector<engine::Entity> flushed;
    void number(engine::Entity e, float amount, bool crit, std::uint32_t colour) {
        numbers.push_back({e, amount, crit, colour});
    }
    void died(const hits::Target<Foe>& t) { deaths.push_back(t.entity); }
    void flush(const hits::Target<Foe>& t) { flushed.push_back(t.entity); }
};

// Sets only the index, so two calls with the same number compare equal. Such an entity belongs to
// no world; the tests with an app put real ones in its place.
engine::Entity ent(std::uint32_t i) {
    engine::Entity e;
    e.index = i;
    return e;
}

// A small field of foes; foe i is entity i.
struct Field {
    // foes, marks and at run in parallel: the same index means the same foe in all three, so they
    // must grow together, as add() makes them do.
    std::vector<Foe> foes;
    std::vector<sk::Marks> marks;
    std::vector<glm::vec3> at;
    sk::Run run;
    Sink sink;

    // The default 100 health makes damage easy to read as 100 minus what is left. Only the address
    // of def is kept, so the definition must outlive the field.
    std::size_t add(glm::vec3 pos, const sk::data::EnemyDef& def = kChaser, bool boss = false) {
        Foe f;
        f.def = &def;
        f.health = 100.0f;
        f.max_health = 100.0f;
        f.boss = boss;
        foes.push_back(f);
        marks.emplace_back();
        at.push_back(pos);
        return foes.size() - 1;
    }
    // Holds pointers into foes and marks, which a later add() may move. The list is therefore
    // built anew for each use and must not be kept across an add().
    std::vector<hits::Target<Foe>> targets() {
        std::vector<hits::Target<Foe>> t;
        for (std::size_t i = 0; i < foes.size(); ++i)
            t.push_back({ent(static_cast<std::uint32_t>(i)), at[i], &foes[i], &marks[i]});
        return t;
    }
    // Spreads splash and lands the hits, as one frame of apply_hits does before the ticks.
    void land(std::vector<Hit> hs) {
        auto t = targets();
        const auto list = hits::with_splash<Foe>(hs, t);
        hits::land<Foe>(list, t, run, sink);
    }
    // Kept apart from land(), so a test can land blows without letting any damage-over-time timer
    // advance.
    void tick(float dt) {
        auto t = targets();
        hits::tick_dots<Foe>(dt, t, run, sink);
    }
};

// A plain blow without splash, aura, control or damage over time; the tests add just what they
// examine.
Hit blow(std::size_t target, float damage) {
    Hit h;
    h.target = ent(static_cast<std::uint32_t>(target));
    h.damage = damage;
    h.colour = hits::kYellow;
    return h;
}

TEST(ArenaHits, SplashGivesEachOtherFoeInReachSevenTenthsWithoutAuraBeforeTheBlowItself) {
    Field f;
    const auto target = f.add({0, 0, 0});
    f.add({3, 5, 0});    // 3 yards away (height does not count)
    f.add({0, 0, -3.5f});  // on the edge
    f.add({3.6f, 0, 0});   // out of reach
    Hit h = blow(target, 10.0f);
    // The reach includes its edge: the foe at exactly 3.5 yards is hit, the one at 3.6 is not.
    h.splash = 3.5f;
    h.aura = 133;
    h.aura_time = 4.0f;
    h.crit = true;
    auto t = f.targets();
    const auto list = hits::with_splash<Foe>(std::vector{h}, t);
    // Two splash hits and the blow itself, with the blow last, so its neighbours are dealt with
    // before it.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].target, ent(1));
    EXPECT_EQ(list[1].target, ent(2));
    for (int i : {0, 1}) {
        EXPECT_FLOAT_EQ(list[i].damage, 7.0f);
        EXPECT_EQ(list[i].aura, 0u);
        // Splash is zero in the spread hits and in the blow returned with them, so passing the
        // list through again could not spread it twice.
        EXPECT_EQ(list[i].splash, 0.0f);
        // The critical flag is copied, but the damage is just 10 * 0.7 = 7; it is not doubled a
        // second time.
        EXPECT_TRUE(list[i].crit);
    }
    EXPECT_EQ(list[2].target, ent(0));
    EXPECT_EQ(list[2].damage, 10.0f);
    EXPECT_EQ(list[2].aura, 133u);
    EXPECT_EQ(list[2].splash, 0.0f);

    f.land({h});
    EXPECT_FLOAT_EQ(f.foes[0].health, 90.0f);
    EXPECT_FLOAT_EQ(f.foes[1].health, 93.0f);
    EXPECT_FLOAT_EQ(f.foes[2].health, 93.0f);
    EXPECT_FLOAT_EQ(f.foes[3].health, 100.0f);
    // 10 from the blow and 7 from each of the two splash hits.
    EXPECT_NEAR(f.run.damage_dealt, 24.0, 1e-4);
    EXPECT_EQ(f.marks[0].slots[0].spell, 133u);
    EXPECT_EQ(f.marks[1].slots[0].spell, 0u);
}

TEST(ArenaHits, SplashOnADyingFoeStillReachesTheLivingButSkipsTheDead) {
    Field f;
    f.add({0, 0, 0});
    f.add({1, 0, 0});
    f.add({0, 0, 1});
    // The struck foe still serves as the centre of the splash although it is dying: its neighbour
    // one yard away loses 7, while the corpse itself and the other dying foe lose nothing.
    f.foes[0].dying = true;
    f.foes[2].dying = true;
    Hit h = blow(0, 10.0f);
    h.splash = 2.0f;
    f.land({h});
    EXPECT_FLOAT_EQ(f.foes[1].health, 93.0f);
    EXPECT_FLOAT_EQ(f.foes[0].health, 100.0f);
    EXPECT_FLOAT_EQ(f.foes[2].health, 100.0f);
    // A hit on an entity that is no foe is dropped without effect.
    f.land({blow(9, 50.0f)});
    EXPECT_FLOAT_EQ(f.foes[1].health, 93.0f);
    // Only the living neighbour's hit produced a number; hits on the dying and on the unknown
    // entity show none.
    EXPECT_EQ(f.sink.numbers.size(), 1u);
}

TEST(ArenaHits, AWarderShieldsOtherFoesWithinSixYardsButNotBossesOrItself) {
    struct Case {
        const char* name;
        bool second_warder;  // another warder 5 yards from the first
        bool boss;           // the struck foe near the warder is a boss
        bool warder_dying;
        float near_foe;  // damage taken of 10 by the foe 4 yards from the warder
        float warder;    // and by the warder itself
    };
    // Protection takes 35 percent off, so 10 becomes 6.5. A warder does not cover itself, but two
    // of them 5 yards apart cover each other. The second is about 6.4 yards from the struck foe,
    // so that foe still has a single protector.
    const Case cases[] = {
        {"one warder", false, false, false, 6.5f, 10.0f},
        {"two warders", true, false, false, 6.5f, 6.5f},
        {"boss beside it", false, true, false, 10.0f, 10.0f},
        {"dying warder", false, false, true, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f;
        const auto warder = f.add({0, 0, 0}, kWarder);
        const auto foe = f.add({4, 0, 0}, kChaser, c.boss);
        // Just outside the six yards, and about 7.9 from the second warder, so this foe pays the
        // full 10 in each row.
        const auto far = f.add({6.1f, 0, 0});
        if (c.second_warder) f.add({0, 0, 5}, kWarder);
        f.foes[warder].dying = c.warder_dying;
        f.land({blow(foe, 10.0f), blow(warder, 10.0f), blow(far, 10.0f)});
        EXPECT_FLOAT_EQ(100.0f - f.foes[foe].health, c.near_foe);
        // A dying warder takes no damage, so its row has no loss to compare; the value in the
        // table is not used there.
        if (!c.warder_dying) {
            EXPECT_FLOAT_EQ(100.0f - f.foes[warder].health, c.warder);
        }
        EXPECT_FLOAT_EQ(100.0f - f.foes[far].health, 10.0f);
    }
}

TEST(ArenaHits, ExecuteKillsAtOrBelowItsFractionExceptBosses) {
    struct Case {
        const char* name;
        float health;
        bool boss;
        float left;
    };
    // The fraction is measured against the health before the blow: at 31 the blow of 5 leaves 26,
    // below the 30 percent mark, and the foe still lives. At exactly 30 it dies, although 5 damage
    // alone would leave 25, as it does on the boss.
    const Case cases[] = {
        {"at 30 %", 30.0f, false, 0.0f},
        {"below", 10.0f, false, 0.0f},
        {"above", 31.0f, false, 26.0f},
        {"boss at 30 %", 30.0f, true, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f;
        const auto i = f.add({0, 0, 0}, c.boss ? kLord : kChaser, c.boss);
        f.foes[i].health = c.health;
        Hit h = blow(i, 5.0f);
        h.control = Control::Execute;
        h.control_value = 0.3f;
        f.land({h});
        EXPECT_FLOAT_EQ(f.foes[i].health, c.left);
        EXPECT_EQ(f.foes[i].dying, c.left <= 0.0f);
    }
}

TEST(ArenaHits, ControlEffectsOnFoesAndTheirWeakerFormOnBosses) {
    struct Case {
        const char* name;
        bool boss;
        Control control;
        float value, time;
        Foe before;
        // The member pointers let one loop check a different pair of values in each row. Where a
        // control has no second value of its own, the pair names another timer that must stay at
        // zero.
        float Foe::* field;
        float expect;
        float Foe::* field2;
        float expect2;
    };
    Foe slowed;
    slowed.slow = 0.4f;
    slowed.slow_time = 5.0f;
    Foe weakened;
    weakened.weaken = 0.5f;
    weakened.weaken_time = 9.0f;
    Foe rooted;
    rooted.root_time = 3.0f;
    // Slow is a factor on speed, so the lower value is the stronger one: 0.4 is kept against 0.5
    // while the longer time, 8, is taken. On a boss 0.3 is lifted to 0.75. Root, stun and fear
    // carry their duration in value; a boss gets 0.3 of it for root and stun, so 2.5 becomes 0.75,
    // and no fear at all.
    const Case cases[] = {
        {"stronger slow wins, longer time", false, Control::Slow, 0.5f, 8.0f, slowed, &Foe::slow, 0.4f,
         &Foe::slow_time, 8.0f},
        {"new slow", false, Control::Slow, 0.5f, 2.0f, {}, &Foe::slow, 0.5f, &Foe::slow_time, 2.0f},
        {"boss slow at most a quarter", true, Control::Slow, 0.3f, 2.0f, {}, &Foe::slow, 0.75f,
         &Foe::slow_time, 2.0f},
        {"root", false, Control::Root, 2.5f, 0, {}, &Foe::root_time, 2.5f, &Foe::stun_time, 0.0f},
        {"root keeps the longer", false, Control::Root, 2.5f, 0, rooted, &Foe::root_time, 3.0f,
         &Foe::stun_time, 0.0f},
        {"boss root", true, Control::Root, 2.5f, 0, {}, &Foe::root_time, 0.75f, &Foe::stun_time, 0.0f},
        {"boss stun", true, Control::Stun, 2.0f, 0, {}, &Foe::stun_time, 0.6f, &Foe::root_time, 0.0f},
        {"fear", false, Control::Fear, 3.0f, 0, {}, &Foe::fear_time, 3.0f, &Foe::stun_time, 0.0f},
        {"boss fear", true, Control::Fear, 3.0f, 0, {}, &Foe::fear_time, 0.0f, &Foe::stun_time, 0.0f},
        {"weaken replaces", false, Control::Weaken, 0.8f, 2.0f, weakened, &Foe::weaken, 0.8f,
         &Foe::weaken_time, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f;
        const auto i = f.add({0, 0, 0}, c.boss ? kLord : kChaser, c.boss);
        // The rows describe only the effect already on the foe, so definition, boss flag and
        // health are filled in here before the whole foe is replaced.
        Foe before = c.before;
        before.def = f.foes[i].def;
        before.boss = c.boss;
        before.health = before.max_health = 100.0f;
        f.foes[i] = before;
        Hit h = blow(i, 1.0f);
        h.control = c.control;
        h.control_value = c.value;
        h.control_time = c.time;
        f.land({h});
        // Reads the member the row points to, so a new row needs no new check.
        EXPECT_FLOAT_EQ(f.foes[i].*c.field, c.expect);
        EXPECT_FLOAT_EQ(f.foes[i].*c.field2, c.expect2);
    }
}

TEST(ArenaHits, LeechHealsTheHeroByItsShareUpToMaximumHealth) {
    Field f;
    const auto i = f.add({0, 0, 0});
    const float max = f.run.stats().max_health;
    f.run.health = max - 10.0f;
    Hit h = blow(i, 20.0f);
    h.control = Control::Leech;
    h.control_value = 0.25f;
    f.land({h});
    // A quarter of 20 is 5. The next two blows would heal 10 with only 5 lacking, so health must
    // stop at the maximum.
    EXPECT_FLOAT_EQ(f.run.health, max - 5.0f);
    f.land({h, h});
    EXPECT_FLOAT_EQ(f.run.health, max);
}

TEST(ArenaHits, ASeventhDamageOverTimePushesOutTheOldest) {
    Field f;
    const auto i = f.add({0, 0, 0});
    std::vector<Hit> hs;
    // Amounts 1 to 7 double as labels: after the seventh, the front being 2 shows that the oldest
    // went and the order was kept.
    for (int k = 1; k <= 7; ++k) {
        Hit h = blow(i, 0.0f);
        h.dot = static_cast<float>(k);
        h.dot_time = 5.0f;
        hs.push_back(h);
    }
    Hit no_time = blow(i, 0.0f);
    no_time.dot = 9.0f;  // no time: adds nothing
    hs.push_back(no_time);
    f.land(hs);
    ASSERT_EQ(f.foes[i].dots.size(), hits::kMaxDots);
    EXPECT_EQ(f.foes[i].dots.front().amount, 2.0f);
    EXPECT_EQ(f.foes[i].dots.back().amount, 7.0f);
    // The first tick is due a full second after the hit, not at once.
    EXPECT_EQ(f.foes[i].dots.back().tick, 1.0f);
    EXPECT_TRUE(f.sink.numbers.empty());  // no damage, no number
}

TEST(ArenaHits, DamageOverTimeTicksEverySecondAsOneSummedYellowNumber) {
    Field f;
    const auto i = f.add({0, 0, 0});
    // Each entry is the amount, the time left and the time to the next tick. Both are due after
    // one second, when the second entry also runs out, giving 4 + 3 = 7 in one number; the first
    // lives on for one more tick of 4.
    f.foes[i].dots = {{4.0f, 2.0f, 1.0f}, {3.0f, 1.0f, 1.0f}};
    f.tick(0.5f);
    EXPECT_TRUE(f.sink.numbers.empty());
    f.tick(0.5f);  // both tick; the second ends in the same frame and still deals its damage
    ASSERT_EQ(f.sink.numbers.size(), 1u);
    EXPECT_FLOAT_EQ(f.sink.numbers[0].amount, 7.0f);
    EXPECT_EQ(f.sink.numbers[0].colour, hits::kYellow);
    EXPECT_FALSE(f.sink.numbers[0].crit);
    ASSERT_EQ(f.foes[i].dots.size(), 1u);
    f.tick(1.0f);
    ASSERT_EQ(f.sink.numbers.size(), 2u);
    EXPECT_FLOAT_EQ(f.sink.numbers[1].amount, 4.0f);
    EXPECT_TRUE(f.foes[i].dots.empty());
    // 7 and 4 add up to 11, which must show both in the foe's health and in the damage the run has
    // counted.
    EXPECT_FLOAT_EQ(f.foes[i].health, 89.0f);
    EXPECT_NEAR(f.run.damage_dealt, 11.0, 1e-4);
}

TEST(ArenaHits, ADeathDropsItsLootOnceAndStopsItsDamageOverTime) {
    Field f;
    const auto i = f.add({0, 0, 0});
    f.foes[i].health = 5.0f;
    // Due 0.1 s later and strong enough to kill, so the tick after the blows would report a second
    // death if dying foes kept their timers.
    f.foes[i].dots = {{50.0f, 5.0f, 0.1f}};
    f.marks[i].add(133, 5.0f);
    f.run.banner = sk::Banner{"Wave 3", 2.0f};
    // The first blow takes 5 health down to zero, not to -1. The second meets a dying foe, so
    // there is one number, one death and one kill.
    f.land({blow(i, 6.0f), blow(i, 6.0f)});
    f.tick(0.5f);
    ASSERT_EQ(f.sink.deaths.size(), 1u);
    EXPECT_EQ(f.run.kills, 1u);
    EXPECT_TRUE(f.foes[i].dying);
    EXPECT_EQ(f.foes[i].health, 0.0f);
    EXPECT_TRUE(f.foes[i].dots.empty());
    EXPECT_EQ(f.marks[i].slots[0].spell, 0u);
    EXPECT_EQ(f.sink.numbers.size(), 1u);
    ASSERT_TRUE(f.run.banner);
    EXPECT_EQ(f.run.banner->text, "Wave 3");  // an ordinary foe leaves the banner alone

    // A damage-over-time tick kills too, once.
    const auto j = f.add({9, 0, 0});
    f.foes[j].health = 3.0f;
    f.foes[j].dots = {{4.0f, 5.0f, 0.1f}};
    f.tick(0.2f);
    // The entry still had time left when the first tick killed the foe; this longer step shows
    // that it does not strike again.
    f.tick(1.0f);
    EXPECT_EQ(f.sink.deaths.size(), 2u);
    EXPECT_EQ(f.run.kills, 2u);
}

TEST(ArenaHits, KillingABossRaisesItsSlainBannerForThreeSeconds) {
    Field f;
    const auto i = f.add({0, 0, 0}, kLord, true);
    f.land({blow(i, 500.0f)});
    ASSERT_TRUE(f.run.banner);
    EXPECT_EQ(f.run.banner->text, "Lord Kazzak is slain!");
    EXPECT_EQ(f.run.banner->seconds, 3.0f);
}

TEST(ArenaHits, DueHitsFollowThisFramesMessagesAndTheRestStayInOrder) {
    hits::PendingHits pending;
    // The second value passed to gather is the run's clock. Entries due at 2.0 and 1.0 both go
    // out, the one exactly on time included, in the order they were queued and not by due time.
    pending.list = {{2.0f, blow(1, 1)}, {5.0f, blow(2, 1)}, {1.0f, blow(3, 1)}, {6.0f, blow(4, 1)}};
    const auto got = hits::gather({blow(9, 1)}, pending, 2.0f);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].target, ent(9));
    EXPECT_EQ(got[1].target, ent(1));
    EXPECT_EQ(got[2].target, ent(3));
    ASSERT_EQ(pending.list.size(), 2u);
    EXPECT_EQ(pending.list[0].second.target, ent(2));
    EXPECT_EQ(pending.list[1].second.target, ent(4));
}

// Numbers the bodies from 0 in the order given, so a test can name the expected one by its
// position in the list.
std::vector<hits::Near> snapshot(std::initializer_list<glm::vec3> at, float radius = 1.0f) {
    std::vector<hits::Near> s;
    std::uint32_t i = 0;
    for (glm::vec3 p : at) s.push_back({ent(i++), p, radius});
    return s;
}

TEST(ArenaHits, ALastingAreaStrikesEverySecondFromItsFirstStrikeUntilItsLifeEnds) {
    hits::GroundArea a;
    a.damage = 4.0f;
    a.radius = 3.0f;
    a.life = 6.0f;
    a.period = 1.0f;
    a.tick = 0.4f;
    a.aura = 77;
    a.dot = 2.0f;
    a.dot_time = 3.0f;
    a.control = Control::Slow;
    a.control_value = 0.5f;
    a.control_time = 1.0f;
    // Inside by half the body radius (3 + 0.5 >= 3.4), and outside.
    const auto snap = snapshot({{3.4f, 0, 0}, {3.6f, 0, 0}});
    sk::Rng rng;
    std::vector<float> strikes;
    std::vector<Hit> out;
    bool expired = false;
    int frames = 0;
    for (; frames < 100 && !expired; ++frames) {
        // Comparing the size before and after the step reveals the frames in which the area
        // struck.
        const std::size_t before = out.size();
        expired = hits::step_area(a, {0, 0, 0}, 0.1f, snap, 0.0f, rng, [](engine::Entity, std::uint32_t) {}, out);
        if (out.size() > before) strikes.push_back(0.1f * static_cast<float>(frames + 1));
    }
    // Adding 0.1 sixty times is not exactly 6 in a float, so the end may fall one frame to either
    // side.
    EXPECT_NEAR(frames, 60, 1);
    // The first strike comes from tick and the rest follow a period apart. A seventh would be due
    // at 6.4, after the life of 6 has ended.
    const float expect[] = {0.4f, 1.4f, 2.4f, 3.4f, 4.4f, 5.4f};
    ASSERT_EQ(strikes.size(), std::size(expect));
    for (std::size_t k = 0; k < strikes.size(); ++k) EXPECT_NEAR(strikes[k], expect[k], 0.101f);
    for (const Hit& h : out) {
        EXPECT_EQ(h.target, ent(0));
        EXPECT_EQ(h.damage, 4.0f);
        EXPECT_EQ(h.aura, 77u);
        // The mark gets a fixed time of its own, independent of dot_time and control_time, which
        // belong to other effects of the same hit.
        EXPECT_EQ(h.aura_time, hits::kAreaMarkTime);
        EXPECT_EQ(h.colour, hits::kYellow);
        EXPECT_EQ(h.control, Control::Slow);
        EXPECT_EQ(h.dot, 2.0f);
        EXPECT_FALSE(h.crit);
    }
}

TEST(ArenaHits, ATrapStrikesOnceAtOnceAndShowsAtMostTwelveImpacts) {
    hits::GroundArea a;
    a.damage = 10.0f;
    a.radius = 5.0f;
    a.life = 1.5f;
    // With an endless period the timer never comes due again after the first strike; the remaining
    // life only keeps the trap standing.
    a.period = std::numeric_limits<float>::infinity();
    a.tick = 0.0f;
    a.visual = 55;
    std::vector<hits::Near> snap;
    for (std::uint32_t i = 0; i < 14; ++i) snap.push_back({ent(i), {0, 0, 0}, 1.0f});
    sk::Rng rng;
    std::vector<Hit> out;
    int impacts = 0;
    auto impact = [&](engine::Entity, std::uint32_t spell) {
        EXPECT_EQ(spell, 55u);
        ++impacts;
    };
    // Every strike a critical one: doubled damage, shown as critical.
    EXPECT_FALSE(hits::step_area(a, {0, 0, 0}, 0.25f, snap, 1.0f, rng, impact, out));
    EXPECT_EQ(out.size(), 14u);
    // The limit applies to the visuals alone: all 14 foes are hit, but the callback runs 12 times.
    EXPECT_EQ(impacts, 12);
    EXPECT_EQ(out[0].damage, 20.0f);
    EXPECT_TRUE(out[0].crit);
    // Together with the first step these make 1.25 s of the 1.5 s life, so the trap still stands
    // and adds no hits. The sixth step reaches 1.5 and reports the end.
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(hits::step_area(a, {0, 0, 0}, 0.25f, snap, 1.0f, rng, impact, out));
    EXPECT_EQ(out.size(), 14u);
    EXPECT_TRUE(hits::step_area(a, {0, 0, 0}, 0.25f, snap, 1.0f, rng, impact, out));
}

TEST(ArenaHits, ASummonStrikesTheNearestInRangeAndWaitsASecondWhenNoneIs) {
    hits::Totem t;
    t.damage = 6.0f;
    t.range = 10.0f;
    t.life = 10.0f;
    t.timer = 0.3f;
    sk::Rng rng;
    auto far = snapshot({{12, 0, 0}});
    // The attack is due, but the only foe is 12 yards away with a range of 10. The timer is then
    // set to one second, so the summon does not search again in every frame.
    EXPECT_FALSE(hits::step_totem(t, {0, 0, 0}, 0.3f, far, 0.0f, 0.0f, rng).cast);
    EXPECT_FLOAT_EQ(t.timer, 1.0f);
    EXPECT_FALSE(hits::step_totem(t, {0, 0, 0}, 0.5f, far, 0.0f, 0.0f, rng).cast);  // still waiting

    // Nearest; of equal distances the first.
    auto near = snapshot({{9, 0, 0}, {0, 0, 4}, {-4, 0, 0}});
    // The rest of the second runs out here. Two foes are equally near at 4 yards and the first in
    // the list is taken; at a missile speed of 8 the blow needs 4 / 8 = 0.5 s.
    auto s = hits::step_totem(t, {0, 0, 0}, 0.5f, near, 0.0f, 8.0f, rng);
    ASSERT_TRUE(s.cast);
    ASSERT_TRUE(s.target);
    EXPECT_EQ(*s.target, ent(1));
    EXPECT_FLOAT_EQ(s.travel, 0.5f);
    ASSERT_EQ(s.hits.size(), 1u);
    EXPECT_EQ(s.hits[0].damage, 6.0f);
    EXPECT_EQ(s.hits[0].colour, hits::kYellow);
    EXPECT_EQ(s.hits[0].control, Control::None);

    // Without a missile speed the blow lands at once.
    t.timer = 0.0f;
    // A speed of zero means an instant blow, so it must not be used as a divisor.
    EXPECT_EQ(hits::step_totem(t, {0, 0, 0}, 0.1f, near, 0.0f, 0.0f, rng).travel, 0.0f);

    // A summon whose life ends does not attack.
    t.life = 0.1f;
    t.timer = 0.0f;
    // Timer and life run out in the same step, and the end of life wins: nothing is cast although
    // an attack was due.
    const auto last = hits::step_totem(t, {0, 0, 0}, 0.1f, near, 0.0f, 0.0f, rng);
    EXPECT_TRUE(last.expired);
    EXPECT_FALSE(last.cast);
    EXPECT_TRUE(last.hits.empty());
}

TEST(ArenaHits, APulsingSummonStrikesEveryFoeAroundItEveryTwoSeconds) {
    hits::Totem t;
    t.damage = 3.0f;
    t.radius = 4.0f;
    t.life = 10.0f;
    t.timer = 0.1f;
    t.pulse = true;
    sk::Rng rng;
    // With a radius of 4 and half a body radius of 0.5 the reach is 4.5, so 4.4 is inside and 4.6
    // is not.
    auto snap = snapshot({{4.4f, 0, 0}, {0, 0, 4.6f}, {-1, 0, 0}});
    auto s = hits::step_totem(t, {0, 0, 0}, 0.1f, snap, 0.0f, 8.0f, rng);
    EXPECT_TRUE(s.cast);
    // A pulse names no single target; it is a cast all the same, and the next follows after the
    // fixed two seconds.
    EXPECT_FALSE(s.target);
    ASSERT_EQ(s.hits.size(), 2u);
    EXPECT_EQ(s.hits[0].target, ent(0));
    EXPECT_EQ(s.hits[1].target, ent(2));
    EXPECT_FLOAT_EQ(t.timer, 2.0f);
}

// apply_hits on a headless app: a splitter killed by a hit in flight drops its loot once, lies
// dying with its health field at 0, and leaves two lesser foes beside the spot where it fell.
struct App {
    engine::App app;
    engine::World& w() { return app.world(); }

    App() {
        engine::World& w = app.world();
        // Put in by hand, with no time plug-in, so the clock moves only when frame() advances it.
        w.insert_resource(engine::VirtualTime{});
        w.insert_resource(sk::Run{});
        w.insert_resource(hits::PendingHits{});
        w.insert_resource(quarnel_app::creature_anim::PlaySeq{});
        app.add_message<Hit>();
        app.add_message<sk::Loot>();
        app.add_message<quarnel_app::net::FieldChanged>();
        app.add_message<quarnel_app::combat_text::CombatTextSpawn>();
        app.add_message<quarnel_app::creature_anim::CastEvent>();
        app.add_message<quarnel_app::creature_anim::SpellGoTargets>();
        app.add_message<quarnel_app::creature_anim::SwingMessage>();
        // A fixed state makes the random rolls the same in each run of the test.
        w.insert_resource(sk::Rng{.state = 99});
    }
    void frame(float dt) {
        // The clock is advanced before the update, so the systems see this frame's step and not
        // the previous one.
        w().res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    }
    template <class M>
    std::size_t count() {
        // Counts the messages still buffered, which can include those of the frame before, not
        // only the latest ones.
        return w().res<engine::Messages<M>>()->len();
    }
};

TEST(ArenaHitsApp, AKilledSplitterDropsLootOnceAndSplitsBesideWhereItFell) {
    // Declared before the app, because the spawned foe points to it for as long as the app lives.
    const sk::data::EnemyDef splitter{.name = "Ooze", .experience = 4, .traits = {.behaviour = 9}};
    App a;
    a.app.add_systems(engine::Update, engine::system<&sk::abilities::apply_hits>("apply_hits"));
    Foe foe;
    foe.def = &splitter;
    foe.health = foe.max_health = 8.0f;
    foe.experience = 4;
    const engine::Entity e = a.w().spawn(
        quarnel_app::net::Guid{sk::units::unit_guid(7)}, engine::Transform::from_xyz(5, 1, -2), foe,
        quarnel_app::net::ObjectStore{quarnel_app::net::ObjectFields::from_pairs(sk::units::unit_fields({.serial = 7}))},
        sk::Marks{});
    a.w().res_mut<sk::Run>()->clock = 3.0f;
    // One hit is due exactly at the clock and one stays in flight. blow(0, ...) gives them only a
    // placeholder target, which the next lines replace with the spawned entity.
    a.w().res_mut<hits::PendingHits>()->list = {{3.0f, blow(0, 5.0f)}, {9.0f, blow(0, 5.0f)}};
    a.w().res_mut<hits::PendingHits>()->list[0].second.target = e;
    a.w().res_mut<hits::PendingHits>()->list[1].second.target = e;
    Hit now = blow(0, 5.0f);
    now.target = e;
    now.aura = 133;
    now.aura_time = 2.0f;
    a.w().res_mut<engine::Messages<Hit>>()->write(now);
    a.frame(0.1f);

    EXPECT_EQ(a.w().res<hits::PendingHits>()->list.size(), 1u);
    EXPECT_EQ(a.count<sk::Loot>(), 1u);
    // The message lands before the pending hit: 8 health falls to 3 and then to 0. Both blows show
    // a number, but only the second one kills.
    EXPECT_EQ(a.count<quarnel_app::combat_text::CombatTextSpawn>(), 2u);
    EXPECT_EQ(a.w().res<sk::Run>()->kills, 1u);
    EXPECT_TRUE(a.w().get<Foe>(e)->dying);
    EXPECT_TRUE(a.w().get<sk::Dying>(e));
    EXPECT_EQ(a.w().get<quarnel_app::net::ObjectStore>(e)->fields.raw(22), 0u);
    std::vector<float> xs;
    for (auto [other, t, enemy] : a.w().query<engine::Entity, const engine::Transform&, const Foe&>()) {
        if (other == e) continue;
        // The two new foes use the lesser definition, not the splitter's, so killing them does not
        // start another split.
        EXPECT_EQ(enemy.def, &sk::data::LESSER);
        EXPECT_FALSE(enemy.boss);
        xs.push_back(t.translation.x);
    }
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    // One stands 0.9 to each side of x 5, where the splitter fell.
    EXPECT_NEAR(xs[0], 4.1f, 1e-4f);
    EXPECT_NEAR(xs[1], 5.9f, 1e-4f);

    // The blow still in flight lands on a corpse: dropped, no second loot.
    a.w().res_mut<sk::Run>()->clock = 10.0f;
    a.frame(0.1f);
    EXPECT_TRUE(a.w().res<hits::PendingHits>()->list.empty());
    EXPECT_EQ(a.w().res<sk::Run>()->kills, 1u);
    EXPECT_EQ(a.count<sk::Loot>(), 1u);  // last frame's message, still buffered
}

// tick_areas on a headless app: a spent trap goes after its strike, a dashing foe is out of reach,
// and a summon whose time is up loses its striker and starts fading instead of attacking.
TEST(ArenaHitsApp, SpentAreasGoAndSpentSummonsFadeOut) {
    App a;
    a.app.add_systems(engine::Update, engine::system<&sk::abilities::tick_areas>("tick_areas"));
    Foe standing;
    standing.def = &kChaser;
    standing.radius = 1.0f;
    Foe dashing = standing;
    dashing.dashing = true;
    const engine::Entity target = a.w().spawn(engine::Transform::from_xyz(1, 0, 0), standing);
    a.w().spawn(engine::Transform::from_xyz(0, 0, 1), dashing);
    hits::GroundArea trap;
    trap.damage = 9.0f;
    trap.radius = 3.0f;
    // Shorter than the frame of 0.1 s, so the trap strikes and ends in the same step. A summon
    // with the same life must not attack, which is the difference this test sets side by side.
    trap.life = 0.05f;
    trap.period = std::numeric_limits<float>::infinity();
    const engine::Entity area = a.w().spawn(engine::Transform::from_xyz(0, 0, 0), trap);
    hits::Totem spent;
    spent.damage = 5.0f;
    spent.range = 10.0f;
    spent.life = 0.05f;
    const engine::Entity summon = a.w().spawn(engine::Transform::from_xyz(0, 0, 0), spent);
    // A copy with time left, so its blow and its cast show that the spent one stayed idle because
    // of its life and not because of its position or range.
    hits::Totem ready = spent;
    ready.life = 5.0f;
    a.w().spawn(engine::Transform::from_xyz(0, 0, 0), ready);
    a.frame(0.1f);

    EXPECT_FALSE(a.w().alive(area));
    EXPECT_TRUE(a.w().alive(summon));
    // Removing the component stops it from being stepped again while the entity stays to be faded
    // out. The trap, in contrast, is gone at once.
    EXPECT_FALSE(a.w().get<hits::Totem>(summon));
    ASSERT_TRUE(a.w().get<quarnel_world::model_mat::DespawnFade>(summon));
    EXPECT_EQ(a.w().get<quarnel_world::model_mat::DespawnFade>(summon)->started, -1.0f);
    // The trap's strike and the ready summon's blow, both on the standing foe and at once (no
    // spell table: no missile speed).
    const auto& sent = *a.w().res<engine::Messages<Hit>>();
    ASSERT_EQ(sent.len(), 2u);
    std::vector<float> damage;
    // Reads the last two messages by their ids, oldest first. Neither targets the dashing foe,
    // although it stands one yard from both, and the area's strike is written before the summon's.
    for (uint64_t id = sent.end_id() - 2; id < sent.end_id(); ++id) {
        EXPECT_EQ(sent.at_id(id)->target, target);
        damage.push_back(sent.at_id(id)->damage);
    }
    EXPECT_EQ(damage, (std::vector<float>{9.0f, 5.0f}));
    EXPECT_TRUE(a.w().res<hits::PendingHits>()->list.empty());
    // Only the summon that attacked sends a cast; the trap's strike and the spent summon send
    // none.
    EXPECT_EQ(a.count<quarnel_app::creature_anim::CastEvent>(), 1u);
}

}  // namespace
}  // namespace skarrow_hits_test
