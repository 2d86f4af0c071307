/*
 * Plays the music that interface scripts ask for and makes the zone music give way to it. Once a
 * frame lua_music takes the waiting requests and drive_lua_music applies them in order, reopens a
 * finished stream, then refreshes the volume, the heard flag and the watch. The state lives in
 * ZoneAudio, shared with the zone music; a script_music_path without a script_music handle is a
 * slot still held though nothing plays.
 */
#include "quarnel_app/game/sound/zone/script_music.hpp"

#include <fmt/format.h>

#include "engine/audio/frame.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/stream.hpp"
#include "quarnel_app/game/sound/zone/zone_audio.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::sound::zone {

namespace {

const engine::log::Target kScriptMusicLog{"quarnel_app::sound::zone"};

using engine::audio::PlaybackState;
using engine::audio::Tween;
using quarnel_ui::script::sound::MusicRequest;

constexpr Tween kScriptGlide{0.015};
constexpr Tween kScriptHandOver{4.0};
// The zone music waits this long after the script music stops or fails to start.
constexpr double kZoneMusicReturn = 6.0;

// Only the label is carried over, so nothing gathered from the former stream counts for the next
// one.
void reset_script_watch(ZoneAudio& audio) { audio.script_music_watch = stream::StreamWatch(audio.script_music_watch.label); }

// Step 2 of the frame: a stream that played to its end is reopened, so the music repeats until
// stopped. One that ended unheard would end again at once; it keeps the slot without a stream.
void loop_script_music(ZoneAudio& audio, SoundOutput& output, const quarnel_assets::WorldAssets* assets,
                       const SoundConfig& config) {
    if (!audio.script_music || audio.script_music->state() != PlaybackState::Stopped) return;
    // Copied before the slot is emptied, because the mixer needs the handle below to look up the
    // stream's error.
    const engine::audio::StreamHandle ended = *audio.script_music;
    audio.script_music.reset();
    reset_script_watch(audio);
    if (!audio.script_music_path) return;
    if (!audio.script_music_heard) {
        std::string why = "no error reported";
        if (output.mixer)
            if (auto error = output.mixer->take_stream_error(ended)) why = error->to_string();
        engine::log::warn(kScriptMusicLog, "Lua music: {} ended without a sample heard — not reopened ({})",
                          *audio.script_music_path, why);
        return;
    }
    // Hands over a copy of the path, since open_lua_music assigns script_music_path while still
    // holding a view of its argument. If reopening fails, the path stays without a handle and the
    // check at the top prevents another try each frame.
    if (assets) (void)open_lua_music(audio, output, *assets, config, std::string(*audio.script_music_path));
}

}  // namespace

// The steps that can fail come before audio is touched, so a false return leaves its state as it
// was.
bool open_lua_music(ZoneAudio& audio, SoundOutput& output, const quarnel_assets::WorldAssets& assets,
                    const SoundConfig& config, std::string_view path) {
    if (!output.mixer) return false;
    auto bytes = assets.read_file_or_loose(path);
    if (!bytes) {
        engine::log::debug(kScriptMusicLog, "Lua music: {} — not in the patch chain or the AddOns folder", path);
        return false;
    }
    auto data = stream::stream_from_bytes(std::move(*bytes));
    if (!data) {
        engine::log::debug(kScriptMusicLog, "Lua music: {} — {}", path, data.error().to_string());
        return false;
    }
    // Set before the stream starts, so that its first samples already have the configured gain.
    data->settings.volume_db = engine::audio::amplitude_to_db(music_gain(config));
    auto played = output.mixer->play_stream(std::move(*data));
    if (!played) {
        engine::log::warn(kScriptMusicLog, "Lua music: {} — {}", path, played.error().to_string());
        return false;
    }
    engine::log::info(kScriptMusicLog, "Lua music: {}", path);
    // A suppressed stream is opened and paused, not refused, so it still takes the slot below.
    if (config.music_suppressed) {
        played->pause(Tween::immediate());
        engine::log::info(kScriptMusicLog, "Lua music: held — a cinematic has music disabled");
    }
    if (audio.script_music) audio.script_music->stop(kScriptGlide);
    audio.script_music = *played;
    // A reopened stream has to be heard anew, so a file that stops giving sound ends the loop.
    audio.script_music_heard = false;
    audio.script_music_path = std::string(path);
    reset_script_watch(audio);
    return true;
}

void set_lua_music(ZoneAudio& audio, SoundOutput& output, const quarnel_assets::WorldAssets* assets,
                   const SoundConfig& config, std::optional<std::string_view> path, double now) {
    // The old stream goes before the new one is tried, so a request that fails to open leaves no
    // script music at all.
    if (audio.script_music) {
        audio.script_music->stop(kScriptHandOver);
        engine::log::info(kScriptMusicLog, "Lua music: stopped");
        audio.script_music.reset();
    }
    audio.script_music_path.reset();
    reset_script_watch(audio);
    // Set for a start as well as a stop: a request at 100.0 gives 106.0.
    audio.next_music_at = now + kZoneMusicReturn;
    if (!path || !assets) return;
    // The zone music is faded only once the script stream has opened; a path that cannot be played
    // leaves it running.
    if (open_lua_music(audio, output, *assets, config, *path) && audio.music) {
        audio.music->stop(kScriptHandOver);
        engine::log::info(kScriptMusicLog, "zone music: faded out under a Lua PlayMusic");
        audio.music.reset();
    }
}

void drive_lua_music(ZoneAudio& audio, SoundOutput& output, const quarnel_assets::WorldAssets* assets,
                     const SoundConfig& config, const std::vector<MusicRequest>& requests, double now, double dt) {
    // Requests of one frame are applied one by one: play A, stop, play B opens A and stops it
    // again before B starts.
    for (const MusicRequest& r : requests) {
        if (std::holds_alternative<MusicRequest::Stop>(r.request)) {
            set_lua_music(audio, output, assets, config, std::nullopt, now);
            continue;
        }
        const std::string& path = std::get<MusicRequest::Play>(r.request).path;
        // A stop is honoured even without assets or during the hold. A play is then dropped, not
        // kept for later, and script music already running goes on.
        if (assets && !config.world_hold)
            set_lua_music(audio, output, assets, config, path, now);
        else
            engine::log::debug(kScriptMusicLog, "Lua music: {} dropped — no assets, or the loading cover is up", path);
    }
    loop_script_music(audio, output, assets, config);
    if (!audio.script_music) return;
    // Repeated each frame so that a changed setting reaches a stream already playing; the glide
    // softens the step.
    audio.script_music->set_volume(engine::audio::amplitude_to_db(music_gain(config)), kScriptGlide);
    // Comes after the loop step, so a stream that ends before a position above 0 was seen here
    // counts as unheard and is not reopened.
    if (audio.script_music->position() > 0.0) audio.script_music_heard = true;
    audio.script_music_watch.feed(*audio.script_music, dt);
}

void lua_music(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::ResMut<ZoneAudio> audio,
               engine::Option<engine::NonSendMut<SoundOutput>> output,
               engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
               engine::Option<engine::Res<SoundConfig>> config,
               engine::Option<engine::Res<engine::VirtualTime>> virtual_time,
               engine::Option<engine::Res<engine::RealTime>> real_time) {
    // Without the sound settings the plug-in is not assembled: the requests wait.
    if (!config) return;
    std::vector<MusicRequest> requests;
    if (host) requests = (*host)->seam().take_music();
    // Looks at the state read-only first, so a frame with no request and no script music never
    // reaches edit.
    const ZoneAudio& seen = *audio;
    if (requests.empty() && !seen.script_music) return;
    if (!output) return;
    // Two clocks are used: virtual time dates the zone music's return, real time feeds the stream
    // watch. A missing clock counts as 0.
    drive_lua_music(audio.edit(), (*output).bypass_change_detection(), assets ? &**assets : nullptr, **config, requests,
                    virtual_time ? (*virtual_time)->elapsed_secs_f64() : 0.0,
                    real_time ? (*real_time)->delta_secs_f64() : 0.0);
}

}  // namespace quarnel_app::sound::zone
