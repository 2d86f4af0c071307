/*
 * Resolves an animation id to one of the model's clips, rolls a variation and a repeat count, and
 * starts the result on the engine's player through its transitions. A startup system supplies the
 * catalog that the id lookups can take. The base lock ties several functions together: play_clip
 * sets it when a locking clip starts, play and play_clip refuse to start anything while it is
 * held, and release_finished frees it once no clip of that id still runs. One-shots and loops
 * differ in the loop record, which a loop fills and a one-shot clears.
 */
#include "quarnel_app/game/creature_anim/playback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/game/creature_anim/select.hpp"

namespace quarnel_app::creature_anim {

void load_anim_data(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    static const engine::log::Target kLog{"quarnel_app::creature_anim"};
    // Missing assets or a missing archive chain end the load without a message; a catalog that
    // fails to load is warned about. In both cases AnimData is not inserted.
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::anim_data::load_anim_data_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kLog, "anim: AnimationData failed to load: {}", catalog.error());
        return;
    }
    // Logged ahead of the insert, because the move below takes the entries out of the catalog.
    engine::log::info(kLog, "anim: {} AnimationData policy rows", catalog->entries.size());
    commands.insert_resource(AnimData{std::move(*catalog)});
}

}  // namespace quarnel_app::creature_anim

namespace quarnel_app::creature_anim::driver::play {

bool locks_base(uint16_t id) { return id == 121 || id == 192 || id == 200; }

// The draw is taken even if the id then yields no variation, so a call always advances the random
// sequence.
const Clip* pick_variation(const Anims& anims, const Clip& clip, Rng& rng) {
    const uint16_t roll = rng.draw();
    const Clip* v = anims.pick_variation(clip.animation_id, roll);
    return v ? v : &clip;
}

// Counts 0 and 1 both give a single play; 3 gives times(3).
RepeatAnimation repeat_of(uint32_t n) { return n > 1 ? RepeatAnimation::times(n) : RepeatAnimation::never(); }

bool play_clip(BaseAnimLock& lock, AnimationTransitions& transitions, AnimationPlayer& player, const Clip& clip,
               RepeatAnimation repeat, float speed) {
    if (lock.id) return false;
    // A negative blend time is raised to 0, which cuts straight to the clip.
    auto& a = transitions.play(player, clip.node, std::max(clip.blend_time, 0.0f));
    a.set_repeat(repeat).set_speed(speed);
    // The lock takes the id of the clip that really started, which after a fallback can differ
    // from the id first asked for.
    if (locks_base(clip.animation_id)) lock.id = clip.animation_id;
    return true;
}

void play(BaseAnimLock& lock, AnimationTransitions& transitions, AnimationPlayer& player, const Anims& anims,
          uint16_t id, bool looped, bool vary, const Catalog* data, Rng& rng, LoopRecord& loop) {
    // Tested before the rolls, so a refused call uses up no random draw and leaves the loop record
    // as it was. A model without the clip ends the same way.
    if (lock.id) return;
    const Clip* clip = find_resolved(anims, id, data);
    if (!clip) return;
    if (looped) {
        const auto [c, n] = roll_loop(anims, *clip, vary, rng);
        // The player repeats the clip forever; the rolled count is only noted here, beside the
        // node it was rolled for.
        loop = {1, c->node, n};
        play_clip(lock, transitions, player, *c, RepeatAnimation::forever(), 1.0f);
        return;
    }
    // Cleared so that the record of an earlier loop does not outlive it.
    loop = {};
    const auto r = roll_oneshot(anims, *clip, rng);
    play_clip(lock, transitions, player, *r.clip, repeat_of(r.count), 1.0f);
}

// Takes no lock, so it replaces the main clip even while the base is locked and leaves the lock
// itself unchanged. Returns null, with the record untouched, when the id resolves to no clip.
engine::ActiveAnimation* cut_loop(AnimationTransitions& transitions, AnimationPlayer& player, const Anims& anims,
                                  uint16_t id, const Catalog* data, Rng& rng, LoopRecord& loop) {
    const Clip* clip = find_resolved(anims, id, data);
    if (!clip) return nullptr;
    const auto [c, n] = roll_loop(anims, *clip, true, rng);
    loop = {1, c->node, n};
    auto& a = transitions.play(player, c->node, 0.0f);
    a.repeat_forever().set_speed(1.0f);
    return &a;
}

std::pair<const Clip*, uint32_t> roll_loop(const Anims& anims, const Clip& clip, bool vary, Rng& rng) {
    const Clip* c = vary ? pick_variation(anims, clip, rng) : &clip;
    // The replay range comes from the chosen variation, not from the clip passed in, so the pick
    // has to come first.
    return {c, rng.replay_count(c->replay[0], c->replay[1])};
}

OneShotRoll roll_oneshot(const Anims& anims, const Clip& clip, Rng& rng) {
    const Clip* c = pick_variation(anims, clip, rng);
    const uint32_t n = rng.replay_count(c->replay[0], c->replay[1]);
    return {c, n > 1, n};
}

// Looks at all clips of the id, since the one playing may be a variation.
bool id_plays(const AnimationPlayer& player, const Anims& anims, uint16_t id) {
    for (const auto& c : anims.clips) {
        if (c.animation_id != id) continue;
        const auto* a = player.animation(c.node);
        if (a && !a->is_finished()) return true;
    }
    return false;
}

bool oneshot_finished(const AnimationPlayer& player, const Anims& anims, uint16_t id, const Catalog* data) {
    const Clip* clip = find_resolved(anims, id, data);
    if (!clip) return true;  // waiting on a clip the model lacks must never block
    // Tests the resolved id: if the id asked for falls back to another, it is that other one which
    // has to stop.
    return !id_plays(player, anims, clip->animation_id);
}

const Clip* clip_of_node(const Anims& anims, uint32_t node) {
    for (const auto& c : anims.clips)
        if (c.node == node) return &c;
    return nullptr;
}

std::pair<uint16_t, uint16_t> special_ids(const Special& s) {
    switch (s.kind) {
        case Special::Kind::Jump: return {37, 38};
        case Special::Kind::Fall: return {40, 40};
        case Special::Kind::Pose:
            switch (s.pose) {
                case 1: return {96, 97};
                case 3: return {99, 100};
                case 8: return {114, 115};
                default: return {0, 0};
            }
    }
    return {0, 0};
}

const Clip* holds_own_clip(const Anims& anims, const Catalog* data, const Special& special, uint32_t node) {
    const Clip* clip = clip_of_node(anims, node);
    if (!clip) return nullptr;
    const auto [entering, looping] = special_ids(special);
    const Clip* own = find_resolved(anims, entering, data);
    if (!own) own = find_resolved(anims, looping, data);
    // Compared by animation id rather than by node, so a variation of the special's clip counts as
    // its own.
    return own && own->animation_id == clip->animation_id ? clip : nullptr;
}

void sync_base_rate(AnimDriver& driver, const AnimationTransitions& transitions, AnimationPlayer& player,
                    const Anims& anims, float speed, float scale) {
    if (!transitions.main_animation) return;
    const uint32_t main = *transitions.main_animation;
    // A held node keeps the speed it has. Once another node is main, the hold is dropped and the
    // speed follows movement again, if the clip has a scaled rate.
    if (driver.rate_hold != main) {
        driver.rate_hold.reset();
        if (const Clip* clip = clip_of_node(anims, main))
            if (const auto rate = select::scaled_rate(*clip, speed, scale))
                if (auto* a = player.animation_mut(main)) a->speed = *rate;
    }
    // Read back from the player, so base_rate is the speed in force whether it was held, scaled or
    // left alone.
    const auto* a = player.animation(main);
    driver.base_rate = a ? a->speed : 1.0f;
}

void release_finished(BaseAnimLock& lock, const AnimationPlayer& player, const Anims& anims, const Catalog* data) {
    if (!lock.id) return;
    // An id that no longer resolves to a clip also frees the lock; otherwise the base could stay
    // blocked with nothing left to finish.
    const Clip* clip = find_resolved(anims, *lock.id, data);
    if (clip && id_plays(player, anims, clip->animation_id)) return;
    lock.id.reset();
}

}  // namespace quarnel_app::creature_anim::driver::play
