// The foes of a run: `spawn_enemies` turns summon requests into lesser foes, sends the zone's
// bosses in every 135 s, throws a ring of foes around the hero between them, and tops the field up
// from a pool that climbs the zone's roster so that the number of living foes follows the rung's
// pressure curve. `spawn_enemy` makes one foe, scaled by run time and rung. `move_enemies` steers
// every foe toward (or away from) the hero, spaces them apart, recycles stragglers, runs their
// special behaviours and strikes the hero on contact.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/skarrow/data.hpp"
#include "quarnel_app/skarrow/run.hpp"

namespace quarnel_app::skarrow::enemies {

// One damage-over-time effect on a foe.
struct Dot {
    float amount = 0.0f;  // damage of one tick
    float time = 0.0f;    // seconds it still lasts
    float tick = 1.0f;    // seconds until its next tick
};

// The behaviour codes of EnemyDef::traits.behaviour.
enum Behaviour : std::uint8_t {
    kChaser = 0,
    kCharger = 1,
    kCaster = 2,
    kHealer = 3,
    kSummoner = 4,
    kWarder = 5,
    kExploder = 6,
    kDasher = 7,
    kFlyer = 8,
    kSplitter = 9,
};

// Component of every foe entity.
struct Enemy {
    std::vector<Dot> dots;
    const data::EnemyDef* def = nullptr;
    float health = 0.0f;
    float max_health = 0.0f;
    float speed = 0.0f;   // yards per second before slows
    float damage = 0.0f;  // one blow
    float radius = 0.0f;  // body radius for spacing and reach
    std::uint32_t experience = 0;
    float attack_timer = 0.5f;
    float slow = 1.0f;
    float slow_time = 0.0f;
    float root_time = 0.0f;
    float stun_time = 0.0f;
    float fear_time = 0.0f;
    float weaken = 1.0f;
    float weaken_time = 0.0f;
    float telegraph = 0.0f;
    float storm_fuse = 0.0f;
    float storm_timer = 0.0f;
    glm::vec3 storm_at{0.0f};
    float charge_timer = 0.0f;
    float charge_cooldown = 1.5f;
    glm::vec3 charge_dir{0.0f};
    float shot_timer = 1.0f;
    float pulse_timer = 1.0f;
    float summon_timer = 2.0f;
    float dash_timer = 5.0f;
    bool boss = false;
    bool dying = false;
    bool phased = false;
    bool dashing = false;
    std::uint8_t phase = 0;   // phased boss: 0 first phase, 1 pause, 2 second phase
    std::uint8_t charge = 0;  // charger: 0 ready, 1 winding up, 2 charging, 3 recovering
    std::uint8_t summons = 0;
};

// The wave state (resource): seconds until the next top-up tick.
struct Spawner {
    float timer = 0.0f;
};

// Request for one lesser foe at `position` (message).
struct Summon {
    glm::vec3 position{0.0f};
};

// The scaled values of a new foe of row `def` at run time `clock` under `tuning`.
struct Scaled {
    float health = 0.0f;
    float damage = 0.0f;
    float speed = 0.0f;
};
[[nodiscard]] Scaled scaled(const data::EnemyDef& def, const Tuning& tuning, float clock, bool boss, bool ring);

// The `Enemy` a new foe of row `def` starts with.
[[nodiscard]] Enemy make_enemy(const data::EnemyDef& def, const Tuning& tuning, float clock, bool boss, bool ring);

// Queues one foe of row `def` at `position`, facing `hero`, with the run's next unit serial.
void spawn_enemy(engine::Commands& commands, Run& run, const data::EnemyDef& def, glm::vec3 position, glm::vec3 hero,
                 bool boss, bool ring);

// The systems `spawn_enemies` and `move_enemies` are declared beside their implementation.

}  // namespace quarnel_app::skarrow::enemies

namespace quarnel_app::skarrow {
using enemies::Dot;
using enemies::Enemy;
using enemies::Spawner;
using enemies::Summon;
}  // namespace quarnel_app::skarrow
