/*
 * Carries out the steps of the per-unit animation frame. The frame's messages are first drained
 * into maps keyed by unit and a unit's components are read into one input record; the steps then
 * compare these with what AnimDriver remembers from the frame before, such as mount, jump, sheath,
 * special and interaction. Since many steps overwrite the remembered value after comparing,
 * running one twice in a frame, or out of the loop's order, loses the change it should detect.
 * Steps that end the current base clear the recorded gait, which leaves the choice to the base
 * mode run later in the same frame.
 */
#include "quarnel_app/game/creature_anim/driver_steps.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/aura_visual/state.hpp"
#include "quarnel_app/game/creature_anim/select.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/swing.hpp"
#include "quarnel_app/game/dressing/sheath.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_app::creature_anim::driver {

namespace {

using quarnel_app::net::ObjectStore;

// Each message type needs its own cursor, as the cursor marks how far that queue was read. The
// pointers are borrowed from the queue, so callers copy the values they keep. A missing queue
// reads as empty.
template <class M>
std::vector<const M*> take(engine::World& w, engine::MessageCursor& cursor) {
    const auto* m = w.res<engine::Messages<M>>();
    if (!m) return {};
    return m->read(cursor);
}

std::string mode_text(const Mode& m) {
    // Cuts five characters in front and one behind, so "Some(Jump)" becomes "Jump". The text must
    // have such a wrapper: substr throws when it is shorter than five characters.
    const auto sp = [](const Special& s) { return special_text(s).substr(5, special_text(s).size() - 6); };
    switch (m.kind) {
        case Mode::Kind::Gait: return "Gait";
        case Mode::Kind::Entering: return fmt::format("Entering({})", sp(m.special));
        case Mode::Kind::Looping: return fmt::format("Looping({})", sp(m.special));
        case Mode::Kind::Exiting: return fmt::format("Exiting({}, {})", sp(m.special), m.id);
        case Mode::Kind::Land: return fmt::format("Land {{ id: {}, flags: {} }}", m.id, m.flags);
        case Mode::Kind::Swing: return fmt::format("Swing {{ id: {}, under: {} }}", m.id, special_text(m.under));
    }
    return "?";
}

void send_sheath(engine::World& w, uint8_t state) {
    // Without a network resource nothing is sent, and the result of a send is ignored; the local
    // sheath state stands either way.
    if (auto* net = w.res_mut<quarnel_app::net::NetCommands>())
        (void)net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::SetSheathed>(uint32_t(state)));
}

// Only x is read, so scales are taken as uniform; no transform means 1.
float scale_of(const engine::Transform* t) { return t ? t->scale.x : 1.0f; }

// The view is made over the caller's buffer, which therefore has to outlive it and must not be
// refilled while the view is in use. The buffer is passed in so that its memory serves one unit
// after another.
std::optional<select::PathView> path_of(const quarnel_app::net::motion::spline::Spline* s, std::vector<std::array<float, 3>>& buffer) {
    if (!s) return std::nullopt;
    buffer.assign(s->points.begin(), s->points.end());
    // A path of straight segments is a ground path; a flying monster move makes a smooth one.
    return select::PathView{buffer, std::chrono::duration<double>(s->duration).count(), s->linear};
}

}  // namespace

// ---- gathering ---------------------------------------------------------------------------------

FrameRequests gather_requests(engine::World& w, DriveMemory& mem, const play::Catalog* data) {
    FrameRequests r;
    // The swing is stored by its hit_info alone; order_requests turns it into an animation id once
    // the attacker's weapons are at hand. Swings with bit 0x10000 animate nothing.
    for (const SwingMessage* s : take<SwingMessage>(w, mem.swings))
        if ((s->hit_info & 0x10000) == 0) r.oneshots[s->attacker].push_back({true, s->hit_info, 0, false, s->seq});
    // The pair is (came from a wound message, hit_info). A later impact on the same victim
    // replaces an earlier one.
    for (const SwingImpact* i : take<SwingImpact>(w, mem.impacts))
        if (!i->flushed && i->victim && (i->hit_info & 0x2)) r.wounds[*i->victim] = {false, i->hit_info};
    // Has to follow the impacts: it sets only the first half and keeps a hit_info already stored,
    // whereas an impact handled afterwards would put the flag back to false. An impact of 0x82
    // plus a message gives (true, 0x82).
    for (const WoundAnim* m : take<WoundAnim>(w, mem.wounds)) r.wounds[m->entity].first = true;
    // One defence per victim and frame: the last message wins.
    for (const DefenseAnim* m : take<DefenseAnim>(w, mem.defenses)) r.defenses[m->victim] = m->victim_state;
    for (const SwingSlowdown* m : take<SwingSlowdown>(w, mem.slowdowns)) r.slowed.insert(m->attacker);
    for (const EmoteAnim* m : take<EmoteAnim>(w, mem.emotes))
        r.oneshots[m->entity].push_back({false, 0, m->anim, m->armed, m->seq});
    // Runs once swings and emotes are both in, because it reads the riders' finished lists and
    // appends to those of their mounts.
    pass_mount_poses(w, r.oneshots, data);
    for (const BaseAnimRecompute* m : take<BaseAnimRecompute>(w, mem.recomputes)) r.recomputes[m->entity] = m->anim;
    for (const SheathRequest* m : take<SheathRequest>(w, mem.sheaths)) r.sheaths[m->entity] = {m->state, m->ceremony};
    return r;
}

void pass_mount_poses(const engine::World& w, std::unordered_map<engine::Entity, std::vector<Request>>& oneshots,
                      const play::Catalog* data) {
    // Appending waits until the loop is over: a new mount key could rehash the map and invalidate
    // the iteration.
    std::vector<std::pair<engine::Entity, Request>> passed;
    for (const auto& [rider, list] : oneshots) {
        const auto* child = w.get<MountChild>(rider);
        const auto* store = w.get<ObjectStore>(rider);
        if (!child || !store || store->fields.unit_mount_display_id() == 0) continue;
        const auto* md = w.get<AnimDriver>(child->mount);
        const auto* manims = w.get<play::Anims>(child->mount);
        for (const Request& r : list) {
            // Swings stay with the rider, and so does any id that is not routed to the mount while
            // mounted. The rider's own list keeps the requests that are passed on.
            if (r.swing || !select::route_mounted(r.id).mount_pose) continue;
            // An armed request is not passed while the mount already shows that id, as overlay or
            // as base, so a repeated request does not restart the pose. If the mount has no driver
            // or clips yet, it is passed.
            if (r.armed && md && manims) {
                const bool shows = (md->overlay.state != Overlay::None && md->overlay.anim == r.id) ||
                                   md->resolved_anim(*manims, data) == r.id;
                if (shows) continue;
            }
            // The sequence number goes along, so order_requests can place the pose among the
            // mount's own requests.
            passed.push_back({child->mount, Request{false, 0, r.id, false, r.seq}});
        }
    }
    for (auto& [mount, r] : passed) oneshots[mount].push_back(r);
}

FrameResources gather_resources(engine::World& w) {
    FrameResources r;
    const auto* data_res = w.res<AnimData>();
    r.data = data_res ? &data_res->catalog : nullptr;
    const auto* emote_res = w.res<sound::emote::EmoteSounds>();
    r.emotes = emote_res ? &emote_res->catalog : nullptr;
    r.names = w.res<names::NameCache>();
    r.interact = w.res<quarnel_app::net::motion::facing::InteractNpc>();
    r.kneel = w.res<ui_loot::LootKneel>();
    const auto* time = w.res<engine::FrameTime>();
    r.dt = time ? time->delta_secs() : 0.0f;
    // The one resource the frame loop cannot do without: it returns before the first unit when
    // this is null. The others may be null, and without a clock dt is 0.
    r.rng = w.res_mut<play::Rng>();
    return r;
}

UnitInputs gather_unit(const engine::World& w, engine::Entity e) {
    UnitInputs in;
    in.mount_body = w.get<MountBody>(e);
    // Movement, speeds, facing, modes and the self mark come from the rider for a mount model;
    // update fields, weapons, cast and engagement come from the entity itself.
    in.src = in.mount_body ? in.mount_body->rider : e;
    in.own = w.get<MovementState>(in.src);
    in.remote = w.get<quarnel_app::net::motion::remote::RemoteMotion>(in.src);
    in.spline = w.get<quarnel_app::net::motion::spline::Spline>(in.src);
    const auto* speeds = w.get<quarnel_app::net::UnitSpeeds>(in.src);
    in.facing = w.get<quarnel_app::net::motion::facing::FacingStep>(in.src);
    in.swimming = w.has<quarnel_app::net::motion::spline::CreatureSwimming>(in.src);
    in.modes = w.get<quarnel_app::net::motion::modes::UnitMoveModes>(in.src);
    in.self = w.has<quarnel_app::net::SelfPlayer>(in.src);
    in.label = in.mount_body ? "mount " : "";
    in.scale = scale_of(w.get<engine::Transform>(e));
    // A mount model's scale is multiplied by its rider's: a mount of 1.5 under a rider of 2.0
    // counts as 3.0.
    if (in.mount_body) in.scale *= scale_of(w.get<engine::Transform>(in.src));
    in.walk = speeds ? speeds->walk : kDefaultWalkSpeed;
    const auto* store = w.get<ObjectStore>(e);
    in.fields = store ? &store->fields : nullptr;
    in.wielded = w.get<Wielded>(e);
    in.cast = w.get<CastHold>(e);
    in.engaged = w.has<Engaged>(e);
    return in;
}

// ---- the steps ---------------------------------------------------------------------------------

FieldUpdate update_fields(AnimDriver& d, const ObjectFields* fields) {
    // The previous mount id is taken before the new one overwrites it, so a change shows in
    // exactly one frame. Without fields the unit reads as alive and unmounted.
    FieldUpdate f;
    f.dead = fields && fields->unit_reads_dead();
    f.mount_display = fields ? fields->unit_mount_display_id() : 0;
    f.old_mount = d.mount_display;
    d.mount_display = f.mount_display;
    return f;
}

MovementState merged_state(const UnitInputs& in, bool mounted, std::vector<std::array<float, 3>>& path_buffer) {
    const auto path = path_of(in.spline, path_buffer);
    MovementState state = select::unify(in.own, in.remote, path, in.swimming,
                                        in.modes ? std::optional<uint32_t>(in.modes->bits) : std::nullopt);
    // The unit's own movement state comes first, then its update fields, then 0 for standing.
    state.stand_state = in.own ? in.own->stand_state : (in.fields ? in.fields->unit_stand_state() : 0);
    // Clearing the stand state keeps a rider from sitting or kneeling in the saddle.
    if (mounted) state.stand_state = 0;
    state.stealthed = in.fields && in.fields->unit_is_stealthed();
    return state;
}

JumpTrack track_jump(AnimDriver& d, const MovementState& state) {
    JumpTrack j;
    j.jumping = (state.flags & 0x2000) != 0;
    j.was_jumping = d.was_jumping;
    d.was_jumping = j.jumping;
    const float old_vs = d.vertical_speed;
    d.vertical_speed = state.vertical_speed;
    // True only in the frame that rises through 0.5: 0.2 followed by 7.9 crosses, 7.9 followed by
    // 6.0 does not. The speed is stored on the ground too, so the next take-off has something to
    // compare with.
    j.lift_crossed = old_vs <= kLiftThreshold && state.vertical_speed > kLiftThreshold;
    return j;
}

bool unit_is_resting(const AnimDriver& d, engine::Entity e, const FrameRequests& requests, const FieldUpdate& fields,
                     bool cast, bool newly_attached, bool moving, const JumpTrack& jump) {
    // Resting means no motion, cast, overlay, fade, wound, ceremony or listed request. The answer
    // feeds a counter and skips no work.
    return d.mode.kind == Mode::Kind::Gait && d.overlay.state == Overlay::None && d.fade.state == FadeSlot::Idle &&
           d.wound.state == WoundSlot::Empty && !d.ceremony.running() && !fields.mount_changed() && !cast &&
           !newly_attached && !moving && !jump.jumping && !jump.was_jumping && !jump.lift_crossed &&
           !requests.oneshots.contains(e) && !requests.wounds.contains(e) && !requests.defenses.contains(e) &&
           !requests.slowed.contains(e) && !requests.sheaths.contains(e);
}

bool track_airborne(AnimDriver& d, const MovementState& state, const JumpTrack& jump) {
    if (!jump.jumping) return false;
    // The latch is set on the first jumping frame or on a new rise through the threshold, and
    // otherwise kept. A take-off at 7.9 latches true and stays so when the speed falls to 0.3 or
    // -4; starting at 0 latches false, so wanted_special asks for no jump.
    if (jump.lift_crossed || !jump.was_jumping) d.lift_latch = state.vertical_speed > kLiftThreshold;
    return (state.flags & 0x4000) || state.vertical_speed != 0;
}

void turn_in_place(MovementState& state, const quarnel_app::net::motion::facing::FacingStep* facing, bool moving,
                   bool engaged, bool cast) {
    // The turn bits lie outside the 0xF movement bits, so the unit still counts as standing. A
    // positive delta sets 0x10, anything else 0x20.
    if (facing && !moving && !engaged && !cast) state.flags |= facing->delta > 0 ? 0x10u : 0x20u;
}

bool may_vary(const AnimDriver& d, const play::Anims& anims, const play::Catalog* data, bool cast, bool engaged) {
    // Variations are held back during a cast, while engaged, or while the base is in one of these
    // id ranges: 26 blocks them, 30 does not.
    const auto current = d.resolved_anim(anims, data);
    const bool steady_id = current && ((*current >= 16 && *current <= 19) || (*current >= 25 && *current <= 29) ||
                                       (*current >= 51 && *current <= 54));
    return !(cast || engaged || steady_id);
}

void hold_death_pose(engine::Entity e, AnimDriver& d, play::AnimationTransitions& tr, play::AnimationPlayer& player,
                     const play::Anims& anims, const play::Catalog* data, play::Rng& rng, const ObjectFields& fields) {
    // A gait of 1 marks the pose as already set, so the later frames of a dead unit end here.
    if (d.gait == 1) return;
    // No gait in plain gait mode is taken as a unit first seen dead.
    const bool fresh = !d.gait && d.mode.kind == Mode::Kind::Gait;
    engine::log::debug(kLog, "death pose: unit {} arms Death ({}) — {}{}", e, 1,
                       fields.unit_is_dead() ? "killed" : "feign (UNIT_DYNFLAG_DEAD, health intact)",
                       fresh ? ", streamed in dead" : "");
    const play::Clip* clip = find_resolved(anims, 1, data);
    // A model without clip 1 falls back to clip 0.
    if (!clip) clip = find_resolved(anims, 0, data);
    if (clip) {
        // A unit first seen dead takes the clip as found and, unless flag 1 makes it loop, starts
        // at its end, so it lies there at once. One that dies in view draws a variation and plays
        // it from the start.
        if (!fresh) clip = play::pick_variation(anims, *clip, rng);
        auto& a = tr.play(player, clip->node, std::max(clip->blend_time, 0.0f));
        if (clip->flag == 1)
            a.repeat_forever();
        else if (fresh)
            a.seek_time = clip->duration;
    }
    // The death pose needs the whole body, so a full-body wound is stopped and its slot freed.
    if (d.wound.state == WoundSlot::FullBody) {
        player.stop(d.wound.node);
        d.wound = {};
    }
    // Set even when no clip was found; otherwise the search would run again each frame.
    d.mode = Mode::gait();
    d.gait = 1;
    d.deferred.reset();
}

void apply_mount_change(AnimDriver& d, play::AnimationTransitions& tr, play::AnimationPlayer& player,
                        const play::Anims& anims, const play::Catalog* data, play::Rng& rng, bool mounted) {
    // A swing chosen for the old seat does not carry over, whether the unit mounts or dismounts.
    if (d.mode.kind == Mode::Kind::Swing) d.mode = Mode::gait();
    if (mounted && d.wound.state == WoundSlot::FullBody) {
        player.stop(d.wound.node);
        d.wound = {};
    }
    // Dismounting cuts to the loop of animation 0 straight away. With the gait cleared below, the
    // base mode chooses afresh in this same frame.
    if (!mounted) play::cut_loop(tr, player, anims, 0, data, rng, d.base_loop);
    d.gait.reset();
    d.deferred.reset();
}

WantedSpecial wanted_special(const AnimDriver& d, const MovementState& state, const ObjectFields* fields, bool self,
                             const ui_loot::LootKneel* kneel, bool mounted, bool moving, bool jumping) {
    WantedSpecial out;
    if (mounted) return out;
    // The local player's looting comes from the kneel resource, that of others from their unit
    // flags: 0x400 set, 0x10000000 clear, and only while they stand still.
    if (self) {
        out.looting = kneel && kneel->kneel;
    } else if (fields && !moving) {
        const uint32_t uf = fields->unit_flags();
        out.looting = (uf & 0x400) && !(uf & 0x10000000);
    }
    // Being in the air outranks a posture, and bit 0x4000 outranks the latch. In the air with
    // neither, no special is wanted.
    if (jumping) {
        if (state.flags & 0x4000)
            out.wanted = Special::fall();
        else if (d.lift_latch)
            out.wanted = Special::jump();
    } else if (!moving) {
        const uint8_t s = state.stand_state;
        // Only stand states 1, 3 and 8 become postures, and looting suppresses them.
        if ((s == 1 || s == 3 || s == 8) && !out.looting) out.wanted = Special::posture(s);
    }
    return out;
}

void take_server_sheath(AnimDriver& d, const ObjectFields* fields) {
    const uint8_t server_sheath = fields ? fields->unit_sheath_state().value_or(0) : 0;
    // The server's value is taken on first sight and when it changes, not each frame. If the
    // server says 1 and a request sets 2 locally, 2 stays as long as the server repeats 1; a new 0
    // then replaces it.
    if (!d.sheath_known || !d.server_sheath_known || d.server_sheath != server_sheath) {
        d.sheath = server_sheath;
        d.sheath_known = true;
        d.server_sheath = server_sheath;
        d.server_sheath_known = true;
    }
}

void apply_sheath_request(engine::World& w, engine::Commands& commands, engine::Entity e, AnimDriver& d,
                          play::AnimationPlayer& player, const play::Anims& anims, const Wielded* wielded,
                          const play::Catalog* data, bool self, bool mounted, std::pair<uint8_t, bool> request) {
    const auto [want, ceremony] = request;
    const uint8_t shown = d.sheath_known ? d.sheath : 0;
    // A request for the state already shown does nothing, and a mounted unit accepts only state 0.
    if (want == shown || (mounted && want != 0)) return;
    engine::log::debug(kLog, "sheath: unit {} {} -> {} (request, ceremony {})", e, shown, want, ceremony);
    d.sheath = want;
    d.sheath_known = true;
    if (self) send_sheath(w, want);
    // The ceremony needs the old state as well as the new, which is why it was saved before
    // d.sheath was overwritten.
    if (ceremony) {
        auto unit = commands.entity(e);
        dressing::start_sheath_ceremony(unit, d, player, anims, wielded, shown, want, data);
    }
}

void advance_ceremony(engine::Commands& commands, engine::Entity e, AnimDriver& d, play::AnimationPlayer& player,
                      const play::Anims& anims, const Wielded* wielded, const play::Catalog* data,
                      std::vector<SheathSwapMessage>& sheath_swaps) {
    // Called each frame for a living unit. The swaps gather in the caller's list, which is written
    // out as messages after the unit loop.
    auto unit = commands.entity(e);
    dressing::advance_sheath_ceremony(unit, d, player, anims, wielded, d.sheath, data, sheath_swaps);
}

bool never_shows_wounds(const names::NameCache* names, const ObjectFields* fields) {
    // Until the creature's record is known the answer is false, so wounds may show.
    if (names && fields)
        if (const auto entry = fields->object_entry())
            if (const auto* rec = names->creature_record(*entry)) return (rec->type_flags & 0x8) != 0;
    return false;
}

std::optional<uint16_t> defense_for(engine::Entity e, std::optional<uint32_t> victim_state, bool no_wound,
                                    const Wielded* wielded) {
    // A unit that shows no wounds also skips victim state 3, but keeps the others: state 2 still
    // gives animation 30.
    if (!victim_state || (no_wound && *victim_state == 3)) return std::nullopt;
    const auto defense = defense_anim(*victim_state, wielded);
    if (defense)
        engine::log::debug(kLog, "defense: unit {} anim {} (victimState {})", e, *defense, *victim_state);
    return defense;
}

void order_requests(engine::Entity e, std::vector<Request>* requests, std::optional<uint16_t> defense,
                    const Wielded* wielded, std::vector<std::pair<uint16_t, bool>>& list) {
    list.clear();
    if (requests) {
        auto& reqs = *requests;
        // Swings were gathered before emotes, so sorting by sequence restores the order in which
        // they were made: an emote with 4 comes before a swing with 7. The sort is stable, so
        // equal numbers keep their gathered order.
        std::stable_sort(reqs.begin(), reqs.end(), [](const Request& a, const Request& b) { return a.seq < b.seq; });
        for (const Request& r : reqs) {
            if (!r.swing) {
                list.emplace_back(r.id, r.armed);
                continue;
            }
            const uint16_t attack = swing_attack(r.hit_info, wielded);
            engine::log::debug(kLog, "swing: unit {} anim {} (hitInfo {:#x})", e, attack, r.hit_info);
            list.emplace_back(attack, false);
        }
    }
    // The defence has no sequence number and goes last.
    if (defense) list.emplace_back(*defense, false);
    const bool unarmed = !wielded || (!wielded->armed_main() && !wielded->armed_off());
    // With both hands empty, ids 57 and 58 are replaced by 118.
    for (auto& [id, armed] : list)
        if ((id == 57 || id == 58) && unarmed) id = 118;
}

void note_special(AnimDriver& d, const std::optional<Special>& wanted) {
    // Any change counts, including the end of a special, so the comparison has to come before the
    // new value is stored.
    if (wanted != d.last_special) d.deferred.reset();
    d.last_special = wanted;
}

void finish_drawn_repeats(AnimDriver& d, play::AnimationTransitions& tr, play::AnimationPlayer& player,
                          const play::Anims& anims, bool vary, play::Rng& rng) {
    // A loop that is no longer the main animation is left alone, since its count says nothing
    // about what shows now.
    if (!d.base_loop.active || tr.main_animation != d.base_loop.node) return;
    const auto* a = player.animation(d.base_loop.node);
    if (!a || a->completions < d.base_loop.repeats) return;
    if (d.mode.kind != Mode::Kind::Gait) {
        if (const play::Clip* clip = play::clip_of_node(anims, d.base_loop.node)) {
            // The speed is copied before play_clip, which may change the animation it is read
            // from. The new draw is recorded only if the clip was played; otherwise the old record
            // stays and the next frame tries again.
            const float speed = a->speed;
            const auto [c, n] = play::roll_loop(anims, *clip, vary, rng);
            if (play::play_clip(d.lock, tr, player, *c, play::RepeatAnimation::forever(), speed))
                d.base_loop = {1, c->node, n};
        }
    } else {
        // In plain gait mode nothing is replayed here: the cleared gait leaves the next clip to
        // the base mode, and the hold after an interaction ends too.
        d.gait.reset();
        d.interaction_hold = false;
    }
}

void apply_recompute(AnimDriver& d, const play::AnimationTransitions& tr, const play::Anims& anims, uint16_t anim) {
    const play::Clip* main_clip = tr.main_animation ? play::clip_of_node(anims, *tr.main_animation) : nullptr;
    const bool shows =
        (main_clip && main_clip->animation_id == anim) || (d.overlay.state != Overlay::None && d.overlay.anim == anim);
    const auto k = d.mode.kind;
    const bool special =
        k == Mode::Kind::Entering || k == Mode::Kind::Looping || k == Mode::Kind::Exiting || k == Mode::Kind::Land;
    // The request does nothing if the named animation already shows as base or overlay, or while a
    // special or a landing runs. Otherwise a swing is given up along with the waiting attack.
    if (!shows && !special) {
        d.deferred.reset();
        d.mode = Mode::gait();
        d.gait.reset();
    }
}

void track_interaction(AnimDriver& d, const quarnel_app::net::motion::facing::InteractNpc* interact,
                       const quarnel_app::net::Guid* guid, uint32_t flags, bool airborne) {
    const bool interacting = interact && interact->guid && guid && *interact->guid == guid->value;
    // A non-zero guid below 2^48 is a player's. The flag is kept once the guid is gone, so the end
    // of an interaction is still judged by the partner it had.
    if (interact && interact->guid) d.partner_is_player = *interact->guid != 0 && *interact->guid < (uint64_t(1) << 48);
    if (interacting != d.interacting && !d.partner_is_player) {
        // The hold is set when an interaction ends and cleared when one starts.
        d.interaction_hold = !interacting;
        if (d.mode.kind == Mode::Kind::Swing && !d.mode.under && !airborne) {
            d.mode = Mode::gait();
            d.gait.reset();
        }
    }
    d.interacting = interacting;
    // The hold survives only while the movement flags match those of the gait and the mode is a
    // gait or a swing, so the unit's first step ends it.
    if (!(flags == d.gait_flags && (d.mode.kind == Mode::Kind::Gait || d.mode.kind == Mode::Kind::Swing)))
        d.interaction_hold = false;
}

mode::ModeInputs base_mode_inputs(engine::Entity e, const UnitInputs& in, const FrameResources& res,
                                  const play::Anims& anims, const AnimDriver& d, const ModeFacts& facts) {
    mode::ModeInputs m;
    m.label = in.label;
    m.data = res.data;
    m.cast_hold = in.cast;
    m.wielded = in.wielded;
    m.fields = in.fields;
    m.emotes = res.emotes;
    m.unit = e;
    m.anims = &anims;
    m.walk_speed = in.walk;
    m.scale = in.scale;
    m.state = facts.state;
    m.wanted = facts.wanted.wanted;
    m.moving = facts.moving;
    m.vary = facts.vary;
    m.mounted = facts.mounted;
    m.looting = facts.wanted.looting;
    m.engaged = in.engaged;
    m.airborne = facts.airborne;
    m.auto_repeat = facts.auto_repeat;
    // The hold counts as interacting, so the base does not change at the moment the interaction
    // closes.
    m.interacting = d.interacting || d.interaction_hold;
    m.traced = in.self;
    return m;
}

void trace_state(DriveMemory& mem, engine::Entity e, const AnimDriver& d, const play::AnimationTransitions& tr,
                 const play::Anims& anims, std::string_view label, const std::optional<Special>& wanted,
                 const MovementState& state, float scale) {
    // Checked before the text is built, as formatting it each frame would be wasted while the
    // channel is off.
    if (!quarnel_assets::trace::enabled_for("anim")) return;
    const play::Clip* main_clip = tr.main_animation ? play::clip_of_node(anims, *tr.main_animation) : nullptr;
    std::string text = fmt::format(
        "{}mode={} gait={} base={} special={} flags={:#x} speed={:.2f} scale={:.2f} rate={:.2f} upper={}{}", label,
        mode_text(d.mode), d.gait ? fmt::to_string(*d.gait) : std::string("None"),
        main_clip ? fmt::to_string(main_clip->animation_id) : std::string("?"), special_text(wanted), state.flags,
        state.speed, scale, d.base_rate,
        d.overlay.state != Overlay::None ? fmt::to_string(d.overlay.anim) : std::string("None"),
        d.fade.state != FadeSlot::Idle ? "+fade" : "");
    // A line is written only when the unit's text differs from its last one. Numbers are compared
    // as printed, so a speed going from 7.001 to 7.002 adds nothing.
    auto& last = mem.traced[e];
    if (last != text) {
        quarnel_assets::trace::line("anim", text);
        last = std::move(text);
    }
}

void note_what_played(engine::Entity e, AnimDriver& d, play::AnimationPlayer& player, const UnitFrame& u,
                      bool cast_started, const Mode& start_mode, std::optional<uint16_t> start_gait) {
    // A new mode or gait counts as a base change only without a base lock, as a locked clip goes
    // on playing whatever was chosen.
    const bool base_changed = u.base_played || ((d.mode != start_mode || d.gait != start_gait) && !d.lock.id);
    d.played = u.upper_played || cast_started || base_changed;
    // The frame loop triggers this frame's wound after this call, so a new wound is not evicted by
    // the animations that came before it.
    wound::wound_evict(e, d, player, u.upper_played || cast_started, base_changed);
}

void trigger_wound(const engine::World& w, engine::Entity e, AnimDriver& d, play::AnimationPlayer& player,
                   const play::Anims& anims, const play::Catalog* data, play::Rng& rng,
                   std::pair<bool, uint32_t> wound, bool engaged, bool no_wound, const MovementState& state,
                   bool mounted) {
    const auto [from_message, hit] = wound;
    // Bit 0x80 gives 10 only for a wound that came from an impact alone. With a wound message the
    // same hit gives 9 when engaged and 8 otherwise.
    const uint16_t id = (!from_message && (hit & 0x80)) ? 10 : engaged ? 9 : 8;
    const auto* auras = w.get<aura_visual::AuraNodes>(e);
    const auto refuse = [&](const char* why) {
        trace_line("fct", [&] { return fmt::format("wound trigger unit={} id={} REFUSED ({})", e, id, why); });
    };
    if (no_wound)
        refuse("the template carries DO_NOT_PLAY_WOUND_ANIM");
    else if (auras && !auras->anim_rate.empty())
        refuse("a proc-11 rate node is attached");
    else
        wound::wound_trigger(e, d, player, anims, data, rng, id, state, mounted);
}

void reconcile_sheath_state(engine::World& w, engine::Entity e, AnimDriver& d, const play::Anims& anims,
                            const play::Catalog* data, const UnitFrame& u, bool cast_started, const CastHold* cast,
                            bool engaged, bool self, bool mounted) {
    // The sheath state is looked at only in a frame where something played, or while a mounted
    // unit has a state other than 0.
    if (!(d.played || (mounted && d.sheath != 0))) return;
    // The last one-shot decides first, then a cast that just started, then the base, and 0 if none
    // resolves. cast must not be null when cast_started is true.
    const uint16_t anim =
        u.last_played ? *u.last_played : cast_started ? cast->anim : d.resolved_anim(anims, data).value_or(0);
    const uint32_t wf = data ? data->weapon_flags(anim) : 0;
    auto r = select::reconcile_sheath(d.sheath, anim, wf, engaged, self, d.server_sheath, mounted);
    // A ranged cast turns any other proposed change into state 2. The next test compares again for
    // that reason: a unit already in 2 with a proposed 0 ends at 2, and nothing is sent.
    if (r.change && cast && cast->ranged && r.state != 2) r.state = 2;
    if (r.change && r.state != d.sheath) {
        engine::log::debug(kLog, "sheath: unit {} {} -> {} (anim {} flags {:#x}, engaged {})", e, d.sheath,
                           r.state, anim, wf, engaged);
        // The remembered server value is left as it is, so take_server_sheath keeps this state
        // until the server reports a different one.
        d.sheath = r.state;
        if (self) send_sheath(w, r.state);
    }
}

void drop_drawn_bow(engine::Commands& commands, engine::Entity e, uint8_t start_sheath, uint8_t sheath,
                    uint32_t flags, bool latched) {
    // Leaving state 2 during this frame removes both the ammunition and the latch; the movement
    // flags alone remove just the latch.
    if (start_sheath == 2 && sheath != 2) {
        commands.entity(e).remove<NockedAmmo>();
        commands.entity(e).remove<NockLatch>();
    } else if ((flags & 0x20000F) && latched) {
        commands.entity(e).remove<NockLatch>();
    }
}

}  // namespace quarnel_app::creature_anim::driver
