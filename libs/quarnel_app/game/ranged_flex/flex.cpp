/*
 * Plays a ranged weapon prop's own clips in answer to its wielder's animation events.
 * flex_ranged_props turns each nock or loose event into an animation id, finds the wielder's prop
 * and clip, and restarts the prop's player with it. reset_ranged_props_on_unnock follows the
 * removals of NockLatch and puts the prop back to idle. Each system has its own read position in
 * FlexCursors, so neither consumes the other's input, and a step that finds no prop or clip leaves
 * the prop playing what it had.
 */
#include "quarnel_app/game/ranged_flex/flex.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/type_index.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::ranged_flex {

namespace detail {

using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ModelAnimations;

constexpr std::array<uint8_t, 4> kNock{'$', 'B', 'W', 'P'}, kLoose{'$', 'B', 'W', 'R'};

// The first prop held by the unit.
std::optional<engine::Entity> prop_of(engine::World& w, engine::Entity unit) {
    // The filter demands an AnimationPlayer and ModelAnimations on the prop, which is why both
    // systems dereference these two components without a null check.
    for (auto [e, prop] : w.query<engine::Entity, const world_touch::RangedProp&, engine::With<engine::AnimationPlayer, ModelAnimations>>())
        if (prop.unit == unit) return e;
    return std::nullopt;
}

// What is left of the wielder's clip of its current animation: the first clip with that id whose
// node plays.
std::optional<float> remaining_of(const engine::World& w, engine::Entity unit, uint16_t anim) {
    const auto* player = w.alive(unit) ? w.get<engine::AnimationPlayer>(unit) : nullptr;
    const auto* anims = w.alive(unit) ? w.get<ModelAnimations>(unit) : nullptr;
    if (!player || !anims) return std::nullopt;
    for (const AnimClip& c : anims->clips) {
        if (c.animation_id != anim) continue;
        // A clip with the right id whose node is not playing is passed over, since several clips
        // can share an id. The result may be zero or negative at the end of a clip; draw_speed
        // turns that away.
        if (const auto* active = player->animation(c.node)) return c.duration - active->seek_time;
    }
    return std::nullopt;
}

}  // namespace detail

std::optional<uint16_t> release_anim(uint16_t wielder_anim) {
    // kIdle is 0, so a caller must test whether the optional is filled, not whether its value is
    // nonzero.
    switch (wielder_anim) {
        case 105:
        case 109:
        case 46: return kIdle;
        case 106:
        case 110:
        case 49: return kRelease;
        default: return std::nullopt;
    }
}

std::optional<float> draw_speed(float prop_duration, float remaining) {
    // Written as a negation so that a remaining time that is no number is refused along with zero
    // and negative ones.
    if (!(remaining > 0.0f)) return std::nullopt;
    // A prop clip of 2 s with 0.5 s left plays at 4 times speed; with 0.05 s left the quotient is
    // 40 and is held at kMaxSpeed, 20.
    return std::clamp(prop_duration / remaining, kMinSpeed, kMaxSpeed);
}

const quarnel_assets::model::anims::AnimClip* prop_clip(const quarnel_assets::model::anims::ModelAnimations& anims, uint16_t id) {
    if (id == kDraw) {
        // The draw skips the playable table: a lookup table too short to hold entry 160, or 0xFFFF
        // in that entry, gives no clip at all instead of a substitute.
        if (anims.animation_lookup.size() <= kDraw || anims.animation_lookup[kDraw] == 0xFFFF) return nullptr;
    } else if (id < anims.playable.size()) {
        // Other ids are swapped for the fallback the model names for them; an id beyond the end of
        // the table is looked up unchanged.
        id = uint16_t(anims.playable[id].fallback_id);
    }
    return anims.find(id);
}

void restart(engine::AnimationPlayer& player, const quarnel_assets::model::anims::AnimClip& clip, float speed) {
    // Stopping everything first leaves the new clip as the only one playing, so no earlier draw or
    // release blends into it.
    player.stop_all();
    auto& playing = player.start(clip.node);
    playing.set_speed(speed);
    // Only clips with flag 1 loop; the others play once.
    playing.set_repeat(clip.flag == 1 ? engine::RepeatAnimation::forever() : engine::RepeatAnimation::never());
}

void flex_ranged_props(engine::World& w) {
    using namespace detail;
    auto& cursors = w.init_resource<FlexCursors>();
    const auto* messages = w.res<engine::Messages<creature_anim::AnimSoundEvent>>();
    if (!messages) return;
    // Matching events are copied out before any is handled, so the message buffer is not being
    // walked while the world is queried and changed. Events with other tags are read past and
    // dropped.
    std::vector<creature_anim::AnimSoundEvent> events;
    for (const auto* e : messages->read(cursors.events))
        if (e->tag == kNock || e->tag == kLoose) events.push_back(*e);
    for (const auto& event : events) {
        std::optional<uint16_t> id;
        if (event.tag == kNock) {
            id = kDraw;
        } else {
            const auto* pending = w.res<entities::missile::PendingMissiles>();
            if (!pending || !pending->releasing(event.entity)) continue;  // no shot waits for this release
            // A wielder animation outside the table gives none, and the prop is left alone.
            id = release_anim(event.anim);
        }
        if (!id) continue;
        const auto prop = prop_of(w, event.entity);
        if (!prop) continue;
        const auto* clip = prop_clip(*w.get<ModelAnimations>(*prop), *id);
        if (!clip) continue;
        float speed = 1.0f;
        if (*id == kDraw) {
            // Only the draw is stretched; idle and release play at speed 1. When the wielder's
            // clip cannot be found or has run out, the draw is skipped rather than played at a
            // made-up speed.
            const auto remaining = remaining_of(w, event.entity, event.anim);
            const auto stretched = remaining ? draw_speed(clip->duration, *remaining) : std::nullopt;
            if (!stretched) continue;
            speed = *stretched;
        }
        restart(*w.get_mut<engine::AnimationPlayer>(*prop), *clip, speed);
        if (quarnel_assets::trace::enabled_for("flex"))
            quarnel_assets::trace::line("flex", fmt::format("{} unit={} body={} prop={} arm={} speed={:.3f}",
                                                            std::string(event.tag.begin(), event.tag.end()), event.entity,
                                                            event.anim, *prop, clip->animation_id, speed));
    }
}

void reset_ranged_props_on_unnock(engine::World& w) {
    using namespace detail;
    auto& cursors = w.init_resource<FlexCursors>();
    // Removals are read from a log because the latch is already gone from the unit by the time
    // this runs.
    const auto* log = w.removals(engine::type_index<creature_anim::NockLatch>());
    if (!log) return;
    std::vector<engine::Entity> unnocked;
    while (const engine::Entity* e = log->next(cursors.unnocked)) unnocked.push_back(*e);
    // The unit itself may be gone too; prop_of only compares its id with the prop's stored unit,
    // so that does no harm.
    for (engine::Entity unit : unnocked) {
        const auto prop = prop_of(w, unit);
        if (!prop) continue;
        const auto& anims = *w.get<ModelAnimations>(*prop);
        const auto* player = w.get<engine::AnimationPlayer>(*prop);
        bool releasing = false;
        for (const auto& [node, active] : player->playing_animations())
            for (const AnimClip& c : anims.clips)
                if (c.node == node && c.animation_id == kRelease) releasing = true;
        if (releasing) continue;  // the release plays out
        // Looked up directly, without prop_clip's fallback table: a model with no clip of id 0
        // keeps what it is playing.
        const AnimClip* idle = anims.find(kIdle);
        if (!idle) continue;
        restart(*w.get_mut<engine::AnimationPlayer>(*prop), *idle, 1.0f);
    }
}

}  // namespace quarnel_app::ranged_flex
