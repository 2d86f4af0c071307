// The sounds of interface messages and of the cues interface modules queue: a message the
// character speaks (a full bag, a target out of range) goes to the error speech; one with a kit (a
// quest accepted) chimes it. Both queues are emptied every frame.
//
// Systems: Update, after UiInput: play_message_sounds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_ui/messages.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::net {
struct ObjectStore;
struct SelfPlayer;
}
namespace quarnel_app::sound {
struct AudioListener;
struct SoundConfig;
struct SoundOutput;
}
namespace quarnel_app::sound::kit {
struct SoundKits;
}
namespace quarnel_app::sound::vocal {
struct VocalSpeech;
}

namespace quarnel_app::sound::message {

struct MessageSounds {
    std::vector<quarnel_ui::messages::MessageRow> rows;
    // SoundEntries kit names.
    std::vector<std::string> cues;

    void push(const quarnel_ui::messages::MessageRow& row) { rows.push_back(row); }
    void push_cue(std::string name) { cues.push_back(std::move(name)); }
    [[nodiscard]] bool empty() const { return rows.empty() && cues.empty(); }
};

// Takes both queues: the cues first, then the rows in order. A row with a vocal slot is spoken when
// the player's sex is known (its kit is not played); one without plays its kit, if any.
void play_message_sounds(
    engine::ResMut<MessageSounds> sounds, engine::Option<engine::ResMut<vocal::VocalSpeech>> speech,
    engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>> self_player,
    engine::Option<engine::ResMut<kit::SoundKits>> kits, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
    engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
    engine::Option<engine::Res<AudioListener>> listener);

}  // namespace quarnel_app::sound::message
