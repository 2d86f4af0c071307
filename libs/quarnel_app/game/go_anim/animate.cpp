/*
 * Drives the clips of animated game objects through one shared component, GoAnim. Replicated
 * fields, lid predictions and server requests only write a wanted state or a pending clip into it;
 * drive_go_anim later compares that with what was applied and starts clips. When a clip ends,
 * retire_transient_anim clears the applied state, which makes the driver choose again. The despawn
 * release must run after the driver, since it looks at the clip the driver has just recorded.
 * Event markers are read from the player's seek times, not from GoAnim.
 */
#include "quarnel_app/game/go_anim/animate.hpp"
#include "quarnel_app/game/go_anim/clips.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/ecs/entity_format.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::go_anim {

namespace {

using Clip = quarnel_assets::model::anims::AnimClip;

// Finished as the player counts it; an animation that has left the player counts as finished.
bool finished(const engine::AnimationPlayer& player, uint32_t node) {
    const auto* a = player.animation(node);
    return !a || a->is_finished();
}

// A negative blend time counts as no blend.
float blend_of(const Clip& clip) { return std::max(clip.blend_time, 0.0f); }

// Starts the clip once at full speed, or frozen on its first frame.
engine::ActiveAnimation& start_once(engine::AnimationTransitions& transitions, engine::AnimationPlayer& player,
                                    const Clip& clip, float blend, bool frozen) {
    auto& a = transitions.play(player, clip.node, blend);
    // Even a steady clip plays only once: its end is what makes retire_transient_anim ask for a
    // new pick.
    a.set_repeat(engine::RepeatAnimation::never());
    if (frozen) {
        a.seek_to(0.0f);
        a.set_speed(0.0f);
    } else {
        a.set_speed(1.0f);
    }
    return a;
}

// References to one object's components and the shared services, valid only for one pass of
// drive_go_anim's loop.
struct Drive {
    engine::Entity entity;
    GoAnim& state;
    const Anims& anims;
    engine::AnimationPlayer& player;
    engine::AnimationTransitions& transitions;
    quarnel_assets::anim_rng::AnimRng& rng;
    engine::MessageWriter<GoStateDispatch>& dispatches;
};

// The state part: a new state is recorded and announced, then its clip (or the fallback the model
// allows) is started.
void drive_state(Drive& d) {
    GoAnim& g = d.state;
    if (!g.wire_state || (g.applied_state && *g.applied_state == *g.wire_state)) return;
    const uint32_t s = *g.wire_state;
    const std::optional<uint32_t> previous = g.applied_state;
    // Recorded before a clip is looked for, so a model that has none for this state is not tried
    // again every frame.
    g.applied_state = s;
    // Kept apart from applied_state, which is cleared whenever a clip ends. Replaying the same
    // state's clip therefore does not announce the state a second time from here.
    if (g.dispatched_state != s) {
        g.dispatched_state = s;
        d.dispatches.write(GoStateDispatch{d.entity});
    }
    // The old nodes must be forgotten, or the end of the previous clip would retire the state that
    // has just been applied.
    g.transient.reset();
    g.steady.reset();
    // The previous state is empty at first and after a clip has ended, so state_clip can tell a
    // real change of state from a replay.
    const auto chosen = state_clip(previous, s);
    if (!chosen) return;
    const PlayedClip played = played_clip(d.anims, chosen->id);
    // A fallback other than idle that is already current is left as it is, without a restart or a
    // random draw.
    if (played.fallback && !played.idle && g.current_anim == played.id) return;
    const uint16_t roll = d.rng.draw();
    const Clip* clip = d.anims.pick_variation(played.id, roll);
    if (!clip) return;
    trace_arm(d.entity, "state", chosen->id, played.id, played.frozen, roll, *clip);
    g.current_anim = played.id;
    // Only a transition blends in; other clips cut in with a blend of 0.
    start_once(d.transitions, d.player, *clip, chosen->transitional ? blend_of(*clip) : 0.0f, played.frozen);
    // A frozen clip is tracked as neither transient nor steady, so nothing retires it and it holds
    // until a new state or custom clip replaces it.
    if (played.frozen) return;
    if (chosen->transitional) g.transient = GoAnim::Transient{uint32_t(clip->node), played.id};
    else g.steady = uint32_t(clip->node);
}

// The custom part: a pending custom or despawn animation overrides the state's clip.
void drive_custom(Drive& d) {
    GoAnim& g = d.state;
    if (!g.pending_custom) return;
    const uint16_t c = *g.pending_custom;
    // Taken out before the checks, so a request the model cannot play is dropped instead of
    // waiting forever.
    g.pending_custom.reset();
    if (!has_anim(d.anims, c)) return;
    const uint16_t roll = d.rng.draw();
    const Clip* clip = d.anims.pick_variation(c, roll);
    if (!clip) return;
    trace_arm(d.entity, "custom", c, c, false, roll, *clip);
    g.current_anim = c;
    // Runs after the state part and replaces what that tracked. Once the custom clip ends,
    // applied_state is cleared and the state's own clip is chosen again.
    g.steady.reset();
    start_once(d.transitions, d.player, *clip, blend_of(*clip), false);
    g.transient = GoAnim::Transient{uint32_t(clip->node), c};
}

std::optional<engine::Entity> go_entity(const engine::Option<engine::Res<net::GuidIndex>>& index, uint64_t guid) {
    if (!index) return std::nullopt;
    return (*index)->find(guid);
}

// Sets the state to show on the GUID's object, when it has a game-object animation.
void set_wire(const engine::Option<engine::Res<net::GuidIndex>>& index, engine::Query<engine::Mut<GoAnim>>& objects,
              uint64_t guid, uint32_t state) {
    // Only records the wish; the driver starts the clip. A later replicated change simply
    // overwrites it.
    const auto e = go_entity(index, guid);
    if (!e) return;
    if (auto hit = objects.get(*e)) std::get<0>(*hit).edit().wire_state = state;
}

}  // namespace

void trace_arm(engine::Entity entity, std::string_view kind, uint16_t requested, uint16_t played, bool frozen,
               uint16_t roll, const Clip& clip) {
    if (!quarnel_assets::trace::enabled_for("goa")) return;
    quarnel_assets::trace::line(
        "goa", fmt::format("{} e={} id={}->{}{} roll={} seq={} freq={} dur={:.3f}", kind, entity, requested, played,
                           frozen ? " frozen" : "", roll, clip.sequence, clip.frequency, clip.duration));
}

void sync_wire_go_state(engine::Query<engine::Entity, engine::Mut<GoAnim>, engine::Opt<const net::ObjectStore>> objects,
                        engine::MessageReader<net::FieldChanged> changes) {
    for (auto [e, state, store] : objects)
        if (state.is_added()) {
            // A missing store or field counts as state 0. Field changes are handled after this
            // loop, so one that arrives in the object's first frame wins.
            const auto s = store ? store->fields.gameobject_state() : std::nullopt;
            state.edit().wire_state = s.value_or(0);
        }
    for (const auto* m : changes.read()) {
        if (m->object_type != kGameObjectType || m->field != kStateField) continue;
        if (auto hit = objects.get(m->entity)) std::get<1>(*hit).edit().wire_state = m->new_value;
    }
}

void open_go_lid(engine::Option<engine::Res<ui_action::Spells>> spells, engine::Option<engine::Res<net::GuidIndex>> index,
                 engine::MessageReader<world_touch::GoLidOpen> lids, engine::Query<engine::Mut<GoAnim>> objects) {
    // Read before the check for Spells, so that messages arriving without that resource are not
    // acted on later.
    const auto opened = lids.read();
    if (!spells) return;
    for (const auto* m : opened) {
        const auto* spell = (*spells)->get(m->spell);
        if (!spell || !spell->open_lock) continue;
        // State 0 shows the lid open; close_go_lid sets 1 to shut it.
        set_wire(index, objects, m->object, 0);
    }
}

void close_go_lid(engine::Option<engine::Res<ui_loot::LootState>> loot, engine::Option<engine::Res<net::GuidIndex>> index,
                  engine::Query<engine::Mut<GoAnim>> objects, engine::Local<std::optional<uint64_t>> last) {
    if (!loot) return;
    const std::optional<uint64_t> current = (*loot)->looted;
    // Nothing was being looted, so there is no lid to close and the new source is only remembered.
    if (!*last) {
        *last = current;
        return;
    }
    if (current == *last) return;
    // Closes the earlier source, not the current one. Going from GUID 7 to 9 sets 7 to state 1;
    // closing the window then does the same to 9.
    set_wire(index, objects, **last, 1);
    *last = current;
}

void queue_custom_anim(engine::MessageReader<net::GoCustomAnim> customs, engine::Option<engine::Res<net::GuidIndex>> index,
                       engine::Query<engine::Mut<GoAnim>> objects) {
    for (const auto* m : customs.read()) {
        if (m->animation > 3) continue;
        const auto e = go_entity(index, m->guid);
        if (!e) continue;
        // There is one slot per object, so of several requests before the driver runs the last one
        // wins. Animation 2 becomes kCustom0 + 2, which relies on the four ids being consecutive.
        if (auto hit = objects.get(*e)) std::get<0>(*hit).edit().pending_custom = uint16_t(anim::kCustom0 + m->animation);
    }
}

void arm_despawn_anim(engine::Query<engine::Mut<GoAnim>, engine::Changed<net::DespawnAnimAnnounced>> objects) {
    // Takes the same slot as the custom animations and replaces one still waiting there.
    for (auto [state] : objects) state.edit().pending_custom = anim::kDespawn;
}

void retire_transient_anim(engine::Query<engine::Entity, engine::Mut<GoAnim>, const engine::AnimationPlayer&> objects,
                           engine::MessageWriter<GoStateDispatch> dispatches) {
    for (auto [e, state, player] : objects) {
        if (const auto t = state->transient) {
            // Tested through the read-only view, so that a clip still playing does not mark GoAnim
            // as changed and wake the driver.
            if (!finished(player, t->node)) continue;
            GoAnim& g = state.edit();
            g.transient.reset();
            // With applied_state empty the wanted state counts as due again, and the driver picks
            // a clip for it.
            g.applied_state.reset();
            // These clips announce the state again themselves, because drive_state stays silent
            // when dispatched_state already matches.
            if (t->anim == anim::kRedispatch || (t->anim >= anim::kCustom0 && t->anim <= anim::kCustom3))
                dispatches.write(GoStateDispatch{e});
        } else if (const auto node = state->steady) {
            if (!finished(player, *node)) continue;
            GoAnim& g = state.edit();
            g.steady.reset();
            g.applied_state.reset();
        }
    }
}

void drive_go_anim(engine::Query<engine::Entity, engine::Mut<GoAnim>, const Anims&, engine::Mut<engine::AnimationPlayer>,
                                 engine::Mut<engine::AnimationTransitions>, engine::Changed<GoAnim>>
                       objects,
                   engine::ResMut<quarnel_assets::anim_rng::AnimRng> rng, engine::MessageWriter<GoStateDispatch> dispatches) {
    for (auto [e, state, anims, player, transitions] : objects) {
        // Nothing to do for an object whose state is applied and that waits for no custom clip;
        // its GoAnim is not touched then, so that it stays unchanged.
        const GoAnim& g = *state;
        const bool state_due = g.wire_state && !(g.applied_state && *g.applied_state == *g.wire_state);
        if (!state_due && !g.pending_custom) continue;
        // The edit calls come only after the test above, as they mark the components as changed.
        Drive d{e, state.edit(), anims, player.edit(), transitions.edit(), rng.edit(), dispatches};
        // The state goes first so that a custom clip due in the same frame ends up on top.
        drive_state(d);
        drive_custom(d);
    }
}

void release_despawn_pin(engine::World& w) {
    // Collected first, because removing components and tearing objects down would disturb the
    // query being walked.
    std::vector<engine::Entity> done;
    for (auto [e] : w.query<engine::Entity, engine::With<net::PendingDestroy>>()) {
        const auto* state = w.get<GoAnim>(e);
        // The hold lasts while the despawn clip is the tracked transient. It ends when that clip
        // is retired or when another state or custom clip takes its place.
        if (state && state->transient && state->transient->anim == anim::kDespawn) continue;
        done.push_back(e);
    }
    for (const engine::Entity e : done) {
        w.remove<net::PendingDestroy>(e);
        net::objects::tear_down(w, e);
    }
}

void fire_go_anim_events(
    engine::Query<engine::Entity, const Anims&, const engine::AnimationPlayer&, const engine::GlobalTransform&,
                  engine::Opt<const quarnel_world::rig_anim::RigPose>, engine::Opt<const quarnel_world::rig_anim::AnimParked>,
                  engine::With<GoAnim>>
        objects,
    engine::Query<const engine::GlobalTransform&> worlds, engine::MessageWriter<creature_anim::AnimSoundEvent> out,
    engine::Local<creature_anim::events::TrackMap> tracks) {
    namespace ev = creature_anim::events;
    for (auto [e, anims, player, world, pose, parked] : objects) {
        // Forgetting the cursor means a parked object starts afresh when it returns, instead of
        // firing every marker it missed.
        if (parked) {
            tracks->erase(e);
            continue;
        }
        // The clip most recently started: the smallest seek time among the playing clips.
        const Clip* current = nullptr;
        // During a blend several clips are in the player at once; any real seek time is below
        // infinity, so the first one found is always taken.
        float seek = std::numeric_limits<float>::infinity();
        for (const auto& c : anims.clips)
            if (const auto* a = player.animation(c.node); a && a->seek_time < seek) {
                seek = a->seek_time;
                current = &c;
            }
        if (!current) continue;
        // The creatures' cursor, start-of-clip allowance included: a door's or chest's markers at
        // time 0 of a one-shot fire on the clip's second frame instead of never.
        const auto from = ev::advance_track(*tracks, e, uint32_t(current->node), seek);
        // An unchanged seek time, as with a frozen clip, has passed no markers. The cursor was
        // advanced before this test, so it stays current even for clips without events.
        if (!from || *from == seek || !current->events || current->events->empty()) continue;
        // The pose places markers only while the entity it names is still there.
        ev::PoseContext ctx{&world, nullptr};
        if (pose)
            if (const auto placed = worlds.get(pose->host)) ctx = ev::PoseContext{&std::get<0>(*placed), pose};
        ev::scan_events(*current, e, *from, seek, ctx, out);
    }
    // Drops the cursors of objects that have left the query, which would otherwise pile up in the
    // map.
    std::erase_if(*tracks, [&](const auto& kv) { return !objects.contains(kv.first); });
}

}  // namespace quarnel_app::go_anim
