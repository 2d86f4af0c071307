// The sounds of the pre-game screens: the main theme on the login and character-selection screens,
// handed off with a 3 s fade when the world's loading screen drops, and the one-shot kits the
// screens name in GlueSound messages (the glue dialog sends "gsTitleOptionOK" with every answer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/audio/sound.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/sound/stream.hpp"

namespace engine {
class App;
template <class R>
class NonSend;
template <class R>
class NonSendMut;
class RealTime;
}  // namespace engine
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::char_select {
enum class ClientState : uint8_t;
}
namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
struct AudioListener;
namespace kit {
struct SoundKits;
}
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::glue {

struct GlueSound {
    std::string kit;
    bool operator==(const GlueSound&) const = default;
};

// Main thread only. Inserted by the sound plug-in and kept for the whole run.
struct GlueMusic {
    stream::StreamWatch watch{"glue music"};
    std::optional<engine::audio::StreamHandle> stream;
    // From the hand-off until the faded stream is dropped: the volume is no longer driven.
    bool handed_off = false;
    // The stream's position has been seen past its start.
    bool heard = false;
    // The theme failed to read or open, or ended without a sample heard: it is not started again.
    bool given_up = false;
};

// "Sound\Music\GlueScreenMusic\{game tag}_main_theme.mp3".
[[nodiscard]] std::string theme_path();
// 0.8 × the music volume, or 0 while music or all sound is switched off.
[[nodiscard]] float theme_gain(const SoundConfig& config);

// Starts the theme when none plays or the playing one was handed off; true when it started.
bool start_theme(GlueMusic& music, SoundOutput& output, const quarnel_assets::WorldAssets& assets,
                 const SoundConfig& config);
// The volume (unless handed off), the watch, and the end of the stream.
void watch_theme(GlueMusic& music, const SoundConfig& config, double dt);
// The loading screen has just dropped in the world: the theme fades out over 3 s. True when it did.
bool hand_off_theme(GlueMusic& music, bool hold_before, bool hold_now, char_select::ClientState state);
// 1 while the theme sounds, else 0.
[[nodiscard]] std::uint64_t theme_voices(const GlueMusic& music);

void play_glue_sounds(engine::MessageReader<GlueSound> messages, engine::Option<engine::ResMut<kit::SoundKits>> kits,
                      engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                      engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                      engine::Option<engine::Res<AudioListener>> listener);
void start_glue_music(engine::NonSendMut<GlueMusic> music, engine::Option<engine::NonSendMut<SoundOutput>> output,
                      engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets, engine::Res<SoundConfig> config);
void hand_off_glue_music(engine::NonSendMut<GlueMusic> music, engine::Res<SoundConfig> config,
                         engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                         engine::Local<bool> hold_before);
void watch_glue_music(engine::NonSendMut<GlueMusic> music, engine::Res<SoundConfig> config,
                      engine::Option<engine::Res<engine::RealTime>> real_time);
void report_stream_voices(engine::NonSend<GlueMusic> music, engine::Option<engine::NonSendMut<SoundOutput>> output);

// Registers GlueSound, inserts GlueMusic and adds the pre-game systems to Update as one group:
// play_glue_sounds, start_glue_music (at the login and character-selection screens),
// hand_off_glue_music, watch_glue_music (after both), report_stream_voices.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::glue
