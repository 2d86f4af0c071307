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

// The share of the rung's fifteen-minute growth reached at `clock`; not capped above.
float progress(float clock) { return std::fmax(clock / 900.0f, 0.0f); }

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

Scaled scaled(const data::EnemyDef& def, const Tuning& t, float clock, bool boss, bool ring) {
    const float p = detail::progress(clock);
    Scaled s;
    if (boss) {
        s.health = t.boss_health_from + p * (t.boss_health_to - t.boss_health_from);
        s.damage = t.boss_damage_from + p * (t.boss_damage_to - t.boss_damage_from);
    } else {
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
    const float yaw = std::atan2(-(hero.x - position.x), -(hero.z - position.z));
    const engine::Entity e = spawn_unit(commands, spec, position, yaw);
    commands.entity(e).insert(make_enemy(def, run.tuning, run.clock, boss, ring)).insert(Marks{});
}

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
    app.add_message<net::FieldChanged>();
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

void move_enemies(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                  engine::ResMut<Rng> rng,
                  engine::Query<engine::Entity, const engine::Transform&, engine::With<Hero>> heroes,
                  engine::Query<engine::Entity, const net::Guid&, engine::Mut<engine::Transform>, engine::Mut<Enemy>,
                                engine::Mut<creature_anim::MovementState>, engine::Mut<net::ObjectStore>,
                                engine::Without<Hero>>
                      foes,
                  ground::Terrain terrain, engine::ResMut<Hazards> hazards, Fx fx, engine::MessageWriter<Hit> hits,
                  engine::MessageWriter<Summon> summons, engine::MessageWriter<Loot> loot,
                  engine::MessageWriter<net::FieldChanged> changed) {
    const float dt = time->delta_secs();
    if (!(dt > 0.0f)) return;
    std::optional<std::pair<engine::Entity, glm::vec3>> found;
    std::size_t count = 0;
    for (auto [e, t] : heroes) {
        found.emplace(e, t.translation);
        ++count;
    }
    if (count != 1) return;
    const engine::Entity hero_entity = found->first;
    const glm::vec3 hero = found->second;
    const bool fallen = run->fallen.has_value();
    Run& r = *run;
    detail::Blows blows{r, *rng, fx, hits, r.stats(), hero_entity};

    std::vector<Body> snapshot;
    for (auto [e, guid, t, enemy, ms, store] : foes)
        if (!enemy->dying) snapshot.push_back({t->translation, enemy->radius});
    const std::vector<glm::vec2> push = spacing(snapshot);
    const float push_share = std::min(8.0f * dt, 0.5f);
    const float turn_share = std::min(10.0f * dt, 1.0f);

    std::size_t k = 0;
    for (auto [entity, guid, transform, enemy, motion, store] : foes) {
        if (enemy->dying) {
            if (motion->speed != 0.0f || motion->flags != 0) {
                auto& m = motion.edit();
                m.speed = 0.0f;
                m.flags = 0;
            }
            continue;
        }
        const glm::vec2 my_push = push[k++];
        Enemy& en = enemy.edit();
        const auto down = [dt](float& v) { v = std::max(v - dt, 0.0f); };
        en.attack_timer -= dt;
        en.pulse_timer -= dt;
        en.summon_timer -= dt;
        down(en.slow_time);
        down(en.root_time);
        down(en.stun_time);
        down(en.fear_time);
        down(en.weaken_time);
        if (en.slow_time == 0.0f) en.slow = 1.0f;
        if (en.weaken_time == 0.0f) en.weaken = 1.0f;
        const glm::vec3 pos = transform->translation;

        if (en.phased) {
            down(en.telegraph);
            en.storm_timer -= dt;
            if (en.phase == 0) {
                if (en.health <= en.max_health / 2.0f) {
                    en.phase = 1;
                    en.telegraph = 3.0f;
                    r.banner = Banner{std::string(en.def->name) + " calls the storm!", 3.0f};
                }
            } else if (en.phase == 1) {
                if (en.telegraph <= dt) {
                    en.phase = 2;
                    en.speed *= 1.15f;
                    en.damage *= 1.3f;
                    en.storm_timer = 3.0f;
                }
            } else if (en.storm_timer <= dt && en.storm_fuse <= 0.0f) {
                en.storm_at = hero;
                en.storm_fuse = 2.0f;
                en.storm_timer = 6.0f;
                detail::play(fx, entity, kStormSpell, en.storm_at);
            }
            if (en.storm_fuse > 0.0f) {
                down(en.storm_fuse);
                if (en.storm_fuse == 0.0f && detail::flat(hero, en.storm_at) <= kStormReach && !fallen) {
                    fx.impact(hero_entity, kStormSpell);
                    const float through = hero::hurt_hero(r, kStormDamage);
                    if (through > 0.0f) fx.number(hero_entity, through, false, kRed);
                }
            }
        }

        const float d = detail::flat(hero, pos);
        const glm::vec3 u = d > 0.0f ? glm::vec3((hero.x - pos.x) / d, 0.0f, (hero.z - pos.z) / d) : glm::vec3(0.0f);
        if (d > kFarAway) {
            transform.edit().translation = terrain.on(hero + u * kRecycled, hero.y);
            continue;
        }
        const bool held = !en.boss && r.hold_time > 0.0f;
        const bool pause = en.phased && en.phase == 1;
        const bool stunned = en.stun_time > 0.0f;
        const bool feared = en.fear_time > 0.0f;
        const bool immobile = stunned || en.root_time > 0.0f || held || pause;
        const std::uint8_t b = en.def->traits.behaviour;
        // Bosses keep only the caster's distance and the flyer's freedom from pushes.
        const bool behaves = !en.boss;
        const float contact = en.radius + kReach;

        if (behaves && b == kDasher) {
            const float before = en.dash_timer;
            en.dash_timer -= dt;
            if (!en.dashing) {
                if (en.dash_timer <= 0.0f && !stunned && !feared && d > 3.0f) {
                    en.dashing = true;
                    en.dash_timer = 2.5f;
                    detail::play(fx, entity, kDashSpell, pos);
                }
            } else {
                if (before > 0.0f && en.dash_timer <= 0.0f) detail::play(fx, entity, kDashEndSpell, pos);
                if (en.dash_timer <= -0.5f) {
                    en.dashing = false;
                    en.dash_timer = 5.0f;
                }
            }
        }
        if (behaves && b == kSummoner && !stunned && !feared && en.summon_timer <= 0.0f && en.summons < kMostSummons) {
            en.summon_timer = 8.0f;
            en.summons += 1;
            detail::play(fx, entity, kSummonSpell, pos);
            summons.write(Summon{pos + glm::vec3(1.2f, 0.0f, 0.0f)});
        }
        if (behaves && b == kCharger && !stunned && !feared) {
            switch (en.charge) {
                case 0:
                    en.charge_cooldown -= dt;
                    if (en.charge_cooldown <= 0.0f && d > 5.0f && d < 18.0f) {
                        en.charge = 1;
                        en.charge_timer = 0.6f;
                        fx.cast(entity, kWindUpSpell, {});
                    }
                    break;
                case 1:
                    en.charge_timer -= dt;
                    if (en.charge_timer <= 0.0f) {
                        en.charge = 2;
                        en.charge_timer = 0.7f;
                        en.charge_dir = u;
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

        glm::vec3 velocity(0.0f);
        glm::vec3 dir(0.0f);
        if (!immobile && !fallen) {
            const bool caster = b == kCaster;
            dir = (feared || (caster && d < 12.0f)) ? -u : u;
            if (!(d <= contact && !feared)) {
                const float pace = en.speed * en.slow;
                velocity = dir * pace;
                if (behaves && b == kCharger && !feared) {
                    if (en.charge == 1) velocity = glm::vec3(0.0f);
                    else if (en.charge == 2) velocity = en.charge_dir * en.speed * 3.0f;
                    else if (en.charge == 3) velocity = dir * pace * 0.4f;
                }
                if (caster && !feared && d >= 12.0f && d <= 26.0f) velocity = glm::vec3(0.0f);
                if (behaves && b == kDasher && en.dashing)
                    velocity = en.dash_timer > 0.0f ? dir * pace * 1.6f : glm::vec3(0.0f);
            }
        }
        auto& at = transform.edit();
        if (dir.x != 0.0f || dir.z != 0.0f) {
            const glm::quat target = glm::angleAxis(std::atan2(-dir.x, -dir.z), glm::vec3(0.0f, 1.0f, 0.0f));
            at.rotation = glm::slerp(at.rotation, target, turn_share);
        }
        const bool pushed = b != kFlyer && !(behaves && b == kDasher && en.dashing);
        glm::vec3 next = pos + velocity * dt;
        if (pushed) {
            next.x += my_push.x * push_share;
            next.z += my_push.y * push_share;
        }
        next.y = terrain.height(next).value_or(pos.y);
        at.translation = next;
        const float moving = std::hypot(velocity.x, velocity.z);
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

        if (behaves && b == kCaster && !held && !fallen && !stunned && !feared && !pause && d >= 12.0f && d <= 26.0f) {
            en.shot_timer -= dt;
            if (en.shot_timer <= 0.0f) {
                en.shot_timer = 3.0f;
                fx.cast(entity, kBoltSpell, {}, hero);
                blows.strike(entity, en.damage * en.weaken);
            }
        }
        if (behaves && b == kExploder && !held && !fallen && !stunned && !feared && d <= en.radius + kBlastReach) {
            detail::play(fx, entity, kBlastSpell, next);
            hazards->list.push_back(Hazard::bomb(en.damage, en.weaken, next));
            // It dies as a slain foe does, where it went off; its marks stay with the corpse.
            hits::Target<Enemy> self{entity, next, &en, nullptr};
            hits::FoeRest rest{guid.value, &store};
            hits::SystemSink sink{commands, r, fx, loot, changed, {&rest, 1}, {&self, 1}, true};
            hits::die(self, r, sink);
        }
        if (d <= contact && !held && !en.dashing && !stunned && !feared && !pause && !fallen && en.attack_timer <= 0.0f) {
            en.attack_timer = en.boss ? kBossBlowEvery : kBlowEvery;
            blows.strike(entity, en.damage * en.weaken);
        }
    }

    // Healers, once every foe has moved.
    std::vector<glm::vec3> pulses;
    for (auto [entity, guid, transform, enemy, motion, store] : foes) {
        if (enemy->dying || enemy->boss || enemy->def->traits.behaviour != kHealer || enemy->pulse_timer > 0.0f) continue;
        enemy.edit().pulse_timer = 4.0f;
        detail::play(fx, entity, kHealSpell, transform->translation);
        pulses.push_back(transform->translation);
    }
    if (pulses.empty()) return;
    for (auto [entity, guid, transform, enemy, motion, store] : foes) {
        if (enemy->dying) continue;
        const glm::vec3 p = transform->translation;
        if (std::none_of(pulses.begin(), pulses.end(), [&](glm::vec3 h) { return detail::flat(h, p) <= kHealReach; }))
            continue;
        Enemy& en = enemy.edit();
        en.health = std::min(en.max_health, en.health + kHealShare * en.max_health);
    }
}

}  // namespace quarnel_app::skarrow::enemies
