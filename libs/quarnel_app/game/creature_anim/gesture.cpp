/*
 * Chooses a gesture for a chat line and, on each run, drains the queue of chosen gestures into
 * animation requests. A queued entry goes from GUID to entity and from gesture to emote to
 * animation id, and is dropped at the first step that finds nothing. The gate at the end looks at
 * the unit's movement, stand state, channelling and engagement.
 */
#include "quarnel_app/game/creature_anim/gesture.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_app::creature_anim::gesture {

namespace {

const engine::log::Target kLog{"quarnel_app::creature_anim::gesture"};

// Folds only A to Z; other bytes must match exactly, so an accented letter in a laugh word matches
// in its own case only.
bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool is_laugh_word(std::string_view text, const GlobalStrings& globals) {
    for (uint32_t n = 1;; ++n) {
        const auto word = globals.string_global(fmt::format("LAUGH_WORD{}", n));
        // Ends a loop that has no other bound, and keeps an empty message from matching an empty
        // word.
        if (!word || word->empty()) return false;
        if (ascii_iequal(text, *word)) return true;
    }
}

}  // namespace

std::string_view gesture_name(Gesture g) {
    switch (g) {
        case Gesture::Talk: return "Talk";
        case Gesture::Question: return "Question";
        case Gesture::Exclamation: return "Exclamation";
        case Gesture::Shout: return "Shout";
        case Gesture::Laugh: return "Laugh";
    }
    return "Talk";
}

std::optional<Gesture> select_gesture(uint8_t chat_type, std::string_view text, const GlobalStrings& globals) {
    if (chat_type != kChatSay && chat_type != kChatParty && chat_type != kChatYell) return std::nullopt;
    // Comes before the chat type is split up, since a laugh is the one gesture a party line can
    // have.
    if (is_laugh_word(text, globals)) return Gesture::Laugh;
    if (chat_type == kChatYell) return Gesture::Shout;
    if (chat_type == kChatParty) return std::nullopt;
    // Only the very last character counts: "what?!" is an exclamation, and "what? " with a
    // trailing space is plain talk.
    if (text.ends_with('?')) return Gesture::Question;
    if (text.ends_with('!')) return Gesture::Exclamation;
    return Gesture::Talk;
}

bool anim_allowed(uint16_t anim, const GateUnit& u) {
    // The unit's own movement state wins over the remote one; with neither, the flags are 0 and
    // the unit counts as not swimming.
    const uint32_t flags = u.movement ? u.movement->flags : (u.remote ? u.remote->flags : 0u);
    if ((flags & kSwimmingFlag) != 0) return false;
    bool free = !u.engaged;
    if (u.store) {
        const auto& f = u.store->fields;
        if (f.unit_stand_state() == kStandSleep || f.unit_channel_spell() != 0) return false;
        free = free && (f.unit_flags() & kUnitFlagBusy) == 0;
    }
    // The list lifts only the engaged and busy limits; swimming, sleeping and channelling have
    // already returned.
    if (std::ranges::find(kCombatSafeAnims, anim) != std::end(kCombatSafeAnims)) return true;
    return free;
}

std::optional<GateUnit> gate_unit(GateQuery& units, engine::Entity e) {
    const auto row = units.get(e);
    if (!row) return std::nullopt;
    const auto [store, movement, remote, engaged] = *row;
    return GateUnit{store, movement, remote, engaged != nullptr};
}

void drive_gestures(engine::ResMut<GestureQueue> queue, engine::MessageWriter<EmoteAnim> emotes,
                    engine::ResMut<PlaySeq> seq, engine::Option<engine::Res<net::GuidIndex>> index,
                    engine::Option<engine::Res<sound::emote::EmoteSounds>> emote_sounds, GateQuery units) {
    // Looks through get() first, so that an empty queue is not opened for editing on every run.
    if (queue.get().pending.empty()) return;
    // Speakers not known yet are dropped with the rest: a gesture is only worth its own frame.
    const auto pending = std::exchange(queue.edit().pending, {});
    // Checked after the queue is emptied, so that gestures do not pile up while a resource is
    // absent and then play in a burst.
    if (!emote_sounds || !index) return;
    const auto& sounds = **emote_sounds;
    for (const auto& [guid, g] : pending) {
        const auto entity = (*index)->find(guid);
        if (!entity) continue;
        const auto emote = sounds.catalog.gesture(g);
        if (!emote) continue;
        const auto anim = sounds.catalog.anim(*emote);
        if (!anim || *anim > 0xFFFF) continue;
        const auto unit = gate_unit(units, *entity);
        if (unit && !anim_allowed(uint16_t(*anim), *unit)) {
            engine::log::debug(kLog, "gesture: {} suppressed for {}", gesture_name(g), *entity);
            continue;
        }
        emotes.write(EmoteAnim{*entity, seq->next(), uint16_t(*anim), true});
    }
}

}  // namespace quarnel_app::creature_anim::gesture
