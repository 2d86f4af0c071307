// Blows on foes: every strike of an ability, a lingering area or a summon is a `Hit`, either a
// message that lands this frame or a `PendingHits` entry still in flight. `tick_areas` runs the
// lingering areas and the summons; `apply_hits` is the one place where a foe's health, control
// effects and marks change and where foes die: splash, the warder's protection, execution, leech,
// damage over time, control, marks and the death's loot, then every foe's damage-over-time tick.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/skarrow/data.hpp"
#include "quarnel_app/skarrow/run.hpp"
#include "quarnel_app/skarrow/unit.hpp"

namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::skarrow {

namespace enemies {
struct Enemy;
}
namespace loot {
struct Loot;
}

namespace hits {

// One blow on one foe.
struct Hit {
    engine::Entity target;
    data::Control control = data::Control::None;
    // A speed factor (Slow), seconds (Root, Stun, Fear), a damage factor (Weaken), the healed share
    // of the damage (Leech) or a health fraction (Execute).
    float control_value = 0.0f;
    float control_time = 0.0f;  // seconds of Slow and Weaken
    float damage = 0.0f;        // already doubled when critical
    float dot = 0.0f;           // one damage-over-time tick to add; 0 for none
    float dot_time = 0.0f;
    std::uint32_t aura = 0;  // spell whose visual marks the foe; 0 for none
    float aura_time = 0.0f;
    float splash = 0.0f;  // radius within which other foes take a share; 0 for none
    std::uint32_t colour = 0;
    bool crit = false;
};

// Blows in flight (resource): (due on the run's clock, hit), in the order they were added.
struct PendingHits {
    std::vector<std::pair<float, Hit>> list;
};

// One damage-over-time effect on a foe (kept in `Enemy::dots`, at most kMaxDots).
struct Dot {
    float amount = 0.0f;  // damage of one tick
    float time = 0.0f;    // seconds it still lasts
    float tick = 1.0f;    // seconds until its next tick
};

// A lingering area on the ground (component).
struct GroundArea {
    data::Control control = data::Control::None;
    float control_value = 0.0f;
    float control_time = 0.0f;
    float damage = 0.0f;  // one strike on one foe
    float dot = 0.0f;
    float dot_time = 0.0f;
    float radius = 0.0f;
    float life = 0.0f;    // seconds it still lasts
    float period = 0.0f;  // seconds between strikes; infinite for a trap, which strikes once
    float tick = 0.0f;    // seconds until the next strike
    std::uint32_t aura = 0;
    std::uint32_t visual = 0;  // impact visual of each struck foe; 0 for none
};

// A summoned striker (component on a summoned unit).
struct Totem {
    std::uint32_t spell = 0;  // attack visual
    float damage = 0.0f;
    float range = 0.0f;   // reach of a single-target attack
    float radius = 0.0f;  // radius of a pulse
    float life = 0.0f;
    float timer = 0.0f;  // seconds until the next attack
    bool pulse = false;  // every foe within `radius` every 2 s, not the nearest in `range` every second
};

inline constexpr float kSplashShare = 0.7f;
inline constexpr float kWarderReach = 6.0f;
inline constexpr float kWarderFactor = 0.65f;
inline constexpr std::size_t kMaxDots = 6;
inline constexpr float kDotInterval = 1.0f;
inline constexpr float kTotemInterval = 1.0f;
inline constexpr float kPulseInterval = 2.0f;
inline constexpr float kBossLeastSlow = 0.75f;
inline constexpr float kBossHoldFactor = 0.3f;
inline constexpr std::size_t kMostAreaVisuals = 12;
inline constexpr float kAreaMarkTime = 1.5f;
inline constexpr float kSplitOffset = 0.9f;
inline constexpr float kBossBannerTime = 3.0f;
inline constexpr std::uint32_t kYellow = 0xFFFFDE00;

}  // namespace hits

using hits::Dot;
using hits::GroundArea;
using hits::Hit;
using hits::PendingHits;
using hits::Totem;

namespace abilities {

// Runs the lingering areas and the summons for one frame of the virtual clock.
void tick_areas(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::Res<Run> run,
                engine::ResMut<Rng> rng, engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Query<engine::Entity, const engine::Transform&, engine::Mut<GroundArea>> areas,
                engine::Query<engine::Entity, const engine::Transform&, engine::Mut<Totem>, engine::Without<GroundArea>>
                    totems,
                engine::Query<engine::Entity, const engine::Transform&, const enemies::Enemy&,
                              engine::Without<GroundArea, Totem>>
                    foes,
                Fx fx, engine::ResMut<PendingHits> pending, engine::MessageWriter<Hit> hits);

// Lands this frame's hits and the due pending ones, then ticks every foe's damage over time.
void apply_hits(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                engine::ResMut<PendingHits> pending, engine::MessageReader<Hit> incoming,
                engine::Query<engine::Entity, const net::Guid&, const engine::Transform&, engine::Mut<enemies::Enemy>,
                              engine::Mut<net::ObjectStore>, engine::Mut<Marks>>
                    foes,
                Fx fx, engine::MessageWriter<loot::Loot> loot, engine::MessageWriter<net::FieldChanged> changed);

}  // namespace abilities

}  // namespace quarnel_app::skarrow
