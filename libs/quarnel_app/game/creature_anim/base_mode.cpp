/*
 * Chooses a unit's base clip: a gait, a special (jump, fall or pose) in its stages, or a swing
 * over either. run() compares the current mode with the wanted special and moves on through
 * enter_special and leave_special, which return the next mode, or through choose_gait. AnimDriver
 * carries mode, gait, loop record and lock between updates. transplant_up keeps a running one-shot
 * alive in the overlay, so it has to come before a new base clip starts.
 */
#include "quarnel_app/game/creature_anim/base_mode.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/creature_anim/select.hpp"

namespace quarnel_app::creature_anim::driver {

namespace {
bool transplantable(uint16_t id) {
    switch (id) {
        case 2: case 10: case 30: case 32: case 33: case 36: case 53: case 54: case 57: case 58: case 59:
        case 95: case 117: case 118: return true;
        default: return (id >= 16 && id <= 24) || (id >= 85 && id <= 88);
    }
}
}  // namespace

// Continues the base clip at the same time and speed on its upper node, freeing the base for
// another clip. It returns false and changes nothing when an overlay is in place, the id is not
// transplantable, the base clip is missing or finished, or the clip has no upper node.
bool transplant_up(AnimDriver& driver, play::AnimationPlayer& player, const play::AnimationTransitions& transitions,
                   const play::Anims& anims, engine::Entity unit, uint16_t id) {
    if (driver.overlay.state != Overlay::None || !transplantable(id) || !transitions.main_animation) return false;
    const uint32_t main = *transitions.main_animation;
    const auto* base = player.animation(main);
    if (!base || base->is_finished()) return false;
    const auto* clip = play::clip_of_node(anims, main);
    if (!clip || !clip->upper_node) return false;
    // Read before start(), since `base` points into the player that start() changes.
    const float seek = base->seek_time, speed = base->speed;
    auto& up = player.start(*clip->upper_node);
    up.seek_time = seek;
    up.speed = speed;
    up.weight = 8.0f;
    up.repeat = play::RepeatAnimation::never();
    driver.overlay = {*clip->upper_node, id, Overlay::OneShot};
    trace_line("fct", [&] {
        return fmt::format("anim transplant unit={} id={} -> key-bone at {:.3f}s (bone 0 takes the request)",
                           unit, id, seek);
    });
    return true;
}

}  // namespace quarnel_app::creature_anim::driver

namespace quarnel_app::creature_anim::driver::mode {

namespace {

constexpr uint32_t kMoving = 0xF, kSwimming = 0x200000, kRooted = 0x1000;

// Two poses with different numbers are of the same kind yet unequal; the swing case in run()
// relies on this.
bool same_kind(const Special& a, const Special& b) { return a.kind == b.kind; }
bool is_pose(const Special& s) { return s.kind == Special::Kind::Pose; }

std::string special_name(const Special& s) {
    switch (s.kind) {
        case Special::Kind::Jump: return "Jump";
        case Special::Kind::Fall: return "Fall";
        case Special::Kind::Pose: return fmt::format("Pose({})", s.pose);
    }
    return "?";
}

uint16_t exit_id(const Special& s) {
    switch (s.pose) {
        case 1: return 98;
        case 3: return 101;
        case 8: return 116;
        default: return 0;
    }
}

// The entering clip that a pose waits on; unknown poses wait on the stand.
uint16_t entering_id(const Special& s) { return play::special_ids(s).first; }

// Clearing the gait makes choose_gait start a clip even for the id chosen before, and lifts its
// hold in the air.
void to_gait(AnimDriver& d) {
    d.mode = Mode::gait();
    d.gait.reset();
}

constexpr std::array<uint16_t, 18> kReady = {26, 27, 25, 25, 26, 27, 28, 26, 27, 25, 28, 26, 27, 26, 26, 26, 25, 28};

struct Ctx {
    const ModeInputs& in;
    AnimDriver& d;
    play::AnimationTransitions& tr;
    play::AnimationPlayer& player;
    Rng& rng;

    bool finished(uint16_t id) const { return play::oneshot_finished(player, *in.anims, id, in.data); }
    void enter(const Special& s) {
        d.mode = enter_special(d.lock, s, in.vary, tr, player, *in.anims, in.data, rng, d.base_loop);
    }
    void leave(const Special& s) {
        const Mode m = leave_special(s, in.wanted, in.vary, in.moving, in.state.flags, tr, player, *in.anims,
                                     in.data, rng, d.base_loop, d.lock, d.rate_hold);
        // Compared before the mode is overwritten, as the old mode tells whether the gait is being
        // entered anew.
        if (m.kind == Mode::Kind::Gait && d.mode.kind != Mode::Kind::Gait) d.gait.reset();
        d.mode = m;
    }
    void transplant(uint16_t id) { transplant_up(d, player, tr, *in.anims, in.unit, id); }
    void choose_gait();
};

// Later sources replace earlier ones: movement, ready stance and emote, then a cast hold, then the
// mount, then looting. The first candidate is remembered as the gait even when a later one
// supplies the clip, and an unchanged gait leaves the playing clip alone.
void Ctx::choose_gait() {
    const uint32_t flags = in.state.flags;
    // 1. In the air a chosen gait holds (unless it is the death pose).
    if (in.airborne && d.gait && *d.gait != 1) return;
    std::optional<uint16_t> melee, ranged;
    if (in.engaged && !in.moving) melee = melee_ready(in.wielded);
    // Loading leads to holding: with the pair 105 and 109 the gait is 105 until that clip has
    // finished, then 109 while the shot repeats.
    if (!in.moving && d.sheath == 2 && in.auto_repeat) {
        const auto [load, hold] = ranged_ids(in.wielded);
        if (d.gait == hold)
            ranged = hold;
        else if (d.gait == load)
            ranged = finished(load) ? hold : load;
        else
            ranged = load;
    }
    std::optional<uint16_t> emote;
    if (in.fields && in.emotes) {
        const uint32_t state = in.fields->unit_emote_state();
        const bool ignored = in.interacting && (in.emotes->emote_flags(state).value_or(0) & 0x2000) != 0;
        if (state != 0 && !ignored)
            if (const auto a = in.emotes->state_anim(state)) emote = uint16_t(*a);
    }
    select::Candidates cands = select::base_candidates(in.state, in.walk_speed, melee, ranged, emote);
    // 0x20000F is kMoving and kSwimming together, so a cast hold gives way once the unit moves or
    // swims.
    if (in.cast_hold && (flags & 0x20000F) == 0) cands = {{in.cast_hold->anim}, 1};
    if (in.looting)
        cands = {{uint16_t(in.mounted ? 91 : 50)}, 1};
    else if (in.mounted)
        cands = {{91}, 1};
    const uint16_t wanted = cands.list().front();
    // A shuffle in progress finishes its drawn repeats before the stand takes over.
    if (wanted == 0 && (d.gait == 11 || d.gait == 12) && d.base_loop.active) {
        // With 3 repeats drawn, the shuffle goes on at 0, 1 and 2 completions.
        const auto* a = player.animation(d.base_loop.node);
        if (a && a->completions < d.base_loop.repeats) return;
    }
    const play::Clip* clip = nullptr;
    for (uint16_t id : cands.list())
        if ((clip = find_resolved(*in.anims, id, in.data))) break;
    if (!clip) {
        d.gait = wanted;
        d.gait_flags = flags;
        return;
    }
    if (d.gait == wanted) {
        d.gait_flags = flags;
        return;
    }
    if (wanted == 91 || wanted == 1) d.lock.id.reset();
    const auto [c, n] = play::roll_loop(*in.anims, *clip, in.vary, rng);
    const float rate = select::playback_rate(*c, in.state.speed, in.scale);
    if (in.traced)
        trace_line("anim", [&] {
            return fmt::format("{}PLAY gait {} (was {}) rate {:.2f}", in.label, c->animation_id,
                               d.gait ? fmt::to_string(*d.gait) : std::string("none"), rate);
        });
    // The loading clips 105, 106 and 112 must play once, because the hold waits for them to
    // finish.
    const bool once = wanted == 50 || wanted == 105 || wanted == 106 || wanted == 112;
    if (once)
        d.base_loop = {};
    else
        d.base_loop = {1, c->node, n};
    d.base_rate = rate;
    // play_clip can refuse. The gait then stays as it was, so that a later update tries again, and
    // the loop record is dropped because its clip was not started.
    if (play::play_clip(d.lock, tr, player, *c, once ? play::RepeatAnimation::never() : play::RepeatAnimation::forever(),
                        rate)) {
        d.gait = wanted;
        d.gait_flags = flags;
    } else {
        d.base_loop = {};
    }
}

}  // namespace

// The weapon's second number indexes kReady; no weapon, another class or a number of 18 and above
// gives 25.
uint16_t melee_ready(const Wielded* wielded) {
    if (!wielded) return 25;
    const auto main = wielded->armed_main();
    if (main && main->first == kWeaponClass && main->second < kReady.size()) return kReady[main->second];
    return 25;
}

// The first id is the loading clip, the second the hold. Unlisted weapons get 25 for both, which
// makes the two steps one.
std::pair<uint16_t, uint16_t> ranged_ids(const Wielded* wielded) {
    if (wielded && wielded->ranged && wielded->ranged->first == kWeaponClass) {
        switch (wielded->ranged->second) {
            case 2: return {105, 109};
            case 3:
            case 18: return {106, 110};
            case 16: return {112, 111};
            case 19: return {111, 111};
            default: break;
        }
    }
    return {25, 25};
}

// A fall has no entering stage and loops 40 at once. Other specials play their first clip once,
// and run() starts the second when it has finished.
Mode enter_special(BaseAnimLock& lock, const Special& special, bool vary, play::AnimationTransitions& transitions,
                   play::AnimationPlayer& player, const Anims& anims, const Catalog* data, Rng& rng,
                   LoopRecord& loop) {
    if (special.kind == Special::Kind::Fall) {
        play::play(lock, transitions, player, anims, 40, true, vary, data, rng, loop);
        return Mode::looping(special);
    }
    play::play(lock, transitions, player, anims, entering_id(special), false, vary, data, rng, loop);
    return Mode::entering(special);
}

// A pose ends with its exit clip unless another special is wanted or movement interrupts it. A
// jump or fall freezes its own clip, then goes to the wanted special, straight to the gait, or to
// a landing clip.
Mode leave_special(const Special& old, const std::optional<Special>& wanted, bool vary, bool interrupt,
                   uint32_t flags, play::AnimationTransitions& transitions, play::AnimationPlayer& player,
                   const Anims& anims, const Catalog* data, Rng& rng, LoopRecord& loop, BaseAnimLock& lock,
                   std::optional<uint32_t>& rate_hold) {
    if (is_pose(old)) {
        if (wanted) return enter_special(lock, *wanted, vary, transitions, player, anims, data, rng, loop);
        if (interrupt) return Mode::gait();
        const uint16_t exit = exit_id(old);
        play::play(lock, transitions, player, anims, exit, false, vary, data, rng, loop);
        return Mode::exiting(old, exit);
    }
    // The arc's clip freezes where it is, so that the landing blends from the pose the unit holds.
    if (transitions.main_animation) {
        const uint32_t main = *transitions.main_animation;
        const play::Clip* clip = play::clip_of_node(anims, main);
        const uint16_t playing = clip ? clip->animation_id : 0;
        // Compared as resolved ids, since the model may play another clip in place of the one
        // asked for. When a swing holds the base, freezing would stop the wrong clip.
        const bool own = clip && (old.kind == Special::Kind::Jump
                                      ? (playing == resolved_id(anims, 37, data) || playing == resolved_id(anims, 38, data))
                                      : playing == resolved_id(anims, 40, data));
        if (own) {
            if (auto* a = player.animation_mut(main)) a->speed = 0;
            rate_hold = main;
        } else {
            trace_line("anim", [&] {
                return fmt::format("anim freeze DECLINED leaving {}: bone 0 holds {}, not this arc's clip",
                                   special_name(old), playing);
            });
        }
    }
    if (wanted) return enter_special(lock, *wanted, vary, transitions, player, anims, data, rng, loop);
    if (flags & (kSwimming | kRooted)) return Mode::gait();
    if ((flags & kMoving) && (flags & 0x102)) return Mode::gait();
    // Flags 0x1 land with 187 and flags 0 with 39, while 0x101 has already returned to the gait.
    const uint16_t land = (flags & kMoving) ? 187 : 39;
    play::play(lock, transitions, player, anims, land, false, vary, data, rng, loop);
    return Mode::land(land, flags & ~kSwimming);
}

void run(const ModeInputs& in, AnimDriver& d, play::AnimationTransitions& tr, play::AnimationPlayer& player,
         Rng& rng) {
    Ctx c{in, d, tr, player, rng};
    const auto& wanted = in.wanted;
    const uint32_t flags = in.state.flags;
    // A copy, because d.mode is overwritten below while `under` still refers into the old mode.
    const Mode m = d.mode;
    switch (m.kind) {
        case Mode::Kind::Entering: {
            const Special s = m.special;
            // Reaching water does not cut a jump's first clip short: with no special wanted, 37
            // plays out first.
            if (!wanted && s.kind == Special::Kind::Jump && (flags & kSwimming) && !c.finished(37)) return;
            if (wanted != s) return c.leave(s);
            if (!c.finished(entering_id(s))) return;
            play::play(d.lock, tr, player, *in.anims, play::special_ids(s).second, true, in.vary, in.data, rng,
                       d.base_loop);
            d.mode = Mode::looping(s);
            return;
        }
        case Mode::Kind::Looping:
            if (wanted == m.special) return;
            return c.leave(m.special);
        case Mode::Kind::Exiting:
            if (wanted) return c.enter(*wanted);
            if (is_pose(m.special) && in.moving) return to_gait(d);
            if (!c.finished(m.id)) return;
            return to_gait(d);
        case Mode::Kind::Land:
            if (wanted) return c.enter(*wanted);
            // Changed flags end the landing early; with the same flags it plays out.
            if (flags == m.flags && !c.finished(m.id)) return;
            return to_gait(d);
        case Mode::Kind::Swing: {
            const auto& under = m.under;
            // A special of another kind takes over. For a jump the swing moves to the overlay
            // first, as the jump's clip takes the base.
            if (wanted && (!under || !same_kind(*wanted, *under))) {
                if (wanted->kind == Special::Kind::Jump) c.transplant(m.id);
                if (!under) return c.enter(*wanted);
                return c.leave(*under);
            }
            // `under` is set here, since a wanted special without one has returned above. This
            // catches a change such as Pose(1) to Pose(3).
            if (wanted && *wanted != *under) return c.leave(*under);
            if (wanted) {
                // The same pose resumes with its looping clip, without entering again. Over a jump
                // or fall the swing mode stays until the special changes.
                if (is_pose(*under) && c.finished(m.id)) {
                    play::play(d.lock, tr, player, *in.anims, play::special_ids(*under).second, true, in.vary,
                               in.data, rng, d.base_loop);
                    d.mode = Mode::looping(*under);
                }
                return;
            }
            if (!under) {
                // Unchanged flags let the swing finish on the base. Changed flags go to the gait
                // at once, and the swing may live on in the overlay if that gait is locomotion.
                if (flags == d.gait_flags) {
                    if (!c.finished(m.id)) return;
                    return to_gait(d);
                }
                d.deferred.reset();
                if (select::gait_is_locomotion(in.state, in.walk_speed)) c.transplant(m.id);
                return to_gait(d);
            }
            // The transplant comes before leave(), which may put a landing clip on the base.
            if (under->kind != Special::Kind::Pose) {
                if ((flags & (kSwimming | kRooted)) == 0) {
                    const bool run = (flags & 0xD) != 0 && (flags & 0x102) == 0;
                    if (select::is_locomotion(run ? 187 : 39)) c.transplant(m.id);
                }
            }
            return c.leave(*under);
        }
        case Mode::Kind::Gait:
            if (wanted) {
                c.enter(*wanted);
                // Forgotten so that the later return to the gait picks its clip afresh.
                d.gait.reset();
                return;
            }
            return c.choose_gait();
    }
}

}  // namespace quarnel_app::creature_anim::driver::mode
