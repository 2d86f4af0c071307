/*
 * Turns death messages into gem entities, draws those gems to the hero and books what they carry
 * into the run; it also counts down corpses and the marks on foes. drop_loot gets weapons from
 * pick_find and entities from spawn_gem, and collect_gems later moves them, hands each one in
 * reach to collect and then lets level_ups spend the experience. Run is the shared state: it
 * supplies serials, heal chance and stats, and takes in experience, health, weapons and banners.
 * Entities are spawned and removed through commands, so a loop does not meet the gems it has just
 * queued.
 */
#include "quarnel_app/arena/skarrow/loot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/app.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"

namespace quarnel_app::skarrow::loot {

namespace detail {

// Merges the lambdas into one overload set, so std::visit calls the one that takes the held
// alternative; an alternative with no lambda does not compile.
template <class... F>
struct Visit : F... {
    using F::operator()...;
};

GemLook tier_look(std::uint8_t tier) {
    switch (tier) {
        case 0: return {426, 1.0f};
        case 1: return {1267, 1.0f};
        case 2: return {1307, 1.0f};
        default: return {1307, 1.6f};
    }
}

// Height is left out, so the pickup range is a circle on the ground and the chest height in the
// target does not shrink it.
float horizontal(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace detail

GemLook look(const GemItem& item) {
    return std::visit(detail::Visit{
                          [](const Experience& e) -> GemLook {
                              // An amount of 4 shows 426, 5 to 19 show 1267 and 20 or more show
                              // 1307, the same displays as find tiers 0 to 2.
                              if (e.amount < 5) return {426, 1.0f};
                              if (e.amount < 20) return {1267, 1.0f};
                              return {1307, 1.0f};
                          },
                          [](const Healing&) -> GemLook { return {114, 2.5f}; },
                          [](const Find& f) -> GemLook { return detail::tier_look(f.weapon ? f.weapon->tier : 0); },
                      },
                      item);
}

std::uint8_t find_tier(float r2) {
    // On a percent scale the tiers are 50, 30, 13, 5 and 2 wide. A draw of 0.85 gives 85, which
    // lies between 80 and 93, so tier 2.
    const float f = std::min(100.0f * r2, 99.5f);
    if (f < 50.0f) return 0;
    if (f < 80.0f) return 1;
    if (f < 93.0f) return 2;
    if (f < 98.0f) return 3;
    return 4;
}

const data::WeaponDef& pick_find(float r2, float r3) {
    const std::uint8_t tier = find_tier(r2);
    std::size_t count = 0;
    for (const data::WeaponDef& w : data::WEAPONS) count += w.tier == tier;
    if (count == 0) {
        std::fputs("every tier has a weapon, by dropped_weapons_are_well_formed\n", stderr);
        std::abort();
    }
    // Scales the draw to a row index within the tier: 4 rows and a draw of 0.6 give 2.4, cut to 2,
    // the third row. The cap keeps a draw of 1.0 from pointing one past the last row.
    const auto at = static_cast<std::size_t>(static_cast<float>(count) * std::min(r3, 0.9999f));
    std::size_t seen = 0;
    for (const data::WeaponDef& w : data::WEAPONS) {
        if (w.tier != tier) continue;
        if (seen++ == std::min(at, count - 1)) return w;
    }
    std::abort();  // unreachable: the count above found the row
}

void collect(Run& run, const GemItem& item, const HeroStats& stats) {
    std::visit(detail::Visit{
                   [&](const Experience& e) {
                       // An amount of 10 with an xp_gain of 1.5 adds 10 * 2 * 1.5 = 30. Levels are
                       // not raised here; collect_gems does that after its loop.
                       run.xp += static_cast<float>(e.amount) * kXpPerPoint * stats.xp_gain;
                   },
                   [&](const Healing& h) { run.health = std::min(run.health + h.amount, stats.max_health); },
                   [&](const Find& f) {
                       if (!f.weapon) return;
                       // The banner text depends on what stash returns, so the weapon is stashed
                       // first.
                       const bool dropped = run.stash(*f.weapon);
                       run.banner = Banner{f.weapon->found_as(dropped), kFindBannerTime};
                   },
               },
               item);
}

std::uint32_t level_ups(Run& run) {
    std::uint32_t gained = 0;
    // The need is asked again after every level, and what is left over carries on. With 30
    // experience and needs of 10, 15 and 20, two levels are gained and 5 remains.
    for (float need = run.xp_to_next(); run.xp >= need; need = run.xp_to_next()) {
        run.xp -= need;
        ++run.level;
        ++run.pending_levels;
        ++gained;
        // Tested inside the loop, so a jump over several levels in one call still announces the
        // mobility.
        if (run.level == kMobilityLevel) {
            if (const MobilityDef* m = run.mobility())
                run.banner = Banner{"You have learned " + std::string(m->name) + "! Press F.", kMobilityBannerTime};
        }
    }
    return gained;
}

engine::Entity spawn_gem(engine::Commands& commands, std::uint64_t serial, glm::vec3 position, GemItem item) {
    const GemLook l = look(item);
    const engine::Entity e =
        units::spawn_object(commands, serial, l.display, l.scale, position + glm::vec3(0.0f, kGemRaise, 0.0f));
    commands.entity(e).insert(Gem{item, kPullSpeed, false});
    return e;
}

void reap_dead(engine::Commands commands, engine::Res<engine::VirtualTime> time,
               engine::Query<engine::Entity, engine::Mut<Dying>> dying) {
    const float dt = time->delta_secs();
    for (auto [e, d] : dying) {
        d.edit().time += dt;
        // Removing Dying takes the corpse out of this query, so the fade is handed over once.
        if (d->time > kCorpseTime) {
            // Removing from a corpse that is already gone only warns; the fade goes with it.
            commands.entity(e).remove<Dying>();
            commands.entity(e).try_insert(quarnel_app::net::DespawnFade{-1.0f});
        }
    }
}

void drop_loot(engine::Commands commands, engine::MessageReader<Loot> deaths, engine::ResMut<Rng> rng,
               engine::ResMut<Run> run, engine::Query<engine::Mut<Gem>> gems) {
    const auto messages = deaths.read();
    if (messages.empty()) return;
    // Gems spawned below are only queued and do not show up in the query, so the count is carried
    // on by hand.
    std::size_t on_ground = gems.count();
    for (const Loot* death : messages) {
        // A boss skips the heal draw because the test stops at the first true side: it uses three
        // random numbers, other foes four.
        const bool orb = death->boss || run->tuning.heal_chance > rng->unit();
        // All three are drawn even when no find comes of it, so the length of the random sequence
        // does not hang on r1.
        const float r1 = rng->unit();
        const float r2 = rng->unit();
        const float r3 = rng->unit();
        const data::WeaponDef* find = (r1 < kFindChance || death->boss) ? &pick_find(r2, r3) : nullptr;
        if (orb) {
            const float amount = death->boss ? kBossOrbHealth : kOrbHealth;
            spawn_gem(commands, run->take_serial(), death->position + glm::vec3(kDropOffset, 0.0f, 0.0f),
                      Healing{amount});
        }
        if (on_ground < kMostGems || death->boss) {
            spawn_gem(commands, run->take_serial(), death->position, Experience{death->experience});
            ++on_ground;
        } else {
            // Past the cap the experience joins a gem already lying there, so it is not lost.
            for (auto [gem] : gems) {
                // Orbs and finds are passed over, and the loop stops at the first experience gem
                // so that the amount is added once.
                if (const auto* xp = std::get_if<Experience>(&gem->item)) {
                    gem.edit().item = Experience{xp->amount + death->experience};
                    break;
                }
            }
        }
        if (find) {
            spawn_gem(commands, run->take_serial(), death->position - glm::vec3(kDropOffset, 0.0f, 0.0f),
                      Find{find});
            ++on_ground;
        }
    }
}

void collect_gems(engine::Commands commands, engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                  engine::Query<const engine::Transform&, engine::With<hero::Hero>> heroes,
                  engine::Query<engine::Entity, engine::Mut<Gem>, engine::Mut<engine::Transform>,
                                engine::Without<hero::Hero>>
                      gems,
                  engine::ResMut<engine::NextState<Phase>> next) {
    // Reads go through get(), so a frame that collects nothing leaves the run unchanged.
    if (heroes.count() != 1 || run.get().fallen) return;
    glm::vec3 target{0.0f};
    for (auto [at] : heroes) target = at.translation + glm::vec3(0.0f, kChestHeight, 0.0f);
    // Taken once before the loop, so a gem collected in this frame does not change the range or
    // health limit used for the next.
    const HeroStats stats = run.get().stats();
    const float dt = time->delta_secs();
    for (auto [e, gem, at] : gems) {
        // The range is tested only until the gem is pulled; after that it follows the hero at any
        // distance.
        if (!gem->pulled) {
            if (detail::horizontal(at->translation, target) > stats.pickup) continue;
            gem.edit().pulled = true;
        }
        const glm::vec3 to = target - at->translation;
        const float d = glm::length(to);
        // Besides collecting, this branch keeps d well above zero for the division below.
        if (d < kCollectReach) {
            collect(run.edit(), gem->item, stats);
            // With the gem's model parts.
            auto ec = commands.entity(e);
            engine::despawn_recursive(ec);
            continue;
        }
        gem.edit().speed += kPullAcceleration * dt;
        // Capped at the distance left, so a fast gem cannot overshoot. From speed 6 with dt 0.1
        // the speed becomes 9 and the step 0.9.
        const float step = std::min(gem->speed * dt, d);
        at.edit().translation += to / d * step;
    }
    if (run.get().xp >= run.get().xp_to_next()) level_ups(run.edit());
    // Looks at the pending levels rather than at this frame's gain, so levels still waiting from
    // earlier also open the phase.
    if (run.get().pending_levels > 0) next->set(Phase::LevelUp);
}

void still_gems(
    engine::Query<engine::Mut<engine::AnimationPlayer>, engine::With<Gem>, engine::Added<engine::AnimationPlayer>>
        players,
    engine::Query<engine::Mut<quarnel_world::rig_anim::GlobalSeqDrive>, engine::With<Gem>,
                  engine::Added<quarnel_world::rig_anim::GlobalSeqDrive>>
        drives) {
    // The Added filter gives one stop per new player. The drives have a query of their own, so a
    // gem with just one of the two components is still handled.
    for (auto [player] : players)
        for (auto& [node, active] : player.edit().playing_animations_mut()) active.set_speed(0.0f);
    for (auto [drive] : drives) drive.edit().paused = true;
}

void tick_marks(engine::Res<engine::VirtualTime> time,
                engine::Query<engine::Entity, const net::Guid&, engine::Mut<Marks>, engine::Mut<net::ObjectStore>,
                              engine::With<enemies::Enemy>>
                    foes,
                engine::MessageWriter<net::FieldChanged> changed) {
    const float dt = time->delta_secs();
    for (auto [e, guid, marks, store] : foes) {
        bool any = false;
        for (const Marks::Slot& s : marks->slots) any |= s.spell != 0;
        // Checked through read access first, so foes without marks are not marked as changed. A
        // dirty flag set elsewhere still gets through, even when all slots are empty.
        if (!any && !marks->dirty) continue;
        Marks& m = marks.edit();
        for (Marks::Slot& s : m.slots) {
            if (s.spell == 0) continue;
            s.seconds -= dt;
            if (s.seconds <= 0.0f) {
                s = Marks::Slot{};
                m.dirty = true;
            }
        }
        // Ticking seconds alone does not write fields; only a mark that ran out or an earlier
        // change does.
        if (m.dirty) m.flush(e, guid.value, store.edit(), changed);
    }
}

engine::SystemConfigs make_tick_marks() { return engine::system<&tick_marks>("skarrow::enemies::tick_marks"); }
engine::SystemConfigs make_drop_loot() { return engine::system<&drop_loot>("skarrow::enemies::drop_loot"); }
engine::SystemConfigs make_collect_gems() { return engine::system<&collect_gems>("skarrow::enemies::collect_gems"); }
engine::SystemConfigs make_reap_dead() { return engine::system<&reap_dead>("skarrow::enemies::reap_dead"); }
engine::SystemConfigs make_still_gems() { return engine::system<&still_gems>("skarrow::enemies::still_gems"); }

}  // namespace quarnel_app::skarrow::loot
