/*
 * Plays at most one streamed voice line, chosen by the cinematic shot on screen. Each frame
 * drive_narration gathers the resources and calls narrate, which compares the run and shot on
 * screen with the key kept in the system's Local. A changed key stops the old stream and sends the
 * new shot's sound through kit pick, archive read, stream opening and mixer. The voice count that
 * comes back goes into SoundOutput.
 */
#include "quarnel_app/game/sound/cinematic.hpp"

#include <string>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/audio/frame.hpp"
#include "engine/core/error.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/math.hpp"
#include "quarnel_app/game/sound/mixer.hpp"
#include "quarnel_app/game/sound/stream.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::cinematic {

namespace {

const engine::log::Target kNarrationLog{"quarnel_app::sound::cinematic"};

// A cut is immediate: the next shot's picture has already replaced the old one.
void cut_line(CinematicVoice& voice) {
    // With no stream held this does nothing, so narrate can call it on each frame without a
    // cinematic.
    if (voice.stream) voice.stream->stop(engine::audio::Tween::immediate());
    voice.stream.reset();
}

// The narration sound of the shot on screen; 0 for none, also for a shot index past the list.
std::uint32_t shot_sound(const quarnel_app::cinematic::Playing& playing) {
    return playing.shot < playing.paths.size() ? playing.paths[playing.shot].sound_id : 0;
}

// Opens the shot's line and plays it; every failure is logged and leaves the shot silent.
std::optional<engine::audio::StreamHandle> start_line(std::uint32_t sound, mixer::Mixer& mixer, kit::SoundKits& kits,
                                                      const quarnel_assets::WorldAssets& assets) {
    const auto picked = kits.pick_stream(sound);
    if (!picked) {
        engine::log::warn(kNarrationLog, "cinematic voice: sound {} has no file", sound);
        return std::nullopt;
    }
    // These names refer into picked, which lives to the end of the function, so the path stays
    // usable in each log line below.
    const auto& [path, volume] = *picked;
    if (!assets.chain) {
        engine::log::warn(kNarrationLog, "cinematic voice: {} — {}", path, engine::Error("no archives open"));
        return std::nullopt;
    }
    // The narration is the archives' own: no loose file stands in for it.
    auto bytes = assets.chain->read(path);
    if (!bytes) {
        engine::log::warn(kNarrationLog, "cinematic voice: {} — {}", path, bytes.error());
        return std::nullopt;
    }
    auto opened = stream::stream_from_bytes(std::move(*bytes));
    if (!opened) {
        engine::log::warn(kNarrationLog, "cinematic voice: {} — {}", path, opened.error());
        return std::nullopt;
    }
    // The kit gives a linear gain while the stream's settings take decibels. This must come before
    // play_stream, which takes the opened stream over by move.
    opened->settings.volume_db = math::db_from_gain(volume);
    auto played = mixer.play_stream(std::move(*opened));
    if (!played) {
        engine::log::warn(kNarrationLog, "cinematic voice: {} — {}", path, played.error());
        return std::nullopt;
    }
    engine::log::info(kNarrationLog, "cinematic voice: {}", path);
    return std::move(*played);
}

}  // namespace

// Acts on changes of the key, not on each frame. With run 7 going from shot 0 to shot 1, the key
// {7, 0} differs from {7, 1}, so the old line is cut and shot 1's begins; on the next frames the
// keys match and the stream is left alone.
std::uint64_t narrate(CinematicVoice& voice, const quarnel_app::cinematic::Cinematic* cinematic, mixer::Mixer* mixer,
                      kit::SoundKits& kits, const quarnel_assets::WorldAssets* assets) {
    if (cinematic && cinematic->playing) {
        const auto& playing = *cinematic->playing;
        const CinematicVoice::Key key{playing.serial, playing.shot};
        // An empty key differs from any real one, so the first shot of a cinematic takes this path
        // too.
        if (voice.key != key) {
            cut_line(voice);
            // The key is stored before the line is tried, and whether or not it starts. A sound
            // that fails to open is therefore attempted and logged once per shot rather than every
            // frame, and a mixer that appears in mid-shot has to wait for the next shot.
            voice.key = key;
            const std::uint32_t sound = shot_sound(playing);
            if (sound != 0 && assets && mixer) voice.stream = start_line(sound, *mixer, kits, *assets);
        }
    } else {
        voice.key.reset();
        cut_line(voice);
    }
    // A finished line is still held, so its state is checked as well as its presence.
    return voice.stream && voice.stream->state() != engine::audio::PlaybackState::Stopped ? 1 : 0;
}

void drive_narration(engine::Option<engine::Res<quarnel_app::cinematic::Cinematic>> cinematic,
                     engine::Local<CinematicVoice> voice, engine::NonSendMut<SoundOutput> output,
                     engine::ResMut<kit::SoundKits> kits,
                     engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // The mixer is borrowed without marking SoundOutput as changed. Only a voice count that
    // differs goes through edit below, so a steady line does not flag a change every frame.
    auto& mixer = output.bypass_change_detection().mixer;
    // Only a new line draws from the kit's deck; the catalogue itself never changes here.
    const std::uint64_t voices = narrate(*voice, cinematic ? &**cinematic : nullptr, mixer ? &*mixer : nullptr,
                                         kits.bypass_change_detection(), assets ? &**assets : nullptr);
    if (output.get().narration_stream_voices != voices) output.edit().narration_stream_voices = voices;
}

// The run condition matches the ResMut parameter: SoundKits is required, while the cinematic and
// the assets are optional and reach narrate as null.
void plugin(engine::App& app) {
    app.add_systems(engine::Update, engine::system<&drive_narration>("sound::cinematic::drive_narration")
                                        .in_set(quarnel_world::schedule::WorldStage::Present)
                                        .run_if(engine::resource_exists<kit::SoundKits>()));
}

}  // namespace quarnel_app::sound::cinematic
