// Automatic casting: once per frame of play every owned ability counts its timer down and, when it
// is ready, works out its values from its rank, the hero's statistics and the class synergies,
// picks its targets by the rule of its kind from one sorted snapshot of the living foes, asks `Fx`
// for the visuals and turns the result into hits, lingering areas, summons or effects on the hero.
// An ability never changes a foe itself: every blow is a `Hit` now or a `PendingHits` entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/hits.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::skarrow::abilities {

// The per-frame snapshot of one living foe (neither dying nor dashing).
struct Foe {
    engine::Entity entity;
    glm::vec3 pos{0.0f};
    float health = 0.0f;
    float dist = 0.0f;    // horizontal distance from the hero
    float radius = 0.0f;  // body radius
};

// The values of one cast of an owned ability.
struct Cast {
    float damage = 0.0f;
    float dot = 0.0f;
    float radius = 0.0f;
    float duration = 0.0f;
    float cooldown = 0.0f;
    float control_bonus = 0.0f;
    std::uint32_t count = 0;
    float speed = 0.0f;  // missile speed in yards per second; 0 lands at once
};

// The least cooldown before the synergy factor, and the wait of a ready ability that found nothing.
inline constexpr float kRetry = 0.2f;

// Scales the row of `owned` by its rank, the statistics `s` and the run's synergies; `speed` is the
// missile speed of the row's spell.
[[nodiscard]] Cast cast_of(const Owned& owned, const HeroStats& s, const Run& run, float speed);

// Sorts foes by distance from the hero, nearest first; equal distances keep their order.
void sort_snapshot(std::vector<Foe>& foes);

// The first n foes with dist <= reach + radius.
[[nodiscard]] std::vector<Foe> nearest(std::span<const Foe> snapshot, float reach, std::size_t n);
// The foes with dist <= reach + radius, by health (highest first, equal health keeps the nearer
// first), cut to n.
[[nodiscard]] std::vector<Foe> toughest(std::span<const Foe> snapshot, float reach, std::size_t n);
// Every foe whose horizontal distance from `centre` is <= r + half its radius.
[[nodiscard]] std::vector<Foe> around(std::span<const Foe> snapshot, glm::vec3 centre, float r);
// Of the first 40 foes with dist <= reach, the position of the one with the most of them within r
// (itself included); of equal counts the later one. None without a candidate.
[[nodiscard]] std::optional<glm::vec3> densest(std::span<const Foe> snapshot, float reach, float r);
// The chain's foes: the nearest within `reach`, then up to `jumps` more, each the foe nearest to
// the last link within r that is not yet linked.
[[nodiscard]] std::vector<Foe> chain(std::span<const Foe> snapshot, float reach, float r, std::uint32_t jumps);
[[nodiscard]] std::vector<engine::Entity> entities(std::span<const Foe> foes);

// One blow on a foe as a cast makes it; `delay` is its travel time (0 or less: it lands now).
struct Blow {
    engine::Entity target;
    float damage = 0.0f;
    float dot = 0.0f;
    float dot_time = 0.0f;
    data::Control control = data::Control::None;
    float control_value = 0.0f;
    float control_time = 0.0f;
    std::uint32_t aura = 0;
    float aura_time = 0.0f;
    float splash = 0.0f;
    std::uint32_t colour = 0;
    bool crit = false;
    float delay = 0.0f;
};

// A lingering area a cast lays: a bare point carrying the spell's visual, or the ground object of
// `serial` that shows the spell's area.
struct Area {
    glm::vec3 pos{0.0f};
    bool bare = false;
    std::uint64_t serial = 0;  // 0 for a bare area
    std::uint32_t spell = 0;
    data::Control control = data::Control::None;
    float control_value = 0.0f;
    float control_time = 0.0f;
    float damage = 0.0f;
    float dot = 0.0f;
    float radius = 0.0f;
    std::uint32_t aura = 0;
    std::uint32_t visual = 0;
    float life = 0.0f;
    float period = 0.0f;
    float tick = 0.0f;
    float dot_time = 0.0f;
};

// A unit a cast summons and the striker it carries.
struct Summoned {
    glm::vec3 pos{0.0f};
    std::uint64_t serial = 0;
    std::uint32_t display = 0;
    std::uint32_t spell = 0;
    float damage = 0.0f;
    float range = 0.0f;
    float radius = 0.0f;
    float life = 0.0f;
    float timer = 0.0f;
    bool pulse = false;
};

// What the casts of one frame leave for the world, in the order they were made.
struct Outcome {
    std::vector<Blow> blows;
    std::vector<Area> areas;
    std::vector<Summoned> summons;
};

// What a frame's casts act from.
struct Caster {
    engine::Entity hero;
    glm::vec3 pos{0.0f};
    HeroStats stats;
    std::span<const Foe> snapshot;
};

// One ready ability acts by its kind: shows its visuals through `fx`, draws from `rng`, changes the
// hero's side of `run` and adds what it makes to `out`. False when it found nothing to act on.
bool fire(const Owned& owned, const Cast& cast, const Caster& at, Run& run, Rng& rng, Fx& fx, Outcome& out);

// Counts every owned ability's timer down by `dt` and fires the ready ones; `speed_of` gives a
// spell's missile speed. Does nothing when dt is not above 0 or the hero has fallen.
template <class SpeedOf>
void cast_all(float dt, const Caster& at, Run& run, Rng& rng, Fx& fx, Outcome& out, SpeedOf&& speed_of) {
    if (!(dt > 0.0f) || run.fallen) return;
    for (std::size_t i = 0; i < run.abilities.size(); ++i) {
        Owned& owned = run.abilities[i];
        owned.timer -= dt;
        if (owned.timer > 0.0f || owned.def == nullptr) continue;
        const Cast cast = cast_of(owned, at.stats, run, speed_of(owned.def->spell));
        const Owned copy = owned;
        const bool fired = fire(copy, cast, at, run, rng, fx, out);
        run.abilities[i].timer = fired ? cast.cooldown : kRetry;
    }
}

// Turns a frame's outcome into the world: hits that land now as messages, the others into
// `pending` due at `clock` + their travel time; areas and summons as run entities.
void deliver(const Outcome& out, float clock, engine::Commands& commands, PendingHits& pending,
             engine::MessageWriter<Hit>& hits);

// One frame's casts from the hero at `pos` on the unsorted foes: sorts them, fires the ready
// abilities and delivers the outcome.
void cast_frame(float dt, engine::Entity hero, glm::vec3 pos, std::vector<Foe> foes, engine::Commands& commands,
                Run& run, Rng& rng, const ui_action::Spells* spells, Fx& fx, PendingHits& pending,
                engine::MessageWriter<Hit>& hits);

// Horizontal distance in x and z.
[[nodiscard]] float flat_distance(glm::vec3 a, glm::vec3 b);

// Once per frame of play: every owned ability's timer counts down and the ready ones cast at the
// foes of one snapshot taken before the first cast (neither dying nor dashing, nearest first).
// Nothing happens when the frame time is not above 0, the hero has fallen or there is not exactly
// one hero. A template over the foe component so that this header needs only its declaration.
template <class EnemyT = enemies::Enemy>
void cast_abilities(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                    engine::ResMut<Rng> rng, engine::Option<engine::Res<ui_action::Spells>> spells,
                    engine::Query<engine::Entity, const engine::Transform&, engine::With<hero::Hero>> heroes,
                    engine::Query<engine::Entity, const engine::Transform&, const EnemyT&> enemies, Fx fx,
                    engine::ResMut<PendingHits> pending, engine::MessageWriter<Hit> hits) {
    const float dt = time->delta_secs();
    if (!(dt > 0.0f) || run->fallen) return;
    const auto hero = heroes.single();
    if (!hero) return;
    const auto [hero_entity, hero_at] = *hero;
    const glm::vec3 pos = hero_at.translation;
    std::vector<Foe> foes;
    for (auto [entity, at, enemy] : enemies) {
        if (enemy.dying || enemy.dashing) continue;
        foes.push_back(Foe{entity, at.translation, enemy.health, flat_distance(at.translation, pos), enemy.radius});
    }
    const ui_action::Spells* table = spells ? &**spells : nullptr;
    cast_frame(dt, hero_entity, pos, std::move(foes), commands, *run, *rng, table, fx, *pending, hits);
}

}  // namespace quarnel_app::skarrow::abilities
