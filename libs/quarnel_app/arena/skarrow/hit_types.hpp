// The blows on foes as plain records: a `Hit` that lands this frame or waits in `PendingHits`,
// a lingering `GroundArea`, a summoned `Totem` and one damage-over-time `Dot` on a foe. The foes
// and the hit rules both read them, so they stand apart from either.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"

namespace quarnel_app::skarrow {

namespace hits {

// One damage-over-time effect on a foe (kept in `Enemy::dots`, at most six).
struct Dot {
    float amount = 0.0f;  // damage of one tick
    float time = 0.0f;    // seconds it still lasts
    float tick = 1.0f;    // seconds until its next tick
};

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

}  // namespace hits

using hits::Dot;
using hits::GroundArea;
using hits::Hit;
using hits::PendingHits;
using hits::Totem;

}  // namespace quarnel_app::skarrow
