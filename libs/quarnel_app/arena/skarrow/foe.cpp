/*
 * Turns a data row and the run clock into a foe: spawn_enemy queues a unit and puts on the same
 * entity the component from make_enemy, which takes its strength from scaled. Growth is linear in
 * run time and goes on past fifteen minutes. No state is kept here; clock and tuning are read from
 * the run at the spawn.
 */
#include "quarnel_app/arena/skarrow/foe.hpp"

#include <cmath>

#include "engine/ecs/commands.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"

namespace quarnel_app::skarrow::enemies {

namespace detail {

// A negative clock gives 0; 450 gives 0.5 and 1800 gives 2.
float progress(float clock) { return std::fmax(clock / 900.0f, 0.0f); }

}  // namespace detail

Scaled scaled(const data::EnemyDef& def, const Tuning& t, float clock, bool boss, bool ring) {
    const float p = detail::progress(clock);
    Scaled s;
    // A boss takes health and damage from the tuning alone, but its speed still comes from the
    // row.
    if (boss) {
        s.health = t.boss_health_from + p * (t.boss_health_to - t.boss_health_from);
        s.damage = t.boss_damage_from + p * (t.boss_damage_to - t.boss_damage_from);
    } else {
        // Health 8 is the curve's fixed point: with health_curve 0.5, 32 becomes 16 and 8 stays 8.
        // A health_growth of 3 at p 0.5 then doubles the result.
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
    // The row is held by pointer, so it must outlive the foe.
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
    // Yaw 0 looks along -Z; the height difference plays no part.
    const float yaw = std::atan2(-(hero.x - position.x), -(hero.z - position.z));
    const engine::Entity e = spawn_unit(commands, spec, position, yaw);
    commands.entity(e).insert(make_enemy(def, run.tuning, run.clock, boss, ring)).insert(Marks{});
}

}  // namespace quarnel_app::skarrow::enemies
