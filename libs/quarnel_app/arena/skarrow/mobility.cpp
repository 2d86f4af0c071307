/*
 * Carries out the hero's class ability, from the key press to the moved hero and the held foes.
 * cast_mobility runs down the timers in Run, asks ready whether the press counts, and hands use a
 * plain copy of the foes. use decides the outcome and sets the timers in Run, but leaves
 * transforms and foes alone; cast_mobility then applies its answer. Distances and directions are
 * measured on the ground plane, ignoring height.
 */
#include "quarnel_app/arena/skarrow/mobility.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"

namespace quarnel_app::skarrow {

namespace mobility {

namespace detail {

// The result's y holds the world's z.
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(flat(b - a)); }

// The flat direction from `from` to `to`, of length 1; none when they stand on one vertical.
std::optional<glm::vec3> flat_direction(glm::vec3 from, glm::vec3 to) {
    const glm::vec2 d = flat(to - from);
    const float length = glm::length(d);
    // Written as a negated comparison so that a NaN length is refused along with zero, before the
    // division below.
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    return glm::vec3(d.x / length, 0.0f, d.y / length);
}

// The charge's target: of the living foes within `reach` of the hero, the nearest to `reference`,
// the first in query order among equals.
const FoeAt* charge_target(std::span<const FoeAt> foes, glm::vec3 hero, glm::vec3 reference, float reach) {
    const FoeAt* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    for (const FoeAt& foe : foes) {
        // The negated comparison also passes over a foe whose distance is NaN.
        if (foe.dying || !(flat_distance(hero, foe.position) <= reach)) continue;
        const float distance = flat_distance(reference, foe.position);
        // The strict comparison keeps the earlier of two equally near foes.
        if (best == nullptr || distance < best_distance) {
            best = &foe;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace detail

// Points into the MOBILITY table, or is null for a class without a row there.
const MobilityDef* for_class(std::uint8_t class_id) {
    for (const auto& row : MOBILITY)
        if (row.class_id == class_id) return &row.def;
    return nullptr;
}

Circle arena_circle(const data::MapDef& zone) {
    // From the map's axes to the engine's: an origin of (100, 200, 30) becomes the centre (-200,
    // 30, -100).
    return {glm::vec3(-zone.origin[1], zone.origin[2], -zone.origin[0]), zone.radius};
}

glm::vec3 clamp_to(const Circle& circle, glm::vec3 point) {
    const glm::vec2 offset = detail::flat(point - circle.centre);
    const float distance = glm::length(offset);
    if (!(distance > circle.radius)) return point;
    // Scales the offset back to the rim: with a radius of 40, a point 60 out is multiplied by 40 /
    // 60. Such a point takes the centre's height, while one inside keeps its own.
    const glm::vec2 on = offset * (circle.radius / distance);
    return {circle.centre.x + on.x, circle.centre.y, circle.centre.z + on.y};
}

glm::vec3 facing(const glm::quat& rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    // A rotation that looks straight up or down has no ground direction, so it falls back to -z.
    return detail::flat_direction(glm::vec3(0.0f), forward).value_or(glm::vec3(0.0f, 0.0f, -1.0f));
}

// The timers stop at exactly 0, which ready relies on when it compares the cooldown with 0. The
// speed value is not reset here.
void burn(Run& run, float dt) {
    run.mobility_cooldown = std::max(run.mobility_cooldown - dt, 0.0f);
    run.mobility_time = std::max(run.mobility_time - dt, 0.0f);
    run.hold_time = std::max(run.hold_time - dt, 0.0f);
}

const MobilityDef* ready(const Run& run, bool pressed, Phase phase, std::size_t heroes) {
    if (!pressed || run.fallen || phase != Phase::Playing || run.mobility_cooldown != 0.0f || heroes != 1)
        return nullptr;
    // Still null when the hero's level is too low or the class has no ability.
    return run.mobility();
}

Use use(const MobilityDef& def, engine::Entity hero, glm::vec3 at, const glm::quat& rotation,
        std::optional<glm::vec3> aim, const Circle& arena, std::span<const FoeAt> foes, Run& run) {
    std::optional<glm::vec3> aimed;
    // An aim point inside the dead zone counts as no aim, so the hero's facing gives the direction
    // and the hero's own position the reference for the charge.
    if (aim && detail::flat_distance(at, *aim) > kAimDeadZone) aimed = detail::flat_direction(at, *aim);
    const glm::vec3 face = facing(rotation);
    glm::vec3 d = aimed.value_or(face);
    const glm::vec3 reference = aimed ? *aim : at;

    Use out;
    out.cast_target = hero;
    switch (def.kind) {
        case MobilityKind::Blink: {
            // Blink stops at the aim point when it is nearer than the full range: with a value of
            // 20, an aim at 12 moves 12 and an aim at 50 moves 20.
            const float distance = aimed ? std::min(def.value, detail::flat_distance(at, *aim)) : def.value;
            out.destination = at + d * distance;
            break;
        }
        case MobilityKind::Charge: {
            // Reach is measured from the hero, but the choice among foes in reach goes by distance
            // to the reference, so aiming picks the foe nearest the aim point.
            if (const FoeAt* target = detail::charge_target(foes, at, reference, def.value)) {
                out.stunned = target->entity;
                out.cast_target = target->entity;
                // The direction now runs to the target, so the hero ends up short of it and turned
                // towards it, whatever the aim was.
                d = detail::flat_direction(at, target->position).value_or(face);
                out.destination = target->position - d * kChargeShort;
            } else {
                out.destination = at + d * (def.value * kChargeMiss);
            }
            break;
        }
        case MobilityKind::Fade:
            // Fade is a Sprint with a hold time on top, hence the fall into the next case.
            run.hold_time = def.duration;
            [[fallthrough]];
        case MobilityKind::Sprint:
            run.mobility_speed = def.value;
            run.mobility_time = def.duration;
            break;
        case MobilityKind::Howl:
            for (const FoeAt& foe : foes)
                if (!foe.dying && !foe.boss && detail::flat_distance(at, foe.position) <= def.value)
                    out.feared.push_back(foe.entity);
            break;
    }
    if (out.destination) {
        // Clamping moves the landing point but not the direction, so the yaw still follows the
        // intended path. The yaw has meaning just when there is a destination.
        out.destination = clamp_to(arena, *out.destination);
        out.yaw = units::yaw_toward(d);
    }
    // The cooldown starts even when a charge finds no target or a howl reaches nobody.
    run.mobility_cooldown = def.cooldown;
    return out;
}

void cast_mobility(engine::Res<engine::VirtualTime> time, engine::Res<input::Actions> actions,
                   engine::Res<engine::State<Phase>> phase, engine::ResMut<Run> run, Terrain terrain,
                   engine::Query<engine::Entity, engine::Mut<engine::Transform>, engine::With<Hero>> heroes,
                   engine::Query<engine::Entity, const engine::Transform&, engine::Mut<enemies::Enemy>,
                                 engine::Without<Hero>>
                       foes,
                   engine::Res<Selection> selection, engine::Res<AimPoint> aim, Fx fx) {
    // Runs before the press is looked at, so timers fall in frames without a cast too, and a
    // cooldown that ends in this frame allows a cast at once.
    burn(*run, time->delta_secs());
    std::size_t count = 0;
    for ([[maybe_unused]] auto&& hero : heroes) ++count;
    const MobilityDef* def = ready(*run, actions->use_mobility, phase->get(), count);
    if (def == nullptr) return;

    std::vector<FoeAt> seen;
    // Copied before the hero moves, so ranges are measured between positions from the start of the
    // cast.
    for (auto [entity, at, foe] : foes) seen.push_back({entity, at.translation, foe->dying, foe->boss});
    for (auto [entity, transform] : heroes) {
        const Use u = use(*def, entity, transform->translation, transform->rotation, aim->point,
                          arena_circle(selection->stage_def()), seen, *run);
        fx.cast(entity, def->spell, std::span(&u.cast_target, 1));
        if (u.destination) {
            engine::Transform& t = transform.edit();
            // The destination's height is handed over with the point for the terrain to settle the
            // hero's final position.
            t.translation = terrain.on(*u.destination, u.destination->y);
            t.rotation = glm::angleAxis(u.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        }
        // A longer hold the foe already has stays.
        const auto hold = [&](engine::Entity target, float enemies::Enemy::*timer) {
            // A foe that the query no longer finds is passed over.
            if (auto foe = foes.get(target)) {
                enemies::Enemy& e = std::get<2>(*foe).edit();
                e.*timer = std::max(e.*timer, def->duration);
            }
        };
        // The charge stuns its target for the whole duration, a boss too.
        if (u.stunned) hold(*u.stunned, &enemies::Enemy::stun_time);
        for (const engine::Entity feared : u.feared) hold(feared, &enemies::Enemy::fear_time);
    }
}

engine::SystemConfigs make_cast_mobility() {
    return engine::system<&cast_mobility>("skarrow::mobility::cast_mobility");
}

void install(engine::App& app) {
    // An aim point that is already there is kept, not reset.
    if (!app.world().has_resource<AimPoint>()) app.insert_resource(AimPoint{});
    Fx::install(app);
}

}  // namespace mobility

const MobilityDef* Run::mobility() const {
    // The level gate sits here, so ready and other callers get null until the ability is unlocked.
    if (level < mobility::kFromLevel || class_ == nullptr) return nullptr;
    return mobility::for_class(class_->class_id);
}

}  // namespace quarnel_app::skarrow
