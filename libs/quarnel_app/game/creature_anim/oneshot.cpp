/*
 * Plays one-shot animations on a unit, either on the upper body as an overlay above the base
 * animation or on the whole body as a swing that replaces it. An attack that meets a playing
 * attack is put aside, and replay_deferred asks for it again once the way is free. There is one
 * overlay and one fade slot: retire_overlay moves the old overlay into the slot, the caller then
 * writes the new one, and fade_overlays shifts the weights on each call. Retiring must come first,
 * because it reads the old overlay and clears its state.
 */
#include "quarnel_app/game/creature_anim/oneshot.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/creature_anim/base_mode.hpp"
#include "quarnel_app/game/creature_anim/select.hpp"

namespace quarnel_app::creature_anim::driver {

namespace {

// Eases a 0 to 1 ramp at both ends: 0.25 gives about 0.16, 0.5 gives 0.5, 0.75 gives about 0.84.
float smooth(float x) { return (3.0f - 2.0f * x) * x * x; }

// The mode can still say swing after the clip has run out, so the clip itself is asked too.
bool swing_plays(const UnitFrame& u) {
    return u.d.mode.kind == Mode::Kind::Swing && u.tr.main_animation &&
           !play::oneshot_finished(u.player, u.anims, u.d.mode.id, u.data);
}

// What the unit shows now: the live overlay's id while it plays, else the base id while the main
// node plays.
std::optional<uint16_t> shown(const UnitFrame& u) {
    if (overlay_plays(u.d, u.player)) return u.d.overlay.anim;
    if (u.tr.main_animation && u.player.is_playing_animation(*u.tr.main_animation))
        return u.d.resolved_anim(u.anims, u.data);
    return std::nullopt;
}

}  // namespace

// Both the playing and the requested id must be in this set for a request to be deferred.
bool in_attack_set(uint16_t id) {
    switch (id) {
        case 10: case 30: case 36: case 57: case 58: case 59: case 95: case 117: case 118: return true;
        default: return (id >= 16 && id <= 24) || (id >= 85 && id <= 88);
    }
}

// A part of the attack set: 20 to 24 and 86, for example, can be hurried but are not slowed.
bool in_slowdown_set(uint16_t id) { return (id >= 16 && id <= 19) || id == 85 || id == 87 || id == 88 || id == 117; }

// The overlay's state outlasts its clip until something retires it, so the player has to confirm
// that the clip is still running.
bool overlay_plays(const AnimDriver& d, const play::AnimationPlayer& player) {
    if (d.overlay.state == Overlay::None) return false;
    const auto* a = player.animation(d.overlay.node);
    return a && !a->is_finished();
}

// Taken in order, each request meeting what the one before it changed: of two attacks in one
// batch, the second can end up waiting for the first.
void play_requests(UnitFrame& u, std::span<const std::pair<uint16_t, bool>> requests) {
    for (const auto& [id, armed] : requests) play_request(u, id, armed);
}

void play_request(UnitFrame& u, uint16_t id, bool armed) {
    AnimDriver& d = u.d;
    // 1. Armed: nothing to do when the unit already shows it. The request counts as asked, not as it
    // resolves: an id that only falls back to what shows is still played.
    if (armed) {
        if (shown(u) == id) {
            trace_line("fct", [&] { return fmt::format("anim armed-skip unit={} id={}", u.unit, id); });
            return;
        }
    }
    // 2. A locked base takes no one-shot.
    if (d.lock.id) return;
    // 3. An attack over an attack: the playing one hurries, the new one waits for it.
    const bool overlay_live = overlay_plays(d, u.player);
    const bool base_live = swing_plays(u);
    std::optional<uint16_t> current;
    if (overlay_live)
        current = d.overlay.anim;
    else if (base_live)
        current = d.mode.id;
    // When both are live, the overlay counts as the current one. This comes before the check for a
    // repeat, so an attack asked for again during its own play is deferred and not eaten.
    if (current && in_attack_set(*current) && in_attack_set(id)) {
        const uint32_t node = overlay_live ? d.overlay.node : *u.tr.main_animation;
        if (auto* a = u.player.animation_mut(node)) a->speed = 2.0f;
        // There is room for one: if 18 and then 19 arrive while 17 plays, 17 runs at double speed,
        // 19 follows and 18 is lost.
        d.deferred = id;
        trace_line("fct", [&] {
            return fmt::format("anim fastpath unit={} cur={} req={} (cur 2x, req deferred)", u.unit, *current,
                               id);
        });
        return;
    }
    // A request that gets this far cancels a waiting attack, even if it is itself eaten or dropped
    // below.
    d.deferred.reset();
    // 4. The same one-shot still playing eats the request.
    const bool in_overlay = overlay_live && d.overlay.anim == id;
    const bool in_base = base_live && d.mode.id == id;
    if (in_overlay || in_base) {
        trace_line("fct", [&] {
            return fmt::format("anim dedup-eat unit={} id={} overlay_live={} base_live={}", u.unit, id,
                               in_overlay, in_base);
        });
        return;
    }
    // 5. Routing.
    bool upper;
    // A rider plays only what can go on the upper body and drops the rest; a mount's own model
    // uses its whole body; on foot, the id, flags and stand state decide.
    if (u.mounted) {
        if (!select::route_mounted(id).upper_body) return;
        upper = true;
    } else if (u.mount_model) {
        upper = false;
    } else {
        upper = !select::route_oneshot(id, u.flags, u.stand_state != 0);
    }
    // 6. The clip.
    const play::Clip* found = find_resolved(u.anims, id, u.data);
    play::OneShotRoll roll;
    // Without a clip a rider stops here. Any other unit goes on to the whole-body step, which sets
    // the swing mode but starts nothing.
    if (found) {
        roll = play::roll_oneshot(u.anims, *found, u.rng);
    } else if (u.mounted) {
        return;
    }
    if (found && upper) {
        // 7. The upper body.
        const auto node = roll.clip->upper_node ? roll.clip->upper_node : found->upper_node;
        // The rolled variant's upper node is preferred, then that of the clip first found. With
        // neither, the request ends before the old overlay is touched.
        if (!node) return;
        // Must run before the start below: it may stop the old node, and if the new clip uses that
        // same node it would be cut off. A negative blend time counts as 0.
        retire_overlay(d, u.player, std::max(roll.clip->blend_time, 0.0f));
        auto& a = u.player.start(*node);
        // Starts invisible; fade_overlays raises the weight over the blend.
        a.set_repeat(play::repeat_of(roll.count)).set_speed(1.0f).set_weight(0.0f);
        d.overlay = {*node, id, Overlay::OneShot};
        u.upper_played = true;
        u.last_played = id;
        trace_line("fct", [&] {
            return fmt::format("anim play unit={} id={} masked=true base=false under={}", u.unit, id,
                               special_text(u.wanted));
        });
        return;
    }
    // 8. The whole body.
    if (u.wanted && u.wanted->kind != Special::Kind::Pose && u.tr.main_animation &&
        play::holds_own_clip(u.anims, u.data, *u.wanted, *u.tr.main_animation))
        if (auto* a = u.player.animation_mut(*u.tr.main_animation)) a->speed = 0;
    if (found) play::play_clip(d.lock, u.tr, u.player, *roll.clip, play::repeat_of(roll.count), 1.0f);
    d.mode = Mode::swing(id, u.wanted);
    d.gait.reset();
    u.base_played = true;
    u.last_played = id;
    trace_line("fct", [&] {
        return fmt::format("anim play unit={} id={} masked=false base=true under={}", u.unit, id,
                           special_text(u.wanted));
    });
}

void replay_deferred(UnitFrame& u) {
    AnimDriver& d = u.d;
    // Waits until the unit is on the ground and neither an overlay nor a swing is playing.
    if (u.airborne || !d.deferred || overlay_plays(d, u.player)) return;
    if (d.mode.kind == Mode::Kind::Swing && swing_plays(u)) return;
    const uint16_t id = *d.deferred;
    // Cleared before asking, because a locked base refuses the request without clearing it and it
    // would otherwise be tried again on each call.
    d.deferred.reset();
    play_request(u, id, false);
}

void slow_down(UnitFrame& u) {
    AnimDriver& d = u.d;
    // The overlay goes first, and slowing it leaves the base alone; an overlay outside the set
    // lets the base swing be checked instead.
    if (d.overlay.state != Overlay::None && in_slowdown_set(d.overlay.anim)) {
        if (auto* a = u.player.animation_mut(d.overlay.node)) a->speed = 0.5f;
        return;
    }
    if (d.mode.kind == Mode::Kind::Swing && in_slowdown_set(d.mode.id) && u.tr.main_animation)
        if (auto* a = u.player.animation_mut(*u.tr.main_animation)) a->speed = 0.5f;
}

void end_overlay(UnitFrame& u) {
    AnimDriver& d = u.d;
    // Held casts are left to cast_hold_overlay, which started them.
    if (d.overlay.state != Overlay::OneShot) return;
    const play::Clip* clip = nullptr;
    for (const auto& c : u.anims.clips)
        if (c.upper_node == d.overlay.node) {
            clip = &c;
            break;
        }
    auto* a = u.player.animation_mut(d.overlay.node);
    // A clip with flag 1 does not end by finishing; it goes on until one of the low four unit
    // flags is set.
    const bool loops = clip && clip->flag == 1;
    // For other clips, a node the player no longer has counts as finished.
    const bool done = !loops && (!a || a->is_finished());
    if (!done && !(loops && (u.flags & 0xF))) return;
    // Holds the last pose still while the overlay fades out.
    if (a) a->speed = 0;
    retire_overlay(d, u.player, kOverlayRetire);
}

bool cast_hold_overlay(UnitFrame& u, const CastHold* hold) {
    AnimDriver& d = u.d;
    // A hold is an overlay only while one of these flags is set; when they clear or the hold ends,
    // the code at the bottom retires it. The result is true only when a new hold starts.
    if (hold && (u.flags & 0x20000F)) {
        const bool oneshot_live = d.overlay.state == Overlay::OneShot && overlay_plays(d, u.player);
        const bool same = d.overlay.state == Overlay::CastHold && d.overlay.anim == hold->anim;
        // A one-shot that is still playing is not cut short; the hold can take over on a later
        // call.
        if (oneshot_live || same) return false;
        const play::Clip* clip = find_resolved(u.anims, hold->anim, u.data);
        if (!clip || !clip->upper_node) return false;
        retire_overlay(d, u.player, std::max(clip->blend_time, 0.0f));
        u.player.start(*clip->upper_node).repeat_forever().set_weight(0.0f);
        d.overlay = {*clip->upper_node, hold->anim, Overlay::CastHold};
        return true;
    }
    if (d.overlay.state == Overlay::CastHold) retire_overlay(d, u.player, kOverlayRetire);
    return false;
}

void fade_overlays(AnimDriver& d, play::AnimationPlayer& player, float dt) {
    FadeSlot& f = d.fade;
    if (f.state == FadeSlot::Idle) return;
    f.remaining = std::max(f.remaining - dt, 0.0f);
    // A span of 0 gives 0 here, so the whole change happens in a single call.
    const float x = f.span > 0 ? std::clamp(f.remaining / f.span, 0.0f, 1.0f) : 0.0f;
    const float s = smooth(x);
    const bool live = d.overlay.state != Overlay::None;
    // With a new overlay live, the two weights always add up to the full one. Without one, the
    // divisor makes the share against a base of weight 1 fall in step with the curve: were the
    // full weight 8, halfway gives 4 / 5 = 0.8, a share of 0.8 / 1.8 or 0.44, half of the starting
    // 8 / 9.
    if (f.state == FadeSlot::Retiring)
        if (auto* a = player.animation_mut(f.node))
            a->weight = live ? kOverlayWeight * s : kOverlayWeight * s / (kOverlayWeight * (1 - s) + 1);
    if (live)
        if (auto* a = player.animation_mut(d.overlay.node)) a->weight = kOverlayWeight * (1 - s);
    if (f.remaining <= 0) {
        // A new overlay may restart the very node that is fading out (the same upper-body clip asked
        // again early in its own fade leaves the slot running); stopping it would cut the new one off.
        if (f.state == FadeSlot::Retiring && !(live && f.node == d.overlay.node)) player.stop(f.node);
        if (live)
            if (auto* a = player.animation_mut(d.overlay.node)) a->weight = kOverlayWeight;
        f.state = FadeSlot::Idle;
    }
}

void retire_overlay(AnimDriver& d, play::AnimationPlayer& player, float blend) {
    FadeSlot& f = d.fade;
    const Overlay old = d.overlay;
    const bool live = old.state != Overlay::None;
    d.overlay.state = Overlay::None;
    const auto busy_smooth = [&] {
        const float p = f.span > 0 ? std::clamp(f.remaining / f.span, 0.0f, 1.0f) : 0.0f;
        return smooth(p);
    };
    const auto replace = [&](uint32_t state) {
        // Only a retiring slot owns a node; one that merely fades in has nothing to stop.
        if (f.state == FadeSlot::Retiring) player.stop(f.node);
        f = {state, old.node, blend, blend};
    };
    // With no old overlay the slot still runs, just to time the new one's rise.
    const uint32_t state = live ? FadeSlot::Retiring : FadeSlot::FadeInOnly;
    if (f.state == FadeSlot::Idle) {
        f = {state, old.node, blend, blend};
    } else if (busy_smooth() > 0.5f) {
        // More than half of the running fade is left, so it keeps the slot, the outgoing overlay
        // is stopped at once and the new one rises in the time that remains, whatever blend was
        // asked. With a span of 0.2, 0.15 left eases to 0.84 and keeps the slot; 0.05 left eases
        // to 0.16 and gives it up.
        if (live) player.stop(old.node);
    } else {
        replace(state);
    }
}

// Gives the same answer as overlay_plays or swing_plays together, for callers that hold the parts
// and not a UnitFrame.
bool oneshot_is_live(const AnimDriver& d, const play::AnimationPlayer& player,
                     const play::AnimationTransitions& transitions, const play::Anims& anims,
                     const play::Catalog* data) {
    if (overlay_plays(d, player)) return true;
    return d.mode.kind == Mode::Kind::Swing && transitions.main_animation &&
           !play::oneshot_finished(player, anims, d.mode.id, data);
}

}  // namespace quarnel_app::creature_anim::driver
