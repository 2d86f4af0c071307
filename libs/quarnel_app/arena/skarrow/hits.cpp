/*
 * Connects the blow rules to the engine: two systems drive the rule templates, and a sink carries
 * their results out to visuals, stores, loot and commands. `tick_areas` steps areas and then
 * summons against one snapshot of the foes and changes no foe itself; it only emits hits, as
 * messages or as entries timed on the run's clock. `apply_hits` takes both kinds in, spreads
 * splash, lands the blows and then ticks damage over time, while the rules call `SystemSink` back
 * for numbers, mark flushes and deaths.
 */
#include "quarnel_app/arena/skarrow/hits.hpp"

#include <numbers>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace quarnel_app::skarrow::hits::detail {

// Gives 0 when the spell table is absent, the spell has no row or its speed is not positive;
// `step_totem` turns 0 into no travel time, so the blow goes out as a message at once.
float missile_speed(const engine::Option<engine::Res<ui_action::Spells>>& spells, std::uint32_t spell) {
    if (!spells) return 0.0f;
    const auto* row = (*spells)->get(spell);
    return row && row->speed > 0.0f ? row->speed : 0.0f;
}

}  // namespace quarnel_app::skarrow::hits::detail

namespace quarnel_app::skarrow::hits {

// Works by pointer distance, so `t` must be an element of the array behind `foes`, not a copy of
// one.
std::size_t SystemSink::index_of(const Target<enemies::Enemy>& t) const {
    return static_cast<std::size_t>(&t - foes.data());
}

void SystemSink::number(engine::Entity e, float amount, bool crit, std::uint32_t colour) {
    fx.number(e, amount, crit, colour);
}

void SystemSink::flush(Target<enemies::Enemy>& t) {
    // Only changed marks touch the store, so untouched units keep their change ticks.
    if (!t.marks->dirty) return;
    FoeRest& r = rest[index_of(t)];
    t.marks->flush(t.entity, r.guid, r.store->edit(), changed);
}

// `die` calls this after setting `dying` and zeroing health, but before it counts the kill and
// clears the marks.
void SystemSink::died(Target<enemies::Enemy>& t) {
    const enemies::Enemy& e = *t.enemy;
    commands.entity(t.entity).insert(loot::Dying{});
    if (detail::def_of(e).traits.behaviour == enemies::kSplitter && !e.boss) {
        for (const float angle : {0.0f, std::numbers::pi_v<float>}) {
            // The angles 0 and pi put the halves on either side along x: a foe at x = 10 leaves
            // them at about 10.9 and 9.1. They are not in this frame's target list, so its
            // remaining hits cannot reach them.
            const glm::vec3 at = t.pos + glm::vec3(kSplitOffset * std::cos(angle), 0.0f, kSplitOffset * std::sin(angle));
            enemies::spawn_enemy(commands, run, data::LESSER, at, t.pos, false, false);
        }
    }
    loot.write(loot::Loot{t.pos, e.experience, e.boss});
    units::kill_unit(rest[index_of(t)].store->edit());
}

}  // namespace quarnel_app::skarrow::hits

namespace quarnel_app::skarrow::abilities {

void tick_areas(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::Res<Run> run,
                engine::ResMut<Rng> rng, engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Query<engine::Entity, const engine::Transform&, engine::Mut<GroundArea>> areas,
                engine::Query<engine::Entity, const engine::Transform&, engine::Mut<Totem>, engine::Without<GroundArea>>
                    totems,
                engine::Query<engine::Entity, const engine::Transform&, const enemies::Enemy&,
                              engine::Without<GroundArea, Totem>>
                    foes,
                Fx fx, engine::ResMut<PendingHits> pending, engine::MessageWriter<Hit> hits) {
    const float dt = time->delta_secs();
    if (!(dt > 0.0f)) return;
    const float crit = run->stats().crit;
    std::vector<hits::Near> snapshot;
    // A dashing foe is out of reach here, yet a blow already in flight still lands on it, since
    // `land` skips only dying foes.
    for (auto [e, at, enemy] : foes)
        if (!enemy.dying && !enemy.dashing) snapshot.push_back({e, at.translation, enemy.radius});

    Rng& r = rng.edit();
    std::vector<Hit> out;
    for (auto [e, at, area] : areas) {
        out.clear();
        // The strike is tested before the end of life: with 0.01 s left on both `life` and `tick`,
        // a step of 0.016 s strikes once more and also returns true.
        const bool over = hits::step_area(area.edit(), at.translation, dt, snapshot, crit, r,
                                          [&](engine::Entity unit, std::uint32_t spell) { fx.impact(unit, spell); }, out);
        for (const Hit& h : out) hits.write(h);
        // The area's ground model hangs under it and goes with it.
        if (over) {
            auto ec = commands.entity(e);
            engine::despawn_recursive(ec);
        }
    }
    for (auto [e, at, totem] : totems) {
        const float speed = hits::detail::missile_speed(spells, totem->spell);
        auto step = hits::step_totem(totem.edit(), at.translation, dt, snapshot, crit, speed, r);
        if (step.expired) {
            // Dropping `Totem` takes the unit out of this query, so it does not expire again while
            // it fades.
            commands.entity(e).remove<Totem>().insert(quarnel_world::model_mat::DespawnFade{-1.0f});
            continue;
        }
        // With no foe in reach the timer has still restarted, so the summon waits a full interval
        // before it looks again.
        if (!step.cast) continue;
        if (step.target) {
            const engine::Entity target = *step.target;
            fx.cast(e, totem->spell, std::span<const engine::Entity>(&target, 1));
        } else {
            fx.cast(e, totem->spell, {});
        }
        for (const Hit& h : step.hits) {
            // A foe 12 away at speed 24 gives 0.5 s of travel, so at clock 30 the hit is due at
            // 30.5, with its damage and critical roll already fixed.
            if (step.travel > 0.0f)
                pending.edit().list.emplace_back(run->clock + step.travel, h);
            else
                hits.write(h);
        }
    }
}

void apply_hits(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                engine::ResMut<PendingHits> pending, engine::MessageReader<Hit> incoming,
                engine::Query<engine::Entity, const net::Guid&, const engine::Transform&, engine::Mut<enemies::Enemy>,
                              engine::Mut<net::ObjectStore>, engine::Mut<Marks>>
                    foes,
                Fx fx, engine::MessageWriter<loot::Loot> loot, engine::MessageWriter<net::FieldChanged> changed) {
    const float dt = time->delta_secs();
    Run& r = run.edit();
    std::vector<Hit> messages;
    for (const Hit* h : incoming.read()) messages.push_back(*h);
    // Uses the same `<=` test as `gather`, so an early return never holds back a due hit.
    const bool none_due =
        messages.empty() && std::ranges::none_of(pending->list, [&](const auto& p) { return p.first <= r.clock; });

    // Every foe, with stable references for the rules (the query's items live in `items`).
    std::vector<std::tuple<engine::Entity, net::Guid, glm::vec3, engine::Mut<enemies::Enemy>,
                           engine::Mut<net::ObjectStore>, engine::Mut<Marks>>>
        items;
    bool any_dots = false;
    for (auto [e, guid, at, enemy, store, marks] : foes) {
        any_dots = any_dots || (!enemy->dying && !enemy->dots.empty());
        items.emplace_back(e, guid, at.translation, enemy, store, marks);
    }
    if (none_due && !any_dots) return;

    std::vector<hits::Target<enemies::Enemy>> targets;
    std::vector<hits::FoeRest> rest;
    targets.reserve(items.size());
    rest.reserve(items.size());
    // `rest` keeps addresses of elements of `items`, so `items` must be complete before this loop
    // and must not grow after it.
    for (auto& [e, guid, at, enemy, store, marks] : items) {
        targets.push_back({e, at, &enemy.edit(), &marks.edit()});
        rest.push_back({guid.value, &store});
    }
    hits::SystemSink sink{commands, r, fx, loot, changed, rest, targets};

    const std::vector<Hit> gathered = hits::gather(std::move(messages), pending.edit(), r.clock);
    const std::vector<Hit> list = hits::with_splash<enemies::Enemy>(gathered, targets);
    hits::land<enemies::Enemy>(list, targets, r, sink);
    // Runs after landing, so a new dot already ages this frame; a zero step skips only this, and
    // messages still land.
    if (dt > 0.0f) hits::tick_dots<enemies::Enemy>(dt, targets, r, sink);
}

}  // namespace quarnel_app::skarrow::abilities
