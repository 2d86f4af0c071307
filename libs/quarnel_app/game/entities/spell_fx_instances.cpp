/*
 * Turns spell effect requests into instances on units and carries each from loading to removal.
 * resolve_spell_fx edits the FxInstance lists kept in FxAttached, attach_spell_fx visits them to
 * spawn, expire or re-create their roots, tend_world_plants looks after the roots planted in the
 * world, and fire_fx_anim_events reports events of the playing clips. The list is the shared
 * state: an entry without `spawned` is waiting, and one marked `dying` is playing its last clip.
 * Roots that end are gathered in FxReap, so their emitters can be set draining before the queued
 * despawns are applied.
 */
#include "quarnel_app/game/entities/spell_fx_instances.hpp"

#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/anim_events.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/entities/spell_fx_lifecycle.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_app::entities::spell_fx {

namespace instances_detail {

using quarnel_world::wmo_portal::entity_text;

bool tracing() { return quarnel_assets::trace::enabled_for("fx"); }
void trace(const std::string& text) { quarnel_assets::trace::line("fx", text); }

// Without a frame clock time stands at 0.
float now_of(const engine::World& w) {
    const auto* time = w.res<engine::FrameTime>();
    return time ? time->elapsed_secs() : 0.0f;
}

// The model's scalar counts only when its flag is set; otherwise spawn_instance falls back to
// kDefaultLife.
std::optional<float> lifetime_of(const DisplayModel& m) {
    return m.scalar_flag ? std::optional(m.scalar_value) : std::nullopt;
}

// Null both for a path never requested and for a model still pending, so callers need a single
// test.
const DisplayModel* built_model(const SpellFx& fx, const std::string& path) {
    const auto it = fx.models.find(path);
    return it == fx.models.end() || it->second.pending() ? nullptr : &it->second;
}

// Queues the despawn and notes the root in `ended`. The system that owns the context must pass
// that list to drain_instance_emitters before it applies the queue.
void end_entity(FxReap& ctx, engine::Entity e) {
    ctx.ended.push_back(e);
    auto ec = ctx.cmds.entity(e);
    engine::despawn_recursive(ec);
}

// The heading of a rotation: its yaw about the up axis when decomposed yaw, pitch, roll.
float heading_of(const glm::quat& q) {
    // The two arguments are the sine and cosine parts of the yaw. A quarter turn about the up axis
    // has w = y = 0.7071, which gives atan2(1, 0), or 90 degrees.
    return std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

// Works for either kind of request, as both carry the unit.
engine::Entity unit_of(const creature_anim::SpellKitFx& m) {
    return std::visit([](const auto& v) { return v.unit; }, m.v);
}

// Visits every instance in list order, keeping those for which `keep` (which may change them)
// says so, in their order.
template <class F>
void keep_if(std::vector<FxInstance>& list, F keep) {
    // Compacts in place: dropping the second of four entries moves the third and fourth down one
    // place and shrinks the list to three. Written by hand because the standard removal algorithms
    // do not allow the predicate to change the elements.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!keep(list[i])) continue;
        // The index test avoids moving an entry onto itself while nothing has been dropped yet.
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
}

// Where an attached effect hangs: the parent, its offset there, and whether it counts as on the
// ground.
struct Seat {
    // The defaults describe the unit's own origin, which counts as ground level.
    engine::Entity parent;
    glm::vec3 offset{0.0f};
    bool ground_level = true;
};

// Tries the requested attachment and then the two fallbacks; the first id the unit has decides.
// Without bones, a matching id, a pose or an anchor, the effect sits at the unit's origin.
Seat seat_on(engine::World& w, engine::Commands& cmds, engine::Entity unit, uint16_t attach) {
    Seat seat{unit};
    const auto* bones = w.get<equipment::BoneAttach>(unit);
    if (!bones) return seat;
    const uint16_t tries[] = {attach, kFallbackAttach[0], kFallbackAttach[1]};
    for (uint16_t id : tries) {
        const auto it = bones->attachments.find(id);
        if (it == bones->attachments.end()) continue;
        auto* pose = w.get_mut<quarnel_world::rig_anim::RigPose>(unit);
        // A missing pose or anchor ends the search instead of trying the next id.
        if (!pose) return seat;
        const auto anchor = pose->anchor_for(cmds, unit, it->second.joint);
        if (!anchor) return seat;
        // Judged by the id that was found, not the one requested: an effect that falls back to
        // kFeetAttach is at ground level too.
        return Seat{*anchor, it->second.offset, id == kFeetAttach};
    }
    return seat;
}

// Spawns one waiting instance whose model is built; false while the unit's model is not dressed.
bool spawn_instance(engine::World& w, engine::Commands& cmds, engine::Entity unit, FxInstance& inst,
                    const DisplayModel& model, float now, FxResources& res) {
    std::optional<engine::EntityCommands> ec;
    bool ground_level = true;
    if (inst.attach == kGroundAttach) {
        // Dereferenced without a test: the unit must have a GlobalTransform, which the query in
        // attach_spell_fx ensures.
        const auto& world = *w.get<engine::GlobalTransform>(unit);
        // The plant moves with its unit only while a persistent effect belongs to a root aura
        // spell; other plants stay where they were made.
        const bool follow = inst.persistent && spell_has_root_aura(w.res<ui_action::Spells>(), inst.spell);
        // Planted without a parent, so the unit's later movement does not carry it along.
        // WorldPlantFx names the owner, and tend_world_plants uses it to move or remove the plant.
        ec = cmds.spawn(world_plant_transform(world), engine::GlobalTransform{},
                        engine::Visibility::Inherited, engine::InheritedVisibility{}, engine::ViewVisibility{},
                        WorldPlantFx{unit, follow});
    } else {
        // The instance stays waiting and is tried again on the next visit; for a one-shot effect
        // the wait limit keeps running meanwhile.
        if (!w.has<attach::VisualAttached>(unit)) return false;
        const Seat seat = seat_on(w, cmds, unit, inst.attach);
        ground_level = seat.ground_level;
        ec = cmds.spawn(engine::Transform::from_translation(seat.offset), engine::GlobalTransform{},
                        engine::Visibility::Inherited, engine::InheritedVisibility{}, engine::ViewVisibility{});
        engine::set_parent(*ec, seat.parent);
    }
    quarnel_world::wmo_portal::vis_chain_only(*ec);
    const engine::Entity root = ec->id();
    attach_effect_visuals(cmds, root, model, now, ground_level, unit, inst.life, res);
    inst.spawned = root;
    // Replaces the waiting deadline set in visit_instance, so a one-shot effect gets its full
    // lifetime from the moment it appears. A persistent one has no end until reap_matching gives
    // it one.
    if (!inst.persistent) inst.expires_at = now + lifetime_of(model).value_or(kDefaultLife);
    if (tracing()) {
        const std::string span =
            inst.expires_at ? fmt::format("Some({})", quarnel_bytes::debug_float(*inst.expires_at - now)) : "None";
        trace(fmt::format("kit spawn unit={} path={} persistent={} span={}", entity_text(unit), inst.path,
                          inst.persistent, span));
    }
    return true;
}

// One visit of an instance; false when it leaves the list.
bool visit_instance(engine::World& w, engine::Commands& cmds, engine::Entity unit, FxInstance& inst, SpellFx& fx,
                    FxReap& ctx, FxResources& res) {
    const float now = ctx.now;
    // Tested first, because one deadline serves three cases: a one-shot effect that has played
    // out, a one-shot that waited too long for its model, and a dying effect whose last clip is
    // over.
    if (inst.expires_at && now >= *inst.expires_at) {
        if (inst.spawned) end_entity(ctx, *inst.spawned);
        if (tracing()) trace(fmt::format("kit expire unit={} path={}", entity_text(unit), inst.path));
        return false;
    }
    if (inst.spawned) {
        if (w.alive(*inst.spawned)) return true;
        // The root vanished without this list ending it. A one-shot or dying effect is finished
        // then, while a persistent one is built again.
        if (!inst.persistent || inst.dying) {
            if (tracing())
                trace(fmt::format("kit collateral drain unit={} path={} decaying={}", entity_text(unit), inst.path,
                                  inst.dying));
            return false;
        }
        // Back to waiting: control falls through, and the new root can be spawned in this same
        // visit.
        inst.spawned.reset();
        if (tracing()) trace(fmt::format("kit collateral re-create unit={} path={}", entity_text(unit), inst.path));
    }
    // Set on the first waiting visit only. An effect first visited at 10 s keeps the deadline 10 +
    // kWaitLimit, and later visits do not push it back.
    if (!inst.persistent && !inst.expires_at) inst.expires_at = now + kWaitLimit;
    ensure_model(fx, w.res_mut_untracked<engine::AssetServer>(), inst.path);
    const DisplayModel* model = built_model(fx, inst.path);
    if (!model) return true;
    // The result is not needed: a refused spawn leaves `spawned` empty, and the entry stays in the
    // list either way.
    spawn_instance(w, cmds, unit, inst, *model, now, res);
    return true;
}

}  // namespace instances_detail

using namespace instances_detail;

void ensure_model(SpellFx& fx, engine::AssetServer* server, const std::string& path) {
    // Called on each waiting visit, so it must cost little for a known path. Instances with the
    // same path share one entry and one load.
    if (fx.models.contains(path)) return;
    DisplayModel d = display::empty_shell();
    if (server) d.handle.h = server->load<display::M2Model>(quarnel_assets::m2_url(path));
    fx.models.emplace(path, std::move(d));
}

void drain_instance_emitters(engine::World& w, engine::Entity entity) {
    drain_instance_emitters(w, std::vector<engine::Entity>{entity});
}

void drain_instance_emitters(engine::World& w, const std::vector<engine::Entity>& entities) {
    if (entities.empty()) return;
    // A set, because each emitter in the world is checked against it.
    const std::unordered_set<engine::Entity> hosts(entities.begin(), entities.end());
    // A draining emitter spawns nothing and lets its live particles run out; it is taken away once
    // they have, even after its instance and the joints it followed are gone.
    for (auto [em] : w.query<engine::Mut<quarnel_world::particles::ParticleEmitter>>()) {
        // Emitters already draining are passed over, so edit is reached only where the flag really
        // changes.
        if (!em->host || !hosts.contains(*em->host) || em->draining) continue;
        em.edit().draining = true;
    }
}

bool spell_has_root_aura(const ui_action::Spells* spells, uint32_t spell) {
    // A missing table or an unknown spell counts as having no root aura, which leaves the plant in
    // place.
    if (!spells) return false;
    const auto* row = spells->get(spell);
    if (!row) return false;
    for (uint32_t kind : row->effect_aura_kinds)
        if (kind == kRootAura) return true;
    return false;
}

// Keeps the unit's position, heading and scale but drops its pitch and roll, so the effect stands
// upright when the unit leans.
engine::Transform world_plant_transform(const engine::GlobalTransform& unit) {
    const glm::mat3 basis(unit.m);
    // The length of each basis column is the scale along that axis, which loses any sign.
    glm::vec3 scale(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
    // A negative determinant means the basis is mirrored, and the sign goes on x: a scale of (-2,
    // 1, 1) has lengths 2, 1, 1 and determinant -2, and comes out as -2, 1, 1.
    if (glm::determinant(basis) < 0.0f) scale.x = -scale.x;
    const float yaw = heading_of(unit.compute_transform().rotation);
    engine::Transform t;
    t.translation = unit.translation();
    t.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    t.scale = scale;
    return t;
}

// Ends the persistent instances of one spell and stage, letting those with a decay clip play it
// first.
void reap_matching(std::vector<FxInstance>& list, uint32_t spell, uint8_t stage, FxReap& ctx) {
    keep_if(list, [&](FxInstance& inst) {
        // Instances already dying are passed over, so a repeated stop does not start their decay
        // anew. One-shot effects run to their own deadline.
        if (inst.dying || !inst.persistent || inst.spell != spell || inst.stage != stage) return true;
        // Nothing was spawned yet, so the entry can go without a despawn.
        if (!inst.spawned) return false;
        const auto it = ctx.fx.models.find(inst.path);
        const auto* anims = it != ctx.fx.models.end() && !it->second.pending() && it->second.animations
                                ? &*it->second.animations
                                : nullptr;
        if (const auto span = lifecycle::decay_span(anims)) {
            // The root may already be gone while the list still names it, hence the tolerant
            // insert.
            ctx.cmds.entity(*inst.spawned).try_insert(lifecycle::FxDecay{});
            inst.dying = true;
            // visit_instance removes the root at this time: a stop at 30.0 s with a span of 1.5 s
            // ends it at 31.5 s.
            inst.expires_at = ctx.now + *span;
            lifecycle::trace_leg("decay", *inst.spawned, lifecycle::kDeathClip);
            return true;
        }
        end_entity(ctx, *inst.spawned);
        return false;
    });
}

// Matches by effect and attachment whatever the spell or stage, so a repeated effect does not
// stack on one attachment. Dying instances are left to finish.
void replace_same_slot(std::vector<FxInstance>& list, uint32_t effect, uint16_t attach, FxReap& ctx) {
    std::erase_if(list, [&](const FxInstance& inst) {
        if (inst.dying || inst.effect != effect || inst.attach != attach) return false;
        if (inst.spawned) end_entity(ctx, *inst.spawned);
        return true;
    });
}

void apply_request(std::vector<FxInstance>& list, const creature_anim::SpellKitFx& request, FxReap& ctx,
                   engine::AssetServer* server, SpellFx& fx) {
    if (const auto* stop = std::get_if<creature_anim::SpellKitFx::Stop>(&request.v)) {
        reap_matching(list, stop->spell, stop->stage, ctx);
        return;
    }
    const auto& play = std::get<creature_anim::SpellKitFx::Play>(request.v);
    // A persistent request sent again for the same spell and stage first retires the earlier set,
    // which may still be decaying while the new one starts.
    if (play.persistent) reap_matching(list, play.spell, play.stage, ctx);
    for (const auto& slot : play.slots) {
        const uint16_t attach = slot.slot;
        // Ground effects are exempt, so several of the same kind can stand in the world at once.
        if (attach != kGroundAttach) replace_same_slot(list, slot.effect, attach, ctx);
        // Loading starts with the request, ahead of the first visit by attach_spell_fx.
        ensure_model(fx, server, slot.path);
        FxInstance inst;
        inst.path = slot.path;
        inst.spell = play.spell;
        inst.effect = slot.effect;
        inst.attach = attach;
        inst.persistent = play.persistent;
        inst.stage = play.stage;
        inst.life = play.life;
        // Added with neither a root nor a deadline, which marks it as waiting. A later slot of
        // this request with the same effect and attachment replaces it, unless it is a ground
        // effect.
        list.push_back(std::move(inst));
    }
}

void resolve_spell_fx(engine::World& w, engine::Local<engine::MessageCursor> cursor) {
    auto* fx = w.res_mut_untracked<SpellFx>();
    const auto* messages = w.res<engine::Messages<creature_anim::SpellKitFx>>();
    if (!fx || !messages) return;
    // By unit, in the order the units first appear, each unit's requests in arrival order.
    std::vector<std::pair<engine::Entity, std::vector<const creature_anim::SpellKitFx*>>> by_unit;
    for (const auto* m : messages->read(*cursor)) {
        const engine::Entity unit = unit_of(*m);
        auto it = std::find_if(by_unit.begin(), by_unit.end(), [&](const auto& u) { return u.first == unit; });
        if (it == by_unit.end()) it = by_unit.insert(by_unit.end(), {unit, {}});
        it->second.push_back(m);
    }
    if (by_unit.empty()) return;
    auto* server = w.res_mut_untracked<engine::AssetServer>();
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    FxReap ctx{w, cmds, *fx, now_of(w), {}};
    for (auto& [unit, requests] : by_unit) {
        // Requests for a unit that has died are dropped.
        if (!w.alive(unit)) continue;
        auto* attached = w.get_mut<FxAttached>(unit);
        // Requests edit a local list, so a unit with and one without the component take the same
        // path; the list is then put back or inserted as a new component.
        std::vector<FxInstance> list = attached ? std::move(attached->instances) : std::vector<FxInstance>{};
        for (const auto* r : requests) apply_request(list, *r, ctx, server, *fx);
        if (attached) attached->instances = std::move(list);
        else cmds.entity(unit).insert(FxAttached{std::move(list)});
    }
    // Emitters are marked directly in the world, before the queue below removes the roots they
    // belong to.
    drain_instance_emitters(w, ctx.ended);
    queue.apply(w);
}

void attach_spell_fx(engine::World& w) {
    auto* fx = w.res_mut_untracked<SpellFx>();
    if (!fx) return;
    std::vector<engine::Entity> units;
    // A unit is placed by its world transform: one without it is left for later.
    for (auto [e] : w.query<engine::Entity, engine::With<FxAttached, engine::GlobalTransform>>()) units.push_back(e);
    if (units.empty()) return;
    const float now = now_of(w);
    auto res = FxResources::of(w);
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    FxReap ctx{w, cmds, *fx, now, {}};
    for (engine::Entity unit : units) {
        auto* attached = w.get_mut<FxAttached>(unit);
        // The component stays on a unit after its last effect has ended, so empty lists are common
        // and skipped.
        if (!attached || attached->instances.empty()) continue;
        // Taken out while visiting: spawning reaches into the unit's other components.
        std::vector<FxInstance> list = std::move(attached->instances);
        // Spawns are only queued here. A root made in this pass enters the world with the apply at
        // the end, before the next visit checks whether it is alive.
        keep_if(list, [&](FxInstance& inst) { return visit_instance(w, cmds, unit, inst, *fx, ctx, res); });
        // Fetched again instead of reusing the earlier pointer, since the visits had mutable
        // access to the world.
        w.get_mut<FxAttached>(unit)->instances = std::move(list);
    }
    drain_instance_emitters(w, ctx.ended);
    queue.apply(w);
}

void tend_world_plants(engine::World& w) {
    std::vector<engine::Entity> gone;
    for (auto [e, plant, local] : w.query<engine::Entity, const WorldPlantFx&, engine::Mut<engine::Transform>>()) {
        // An owner that is alive but has lost its world transform counts as gone too, because
        // there is nothing left to place the plant by.
        const auto* owner = w.alive(plant.owner) ? w.get<engine::GlobalTransform>(plant.owner) : nullptr;
        if (!owner) {
            gone.push_back(e);
            continue;
        }
        if (!plant.follow) continue;
        // The plant has no parent, so its local translation is already a world position and can be
        // compared directly.
        const glm::vec3 d = owner->translation() - local->translation;
        // Compares squared lengths, so kFollowSlack is a squared distance: an offset of 0.5 is
        // tested as 0.25. Smaller moves leave the transform unwritten.
        if (glm::dot(d, d) > kFollowSlack) local.set(world_plant_transform(*owner));
    }
    // Despawned after the loop, so the query is not changed while it is being walked.
    for (engine::Entity e : gone) engine::despawn_recursive(w, e);
}

// Remembers each root's last clip time and hands scan_events the span played since then.
void fire_fx_anim_events(engine::World& w, engine::Local<FxEventTimes> times) {
    const auto* fx = w.res<SpellFx>();
    auto* out = w.res_mut_untracked<engine::Messages<creature_anim::AnimSoundEvent>>();
    if (!fx || !out) return;
    engine::MessageWriter<creature_anim::AnimSoundEvent> writer(out);
    times->kept.clear();
    for (auto [unit, attached] : w.query<engine::Entity, const FxAttached&>()) {
        for (const FxInstance& inst : attached.instances) {
            if (!inst.spawned) continue;
            const DisplayModel* model = built_model(*fx, inst.path);
            if (!model || !model->animations) continue;
            // Must choose as attach_effect_visuals does when called without a preferred clip, as
            // spawn_instance calls it; otherwise the player would be asked for a node it never
            // started.
            const auto* clip = model->animations->preferred_clip(false, 0);
            if (!clip || !clip->events || clip->events->empty()) continue;
            const auto* player = w.get<engine::AnimationPlayer>(*inst.spawned);
            const auto* active = player ? player->animation(clip->node) : nullptr;
            if (!active) continue;
            const float t = active->seek_time;
            const auto [it, fresh] = times->seen.try_emplace(*inst.spawned, t);
            // A new root starts its span at -1, before the clip's beginning. First seen at 0.10 s
            // it scans from -1 to 0.10, and at 0.13 s from 0.10 to 0.13.
            const float p = fresh ? -1.0f : it->second;
            it->second = t;
            // Noted before the test for unchanged time. A paused clip would otherwise be forgotten
            // and, once it moved again, scanned anew from the start.
            times->kept.push_back(*inst.spawned);
            if (t == p) continue;
            const creature_anim::events::PoseContext pose{w.get<engine::GlobalTransform>(*inst.spawned),
                                                          w.get<quarnel_world::rig_anim::RigPose>(*inst.spawned)};
            // When the clip has wrapped round, t is smaller than p; both are passed on as they
            // are.
            creature_anim::events::scan_events(*clip, *inst.spawned, p, t, pose, writer);
        }
    }
    // Each root noted in `kept` is also in `seen`, so equal sizes mean nothing is stale and the
    // search can be skipped. With five seen and four kept, one entry is erased.
    if (times->kept.size() < times->seen.size())
        std::erase_if(times->seen, [&](const auto& kv) {
            return std::find(times->kept.begin(), times->kept.end(), kv.first) == times->kept.end();
        });
}

}  // namespace quarnel_app::entities::spell_fx
