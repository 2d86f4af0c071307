// The spoken narration of the in-engine cinematics: while a shot is on screen its SoundEntries
// sound plays as a stream on the main track, and the next shot or the end of the cinematic cuts it
// off at once. The narration is never held by the cinematic hold that silences the other music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/audio/sound.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
template <class R>
class NonSendMut;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::cinematic {
struct Cinematic;
}
namespace quarnel_app::sound {
struct SoundOutput;
namespace kit {
struct SoundKits;
}
namespace mixer {
class Mixer;
}
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::cinematic {

// What the narration remembers between frames: the shot last acted on and the line it started.
struct CinematicVoice {
    // A cinematic's run number and the index of its shot on screen.
    struct Key {
        std::uint64_t run = 0;
        std::size_t shot = 0;
        bool operator==(const Key&) const = default;
    };
    std::optional<Key> key;
    // A line that played to its end stays here, stopped, until the shot changes.
    std::optional<engine::audio::StreamHandle> stream;
};

// One frame of narration: a new shot (or a new run of the same shots) cuts the old line and
// starts its own; no cinematic cuts the line and forgets the shot. Without a mixer or assets the
// shots are keyed and nothing plays. Answers the narration's voices: 1 while its line sounds,
// else 0. `cinematic` null: none is playing.
std::uint64_t narrate(CinematicVoice& voice, const quarnel_app::cinematic::Cinematic* cinematic, mixer::Mixer* mixer,
                      kit::SoundKits& kits, const quarnel_assets::WorldAssets* assets);

// Every frame in WorldStage::Present while SoundKits exists.
void drive_narration(engine::Option<engine::Res<quarnel_app::cinematic::Cinematic>> cinematic,
                     engine::Local<CinematicVoice> voice, engine::NonSendMut<SoundOutput> output,
                     engine::ResMut<kit::SoundKits> kits,
                     engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Update, WorldStage::Present, while SoundKits exists: drive_narration.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::cinematic
