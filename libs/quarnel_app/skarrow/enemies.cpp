/*
 * Decides from the run clock how many foes are due and queues them around the hero.
 * `spawn_enemies` works in a fixed order: summons, bosses, the ring, then the timed top-up, all of
 * them ending in `spawn_enemy`. The counters in `Run` record which bosses and rings have already
 * come, so what is due is compared with what was sent. Random places come from one shared `Rng`,
 * so the order of the draws affects every later one.
 */
#include "quarnel_app/skarrow/enemies.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "quarnel_app/skarrow/unit.hpp"

namespace quarnel_app::skarrow::enemies {

namespace detail {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// The share of the rung's fifteen-minute growth reached at `clock`; not capped above.
float progress(float clock) { return std::fmax(clock / 900.0f, 0.0f); }

// A non-negative count from a float, saturating; NaN counts as 0.
std::uint32_t count_of(double value) {
    // The negated test sends NaN here too. Together with the upper bound it keeps the cast in
    // range, as converting a float that does not fit an integer is undefined.
    if (!(value > 0.0)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// The single hero's position, or none unless exactly one hero exists.
std::optional<glm::vec3> one_hero(engine::Query<const engine::Transform&, engine::With<Hero>>& heroes) {
    std::optional<glm::vec3> at;
    std::size_t count = 0;
    for (auto [transform] : heroes) {
        at = transform.translation;
        ++count;
    }
    if (count != 1) return std::nullopt;
    return at;
}

}  // namespace detail

// Bosses take health and damage from the tuning's ranges alone, ignoring those of `def`, but their
// speed still comes from `def`. Since the progress is not capped, growth continues past fifteen
// minutes.
Scaled scaled(const data::EnemyDef& def, const Tuning& t, float clock, bool boss, bool ring) {
    const float p = detail::progress(clock);
    Scaled s;
    if (boss) {
        s.health = t.boss_health_from + p * (t.boss_health_to - t.boss_health_from);
        s.damage = t.boss_damage_from + p * (t.boss_damage_to - t.boss_damage_from);
    } else {
        // The curve bends around 8: a row with health 8 stays at 8 whatever the exponent. With
        // health 32, curve 0.5, growth 3 and half the growth reached, this is 8 × 2 × 2 = 32.
        // Damage works alike around 2.
        s.health = 8.0f * std::pow(def.health / 8.0f, t.health_curve) * (1.0f + p * (t.health_growth - 1.0f));
        s.damage = 2.0f * std::pow(def.damage / 2.0f, t.damage_curve) * (1.0f + p * (t.damage_growth - 1.0f));
    }
    if (ring) s.health *= t.ring_health;
    s.speed = def.speed * (1.0f + p * (t.speed_growth - 1.0f));
    if (ring) s.speed *= t.ring_speed_from + p * (t.ring_speed_to - t.ring_speed_from);
    return s;
}

Enemy make_enemy(const data::EnemyDef& def, const Tuning& tuning, float clock, bool boss, bool ring) {
    const Scaled s = scaled(def, tuning, clock, boss, ring);
    Enemy e;
    // Only the address is kept, so the row must outlive the foe.
    e.def = &def;
    e.health = s.health;
    e.max_health = s.health;
    e.speed = s.speed;
    e.damage = s.damage;
    e.radius = def.scale * (def.traits.big ? 1.3f : 0.6f);
    e.experience = def.experience;
    e.boss = boss;
    e.phased = def.traits.phased;
    return e;
}

void spawn_enemy(engine::Commands& commands, Run& run, const data::EnemyDef& def, glm::vec3 position, glm::vec3 hero,
                 bool boss, bool ring) {
    UnitSpec spec;
    spec.serial = run.take_serial();
    spec.display = def.display;
    spec.scale = def.scale;
    spec.level = def.level;
    spec.faction = kFaction;
    spec.bytes0 = kUnitBytes;
    // Yaw 0 looks toward negative z, hence both signs: a hero straight toward positive x gives
    // minus a quarter turn.
    const float yaw = std::atan2(-(hero.x - position.x), -(hero.z - position.z));
    const engine::Entity e = spawn_unit(commands, spec, position, yaw);
    commands.entity(e).insert(make_enemy(def, run.tuning, run.clock, boss, ring)).insert(Marks{});
}

std::uint32_t bosses_due(float clock, std::size_t bosses, bool endless) {
    const std::uint32_t due = detail::count_of(std::floor(static_cast<double>(clock) / kBossEvery));
    // Returning 0 here also keeps `spawn_enemies` from taking a remainder by zero when it picks a
    // boss.
    if (bosses == 0) return 0;
    if (endless) return due;
    return static_cast<std::uint32_t>(std::min<std::size_t>(bosses, due));
}

std::uint32_t ring_wave(float clock) {
    // The offset makes the count step up `kRingOffset` seconds before each multiple of
    // `kBossEvery`.
    return detail::count_of(std::floor((static_cast<double>(clock) + kRingOffset) / kBossEvery));
}

std::uint32_t ring_size(float clock, const Tuning& t) {
    const float p = detail::progress(clock);
    return detail::count_of(std::floor(t.ring_from + p * (t.ring_to - t.ring_from)));
}

std::uint32_t top_up_count(std::uint64_t target, std::uint64_t living) {
    if (living >= target) return 0;
    const std::uint64_t missing = target - living;
    // The division rounds up so that even one missing foe brings one: with a share of 4, 10
    // missing give 13 / 4 = 3. The cap then limits a single tick.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((missing + kTopUpShare - 1) / kTopUpShare, kTopUpMost));
}

TopUp draw_top_up(Rng& rng) {
    TopUp t;
    t.slot = rng.index(3);
    const float a = rng.unit() * detail::kTau;
    const float r = kTopUpNear + kTopUpSpread * rng.unit();
    t.offset = {r * std::cos(a), r * std::sin(a)};
    return t;
}

glm::vec3 draw_around(Rng& rng, glm::vec3 centre, float distance) {
    const float a = rng.unit() * detail::kTau;
    return {centre.x + distance * std::cos(a), centre.y, centre.z + distance * std::sin(a)};
}

void spawn_enemies(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::Res<Selection> selection,
                   engine::Query<const engine::Transform&, engine::With<Hero>> heroes,
                   engine::Query<const Enemy&> foes, ground::Terrain terrain, engine::MessageReader<Summon> summons,
                   engine::ResMut<Run> run, engine::ResMut<Rng> rng, engine::ResMut<Spawner> spawner) {
    const std::optional<glm::vec3> found = detail::one_hero(heroes);
    // Leaving this early also leaves the summon requests unread and the top-up timer untouched.
    if (!found || run->fallen) return;
    const glm::vec3 hero = *found;

    // Summoned foes appear exactly where requested, without the ground lookup used for the others.
    for (const Summon* s : summons.read()) spawn_enemy(commands, *run, data::LESSER, s->position, hero, false, false);

    const data::Roster& roster = data::roster(selection->map);
    const auto pool = data::wave_pool(run->clock, roster.foes.size());
    const auto on_ground = [&](glm::vec3 at) { return terrain.on(at, hero.y); };

    const std::size_t boss_count = roster.bosses.size();
    const std::uint32_t allowed = bosses_due(run->clock, boss_count, run->difficulty->endless);
    // A loop, so a clock that jumped past several due times brings all those bosses at once. The
    // remainder restarts the roster in endless play: with three bosses, the fifth is index 4 % 3 =
    // 1.
    while (run->bosses < allowed) {
        const data::EnemyDef& boss = roster.bosses[run->bosses % boss_count];
        spawn_enemy(commands, *run, boss, on_ground(draw_around(*rng, hero, kBossDistance)), hero, true, false);
        run->bosses += 1;
        run->banner = Banner{std::string(boss.name) + " approaches!", 4.0f};
    }

    const std::uint32_t wave = ring_wave(run->clock);
    // Unlike bosses, missed rings are not made up: going from wave 1 to 3 throws a single ring.
    if (run->wave < wave) {
        run->wave = wave;
        const std::uint32_t n = ring_size(run->clock, run->tuning);
        const data::EnemyDef& foe = roster.foes[pool[0]];
        for (std::uint32_t j = 0; j < n; ++j) {
            // Even spacing around the circle: 8 foes stand an eighth of a turn apart. With `n` at
            // 0 the loop never runs, so nothing is divided by zero.
            const float a = static_cast<float>(j) / static_cast<float>(n) * detail::kTau;
            const glm::vec3 at{hero.x + kRingRadius * std::cos(a), hero.y, hero.z + kRingRadius * std::sin(a)};
            spawn_enemy(commands, *run, foe, on_ground(at), hero, false, true);
        }
        run->banner = Banner{"They're surrounding you!", 3.0f};
    }

    spawner->timer -= time->delta_secs();
    if (spawner->timer > 0.0f) return;
    // Set afresh rather than added to, so a long frame yields one top-up and its excess time is
    // dropped. A new `Spawner` starts at 0 and therefore tops up on its first pass.
    spawner->timer = kTick;
    // Dying foes are still in the query but do not count, so their replacements need not wait for
    // them to vanish.
    std::uint64_t living = 0;
    for (auto [e] : foes)
        if (!e.dying) ++living;
    const std::uint32_t k = top_up_count(run->tuning.pressure.alive(run->clock), living);
    for (std::uint32_t i = 0; i < k; ++i) {
        // The slot chooses an entry of `pool`, which in turn is an index into the roster's foes.
        const TopUp t = draw_top_up(*rng);
        const glm::vec3 at{hero.x + t.offset.x, hero.y, hero.z + t.offset.y};
        spawn_enemy(commands, *run, roster.foes[pool[t.slot]], on_ground(at), hero, false, false);
    }
}

}  // namespace quarnel_app::skarrow::enemies
