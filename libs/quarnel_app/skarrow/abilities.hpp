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
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/skarrow/data.hpp"
#include "quarnel_app/skarrow/run.hpp"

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

// The system `cast_abilities(commands, frame time, Run, Rng, optional Spells, hero query, enemy
// query, Fx, PendingHits, Hit writer)` is declared beside its implementation once the hit and foe
// types it takes are in.

}  // namespace quarnel_app::skarrow::abilities
