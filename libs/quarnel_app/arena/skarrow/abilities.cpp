/*
 * Turns ready abilities into blows, areas, summons and changes to the hero. cast_frame sorts the
 * foes, builds one Caster and runs cast_all, which scales each ready ability with cast_of and
 * hands it to fire. fire picks targets with the selection functions, calls Fx and fills an
 * Outcome, which deliver writes out as hits and entities. The selectors that stop early and
 * near_enough rely on the snapshot being sorted by distance, so sorting comes first. The snapshot
 * stays fixed for the frame, so a later cast does not see the damage of an earlier one.
 */
#include "quarnel_app/arena/skarrow/abilities.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <limits>
#include <string_view>

namespace quarnel_app::skarrow::abilities {

namespace detail {

constexpr float kMeleeReach = 0.5f;
constexpr float kConeNear = 2.0f;
constexpr float kConeCos = 0.8f;
constexpr std::size_t kGroundCandidates = 40;
constexpr float kUnderfootReach = 4.0f;
constexpr float kChainFalloff = 0.85f;
constexpr float kChainDelay = 0.08f;
constexpr std::size_t kDotCandidates = 3;
constexpr std::size_t kPulseShown = 6;
constexpr std::uint32_t kZapSpell = 403;
constexpr float kImmunityReach = 5.0f;
constexpr float kReflectReach = 8.0f;
constexpr float kHealShare = 0.85f;
constexpr float kSummonReach = 6.0f;
constexpr float kSummonRing = 2.0f;
constexpr float kTau = 6.2831855f;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kYellow = 0xFFFFDE00u;
constexpr std::uint32_t kGreen = 0xFF30FF30u;
// Abilities with these ids aim at the foes with the most health; fire compares them with the row's
// id.
constexpr std::array<std::string_view, 4> kToughestFirst{"exorcism", "starfire", "aimed_shot", "pyroblast"};


// The horizontal direction from `from` to `to`, normalised; zero when it has no finite inverse length.
glm::vec3 flat_direction(glm::vec3 from, glm::vec3 to) {
    const glm::vec3 d{to.x - from.x, 0.0f, to.z - from.z};
    const float inv = 1.0f / std::sqrt(d.x * d.x + d.z * d.z);
    // Two points with equal x and z give 1/0, which is infinite. The zero vector returned instead
    // keeps NaN out of the cone test.
    if (!std::isfinite(inv)) return glm::vec3{0.0f};
    return d * inv;
}

// The hit of one blow on `foe`: the critical roll (when `roll`), the control values and delivery.
Blow blow(const data::AbilityDef& row, const Cast& cast, const HeroStats& s, Rng& rng, const Foe& foe, float damage,
          float delay, bool roll) {
    Blow b;
    b.target = foe.entity;
    // Without `roll` nothing is drawn from the generator and the blow cannot be critical.
    if (roll) b.crit = rng.unit() < s.crit;
    // A critical blow doubles the direct damage only; the damage over time below is left as it is.
    b.damage = b.crit ? damage * 2.0f : damage;
    b.control = row.control;
    b.control_value = row.control_value;
    b.control_time = row.control_time;
    // The length of a control sits in a different field by kind: control_time for a slow,
    // control_value for a root, stun or fear. The synergy bonus must go to that field. The aura
    // takes the row's unextended length: a stun of 3 with a bonus of 1 gives control_value 4 and
    // aura_time 3.
    switch (row.control) {
        case data::Control::Slow:
            b.control_time = row.control_time + cast.control_bonus;
            b.aura_time = row.control_time;
            break;
        case data::Control::Root:
        case data::Control::Stun:
        case data::Control::Fear:
            b.control_value = row.control_value + cast.control_bonus;
            b.aura_time = row.control_value;
            break;
        case data::Control::Weaken:
            b.aura_time = row.control_time;
            break;
        case data::Control::None:
        case data::Control::Leech:
        case data::Control::Execute:
            // These kinds have no control length to borrow, so the aura follows the cast's
            // duration, or 3 when there is none.
            b.aura_time = cast.duration > 0.0f ? cast.duration : 3.0f;
            break;
    }
    b.dot = cast.dot;
    b.dot_time = cast.duration;
    b.aura = row.aura;
    const bool splashes = row.kind == data::AbilityKind::Bolt || row.kind == data::AbilityKind::Strike;
    // Only bolts and strikes pass their radius on as splash; a nova or a pulse has already used it
    // to find its targets.
    b.splash = splashes ? cast.radius : 0.0f;
    b.colour = row.kind == data::AbilityKind::Melee ? kWhite : kYellow;
    b.delay = delay;
    return b;
}

// A foe 30 away at speed 20 is hit after 1.5. Speed 0 gives delay 0, which also avoids the
// division.
float travel(const Cast& cast, const Foe& foe) { return cast.speed > 0.0f ? foe.dist / cast.speed : 0.0f; }

void strike_all(const data::AbilityDef& row, const Cast& cast, const Caster& at, Rng& rng,
                std::span<const Foe> targets, Outcome& out) {
    for (const Foe& f : targets) out.blows.push_back(blow(row, cast, at.stats, rng, f, cast.damage, travel(cast, f), true));
}

void lay(const data::AbilityDef& row, const Cast& cast, glm::vec3 p, const Caster& at, Run& run, Fx& fx, Outcome& out) {
    fx.cast(at.hero, row.spell, {}, p);
    Area a;
    a.pos = p;
    a.bare = row.bare;
    // Only an area with a ground object takes a serial from the run. A bare one keeps 0 and
    // carries the spell as its visual instead.
    a.serial = row.bare ? 0 : run.take_serial();
    a.spell = row.spell;
    a.control = row.control;
    a.control_value = row.control_value;
    a.control_time = row.control_time;
    a.damage = cast.damage;
    a.dot = cast.dot;
    a.radius = cast.radius;
    a.aura = row.aura;
    a.visual = row.bare ? row.spell : 0;
    // The row's own duration decides, not the scaled one, so a synergy that adds time cannot move
    // a row without duration into the lasting branch. Such a row gets a fixed life and an infinite
    // period, and cast.duration goes unused.
    if (row.duration <= 0.0f) {
        a.life = 1.5f;
        a.period = std::numeric_limits<float>::infinity();
        a.tick = 0.0f;
        a.dot_time = 5.0f;
    } else {
        a.life = cast.duration;
        a.period = 1.0f;
        a.tick = 0.4f;
        a.dot_time = 0.0f;
    }
    out.areas.push_back(a);
}

// The foe nearest the hero is within `reach`.
bool near_enough(std::span<const Foe> snapshot, float reach) { return !snapshot.empty() && snapshot.front().dist <= reach; }

}  // namespace detail

float flat_distance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Cast cast_of(const Owned& owned, const HeroStats& s, const Run& run, float speed) {
    const data::AbilityDef& row = *owned.def;
    // Rank 1 gives r = 0 and leaves the row's values unscaled. At rank 3, r is 2: damage is
    // multiplied by 1.6, radius by 1.16 and duration by 1.2 before statistics and synergies.
    const float r = static_cast<float>(owned.rank) - 1.0f;
    Cast c;
    c.damage = row.damage * (1.0f + 0.3f * r) * s.damage * run.synergy_damage(row);
    c.dot = row.dot * (1.0f + 0.3f * r) * s.damage * run.synergy_dot(row);
    c.radius = row.radius * (1.0f + 0.08f * r) * s.area + run.synergy_radius(row);
    c.duration = row.duration * (1.0f + 0.1f * r) + run.synergy_duration(row);
    // Recharge can take away at most 65% of the cooldown; a recharge of 0.8 still leaves a share
    // of 0.35.
    const float share = std::max(0.35f, 1.0f - s.recharge);
    // Cooldown 10 with recharge 0.2 at rank 3 gives 0.8 * 10 * 0.8649, about 6.9. The floor
    // applies before the synergy factor, so a factor below 1 can bring the result under kRetry.
    c.cooldown = run.synergy_cooldown(row) * std::max(kRetry, share * row.cooldown * std::pow(0.93f, r));
    // The same synergy seconds that lengthen the duration also lengthen a control; blow() picks
    // the field they go to.
    c.control_bonus = run.synergy_duration(row);
    c.count = owned.count();
    c.speed = speed;
    return c;
}

void sort_snapshot(std::vector<Foe>& foes) {
    // strong_order ranks every float, NaN included, so the comparison stays a valid ordering for
    // the sort, which a plain `<` would not guarantee.
    std::ranges::stable_sort(foes, [](const Foe& a, const Foe& b) { return std::strong_order(a.dist, b.dist) < 0; });
}

std::vector<Foe> nearest(std::span<const Foe> snapshot, float reach, std::size_t n) {
    std::vector<Foe> v;
    for (const Foe& f : snapshot) {
        if (v.size() >= n) break;
        // A foe out of reach does not end the loop, because a larger one behind it may still
        // qualify: with reach 5, distance 5.5 and radius 0.2 fails, but distance 5.8 and radius 1
        // passes.
        if (f.dist <= reach + f.radius) v.push_back(f);
    }
    return v;
}

std::vector<Foe> toughest(std::span<const Foe> snapshot, float reach, std::size_t n) {
    std::vector<Foe> v;
    for (const Foe& f : snapshot)
        if (f.dist <= reach + f.radius) v.push_back(f);
    // All foes in reach are gathered before the cut, since the healthiest may be the farthest. The
    // swapped arguments sort downwards, and the stable sort keeps snapshot order among equals.
    std::ranges::stable_sort(v, [](const Foe& a, const Foe& b) { return std::strong_order(b.health, a.health) < 0; });
    if (v.size() > n) v.resize(n);
    return v;
}

std::vector<Foe> around(std::span<const Foe> snapshot, glm::vec3 centre, float r) {
    std::vector<Foe> v;
    // The result keeps the snapshot's order, so its front is the match nearest to the hero
    // whatever `centre` is; the cone in fire takes its axis from that.
    for (const Foe& f : snapshot)
        if (flat_distance(f.pos, centre) <= r + 0.5f * f.radius) v.push_back(f);
    return v;
}

std::optional<glm::vec3> densest(std::span<const Foe> snapshot, float reach, float r) {
    std::vector<glm::vec3> candidates;
    for (const Foe& f : snapshot) {
        if (candidates.size() >= detail::kGroundCandidates) break;
        if (f.dist <= reach) candidates.push_back(f.pos);
    }
    std::optional<glm::vec3> best;
    std::size_t best_count = 0;
    for (const glm::vec3 c : candidates) {
        // Each candidate is counted against all candidates, at most 40 * 40 distances; foes beyond
        // the cap or out of reach add nothing to a count.
        const auto n = static_cast<std::size_t>(
            std::ranges::count_if(candidates, [&](glm::vec3 o) { return flat_distance(c, o) <= r; }));
        // On a tie the later candidate wins, which in a sorted snapshot is the one no nearer to
        // the hero: counts 3, 5, 5 choose the third.
        if (!best || n >= best_count) {
            best = c;
            best_count = n;
        }
    }
    return best;
}

std::vector<Foe> chain(std::span<const Foe> snapshot, float reach, float r, std::uint32_t jumps) {
    std::vector<Foe> links = nearest(snapshot, reach, 1);
    if (links.empty()) return links;
    std::vector<bool> used(snapshot.size(), false);
    // The links are copies, so the first one's index has to be found again by entity. Left
    // unmarked, it would be picked again at distance 0.
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        if (snapshot[i].entity == links.front().entity) {
            used[i] = true;
            break;
        }
    for (std::uint32_t j = 0; j < jumps; ++j) {
        const glm::vec3 from = links.back().pos;
        std::optional<std::size_t> pick;
        float pick_dist = 0.0f;
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            if (used[i]) continue;
            const float d = flat_distance(snapshot[i].pos, from);
            // Written as a negation so that a NaN distance is refused too.
            if (!(d <= r)) continue;
            // The strict comparison leaves a tie with the earlier foe, the one nearer to the hero.
            if (!pick || d < pick_dist) {
                pick = i;
                pick_dist = d;
            }
        }
        if (!pick) break;
        used[*pick] = true;
        links.push_back(snapshot[*pick]);
    }
    return links;
}

std::vector<engine::Entity> entities(std::span<const Foe> foes) {
    std::vector<engine::Entity> v;
    v.reserve(foes.size());
    for (const Foe& f : foes) v.push_back(f.entity);
    return v;
}

// Each refusal returns before any visual, random draw, change to the run or entry in `out`, so a
// failed try leaves no trace and cast_all can repeat it after kRetry. A new kind must keep to
// this.
bool fire(const Owned& owned, const Cast& cast, const Caster& at, Run& run, Rng& rng, Fx& fx, Outcome& out) {
    using data::AbilityKind;
    const data::AbilityDef& row = *owned.def;
    const std::array<engine::Entity, 1> self{at.hero};
    switch (row.kind) {
        case AbilityKind::Bolt:
        case AbilityKind::Strike:
        case AbilityKind::Melee: {
            const bool melee = row.kind == AbilityKind::Melee;
            const float reach = melee ? row.range + detail::kMeleeReach : row.range;
            const bool tough = std::ranges::find(detail::kToughestFirst, row.id) != detail::kToughestFirst.end();
            const auto targets = tough ? toughest(at.snapshot, reach, cast.count) : nearest(at.snapshot, reach, cast.count);
            if (targets.empty()) return false;
            if (melee) {
                // One swing is shown, at the first target, however many foes the blow strikes; the
                // impacts are shown on each.
                fx.swing(at.hero, targets.front().entity, cast.damage);
                for (const Foe& f : targets) fx.impact(f.entity, row.spell);
            } else {
                fx.cast(at.hero, row.spell, entities(targets));
            }
            detail::strike_all(row, cast, at, rng, targets, out);
            return true;
        }
        case AbilityKind::Nova:
        case AbilityKind::Cone: {
            auto targets = around(at.snapshot, at.pos, cast.radius);
            if (row.kind == AbilityKind::Cone && !targets.empty()) {
                // The cone points at the nearest foe. If that foe shares the hero's x and z, the
                // axis is zero, every dot product is 0 and only foes closer than kConeNear remain.
                const glm::vec3 axis = detail::flat_direction(at.pos, targets.front().pos);
                std::erase_if(targets, [&](const Foe& f) {
                    if (flat_distance(f.pos, at.pos) < detail::kConeNear) return false;
                    // A cosine of 0.8 allows about 37 degrees to either side of the axis. The
                    // negated comparison also drops a NaN.
                    return !(glm::dot(detail::flat_direction(at.pos, f.pos), axis) >= detail::kConeCos);
                });
            }
            if (targets.empty()) return false;
            fx.cast(at.hero, row.spell, entities(targets));
            detail::strike_all(row, cast, at, rng, targets, out);
            return true;
        }
        case AbilityKind::Ground: {
            const auto p = densest(at.snapshot, row.range, cast.radius);
            if (!p) return false;
            detail::lay(row, cast, *p, at, run, fx, out);
            return true;
        }
        case AbilityKind::Underfoot:
            // The extra reach lets the area be laid while the nearest foe is still up to 4 outside
            // its edge.
            if (!detail::near_enough(at.snapshot, cast.radius + detail::kUnderfootReach)) return false;
            detail::lay(row, cast, at.pos, at, run, fx, out);
            return true;
        case AbilityKind::Chain: {
            // The count means jumps here, not targets: a count of 3 strikes up to four foes.
            const auto links = chain(at.snapshot, row.range, cast.radius, cast.count);
            if (links.empty()) return false;
            fx.cast(at.hero, row.spell, entities(links));
            float factor = 1.0f;
            // Damage shrinks and delay grows with each link: factors 1, 0.85, 0.7225 at delays 0,
            // 0.08, 0.16. The first link therefore lands at once.
            for (std::size_t i = 0; i < links.size(); ++i) {
                const float delay = detail::kChainDelay * static_cast<float>(i);
                out.blows.push_back(detail::blow(row, cast, at.stats, rng, links[i], cast.damage * factor, delay, true));
                factor *= detail::kChainFalloff;
            }
            return true;
        }
        case AbilityKind::Dot: {
            std::vector<Foe> left;
            // The picks are random but stay near the hero: a count of 2 draws two foes from the
            // nearest six in range.
            const std::size_t most = detail::kDotCandidates * cast.count;
            for (const Foe& f : at.snapshot) {
                if (left.size() >= most) break;
                if (f.dist <= row.range) left.push_back(f);
            }
            if (left.empty()) return false;
            std::vector<Foe> picks;
            while (picks.size() < cast.count && !left.empty()) {
                const std::size_t i = rng.index(left.size());
                picks.push_back(left[i]);
                // The last candidate fills the gap of the drawn one, so no foe is picked twice and
                // nothing has to be shifted.
                left[i] = left.back();
                left.pop_back();
            }
            fx.cast(at.hero, row.spell, entities(picks));
            for (const Foe& f : picks)
                out.blows.push_back(detail::blow(row, cast, at.stats, rng, f, 0.0f, detail::travel(cast, f), false));
            return true;
        }
        case AbilityKind::Pulse: {
            const auto targets = around(at.snapshot, at.pos, cast.radius);
            if (targets.empty()) return false;
            // The cap limits the visuals alone; the next loop strikes every target.
            for (std::size_t i = 0; i < targets.size() && i < detail::kPulseShown; ++i) fx.impact(targets[i].entity, row.spell);
            for (const Foe& f : targets) out.blows.push_back(detail::blow(row, cast, at.stats, rng, f, cast.damage, 0.0f, true));
            return true;
        }
        case AbilityKind::Zap: {
            // The reach is the scaled radius, not the row's range, so rank and area statistics
            // extend it.
            const auto targets = nearest(at.snapshot, cast.radius, cast.count);
            if (targets.empty()) return false;
            for (const Foe& f : targets) {
                fx.impact(f.entity, detail::kZapSpell);
                out.blows.push_back(detail::blow(row, cast, at.stats, rng, f, cast.damage, 0.0f, true));
            }
            return true;
        }
        case AbilityKind::Shield:
            // A new shield replaces what is left of the old one rather than adding to it. There is
            // no condition, so this kind fires whenever it is ready.
            run.shield = cast.damage;
            run.shield_time = cast.duration;
            fx.cast(at.hero, row.spell, self);
            return true;
        case AbilityKind::Immunity:
            // Held back until a foe is close, so that the time is not spent with nobody near;
            // reflect does the same with a wider reach.
            if (!detail::near_enough(at.snapshot, detail::kImmunityReach)) return false;
            run.immune_time = cast.duration;
            fx.cast(at.hero, row.spell, self);
            return true;
        case AbilityKind::Reflect:
            if (!detail::near_enough(at.snapshot, detail::kReflectReach)) return false;
            run.reflect = cast.damage;
            run.reflect_time = cast.duration;
            run.reflect_mark = row.spell;
            fx.cast(at.hero, row.spell, self);
            return true;
        case AbilityKind::Heal:
            // Fires only below 85% of maximum health: with a maximum of 100, a hero at 85 waits
            // and one at 84 heals.
            if (!(detail::kHealShare * at.stats.max_health > run.health)) return false;
            // The amount is spread over the duration: 60 over 6 heals at a rate of 10. The floor
            // of 1 prevents a division by zero.
            run.heal_rate = cast.damage / std::max(cast.duration, 1.0f);
            run.heal_time = cast.duration;
            fx.cast(at.hero, row.spell, self);
            fx.number(at.hero, cast.damage, false, detail::kGreen);
            return true;
        case AbilityKind::Summon: {
            float reach = std::max(row.range, cast.radius);
            if (std::isnan(reach)) reach = row.range;
            // With range 20 and radius 8 the larger counts, so the summon comes once the nearest
            // foe is within 26.
            if (!detail::near_enough(at.snapshot, reach + detail::kSummonReach)) return false;
            fx.cast(at.hero, row.spell, {});
            // A random angle places the summon on a circle of radius 2 around the hero, at the
            // hero's height.
            const float a = rng.unit() * detail::kTau;
            Summoned s;
            s.pos = at.pos + glm::vec3{detail::kSummonRing * std::cos(a), 0.0f, detail::kSummonRing * std::sin(a)};
            s.serial = run.take_serial();
            s.display = row.summon_display;
            s.spell = row.summon_spell;
            s.damage = cast.damage;
            s.range = row.range;
            s.radius = cast.radius;
            s.life = cast.duration;
            s.timer = 0.3f;
            s.pulse = row.id == "magma_totem";
            out.summons.push_back(s);
            return true;
        }
    }
    // Reached only by a kind that no case handles; it counts as having found nothing.
    return false;
}

void deliver(const Outcome& out, float clock, engine::Commands& commands, PendingHits& pending,
             engine::MessageWriter<Hit>& hits) {
    for (const Blow& b : out.blows) {
        const Hit hit{.target = b.target,
                      .control = b.control,
                      .control_value = b.control_value,
                      .control_time = b.control_time,
                      .damage = b.damage,
                      .dot = b.dot,
                      .dot_time = b.dot_time,
                      .aura = b.aura,
                      .aura_time = b.aura_time,
                      .splash = b.splash,
                      .colour = b.colour,
                      .crit = b.crit};
        // A delayed hit is stored with the moment it falls due, not the time left: clock 12 and
        // delay 0.5 give 12.5. The times compare only with the clock passed in here.
        if (b.delay > 0.0f)
            pending.list.emplace_back(clock + b.delay, hit);
        else
            hits.write(hit);
    }
    for (const Area& a : out.areas) {
        // Both branches yield an entity that then receives the same GroundArea, so bare and shown
        // areas differ only in how they are spawned.
        const engine::Entity e = a.bare
                                     ? commands.spawn(engine::Transform::from_translation(a.pos), RunEntity{}).id()
                                     : units::spawn_area_object(commands, a.serial, a.spell, a.radius, a.pos);
        commands.entity(e).insert(GroundArea{.control = a.control,
                                             .control_value = a.control_value,
                                             .control_time = a.control_time,
                                             .damage = a.damage,
                                             .dot = a.dot,
                                             .dot_time = a.dot_time,
                                             .radius = a.radius,
                                             .life = a.life,
                                             .period = a.period,
                                             .tick = a.tick,
                                             .aura = a.aura,
                                             .visual = a.visual});
    }
    for (const Summoned& s : out.summons) {
        // Serial and display are the only parts of the spec that vary between summons; what the
        // summon does comes from the Totem inserted below.
        const UnitSpec spec{.held = {},
                            .serial = s.serial,
                            .display = s.display,
                            .scale = 1.0f,
                            .level = 60,
                            .faction = 35,
                            .bytes0 = 0,
                            .sheath = 0};
        const engine::Entity e = spawn_unit(commands, spec, s.pos, 0.0f);
        commands.entity(e).insert(Totem{.spell = s.spell,
                                        .damage = s.damage,
                                        .range = s.range,
                                        .radius = s.radius,
                                        .life = s.life,
                                        .timer = s.timer,
                                        .pulse = s.pulse});
    }
}

void cast_frame(float dt, engine::Entity hero, glm::vec3 pos, std::vector<Foe> foes, engine::Commands& commands,
                Run& run, Rng& rng, const ui_action::Spells* spells, Fx& fx, PendingHits& pending,
                engine::MessageWriter<Hit>& hits) {
    // The negated test also stops on a NaN frame time, before anything is sorted or counted down.
    if (!(dt > 0.0f) || run.fallen) return;
    sort_snapshot(foes);
    // The Caster holds a span over `foes`, so the vector must not change until cast_all is done.
    // The statistics are read once, so every cast of the frame uses the same ones.
    const Caster caster{hero, pos, run.stats(), foes};
    auto speed_of = [spells](std::uint32_t spell) {
        // Without a spell table, or without an entry for the spell, the speed is 0 and the blow
        // lands at once instead of the cast failing.
        if (spells == nullptr) return 0.0f;
        const auto* display = spells->get(spell);
        return display ? display->speed : 0.0f;
    };
    Outcome out;
    cast_all(dt, caster, run, rng, fx, out, speed_of);
    // Delivery waits until all casts are done, so the outcome reaches the world in one pass and in
    // casting order within each list.
    deliver(out, run.clock, commands, pending, hits);
}

}  // namespace quarnel_app::skarrow::abilities
