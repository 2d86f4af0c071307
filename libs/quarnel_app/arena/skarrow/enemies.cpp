#include "quarnel_app/arena/skarrow/enemies.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "quarnel_app/arena/skarrow/hits.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"

namespace quarnel_app::skarrow::enemies {

namespace detail {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// A non-negative count from a float, saturating; NaN counts as 0.
std::uint32_t count_of(double value) {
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

float flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::int64_t cell_of(float v) {
    const float c = std::floor(v / kCell);
    if (!std::isfinite(c)) return 0;
    return static_cast<std::int64_t>(std::clamp(c, -1e9f, 1e9f));
}
std::int64_t key_of(std::int64_t cx, std::int64_t cz) { return cx * 4'000'000'001ll + cz; }

void play(Fx& fx, engine::Entity foe, std::uint32_t spell, glm::vec3 at) {
    fx.cast(foe, spell, {}, at);
}

// One blow of `amount` on the hero by foe `foe`: the dodge draw, `hurt_hero`, the
// swing and the red number, and the reflection while it runs.
struct Blows {
    Run& run;
    Rng& rng;
    Fx& fx;
    engine::MessageWriter<Hit>& hits;
    HeroStats stats;
    engine::Entity hero;

    void strike(engine::Entity foe, float amount) {
        if (stats.dodge > 0.0f && stats.dodge > rng.unit()) {
            fx.swing(foe, hero, 0.0f);
            return;
        }
        const float through = hero::hurt_hero(run, amount);
        if (through > 0.0f) {
            fx.swing(foe, hero, through);
            fx.number(hero, through, false, kRed);
        } else {
            fx.swing(foe, hero, 0.0f);
        }
        if (run.reflect_time > 0.0f)
            hits.write(Hit{.target = foe, .damage = run.reflect * stats.damage, .colour = kWhite});
    }
};

}  // namespace detail

std::uint32_t bosses_due(float clock, std::size_t bosses, bool endless) {
    const std::uint32_t due = detail::count_of(std::floor(static_cast<double>(clock) / kBossEvery));
    if (bosses == 0) return 0;
    if (endless) return due;
    return static_cast<std::uint32_t>(std::min<std::size_t>(bosses, due));
}

std::uint32_t ring_wave(float clock) {
    return detail::count_of(std::floor((static_cast<double>(clock) + kRingOffset) / kBossEvery));
}

std::uint32_t ring_size(float clock, const Tuning& t) {
    const float p = detail::progress(clock);
    return detail::count_of(std::floor(t.ring_from + p * (t.ring_to - t.ring_from)));
}

std::uint32_t top_up_count(std::uint64_t target, std::uint64_t living) {
    if (living >= target) return 0;
    const std::uint64_t missing = target - living;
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
    if (!found || run->fallen) return;
    const glm::vec3 hero = *found;

    for (const Summon* s : summons.read()) spawn_enemy(commands, *run, data::LESSER, s->position, hero, false, false);

    const data::Roster& roster = data::roster(selection->map);
    const auto pool = data::wave_pool(run->clock, roster.foes.size());
    const auto on_ground = [&](glm::vec3 at) { return terrain.on(at, hero.y); };

    const std::size_t boss_count = roster.bosses.size();
    const std::uint32_t allowed = bosses_due(run->clock, boss_count, run->difficulty->endless);
    while (run->bosses < allowed) {
        const data::EnemyDef& boss = roster.bosses[run->bosses % boss_count];
        spawn_enemy(commands, *run, boss, on_ground(draw_around(*rng, hero, kBossDistance)), hero, true, false);
        run->bosses += 1;
        run->banner = Banner{std::string(boss.name) + " approaches!", 4.0f};
    }

    const std::uint32_t wave = ring_wave(run->clock);
    if (run->wave < wave) {
        run->wave = wave;
        const std::uint32_t n = ring_size(run->clock, run->tuning);
        const data::EnemyDef& foe = roster.foes[pool[0]];
        for (std::uint32_t j = 0; j < n; ++j) {
            const float a = static_cast<float>(j) / static_cast<float>(n) * detail::kTau;
            const glm::vec3 at{hero.x + kRingRadius * std::cos(a), hero.y, hero.z + kRingRadius * std::sin(a)};
            spawn_enemy(commands, *run, foe, on_ground(at), hero, false, true);
        }
        run->banner = Banner{"They're surrounding you!", 3.0f};
    }

    spawner->timer -= time->delta_secs();
    if (spawner->timer > 0.0f) return;
    spawner->timer = kTick;
    std::uint64_t living = 0;
    for (auto [e] : foes)
        if (!e.dying) ++living;
    const std::uint32_t k = top_up_count(run->tuning.pressure.alive(run->clock), living);
    for (std::uint32_t i = 0; i < k; ++i) {
        const TopUp t = draw_top_up(*rng);
        const glm::vec3 at{hero.x + t.offset.x, hero.y, hero.z + t.offset.y};
        spawn_enemy(commands, *run, roster.foes[pool[t.slot]], on_ground(at), hero, false, false);
    }
}

void install(engine::App& app) {
    engine::World& w = app.world();
    if (!w.has_resource<Spawner>()) w.insert_resource(Spawner{});
    if (!w.has_resource<Hazards>()) w.insert_resource(Hazards{});
    app.add_message<Summon>();
    app.add_message<Hit>();
    app.add_message<Loot>();
    Fx::install(app);
}

std::vector<glm::vec2> spacing(const std::vector<Body>& snapshot) {
    // The grid is one flat list of (cell, foe) sorted by cell and then foe, so each cell's foes are
    // a run in snapshot order; a frame of play builds it without an allocation per cell.
    using Slot = std::pair<std::int64_t, std::size_t>;
    std::vector<Slot> grid;
    grid.reserve(snapshot.size());
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        grid.emplace_back(detail::key_of(detail::cell_of(snapshot[i].position.x), detail::cell_of(snapshot[i].position.z)), i);
    std::sort(grid.begin(), grid.end());
    const auto by_cell = [](const Slot& slot, std::int64_t key) { return slot.first < key; };
    std::vector<glm::vec2> push(snapshot.size(), glm::vec2(0.0f));
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const Body& a = snapshot[i];
        const std::int64_t cx = detail::cell_of(a.position.x), cz = detail::cell_of(a.position.z);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const std::int64_t key = detail::key_of(cx + dx, cz + dz);
                for (auto it = std::lower_bound(grid.begin(), grid.end(), key, by_cell);
                     it != grid.end() && it->first == key; ++it) {
                    const std::size_t j = it->second;
                    if (j == i) continue;
                    const Body& b = snapshot[j];
                    const float reach = a.radius + b.radius;
                    const glm::vec2 apart{a.position.x - b.position.x, a.position.z - b.position.z};
                    const float d = glm::length(apart);
                    if (d < reach && d > 0.0001f) {
                        push[i] += apart / d * (reach - d);
                    } else if (d <= 0.0001f) {
                        const float n = static_cast<float>(i);
                        push[i] += glm::vec2(0.1f * std::sin(n), 0.1f * std::cos(n));
                    }
                }
            }
    }
    return push;
}

namespace detail {

using MovingFoes = engine::Query<engine::Entity, const net::Guid&, engine::Mut<engine::Transform>, engine::Mut<Enemy>,
                                 engine::Mut<creature_anim::MovementState>, engine::Mut<net::ObjectStore>,
                                 engine::Without<Hero>>;

// The hero the foes steer for, with its entity; none unless exactly one hero exists.
std::optional<std::pair<engine::Entity, glm::vec3>> hero_to_chase(
    engine::Query<engine::Entity, const engine::Transform&, engine::With<Hero>>& heroes) {
    std::optional<std::pair<engine::Entity, glm::vec3>> found;
    std::size_t count = 0;
    for (auto [e, t] : heroes) {
        found.emplace(e, t.translation);
        ++count;
    }
    if (count != 1) return std::nullopt;
    return found;
}

// What every foe's frame shares: the step, the hero, the run and the writers of what foes do.
struct Scene {
    float dt;
    engine::Entity hero_entity;
    glm::vec3 hero;
    bool fallen;
    Run& run;
    Fx& fx;
    Blows blows;
    float push_share;
    float turn_share;
    const ground::Terrain& terrain;
    engine::Commands& commands;
    engine::ResMut<Hazards>& hazards;
    engine::MessageWriter<Summon>& summons;
    engine::MessageWriter<Loot>& loot;
};

// One living foe against the hero this frame: where it stands, and what holds it back.
struct Stance {
    engine::Entity entity;
    glm::vec3 pos;
    float d;      // flat distance to the hero
    glm::vec3 u;  // flat unit direction to the hero (zero on the hero's spot)
    bool held, pause, stunned, feared, immobile;
    std::uint8_t behaviour;
    bool behaves;  // bosses keep only the caster's distance and the flyer's freedom from pushes
    float contact;
};

void tick_down(float& v, float dt) { v = std::max(v - dt, 0.0f); }

// The spacing pushes, from where the living foes stood before anyone moved.
std::vector<glm::vec2> crowd_pushes(MovingFoes& foes) {
    std::vector<Body> snapshot;
    for (auto [e, guid, t, enemy, ms, store] : foes)
        if (!enemy->dying) snapshot.push_back({t->translation, enemy->radius});
    return spacing(snapshot);
}

// The walking state follows the pace; an unchanged state is left unwritten, so it stays unmarked.
void show_pace(engine::Mut<creature_anim::MovementState>& motion, float moving) {
    if (moving > 0.0f) {
        if (motion->speed != moving || motion->flags != 1u) {
            auto& m = motion.edit();
            m.speed = moving;
            m.flags = 1;
        }
    } else if (motion->speed != 0.0f || motion->flags != 0) {
        auto& m = motion.edit();
        m.speed = 0.0f;
        m.flags = 0;
    }
}

// The foe's clocks run down; a spent slow or weakness lets go of its factor.
void run_down_clocks(Enemy& en, float dt) {
    en.attack_timer -= dt;
    en.pulse_timer -= dt;
    en.summon_timer -= dt;
    tick_down(en.slow_time, dt);
    tick_down(en.root_time, dt);
    tick_down(en.stun_time, dt);
    tick_down(en.fear_time, dt);
    tick_down(en.weaken_time, dt);
    if (en.slow_time == 0.0f) en.slow = 1.0f;
    if (en.weaken_time == 0.0f) en.weaken = 1.0f;
}

// The phased boss: at half health it pauses to call the storm, then comes on faster and harder
// and drops a storm on the hero's place every six seconds, which strikes after its fuse.
void storm_phases(Scene& scene, engine::Entity entity, Enemy& en) {
    const float dt = scene.dt;
    tick_down(en.telegraph, dt);
    en.storm_timer -= dt;
    if (en.phase == 0) {
        if (en.health <= en.max_health / 2.0f) {
            en.phase = 1;
            en.telegraph = 3.0f;
            scene.run.banner = Banner{std::string(en.def->name) + " calls the storm!", 3.0f};
        }
    } else if (en.phase == 1) {
        if (en.telegraph <= dt) {
            en.phase = 2;
            en.speed *= 1.15f;
            en.damage *= 1.3f;
            en.storm_timer = 3.0f;
        }
    } else if (en.storm_timer <= dt && en.storm_fuse <= 0.0f) {
        en.storm_at = scene.hero;
        en.storm_fuse = 2.0f;
        en.storm_timer = 6.0f;
        play(scene.fx, entity, kStormSpell, en.storm_at);
    }
    if (en.storm_fuse > 0.0f) {
        tick_down(en.storm_fuse, dt);
        if (en.storm_fuse == 0.0f && flat(scene.hero, en.storm_at) <= kStormReach && !scene.fallen) {
            scene.fx.impact(scene.hero_entity, kStormSpell);
            const float through = hero::hurt_hero(scene.run, kStormDamage);
            if (through > 0.0f) scene.fx.number(scene.hero_entity, through, false, kRed);
        }
    }
}

Stance stance_of(const Scene& scene, engine::Entity entity, const Enemy& en, glm::vec3 pos) {
    Stance s;
    s.entity = entity;
    s.pos = pos;
    const glm::vec3 hero = scene.hero;
    s.d = flat(hero, pos);
    s.u = s.d > 0.0f ? glm::vec3((hero.x - pos.x) / s.d, 0.0f, (hero.z - pos.z) / s.d) : glm::vec3(0.0f);
    s.held = !en.boss && scene.run.hold_time > 0.0f;
    s.pause = en.phased && en.phase == 1;
    s.stunned = en.stun_time > 0.0f;
    s.feared = en.fear_time > 0.0f;
    s.immobile = s.stunned || en.root_time > 0.0f || s.held || s.pause;
    s.behaviour = en.def->traits.behaviour;
    s.behaves = !en.boss;
    s.contact = en.radius + kReach;
    return s;
}

// A dasher bursts forward every five seconds when it is clear of the hero, and shows the dash's end.
void time_dash(Scene& scene, const Stance& s, Enemy& en) {
    if (!(s.behaves && s.behaviour == kDasher)) return;
    const float before = en.dash_timer;
    en.dash_timer -= scene.dt;
    if (!en.dashing) {
        if (en.dash_timer <= 0.0f && !s.stunned && !s.feared && s.d > 3.0f) {
            en.dashing = true;
            en.dash_timer = 2.5f;
            play(scene.fx, s.entity, kDashSpell, s.pos);
        }
    } else {
        if (before > 0.0f && en.dash_timer <= 0.0f) play(scene.fx, s.entity, kDashEndSpell, s.pos);
        if (en.dash_timer <= -0.5f) {
            en.dashing = false;
            en.dash_timer = 5.0f;
        }
    }
}

// A summoner calls a lesser foe beside it every eight seconds, up to its limit.
void call_summon(Scene& scene, const Stance& s, Enemy& en) {
    if (!(s.behaves && s.behaviour == kSummoner && !s.stunned && !s.feared && en.summon_timer <= 0.0f &&
          en.summons < kMostSummons))
        return;
    en.summon_timer = 8.0f;
    en.summons += 1;
    play(scene.fx, s.entity, kSummonSpell, s.pos);
    scene.summons.write(Summon{s.pos + glm::vec3(1.2f, 0.0f, 0.0f)});
}

// A charger's cycle: it winds up within charging distance, charges along the line it had, recovers
// at a crawl, then waits out its cooldown.
void time_charge(Scene& scene, const Stance& s, Enemy& en) {
    if (!(s.behaves && s.behaviour == kCharger && !s.stunned && !s.feared)) return;
    const float dt = scene.dt;
    switch (en.charge) {
        case 0:
            en.charge_cooldown -= dt;
            if (en.charge_cooldown <= 0.0f && s.d > 5.0f && s.d < 18.0f) {
                en.charge = 1;
                en.charge_timer = 0.6f;
                scene.fx.cast(s.entity, kWindUpSpell, {});
            }
            break;
        case 1:
            en.charge_timer -= dt;
            if (en.charge_timer <= 0.0f) {
                en.charge = 2;
                en.charge_timer = 0.7f;
                en.charge_dir = s.u;
            }
            break;
        case 2:
            en.charge_timer -= dt;
            if (en.charge_timer <= 0.0f) {
                en.charge = 3;
                en.charge_timer = 1.0f;
            }
            break;
        default:
            en.charge_timer -= dt;
            if (en.charge_timer <= 0.0f) {
                en.charge = 0;
                en.charge_cooldown = 5.0f;
            }
            break;
    }
}

// Where the foe heads (for its turn) and how fast it goes.
struct Pace {
    glm::vec3 velocity{0.0f};
    glm::vec3 dir{0.0f};
};

// The foe's pace: toward the hero, or away when feared or when a caster is too close; nothing at
// contact, in a caster's band, or while winding up; a charge, a recovery or a dash sets its own.
Pace pace_of(const Scene& scene, const Stance& s, const Enemy& en) {
    Pace p;
    if (s.immobile || scene.fallen) return p;
    const std::uint8_t b = s.behaviour;
    const bool caster = b == kCaster;
    p.dir = (s.feared || (caster && s.d < 12.0f)) ? -s.u : s.u;
    if (s.d <= s.contact && !s.feared) return p;
    const float pace = en.speed * en.slow;
    p.velocity = p.dir * pace;
    if (s.behaves && b == kCharger && !s.feared) {
        if (en.charge == 1) p.velocity = glm::vec3(0.0f);
        else if (en.charge == 2) p.velocity = en.charge_dir * en.speed * 3.0f;
        else if (en.charge == 3) p.velocity = p.dir * pace * 0.4f;
    }
    if (caster && !s.feared && s.d >= 12.0f && s.d <= 26.0f) p.velocity = glm::vec3(0.0f);
    if (s.behaves && b == kDasher && en.dashing) p.velocity = en.dash_timer > 0.0f ? p.dir * pace * 1.6f : glm::vec3(0.0f);
    return p;
}

// The foe turns toward its heading and steps, pushed apart from the crowd unless it flies or
// dashes, onto the ground; where it ends up.
glm::vec3 step_body(Scene& scene, const Stance& s, const Enemy& en, const Pace& p, glm::vec2 push,
                    engine::Transform& at) {
    if (p.dir.x != 0.0f || p.dir.z != 0.0f) {
        const glm::quat target = glm::angleAxis(std::atan2(-p.dir.x, -p.dir.z), glm::vec3(0.0f, 1.0f, 0.0f));
        at.rotation = glm::slerp(at.rotation, target, scene.turn_share);
    }
    const bool pushed = s.behaviour != kFlyer && !(s.behaves && s.behaviour == kDasher && en.dashing);
    glm::vec3 next = s.pos + p.velocity * scene.dt;
    if (pushed) {
        next.x += push.x * scene.push_share;
        next.z += push.y * scene.push_share;
    }
    next.y = scene.terrain.height(next).value_or(s.pos.y);
    at.translation = next;
    return next;
}

// A caster in its band shoots a bolt at the hero every three seconds.
void shoot_bolt(Scene& scene, const Stance& s, Enemy& en) {
    if (!(s.behaves && s.behaviour == kCaster && !s.held && !scene.fallen && !s.stunned && !s.feared && !s.pause &&
          s.d >= 12.0f && s.d <= 26.0f))
        return;
    en.shot_timer -= scene.dt;
    if (!(en.shot_timer <= 0.0f)) return;
    en.shot_timer = 3.0f;
    scene.fx.cast(s.entity, kBoltSpell, {}, scene.hero);
    scene.blows.strike(s.entity, en.damage * en.weaken);
}

// An exploder's own death: its corpse, its loot where it went off and its health field at 0 in its
// store, which its readers see there, as they do for a slain foe.
struct BlastSink {
    engine::Commands& commands;
    engine::MessageWriter<Loot>& loot;
    engine::Mut<net::ObjectStore>& store;
    void died(hits::Target<Enemy>& t) {
        commands.entity(t.entity).insert(loot::Dying{});
        loot.write(Loot{t.pos, t.enemy->experience, t.enemy->boss});
        units::kill_unit(store.edit());
    }
};

// An exploder within its blast's reach goes off where it stepped to, leaves its bomb and dies as
// a slain foe does, its marks staying with the corpse.
void go_off(Scene& scene, const Stance& s, Enemy& en, glm::vec3 next, engine::Mut<net::ObjectStore>& store) {
    if (!(s.behaves && s.behaviour == kExploder && !s.held && !scene.fallen && !s.stunned && !s.feared &&
          s.d <= en.radius + kBlastReach))
        return;
    play(scene.fx, s.entity, kBlastSpell, next);
    scene.hazards->list.push_back(Hazard::bomb(en.damage, en.weaken, next));
    hits::Target<Enemy> self{s.entity, next, &en, nullptr};
    BlastSink sink{scene.commands, scene.loot, store};
    hits::die(self, scene.run, sink);
}

// A foe at contact strikes the hero on its blow's cadence, unless something holds it back.
void strike_at_contact(Scene& scene, const Stance& s, Enemy& en) {
    if (!(s.d <= s.contact && !s.held && !en.dashing && !s.stunned && !s.feared && !s.pause && !scene.fallen &&
          en.attack_timer <= 0.0f))
        return;
    en.attack_timer = en.boss ? kBossBlowEvery : kBlowEvery;
    scene.blows.strike(s.entity, en.damage * en.weaken);
}

// Healers whose pulse is due pulse now; where they stand.
std::vector<glm::vec3> pulse_healers(MovingFoes& foes, Fx& fx) {
    std::vector<glm::vec3> pulses;
    for (auto [entity, guid, transform, enemy, motion, store] : foes) {
        if (enemy->dying || enemy->boss || enemy->def->traits.behaviour != kHealer || enemy->pulse_timer > 0.0f) continue;
        enemy.edit().pulse_timer = 4.0f;
        play(fx, entity, kHealSpell, transform->translation);
        pulses.push_back(transform->translation);
    }
    return pulses;
}

// Every living foe within reach of a pulse gets back its share of health, once however many reach it.
void heal_near(MovingFoes& foes, const std::vector<glm::vec3>& pulses) {
    for (auto [entity, guid, transform, enemy, motion, store] : foes) {
        if (enemy->dying) continue;
        const glm::vec3 p = transform->translation;
        if (std::none_of(pulses.begin(), pulses.end(), [&](glm::vec3 h) { return flat(h, p) <= kHealReach; }))
            continue;
        Enemy& en = enemy.edit();
        en.health = std::min(en.max_health, en.health + kHealShare * en.max_health);
    }
}

}  // namespace detail

void move_enemies(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                  engine::ResMut<Rng> rng,
                  engine::Query<engine::Entity, const engine::Transform&, engine::With<Hero>> heroes,
                  engine::Query<engine::Entity, const net::Guid&, engine::Mut<engine::Transform>, engine::Mut<Enemy>,
                                engine::Mut<creature_anim::MovementState>, engine::Mut<net::ObjectStore>,
                                engine::Without<Hero>>
                      foes,
                  ground::Terrain terrain, engine::ResMut<Hazards> hazards, Fx fx, engine::MessageWriter<Hit> hits,
                  engine::MessageWriter<Summon> summons, engine::MessageWriter<Loot> loot) {
    const float dt = time->delta_secs();
    if (!(dt > 0.0f)) return;
    const auto found = detail::hero_to_chase(heroes);
    if (!found) return;
    const auto [hero_entity, hero] = *found;
    const bool fallen = run->fallen.has_value();
    Run& r = *run;
    detail::Scene scene{dt, hero_entity, hero, fallen, r, fx,
                        detail::Blows{r, *rng, fx, hits, r.stats(), hero_entity},
                        std::min(8.0f * dt, 0.5f), std::min(10.0f * dt, 1.0f),
                        terrain, commands, hazards, summons, loot};
    const std::vector<glm::vec2> push = detail::crowd_pushes(foes);

    std::size_t k = 0;
    for (auto [entity, guid, transform, enemy, motion, store] : foes) {
        if (enemy->dying) {
            detail::show_pace(motion, 0.0f);
            continue;
        }
        const glm::vec2 my_push = push[k++];
        Enemy& en = enemy.edit();
        detail::run_down_clocks(en, dt);
        const glm::vec3 pos = transform->translation;
        if (en.phased) detail::storm_phases(scene, entity, en);
        const detail::Stance s = detail::stance_of(scene, entity, en, pos);
        if (s.d > kFarAway) {
            // Left far behind: brought back ahead of the hero, its turn spent.
            transform.edit().translation = terrain.on(hero + s.u * kRecycled, hero.y);
            continue;
        }
        detail::time_dash(scene, s, en);
        detail::call_summon(scene, s, en);
        detail::time_charge(scene, s, en);
        const detail::Pace pace = detail::pace_of(scene, s, en);
        const glm::vec3 next = detail::step_body(scene, s, en, pace, my_push, transform.edit());
        detail::show_pace(motion, std::hypot(pace.velocity.x, pace.velocity.z));
        detail::shoot_bolt(scene, s, en);
        detail::go_off(scene, s, en, next, store);
        detail::strike_at_contact(scene, s, en);
    }

    // Healers, once every foe has moved.
    const std::vector<glm::vec3> pulses = detail::pulse_healers(foes, fx);
    if (pulses.empty()) return;
    detail::heal_near(foes, pulses);
}

}  // namespace quarnel_app::skarrow::enemies
