// Automatic casting: the values of one cast by rank and statistics, the timers, the targeting rules
// and what each kind of ability leaves behind (hits now or in flight, areas, summons, hero effects).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/arena/skarrow/abilities.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace arena_skarrow_abilities_test_file {

namespace {

using namespace quarnel_app::skarrow;
using namespace quarnel_app::skarrow::abilities;
using ArenaRun = quarnel_app::skarrow::Run;
namespace anim = quarnel_app::creature_anim;

// An `Fx` over local storage.
struct FxRig {
    // The storage has to be declared before fx: members are built in declaration order and fx
    // keeps pointers into them. For the same reason a copied rig would still write to the first
    // one's queues.
    anim::PlaySeq seq;
    engine::ResourceTicks ticks;
    engine::Messages<anim::CastEvent> casts;
    engine::Messages<anim::SpellGoTargets> go;
    engine::Messages<anim::SwingMessage> swings;
    engine::Messages<quarnel_app::combat_text::CombatTextSpawn> numbers;
    Fx fx{engine::ResMut<anim::PlaySeq>(&seq, &ticks, 0, 1), engine::MessageWriter(&casts), engine::MessageWriter(&go),
          engine::MessageWriter(&swings), engine::MessageWriter(&numbers)};
};

// A row that no class synergy touches.
data::AbilityDef row(data::AbilityKind kind, float damage = 10.0f, float range = 20.0f, float radius = 5.0f,
                     std::uint32_t count = 1, float duration = 4.0f) {
    data::AbilityDef d;
    // The neutral id and spell matter to the value tests, which first assert that the synergy
    // damage factor is 1 and the added duration 0.
    d.id = "probe";
    d.spell = 700;
    d.kind = kind;
    d.damage = damage;
    d.dot = 3.0f;
    d.cooldown = 2.0f;
    d.range = range;
    d.radius = radius;
    d.count = count;
    d.duration = duration;
    return d;
}

// A foe at (x, 0, z) whose distance from a hero at the origin is filled in.
Foe foe(std::uint32_t id, float x, float z, float health = 50.0f, float radius = 0.0f) {
    // The stored distance is measured on the ground plane from the origin, so it only fits a
    // caster standing there, as the one in Fight does.
    return Foe{engine::Entity{id, 0}, {x, 0.0f, z}, health, std::hypot(x, z), radius};
}

HeroStats plain_stats() {
    // No critical chance keeps damage exact unless a test raises it, and a maximum health of 100
    // lets health values be read as percentages.
    HeroStats s;
    s.crit = 0.0f;
    s.max_health = 100.0f;
    return s;
}

// One hero at the origin with all the state a cast touches. fire() skips the timers of cast_all,
// and out gathers results over several calls, so a test that fires twice must either clear it or
// index past the earlier entries.
struct Fight {
    FxRig rig;
    ArenaRun run;
    Rng rng;
    std::vector<Foe> foes;
    Outcome out;
    HeroStats stats = plain_stats();

    bool fire(const data::AbilityDef& d, std::uint8_t rank = 1, float speed = 0.0f) {
        // The targeting functions expect the foes nearest first, and tests list them in any order,
        // so the snapshot is sorted before each cast.
        sort_snapshot(foes);
        const Owned owned{&d, 0.0f, rank};
        const Caster at{engine::Entity{1, 0}, {0, 0, 0}, stats, foes};
        return abilities::fire(owned, cast_of(owned, stats, run, speed), at, run, rng, rig.fx, out);
    }
};

std::vector<std::uint32_t> ids(const std::vector<Foe>& v) {
    std::vector<std::uint32_t> r;
    for (const Foe& f : v) r.push_back(f.entity.index);
    return r;
}

std::vector<std::uint32_t> blow_ids(const Outcome& o) {
    std::vector<std::uint32_t> r;
    for (const Blow& b : o.blows) r.push_back(b.target.index);
    return r;
}

TEST(ArenaCastValues, RanksStatisticsAndTheCooldownFloors) {
    const ArenaRun run;
    const auto d = row(data::AbilityKind::Bolt);
    // The numbers below hold only for a row without synergy, so this is checked first and stops
    // the test if it fails.
    ASSERT_EQ(run.synergy_damage(d), 1.0f);
    ASSERT_EQ(run.synergy_duration(d), 0.0f);
    const HeroStats s = plain_stats();

    const Cast one = cast_of({&d, 0.0f, 1}, s, run, 30.0f);
    EXPECT_FLOAT_EQ(one.damage, 10.0f);
    EXPECT_FLOAT_EQ(one.dot, 3.0f);
    EXPECT_FLOAT_EQ(one.radius, 5.0f);
    EXPECT_FLOAT_EQ(one.duration, 4.0f);
    EXPECT_FLOAT_EQ(one.cooldown, 2.0f);
    EXPECT_EQ(one.count, 1u);
    EXPECT_EQ(one.speed, 30.0f);

    // Six ranks above the first: the damage grows to 2.8 times the base, the count from 1 to 4,
    // and the cooldown shrinks by 0.93 six times, from 2 to about 1.29 seconds.
    const Cast seven = cast_of({&d, 0.0f, 7}, s, run, 0.0f);
    EXPECT_EQ(seven.count, 4u);
    EXPECT_FLOAT_EQ(seven.damage, 28.0f);
    EXPECT_FLOAT_EQ(seven.radius, 5.0f * 1.48f);
    EXPECT_FLOAT_EQ(seven.duration, 4.0f * 1.6f);
    EXPECT_FLOAT_EQ(seven.cooldown, 2.0f * std::pow(0.93f, 6.0f));

    struct Case {
        float cooldown;
        std::uint8_t rank;
        float recharge;
        float want;
    };
    // Recharge shortens the cooldown down to two floors. At 0.9 the 2 seconds would become 0.2 but
    // stop at 0.7, 35 percent of the base. At rank 7 with 0.5, half a second would become about
    // 0.16 but stops at 0.2. The last case meets neither floor and is simply halved.
    for (const Case c : {Case{2.0f, 1, 0.9f, 0.7f}, Case{0.5f, 7, 0.5f, 0.2f}, Case{2.0f, 1, 0.5f, 1.0f}}) {
        auto e = d;
        e.cooldown = c.cooldown;
        HeroStats t = s;
        t.recharge = c.recharge;
        EXPECT_FLOAT_EQ(cast_of({&e, 0.0f, c.rank}, t, run, 0.0f).cooldown, c.want) << c.cooldown << " " << c.recharge;
    }

    HeroStats strong = s;
    // The damage statistic scales the damage over time as well as the direct hit, while area
    // scales only the radius here.
    strong.damage = 2.0f;
    strong.area = 1.5f;
    const Cast scaled = cast_of({&d, 0.0f, 1}, strong, run, 0.0f);
    EXPECT_FLOAT_EQ(scaled.damage, 20.0f);
    EXPECT_FLOAT_EQ(scaled.dot, 6.0f);
    EXPECT_FLOAT_EQ(scaled.radius, 7.5f);
}

TEST(ArenaCastTimers, ReadyAbilitiesFireOrRetryAndTheGatesStopTheCount) {
    FxRig rig;
    ArenaRun run;
    Rng rng;
    const auto bolt = row(data::AbilityKind::Bolt);
    const auto shield = row(data::AbilityKind::Shield);
    // The first two become ready after 0.1 seconds and the third does not; the shield row is used
    // twice to compare a firing and a waiting timer.
    run.abilities = {{&bolt, 0.05f, 1}, {&shield, 0.05f, 1}, {&shield, 1.0f, 1}};
    Outcome out;
    const HeroStats s = plain_stats();
    const Caster at{engine::Entity{1, 0}, {0, 0, 0}, s, {}};
    auto speed = [](std::uint32_t) { return 0.0f; };

    // NaN is listed because it compares false with everything, so a guard written as "dt <= 0"
    // would let it through and spoil every timer.
    for (const float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        cast_all(dt, at, run, rng, rig.fx, out, speed);
        EXPECT_EQ(run.abilities[0].timer, 0.05f);
    }
    // While fallen holds a value even a valid step leaves the timers alone; it is reset below so
    // that the last part can run.
    run.fallen = 0.5f;
    cast_all(0.1f, at, run, rng, rig.fx, out, speed);
    EXPECT_EQ(run.abilities[0].timer, 0.05f);
    run.fallen.reset();

    // No foes: the bolt retries after 0.2 s, the shield still fires on its cooldown; the timer is
    // set, not added to, and the unready one only counts down.
    cast_all(0.1f, at, run, rng, rig.fx, out, speed);
    // Counting down gives 0.05 - 0.1 = -0.05. Adding the retry delay to that would give 0.15, so
    // 0.2 shows that the overshoot is dropped.
    EXPECT_FLOAT_EQ(run.abilities[0].timer, 0.2f);
    EXPECT_FLOAT_EQ(run.abilities[1].timer, 2.0f);
    EXPECT_FLOAT_EQ(run.abilities[2].timer, 0.9f);
    // A shield row's damage is the amount absorbed and its duration the time it lasts.
    EXPECT_FLOAT_EQ(run.shield, 10.0f);
    EXPECT_FLOAT_EQ(run.shield_time, 4.0f);
    EXPECT_TRUE(out.blows.empty());
    // The one event belongs to the shield: a bolt that finds no target shows nothing.
    EXPECT_EQ(rig.casts.len(), 1u);
}

TEST(ArenaTargeting, NearestToughestAroundDensestAndChain) {
    std::vector<Foe> s{foe(1, 3, 0, 50, 1), foe(2, 0, 6, 90, 0), foe(3, 7, 0, 90, 2), foe(4, 0, -12, 200, 0)};
    sort_snapshot(s);
    EXPECT_EQ(ids(s), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    // The body radius widens the reach: foe 3 at 7 yards with radius 2 is within 5.
    EXPECT_EQ(ids(nearest(s, 5.0f, 9)), (std::vector<std::uint32_t>{1, 3}));
    // Order and limit go by the distance to the centre: foe 3's body reaches to 5 yards, nearer
    // than foe 2 at 6, yet foe 2 is taken.
    EXPECT_EQ(ids(nearest(s, 100.0f, 2)), (std::vector<std::uint32_t>{1, 2}));
    // Equal health keeps the nearer first.
    EXPECT_EQ(ids(toughest(s, 10.0f, 3)), (std::vector<std::uint32_t>{2, 3, 1}));
    // Foe 4 has the most health but stands 12 yards off, so it was missing from the list with
    // reach 10 and leads at 100.
    EXPECT_EQ(ids(toughest(s, 100.0f, 1)), (std::vector<std::uint32_t>{4}));
    // Half the body radius counts around a centre.
    EXPECT_EQ(ids(around(s, {0, 0, 0}, 6.0f)), (std::vector<std::uint32_t>{1, 2, 3}));
    // Foe 2 at 6 yards and foe 3 at 7 less half its radius of 2 both sit exactly on the limit of
    // 6, which counts as inside; 5.9 loses both.
    EXPECT_EQ(ids(around(s, {0, 0, 0}, 5.9f)), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(nearest({}, 10.0f, 3).empty());
    EXPECT_FALSE(densest({}, 10.0f, 3.0f));

    // Two equally dense pairs: the pair around the later candidate wins.
    std::vector<Foe> pairs{foe(1, 5, 0), foe(2, 6, 0), foe(3, 0, 10), foe(4, 0, 11)};
    sort_snapshot(pairs);
    EXPECT_EQ(densest(pairs, 20.0f, 2.0f), glm::vec3(0, 0, 11));
    // A reach of 8 shuts out the pair at 10 and 11 yards as centres, and the tie between the
    // remaining two again goes to the later one.
    EXPECT_EQ(densest(pairs, 8.0f, 2.0f), glm::vec3(6, 0, 0));
    std::vector<Foe> three{foe(1, 5, 0), foe(2, 6, 0), foe(3, 7, 0), foe(4, 0, 10), foe(5, 0, 11)};
    sort_snapshot(three);
    // Foe 2 has both neighbours within 1.5 yards and so counts three. That beats the later pair,
    // so position in the list only settles ties.
    EXPECT_EQ(densest(three, 20.0f, 1.5f), glm::vec3(6, 0, 0));

    // A chain of three jumps over two foes hits both and stops; jumps skip linked foes and take
    // the strictly nearest to the last link.
    std::vector<Foe> two{foe(1, 4, 0), foe(2, 8, 0)};
    // The last argument is the number of jumps, not of links: three jumps could reach four foes.
    // The reach of 10 applies to the first foe only, the 5 to each jump.
    EXPECT_EQ(ids(chain(two, 10.0f, 5.0f, 3)), (std::vector<std::uint32_t>{1, 2}));
    std::vector<Foe> far{foe(1, 4, 0), foe(2, 20, 0)};
    EXPECT_EQ(ids(chain(far, 10.0f, 5.0f, 3)), (std::vector<std::uint32_t>{1}));
    std::vector<Foe> row3{foe(1, 2, 0), foe(2, 5, 0), foe(3, 5, 3), foe(4, 8, 0)};
    sort_snapshot(row3);
    // From foe 2, foes 3 and 4 are both 3 yards off: the earlier stays.
    EXPECT_EQ(ids(chain(row3, 10.0f, 3.5f, 2)), (std::vector<std::uint32_t>{1, 2, 3}));
    // With no foe within the first reach of 3 there is no chain at all, although a jump could span
    // the distance to foe 1.
    EXPECT_TRUE(chain(far, 3.0f, 5.0f, 3).empty());
}

TEST(ArenaCasts, BoltsLandNowOrTravelAndTheToughestRowsPickByHealth) {
    Fight f;
    f.foes = {foe(1, 10, 0, 40), foe(2, 0, 5, 40), foe(3, 0, 30, 400)};
    auto d = row(data::AbilityKind::Bolt, 10.0f, 20.0f, 2.0f, 2);
    ASSERT_TRUE(f.fire(d, 1, 0.0f));
    // Foe 3 is beyond the range of 20 and the other two come nearest first, not in the order they
    // were listed.
    ASSERT_EQ(blow_ids(f.out), (std::vector<std::uint32_t>{2, 1}));
    for (const Blow& b : f.out.blows) {
        EXPECT_EQ(b.delay, 0.0f);
        EXPECT_EQ(b.splash, 2.0f);
        EXPECT_EQ(b.colour, 0xFFFFDE00u);
        EXPECT_FLOAT_EQ(b.damage, 10.0f);
        EXPECT_FALSE(b.crit);
    }
    EXPECT_EQ(f.rig.casts.len(), 1u);

    // With a missile each blow takes its own travel time.
    f.out = {};
    ASSERT_TRUE(f.fire(d, 1, 20.0f));
    // Distance over speed: 5 yards at 20 yards a second take 0.25 seconds, 10 yards take 0.5.
    EXPECT_FLOAT_EQ(f.out.blows[0].delay, 0.25f);
    EXPECT_FLOAT_EQ(f.out.blows[1].delay, 0.5f);

    // Equal health in reach of "aimed_shot": the nearer first.
    f.out = {};
    const auto& aimed = data::ability("aimed_shot");
    f.foes = {foe(1, 10, 0, 40), foe(2, 0, 5, 40), foe(3, 0, 7, 20)};
    ASSERT_TRUE(f.fire(aimed));
    EXPECT_EQ(f.out.blows.front().target.index, 2u);

    // Out of reach: nothing fires.
    f.out = {};
    // Both a false result and an empty outcome matter: cast_all relies on the result to choose
    // between the cooldown and the short retry.
    d.range = 1.0f;
    EXPECT_FALSE(f.fire(d));
    EXPECT_TRUE(f.out.blows.empty());
}

TEST(ArenaCasts, CriticalBlowsDoubleAndMeleeSwingsWhite) {
    Fight f;
    f.stats.crit = 1.0f;
    // The first foe is struck at 2.4 yards although the row's range is 2, so melee reaches
    // somewhat further than its row says. The second, at 9, stays out.
    f.foes = {foe(1, 2.4f, 0), foe(2, 0, 9)};
    const auto d = row(data::AbilityKind::Melee, 10.0f, 2.0f, 0.0f, 3);
    const std::uint64_t before = f.rng.state;
    ASSERT_TRUE(f.fire(d));
    // The critical roll draws from the run's generator even when the chance is certain, so the
    // state has to move.
    EXPECT_NE(f.rng.state, before);
    // A count of 3 with one foe in reach gives one blow; the spare ones are not put on the same
    // target.
    ASSERT_EQ(blow_ids(f.out), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(f.out.blows[0].crit);
    EXPECT_FLOAT_EQ(f.out.blows[0].damage, 20.0f);
    EXPECT_EQ(f.out.blows[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(f.out.blows[0].splash, 0.0f);
    ASSERT_EQ(f.rig.swings.len(), 1u);
    EXPECT_EQ(f.rig.casts.len(), 1u);  // the impact
}

TEST(ArenaCasts, ControlValuesOfEachHit) {
    struct Case {
        data::Control control;
        float value, time, aura_time;
    };
    // Row control value 2, control time 3; no synergy so the bonus is 0; cast duration 4.
    for (const Case c : {Case{data::Control::Slow, 2, 3, 3}, Case{data::Control::Stun, 2, 3, 2},
                         Case{data::Control::Weaken, 2, 3, 3}, Case{data::Control::Leech, 2, 3, 4}}) {
        // Value 2, control time 3 and duration 4 differ on purpose of telling them apart: the aura
        // time shows its source. Slow and Weaken take the control time, Stun the control value,
        // Leech the cast duration.
        Fight f;
        f.foes = {foe(1, 3, 0)};
        auto d = row(data::AbilityKind::Strike);
        d.control = c.control;
        d.control_value = 2.0f;
        d.control_time = 3.0f;
        d.aura = 55;
        ASSERT_TRUE(f.fire(d));
        const Blow& b = f.out.blows.at(0);
        EXPECT_EQ(b.control, c.control);
        EXPECT_EQ(b.control_value, c.value);
        EXPECT_EQ(b.control_time, c.time);
        EXPECT_EQ(b.aura_time, c.aura_time);
        EXPECT_EQ(b.aura, 55u);
        EXPECT_EQ(b.dot, 3.0f);
        EXPECT_EQ(b.dot_time, 4.0f);
    }
    Fight f;
    f.foes = {foe(1, 3, 0)};
    const auto instant = row(data::AbilityKind::Strike, 10, 20, 5, 1, 0.0f);
    ASSERT_TRUE(f.fire(instant));
    // With a duration of 0 and no control set, the aura still gets 3 seconds instead of none.
    EXPECT_EQ(f.out.blows.at(0).aura_time, 3.0f);
}

TEST(ArenaCasts, ConeKeepsTheNearAndTheNarrowAndChainsFallOff) {
    Fight f;
    const float off40 = 40.0f * 3.14159265f / 180.0f;
    // The foes are listed by distance, 1, 1.5, 6, 7 and 8 yards, all within the cone's radius of
    // 9, so only their direction or closeness can rule them out. The row's range is 0 and plays no
    // part.
    f.foes = {foe(1, 0, -1), foe(2, -1.5f, 0), foe(3, 6, 0), foe(4, 7 * std::cos(off40), 7 * std::sin(off40)),
              foe(5, 8 * std::cos(0.5f), 8 * std::sin(0.5f))};
    ASSERT_TRUE(f.fire(row(data::AbilityKind::Cone, 10.0f, 0.0f, 9.0f)));
    // Foe 1 (nearest) sets the axis toward -z; foe 2 is 1.5 yards off, behind; foes 3..5 are off axis.
    EXPECT_EQ(blow_ids(f.out), (std::vector<std::uint32_t>{1, 2}));

    Fight g;
    g.foes = {foe(1, 6, 0), foe(2, 7 * std::cos(off40), 7 * std::sin(off40)), foe(3, 8 * std::cos(0.5f), 8 * std::sin(0.5f))};
    ASSERT_TRUE(g.fire(row(data::AbilityKind::Cone, 10.0f, 0.0f, 9.0f)));
    // The nearest foe now sets the axis along +x. Foe 3 is 0.5 radians off it, about 28.6 degrees,
    // and is hit; foe 2 at 40 degrees is not.
    EXPECT_EQ(blow_ids(g.out), (std::vector<std::uint32_t>{1, 3}));

    Fight c;
    c.foes = {foe(1, 4, 0), foe(2, 8, 0)};
    ASSERT_TRUE(c.fire(row(data::AbilityKind::Chain, 10.0f, 10.0f, 5.0f, 3), 1, 50.0f));
    ASSERT_EQ(blow_ids(c.out), (std::vector<std::uint32_t>{1, 2}));
    // The missile speed of 50 does not count for a chain: the first link lands at once, where a
    // bolt over 4 yards would take 0.08 seconds. The second link follows by a fixed step of 0.08,
    // with 85 percent of the damage.
    EXPECT_EQ(c.out.blows[0].delay, 0.0f);
    EXPECT_FLOAT_EQ(c.out.blows[1].delay, 0.08f);
    EXPECT_FLOAT_EQ(c.out.blows[1].damage, 8.5f);
    // A chain's radius is its jump distance and must not turn into splash damage.
    EXPECT_EQ(c.out.blows[1].splash, 0.0f);
}

TEST(ArenaCasts, DotsPickEachFoeOnceWithoutDamageOrCriticals) {
    Fight f;
    f.stats.crit = 1.0f;
    f.foes = {foe(1, 3, 0)};
    ASSERT_TRUE(f.fire(row(data::AbilityKind::Dot, 10.0f, 20.0f, 0.0f, 2)));
    ASSERT_EQ(blow_ids(f.out), (std::vector<std::uint32_t>{1}));
    // The direct damage of 10 in the row is ignored and the certain critical has no effect; only
    // the damage over time is carried.
    EXPECT_EQ(f.out.blows[0].damage, 0.0f);
    EXPECT_FALSE(f.out.blows[0].crit);
    EXPECT_EQ(f.out.blows[0].dot, 3.0f);

    // Five in reach, count 1: the candidates are the first three; one draw picks among them.
    Fight g;
    g.foes = {foe(1, 1, 0), foe(2, 2, 0), foe(3, 3, 0), foe(4, 4, 0), foe(5, 5, 0)};
    g.rng.state = 12345;
    // A copy of the generator foretells the draw without using it up. index(3) gives 0 to 2, and
    // the foes are numbered from 1 by distance, hence the + 1.
    Rng copy = g.rng;
    const std::size_t want = copy.index(3);
    ASSERT_TRUE(g.fire(row(data::AbilityKind::Dot)));
    EXPECT_EQ(blow_ids(g.out), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(want + 1)}));
    // Equal states prove that one draw was made and no more, so a critical roll for these blows
    // would show up here.
    EXPECT_EQ(g.rng.state, copy.state);
}

TEST(ArenaCasts, TriggersOfUnderfootImmunityReflectAndHeal) {
    const auto& consecration = data::ability("consecration");
    ASSERT_EQ(consecration.radius, 7.0f);
    // The area is 7 yards wide in radius, yet a foe 11 yards away already sets it off; at 11.5 it
    // does not.
    for (const auto& [at, fires] : {std::pair{11.5f, false}, std::pair{11.0f, true}}) {
        Fight f;
        f.foes = {foe(1, at, 0)};
        EXPECT_EQ(f.fire(consecration), fires) << at;
        EXPECT_EQ(f.out.areas.size(), fires ? 1u : 0u);
    }
    // Both distances count as inside, and both are well below the row's range of 20, which
    // therefore does not decide here.
    for (const auto& [kind, reach] : {std::pair{data::AbilityKind::Immunity, 5.0f}, std::pair{data::AbilityKind::Reflect, 8.0f}}) {
        Fight f;
        f.foes = {foe(1, reach + 0.1f, 0)};
        EXPECT_FALSE(f.fire(row(kind)));
        f.foes = {foe(1, reach, 0)};
        EXPECT_TRUE(f.fire(row(kind)));
    }
    Fight r;
    r.foes = {foe(1, 1, 0)};
    ASSERT_TRUE(r.fire(row(data::AbilityKind::Reflect)));
    // A reflect row's damage becomes the amount reflected, and its spell id is kept as the mark.
    EXPECT_EQ(r.run.reflect, 10.0f);
    EXPECT_EQ(r.run.reflect_time, 4.0f);
    EXPECT_EQ(r.run.reflect_mark, 700u);

    Fight h;
    // Healing starts strictly below 85 percent of the maximum health of 100 and needs no foe. The
    // 20 points are spread over the 4 seconds of the row, which gives a rate of 5.
    h.run.health = 85.0f;
    EXPECT_FALSE(h.fire(row(data::AbilityKind::Heal, 20.0f)));
    h.run.health = 84.9f;
    ASSERT_TRUE(h.fire(row(data::AbilityKind::Heal, 20.0f)));
    EXPECT_FLOAT_EQ(h.run.heal_rate, 5.0f);
    EXPECT_EQ(h.run.heal_time, 4.0f);
    ASSERT_EQ(h.rig.numbers.len(), 1u);
    engine::MessageCursor n;
    EXPECT_EQ(h.rig.numbers.read(n).front()->colour, 0xFF30FF30u);
}

TEST(ArenaCasts, AreasAreTrapsOrLastingAndSummonsTakeSerials) {
    Fight f;
    // Serials are raised before use, so the first one handed out is 41.
    f.run.next_serial = 40;
    f.foes = {foe(1, 5, 0), foe(2, 6, 0)};
    const auto& trap = data::ability("explosive_trap");
    ASSERT_TRUE(f.fire(trap));
    ASSERT_EQ(f.out.areas.size(), 1u);
    const Area& a = f.out.areas[0];
    EXPECT_EQ(a.serial, 41u);
    EXPECT_FALSE(a.bare);
    EXPECT_EQ(a.life, 1.5f);
    // With an infinite period no further tick can fall within the life of 1.5 seconds.
    EXPECT_TRUE(std::isinf(a.period));
    EXPECT_EQ(a.tick, 0.0f);
    EXPECT_EQ(a.dot_time, 5.0f);
    EXPECT_EQ(a.visual, 0u);

    const auto& hurricane = data::ability("hurricane");
    f.foes = {foe(1, 5, 0)};
    // This cast appends to out.areas, which may move its elements, so the reference a must not be
    // used from here on.
    ASSERT_TRUE(f.fire(hurricane));
    const Area& b = f.out.areas.at(1);
    EXPECT_TRUE(b.bare);
    EXPECT_EQ(b.serial, 0u);
    // A bare area keeps serial 0 and takes none from the run, so the totem below gets 42.
    EXPECT_EQ(f.run.next_serial, 41u);
    EXPECT_EQ(b.visual, hurricane.spell);
    EXPECT_EQ(b.period, 1.0f);
    EXPECT_EQ(b.tick, 0.4f);
    EXPECT_FLOAT_EQ(b.life, hurricane.duration);
    EXPECT_EQ(b.pos, glm::vec3(5, 0, 0));

    const auto& magma = data::ability("magma_totem");
    f.foes = {foe(1, 3, 0)};
    // The copy foretells the random angle. The totem is placed on a circle of 2 yards around the
    // hero, not at the foe.
    Rng copy = f.rng;
    const float u = copy.unit() * 6.2831855f;
    ASSERT_TRUE(f.fire(magma));
    ASSERT_EQ(f.out.summons.size(), 1u);
    const Summoned& s = f.out.summons[0];
    EXPECT_EQ(s.serial, 42u);
    EXPECT_TRUE(s.pulse);
    EXPECT_EQ(s.timer, 0.3f);
    EXPECT_EQ(s.display, magma.summon_display);
    EXPECT_EQ(s.spell, magma.summon_spell);
    EXPECT_FLOAT_EQ(s.pos.x, 2.0f * std::cos(u));
    EXPECT_FLOAT_EQ(s.pos.z, 2.0f * std::sin(u));

    Fight none;
    // The magma totem and the explosive trap both hold back when there is no foe at all.
    EXPECT_FALSE(none.fire(magma));
    EXPECT_FALSE(none.fire(trap));
}

TEST(ArenaCasts, PulsesShowSixAndZapsTheirOwnVisual) {
    Fight f;
    for (std::uint32_t i = 1; i <= 8; ++i) f.foes.push_back(foe(i, static_cast<float>(i) * 0.5f, 0));
    ASSERT_TRUE(f.fire(row(data::AbilityKind::Pulse, 10.0f, 0.0f, 9.0f), 1, 50.0f));
    // All eight foes are hit, but only six cast events are shown. The missile speed has no effect
    // on the delay either.
    EXPECT_EQ(f.out.blows.size(), 8u);
    for (const Blow& b : f.out.blows) EXPECT_EQ(b.delay, 0.0f);
    EXPECT_EQ(f.rig.casts.len(), 6u);

    Fight z;
    z.foes = {foe(1, 2, 0), foe(2, 3, 0), foe(3, 30, 0)};
    ASSERT_TRUE(z.fire(row(data::AbilityKind::Zap, 10.0f, 50.0f, 5.0f, 3), 1, 50.0f));
    // The third foe is left out although the range of 50 and the count of 3 would both admit it;
    // the other two are within the radius of 5.
    EXPECT_EQ(blow_ids(z.out), (std::vector<std::uint32_t>{1, 2}));
    engine::MessageCursor c;
    for (const auto* e : z.rig.casts.read(c)) EXPECT_EQ(e->spell, 403u);
}

// The component that cast_abilities is instantiated with. Either flag keeps its foe out of the
// snapshot.
struct TestFoe {
    float health = 50.0f;
    float radius = 0.0f;
    bool dying = false;
    bool dashing = false;
};

// Owned stores a pointer to its definition, so rows used by a run in the world need to outlive it;
// these live as long as the program.
const data::AbilityDef kPair = row(data::AbilityKind::Bolt, 10.0f, 20.0f, 0.0f, 2);
const data::AbilityDef kChain = row(data::AbilityKind::Chain, 10.0f, 20.0f, 9.0f, 1);

// An app that runs the system alone over `TestFoe`s.
struct CastApp {
    engine::App app;

    CastApp() {
        // Inserted before the first update, since the system works on these resources and queues.
        engine::World& w = app.world();
        w.insert_resource(engine::VirtualTime{});
        w.init_resource<anim::PlaySeq>();
        app.add_message<anim::CastEvent>();
        app.add_message<anim::SpellGoTargets>();
        app.add_message<anim::SwingMessage>();
        app.add_message<quarnel_app::combat_text::CombatTextSpawn>();
        app.add_message<Hit>();
        w.insert_resource(PendingHits{});
        w.insert_resource(Rng{});
        app.add_systems(engine::Update, engine::system("cast", &abilities::cast_abilities<TestFoe>));
    }
    void frame(float dt) {
        // Nothing else moves the clock here, so a frame lasts exactly dt, and a frame of 0 can be
        // tested.
        app.world().res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    }
};

// The system: one snapshot without dying or dashing foes, hits now or in flight, areas and
// summons as run entities, and the gates that stop the timers.
TEST(ArenaCastAbilities, TheSystemCastsOnTheSnapshotAndDeliversEverything) {
    CastApp t;
    engine::App& app = t.app;
    engine::World& w = app.world();
    ArenaRun run;
    // Delayed hits are stored with their absolute landing time, so a clock other than 0 shows that
    // it is added.
    run.clock = 30.0f;
    run.next_serial = 7;
    run.abilities = {{&kPair, 0.0f, 1}, {&kChain, 0.0f, 1}, {&data::ability("explosive_trap"), 0.0f, 1},
                     {&data::ability("magma_totem"), 0.0f, 1}};
    w.insert_resource(run);
    const auto frame = [&](float dt) { t.frame(dt); };
    const auto timers = [&] {
        std::vector<float> t;
        for (const Owned& o : w.res<ArenaRun>()->abilities) t.push_back(o.timer);
        return t;
    };

    const engine::Entity hero = w.spawn(hero::Hero{}, engine::Transform::from_xyz(0, 0, 0));
    const engine::Entity twin = w.spawn(hero::Hero{}, engine::Transform::from_xyz(0, 0, 0));
    // This foe would be the nearest, and the dashing one at 8 yards would come before the far one,
    // so either would change the targets if it got into the snapshot.
    w.spawn(TestFoe{.dying = true}, engine::Transform::from_xyz(3, 0, 0));
    const engine::Entity near = w.spawn(TestFoe{}, engine::Transform::from_xyz(5, 0, 0));
    w.spawn(TestFoe{.dashing = true}, engine::Transform::from_xyz(8, 0, 0));
    const engine::Entity far = w.spawn(TestFoe{}, engine::Transform::from_xyz(12, 0, 0));

    frame(0.1f);  // two heroes: nothing, the timers stand
    EXPECT_EQ(timers(), (std::vector<float>{0, 0, 0, 0}));
    w.despawn(twin);
    frame(0.0f);  // no time passed
    EXPECT_EQ(timers(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(w.res<engine::Messages<Hit>>()->len(), 0u);

    frame(0.1f);
    engine::MessageCursor c;
    std::vector<engine::Entity> landed;
    for (const Hit* h : w.res<engine::Messages<Hit>>()->read(c)) landed.push_back(h->target);
    // The pair of bolts, then the chain's first link.
    EXPECT_EQ(landed, (std::vector<engine::Entity>{near, far, near}));
    const auto& pending = w.res<PendingHits>()->list;
    ASSERT_EQ(pending.size(), 1u);
    // The chain jumps from 5 to 12 yards, 7 within its limit of 9, and the second link lands 0.08
    // seconds after the clock's 30.
    EXPECT_FLOAT_EQ(pending[0].first, 30.08f);
    EXPECT_EQ(pending[0].second.target, far);
    EXPECT_FLOAT_EQ(pending[0].second.damage, 8.5f);
    // A failed cast would leave exactly 0.2, the retry delay, so anything above it means that all
    // four fired.
    for (const float t : timers()) EXPECT_GT(t, 0.2f);

    auto areas = w.query<engine::Entity, const GroundArea&, const quarnel_app::net::Guid&, const RunEntity&>();
    std::size_t n_areas = 0;
    for (auto [e, area, guid, mark] : areas) {
        (void)e;
        (void)mark;
        ++n_areas;
        // The trap comes before the totem in the ability list, so it takes serial 8 and the totem
        // 9, counting on from 7.
        EXPECT_EQ(guid.value, units::area_guid(8));
        EXPECT_EQ(area.life, 1.5f);
    }
    EXPECT_EQ(n_areas, 1u);
    auto totems = w.query<const Totem&, const quarnel_app::net::Guid&, const engine::Transform&>();
    std::size_t n_totems = 0;
    for (auto [totem, guid, at] : totems) {
        ++n_totems;
        EXPECT_TRUE(totem.pulse);
        EXPECT_EQ(guid.value, units::unit_guid(9));
        EXPECT_NEAR(glm::length(at.translation), 2.0f, 1e-5f);
    }
    EXPECT_EQ(n_totems, 1u);
    EXPECT_EQ(w.res<ArenaRun>()->next_serial, 9u);

    // Holding a value is what counts: even a fallen time of 0 stops the casting.
    w.res_mut<ArenaRun>()->fallen = 0.0f;
    const auto before = timers();
    frame(0.1f);
    EXPECT_EQ(timers(), before);
    (void)hero;
}

// A missile speed from the spell table makes the blow travel; a spell the table lacks lands at once.
TEST(ArenaCastAbilities, TheSpellTablesMissileSpeedSetsTheTravelTime) {
    CastApp t;
    engine::World& w = t.app.world();
    quarnel_formats::spells::SpellDisplay missile;
    missile.id = kPair.spell;
    missile.speed = 20.0f;
    quarnel_formats::spells::Displays displays;
    displays.insert(kPair.spell, missile);
    w.insert_resource(quarnel_app::ui_action::Spells{
        quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});
    static const data::AbilityDef unknown = [] {
        auto d = row(data::AbilityKind::Bolt);
        // The table filled above holds only kPair's spell, 700, so 701 has no missile speed to
        // look up.
        d.spell = 701;
        return d;
    }();
    ArenaRun run;
    run.clock = 2.0f;
    run.abilities = {{&kPair, 0.0f, 1}, {&unknown, 0.0f, 1}};
    w.insert_resource(run);
    w.spawn(hero::Hero{}, engine::Transform::from_xyz(1, 0, 1));
    const engine::Entity target = w.spawn(TestFoe{}, engine::Transform::from_xyz(1, 3, 11));
    t.frame(0.1f);
    const auto& pending = w.res<PendingHits>()->list;
    // The row asks for two bolts, but the single foe receives only one of them.
    ASSERT_EQ(pending.size(), 1u);
    // The flight takes 10 / 20 = 0.5 seconds on top of the clock's 2. Counting the 3 yards of
    // height would give about 2.52.
    EXPECT_FLOAT_EQ(pending[0].first, 2.5f);  // 10 yards at 20 yards a second; height does not count
    EXPECT_EQ(pending[0].second.target, target);
    EXPECT_EQ(w.res<engine::Messages<Hit>>()->len(), 1u);
}

}  // namespace
}  // namespace arena_skarrow_abilities_test_file
