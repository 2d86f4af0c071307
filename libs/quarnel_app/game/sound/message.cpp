/*
 * Empties the queue of message rows and cue names and turns its entries into kit sounds or lines
 * of the character's speech. The whole queue is moved out before anything else is checked, so what
 * cannot play now is dropped and not kept for a later frame. Cues and kit rows share one helper
 * that plays a kit without a place in the world. Rows with a vocal slot go to the speech code
 * instead, which also needs the player's sex.
 */
#include "quarnel_app/game/sound/message.hpp"

#include <optional>
#include <tuple>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/vocal.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::sound::message {

namespace {
const engine::log::Target kMessageLog{"quarnel_app::sound::message"};
}

void play_message_sounds(
    engine::ResMut<MessageSounds> sounds, engine::Option<engine::ResMut<vocal::VocalSpeech>> speech,
    engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>> self_player,
    engine::Option<engine::ResMut<kit::SoundKits>> kits, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
    engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
    engine::Option<engine::Res<AudioListener>> listener) {
    if (sounds.get().empty()) return;
    // Taken ahead of the resource check below: entries queued while the kits, assets or output are
    // absent are discarded, not played late in a burst.
    MessageSounds taken = std::exchange(sounds.edit(), MessageSounds{});
    if (!kits || !assets || !output) return;
    std::optional<std::uint8_t> sex;
    // With no self player the sex stays unset; spoken rows are then skipped, while cues and kit
    // rows still play.
    if (const auto first = self_player.begin(); first != self_player.end()) sex = std::get<0>(*first).fields.unit_gender();
    kit::SoundKits& catalogue = (*kits).edit();
    SoundOutput& out = (*output).bypass_change_detection();
    const glm::vec3 at = listener ? (*listener)->position : glm::vec3(0.0f);
    const auto chime = [&](std::string_view name) {
        return kit::play_kit_ext(catalogue, **assets, out, *config, at, kit::KitRef::name(std::string(name)), std::nullopt,
                                 kit::SoundCategory::Sfx, {});
    };
    for (const std::string& name : taken.cues)
        if (auto played = chime(name); !played)
            engine::log::warn(kMessageLog, "sound(message): cue \"{}\": {}", name, played.error().to_string());
    for (const auto& row : taken.rows) {
        if (row.vocal_slot == quarnel_ui::messages::kNoVocalSlot) {
            if (!row.kit) continue;
            if (auto played = chime(*row.kit); !played)
                engine::log::warn(kMessageLog, "sound(message): cue \"{}\" for {}: {}", *row.kit, row.key,
                                  played.error().to_string());
            continue;
        }
        // Spoken in the character's voice: silent until the player and its sex are known.
        if (!sex || !speech) continue;
        vocal::speak_line(row.vocal_slot, (*speech).edit(), *sex, catalogue, **assets, out, *config, at);
    }
}

}  // namespace quarnel_app::sound::message
