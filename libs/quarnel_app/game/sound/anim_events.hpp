// The sound markers of model animations: one-shot kits at the marker, emote voices at the model's
// attachment 17, looping emitters of world props through the ambient emitter pool, the sound of a
// unit's emote state and the strike sound of a held spell. Footfalls, swings, creature vocals,
// game-object slots and death thuds have routes of their own and pass through here unanswered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"

namespace engine {
class App;
}

namespace quarnel_app::sound::anim_events {

// What one sound marker asks for.
enum class Route : uint8_t {
    EmoteVoice,  // "$CSD": the data kit as the entity's emote voice at its attachment 17
    OneShot,     // "$DSO", "$SND": the data kit once at the marker
    Loop,        // "$DSL": a looping emitter of the data kit
    EndLoop,     // "$DSE": the entity's looping emitter ends
    EmoteState,  // "$ESD": the sound of the unit's emote state
    Strike,      // "$TRD": the strike sound of the unit's held spell
    None,        // any other tag, and a data marker with data 0
};
// Tags match exactly, byte for byte.
[[nodiscard]] Route route_of(const std::array<uint8_t, 4>& tag, uint32_t data);
// The tag as text for the log; bytes that are not printable show as '?'.
[[nodiscard]] std::string tag_text(const std::array<uint8_t, 4>& tag);

struct RouteMemory {
    engine::MessageCursor cursor;
    // Kits whose play failed once: later failures are not logged.
    std::unordered_set<uint32_t> warned;
};

// Each frame, the new AnimSoundEvent messages in order; nothing is read without SoundKits and
// WorldAssets.
void route_anim_events(engine::World& world, engine::Local<RouteMemory> memory);

// Update, WorldStage::Present: route_anim_events.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::anim_events
