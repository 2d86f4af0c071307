// One foe: its component, the behaviour codes it carries and its making, scaled by run time and
// rung. The wave clock spawns foes and a splitter's death spawns its halves, so the making stands
// apart from both the waves and the blows.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hit_types.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::enemies {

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

// The unit fields every foe is made with.
inline constexpr std::uint32_t kFaction = 14;
inline constexpr std::uint32_t kUnitBytes = 16;

namespace detail {

// The share of the rung's fifteen-minute growth reached at `clock`; not capped above.
[[nodiscard]] float progress(float clock);

}  // namespace detail

}  // namespace quarnel_app::skarrow::enemies
