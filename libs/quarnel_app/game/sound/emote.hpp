// The emote sounds: the loading of the emote table (its resource, EmoteSounds, is on the session
// floor), and the voice of a text emote of the player or of a party member, played at the
// character's attachment point 17, one emote voice per character at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/error.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/session/sound/emote_sounds.hpp"

namespace engine {
class App;
struct MessageCursor;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::sound {
struct SoundOutput;
struct SoundConfig;
}
namespace quarnel_app::sound::kit {
struct SoundKits;
}

namespace quarnel_app::sound::emote {

// The model attachment the emote voices are played at.
inline constexpr uint16_t EMOTE_VOICE_ATTACHMENT = 17;

// Start-up, after AssetSet: the catalog into EmoteSounds; nothing without WorldAssets.
void load_emote_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Plays a kit as the emoter's emote voice at `position`; when it started, every older emote voice
// of the emoter stops (15 ms fade). Returns the kit player's result.
engine::Result<bool> play_emote_voice(kit::SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                                      const SoundConfig& config, glm::vec3 listener, uint32_t kit, engine::Entity emoter,
                                      glm::vec3 position);

// Each frame: the text emotes heard (the player's own, a party member's, not an ignored one) with
// the voice of the emoter's race and sex.
void emote_sounds(engine::World& world, engine::Local<engine::MessageCursor> cursor);

// Startup after AssetSet: load_emote_sounds; Update, WorldStage::Present: emote_sounds.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::emote
