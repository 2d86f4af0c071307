// Blows on foes: every strike of an ability, a lingering area or a summon is a `Hit`, either a
// message that lands this frame or a `PendingHits` entry still in flight. `tick_areas` runs the
// lingering areas and the summons; `apply_hits` is the one place where a foe's health, control
// effects and marks change and where foes die: splash, the warder's protection, execution, leech,
// damage over time, control, marks and the death's loot, then every foe's damage-over-time tick.
// An exploder going off is the one death outside it, and it dies through the same `die` and sink.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/death.hpp"
#include "quarnel_app/arena/skarrow/foe.hpp"
#include "quarnel_app/arena/skarrow/hit_types.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::skarrow {

namespace hits {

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

// The rules, over the foe component `E` (with the fields of `enemies::Enemy`) and a sink `S` for
// what leaves the rules: floating numbers, the flush of a foe's marks and the consequences of a
// death beyond the foe and the run (the corpse, a splitter's halves, the loot, the health field).
//   s.number(entity, amount, critical, colour)   s.flush(target)   s.died(target)

// One foe as the rules see it.
template <class E>
struct Target {
    engine::Entity entity;
    glm::vec3 pos{0.0f};
    E* enemy = nullptr;
    Marks* marks = nullptr;
};

// A foe of the areas' and summons' snapshot: neither dying nor dashing.
struct Near {
    engine::Entity entity;
    glm::vec3 pos{0.0f};
    float radius = 0.0f;
};

namespace detail {

inline float flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

template <class E>
const data::EnemyDef& def_of(const E& e) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(e.def)>>)
        return *e.def;
    else
        return e.def;
}

}  // namespace detail

// This frame's hits: the messages in the order written, then the pending entries due at `clock`
// in list order; the others stay pending in order.
inline std::vector<Hit> gather(std::vector<Hit> incoming, PendingHits& pending, float clock) {
    std::vector<std::pair<float, Hit>> later;
    for (auto& [due, hit] : pending.list) {
        if (due <= clock)
            incoming.push_back(hit);
        else
            later.emplace_back(due, hit);
    }
    pending.list = std::move(later);
    return incoming;
}

// The hits to apply: before each hit with splash on a foe of `foes`, a copy at 0.7 of its damage,
// without aura or splash, on every other foe that is not dying within the splash radius.
template <class E>
std::vector<Hit> with_splash(std::span<const Hit> gathered, std::span<const Target<E>> foes) {
    std::unordered_map<engine::Entity, std::size_t> at;
    for (std::size_t i = 0; i < foes.size(); ++i) at.emplace(foes[i].entity, i);
    std::vector<Hit> out;
    out.reserve(gathered.size());
    for (Hit hit : gathered) {
        const auto found = at.find(hit.target);
        if (hit.splash > 0.0f && found != at.end()) {
            const glm::vec3 centre = foes[found->second].pos;
            for (const Target<E>& other : foes) {
                if (other.entity == hit.target || other.enemy->dying) continue;
                if (detail::flat(other.pos, centre) > hit.splash) continue;
                Hit share = hit;
                share.target = other.entity;
                share.damage = hit.damage * kSplashShare;
                share.aura = 0;
                share.splash = 0.0f;
                out.push_back(share);
            }
        }
        hit.splash = 0.0f;
        out.push_back(hit);
    }
    return out;
}

// A foe's death, whatever killed it: the foe and the run's share (the kill, a boss's banner); the
// sink does the rest. A foe met without its marks (an exploder going off) keeps them.
template <class E, class S>
void die(Target<E>& t, Run& run, S& sink) {
    E& e = *t.enemy;
    e.dying = true;
    e.health = 0.0f;
    e.dots.clear();
    sink.died(t);
    run.kills += 1;
    if (e.boss) run.banner = Banner{std::string(detail::def_of(e).name) + " is slain!", kBossBannerTime};
    if (t.marks) t.marks->clear();
}

// Applies `list` (splash already spread) to the foes, in order.
template <class E, class S>
void land(std::span<const Hit> list, std::span<Target<E>> foes, Run& run, S& sink) {
    std::unordered_map<engine::Entity, std::size_t> at;
    std::vector<glm::vec3> warders;
    for (std::size_t i = 0; i < foes.size(); ++i) {
        at.emplace(foes[i].entity, i);
        const E& e = *foes[i].enemy;
        if (detail::def_of(e).traits.behaviour == 5 && !e.dying) warders.push_back(foes[i].pos);
    }
    for (const Hit& hit : list) {
        const auto found = at.find(hit.target);
        if (found == at.end()) continue;
        Target<E>& t = foes[found->second];
        E& e = *t.enemy;
        if (e.dying) continue;
        float d = hit.damage;
        if (!e.boss) {
            for (const glm::vec3 w : warders) {
                if (w != t.pos && detail::flat(w, t.pos) <= kWarderReach) {
                    d *= kWarderFactor;
                    break;
                }
            }
            if (hit.control == data::Control::Execute && e.health / e.max_health <= hit.control_value)
                d = std::max(d, e.health);
        }
        if (d > 0.0f) {
            e.health -= d;
            run.damage_dealt += d;
            sink.number(t.entity, d, hit.crit, hit.colour);
            if (hit.control == data::Control::Leech)
                run.health = std::min(run.stats().max_health, run.health + d * hit.control_value);
        }
        if (hit.dot > 0.0f && hit.dot_time > 0.0f) {
            if (e.dots.size() >= kMaxDots) e.dots.erase(e.dots.begin());
            e.dots.push_back(Dot{hit.dot, hit.dot_time, kDotInterval});
        }
        switch (hit.control) {
            case data::Control::Slow: {
                float f = e.boss ? std::max(hit.control_value, kBossLeastSlow) : hit.control_value;
                if (e.slow_time > 0.0f) f = std::min(e.slow, f);
                e.slow = f;
                e.slow_time = std::max(e.slow_time, hit.control_time);
                break;
            }
            case data::Control::Root:
                e.root_time = std::max(e.root_time, hit.control_value * (e.boss ? kBossHoldFactor : 1.0f));
                break;
            case data::Control::Stun:
                e.stun_time = std::max(e.stun_time, hit.control_value * (e.boss ? kBossHoldFactor : 1.0f));
                break;
            case data::Control::Fear:
                if (!e.boss) e.fear_time = std::max(e.fear_time, hit.control_value);
                break;
            case data::Control::Weaken:
                e.weaken = hit.control_value;
                e.weaken_time = hit.control_time;
                break;
            case data::Control::None:
            case data::Control::Leech:
            case data::Control::Execute:
                break;
        }
        if (hit.aura != 0) t.marks->add(hit.aura, hit.aura_time);
        if (e.health <= 0.0f) die(t, run, sink);
        sink.flush(t);
    }
}

// Where a foe of a system's query keeps what the rules do not touch.
struct FoeRest {
    std::uint64_t guid = 0;
    engine::Mut<net::ObjectStore>* store = nullptr;
};

// The systems' side of the rules: numbers through Fx, marks into the unit's fields, and a death's
// corpse, split, loot and health field (written into the store only). `rest[i]` belongs to `foes[i]`.
struct SystemSink {
    engine::Commands& commands;
    Run& run;
    Fx& fx;
    engine::MessageWriter<loot::Loot>& loot;
    engine::MessageWriter<net::FieldChanged>& changed;
    std::span<FoeRest> rest;
    std::span<const Target<enemies::Enemy>> foes;

    void number(engine::Entity e, float amount, bool crit, std::uint32_t colour);
    void flush(Target<enemies::Enemy>& t);
    void died(Target<enemies::Enemy>& t);

private:
    std::size_t index_of(const Target<enemies::Enemy>& t) const;
};

// One frame of every living foe's damage over time: one summed number per foe and tick frame.
template <class E, class S>
void tick_dots(float dt, std::span<Target<E>> foes, Run& run, S& sink) {
    for (Target<E>& t : foes) {
        E& e = *t.enemy;
        if (e.dying || e.dots.empty()) continue;
        float total = 0.0f;
        for (Dot& dot : e.dots) {
            dot.time -= dt;
            dot.tick -= dt;
            if (dot.tick <= 0.0f) {
                dot.tick += kDotInterval;
                total += dot.amount;
            }
        }
        std::erase_if(e.dots, [](const Dot& dot) { return dot.time <= 0.0f; });
        if (!(total > 0.0f)) continue;
        e.health -= total;
        run.damage_dealt += total;
        sink.number(t.entity, total, false, kYellow);
        if (e.health <= 0.0f) {
            die(t, run, sink);
            sink.flush(t);
        }
    }
}

// The foes an area or a pulse reaches: within `radius` + half their body radius, in snapshot order.
inline std::vector<const Near*> inside(std::span<const Near> snapshot, glm::vec3 centre, float radius) {
    std::vector<const Near*> out;
    for (const Near& n : snapshot)
        if (detail::flat(n.pos, centre) <= radius + 0.5f * n.radius) out.push_back(&n);
    return out;
}

// One frame of an area at `p`: its strikes go to `out`, `impact(entity, spell)` shows the visual
// on at most the first twelve struck foes. True when its life is over.
template <class Impact>
bool step_area(GroundArea& a, glm::vec3 p, float dt, std::span<const Near> snapshot, float crit, Rng& rng,
               Impact&& impact, std::vector<Hit>& out) {
    a.life -= dt;
    a.tick -= dt;
    if (a.tick <= 0.0f) {
        a.tick += a.period;
        const auto struck = inside(snapshot, p, a.radius);
        for (std::size_t i = 0; i < struck.size(); ++i) {
            if (i < kMostAreaVisuals && a.visual != 0) impact(struck[i]->entity, a.visual);
            const bool critical = rng.unit() < crit;
            Hit h;
            h.target = struck[i]->entity;
            h.control = a.control;
            h.control_value = a.control_value;
            h.control_time = a.control_time;
            h.damage = critical ? 2.0f * a.damage : a.damage;
            h.dot = a.dot;
            h.dot_time = a.dot_time;
            h.aura = a.aura;
            h.aura_time = kAreaMarkTime;
            h.colour = kYellow;
            h.crit = critical;
            out.push_back(h);
        }
    }
    return a.life <= 0.0f;
}

// What one frame of a summon did.
struct TotemStep {
    bool expired = false;
    bool cast = false;                     // it attacked: show the cast
    std::optional<engine::Entity> target;  // single target; none for a pulse
    float travel = 0.0f;                   // seconds the single-target blow flies
    std::vector<Hit> hits;
};

// One frame of a summon at `p`; `speed` is its spell's missile speed (0: lands at once).
inline TotemStep step_totem(Totem& t, glm::vec3 p, float dt, std::span<const Near> snapshot, float crit,
                            float speed, Rng& rng) {
    TotemStep out;
    t.life -= dt;
    if (t.life <= 0.0f) {
        out.expired = true;
        return out;
    }
    t.timer -= dt;
    if (t.timer > 0.0f) return out;
    auto blow = [&](engine::Entity target) {
        const bool critical = rng.unit() < crit;
        Hit h;
        h.target = target;
        h.damage = critical ? 2.0f * t.damage : t.damage;
        h.colour = kYellow;
        h.crit = critical;
        out.hits.push_back(h);
    };
    if (!t.pulse) {
        t.timer = kTotemInterval;
        const Near* best = nullptr;
        float best_d = std::numeric_limits<float>::infinity();
        for (const Near& n : snapshot) {
            const float d = detail::flat(n.pos, p);
            if (d <= t.range && d < best_d) {
                best = &n;
                best_d = d;
            }
        }
        if (!best) return out;
        out.cast = true;
        out.target = best->entity;
        out.travel = speed > 0.0f ? best_d / speed : 0.0f;
        blow(best->entity);
    } else {
        t.timer = kPulseInterval;
        const auto struck = inside(snapshot, p, t.radius);
        if (struck.empty()) return out;
        out.cast = true;
        for (const Near* n : struck) blow(n->entity);
    }
    return out;
}

}  // namespace hits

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
