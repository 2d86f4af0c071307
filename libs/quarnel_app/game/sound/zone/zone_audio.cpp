/*
 * Runs the zone music, the ambience bed and server-requested sounds from one shared ZoneAudio
 * state. The zone_audio system snapshots the world into a ZoneFrame, and drive_zone_audio turns it
 * into stream starts, fades and volumes. Its steps run in a fixed order, because later ones read
 * fields that earlier ones set in the same frame. Music is opened inside the frame, while a bed
 * goes through a pool task that swap_ambience starts and hand_over_bed polls in later frames. A
 * set script_music_path or a cinematic hold blocks new zone music, and the loading cover clears
 * the whole soundscape.
 */
#include "quarnel_app/game/sound/zone/zone_audio.hpp"

#include <fmt/format.h>

#include "engine/audio/frame.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/weather.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/area_sound.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/sound_entries.hpp"
#include "quarnel_mpq/archive_file.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_app::sound::zone {

namespace {

const engine::log::Target kZoneAudioLog{"quarnel_app::sound::zone"};

using engine::audio::PlaybackState;
using engine::audio::Tween;
using quarnel_formats::area_sound::ZoneIntroEntry;
using quarnel_formats::area_sound::ZoneMusicEntry;

// Tween lengths are in seconds. This 15 ms ramp smooths the steps between the per-frame volume
// updates, and also the pause and resume of the script music.
constexpr Tween kVolumeGlide{0.015};
// Fade of the outgoing track, both when the place changes its music id and when a newly started
// track replaces one still held.
constexpr Tween kMusicHandOver{4.0};
constexpr Tween kSoundscapeStop{0.25};
constexpr double kResumeAfterCinematic = 3.0;
constexpr double kSilenceWithoutRow = 6.0;
// In milliseconds, unlike the constants above, because OpeningBed carries its fade as an integer;
// zone_fade_ms converts it.
constexpr std::uint32_t kBedCrossfadeMs = 5000;

// A paused stream is not stopped, so a track held by a cinematic does not count as finished.
bool zone_stream_stopped(const engine::audio::StreamHandle& h) { return h.state() == PlaybackState::Stopped; }

// Rebuilds the watch from its own label, so what it gathered about one stream is not carried over
// to the next.
void reset_zone_watch(stream::StreamWatch& watch) { watch = stream::StreamWatch(watch.label); }

// Dividing by 1000.0 keeps fractions: 250 gives 0.25 s, 5000 gives 5 s, and 0 gives a zero-length
// fade, the instant cut used at the water line.
Tween zone_fade_ms(std::uint32_t ms) { return Tween{ms / 1000.0}; }

// Step 1: a cinematic pauses the script music, or cuts the zone music and restarts it after.
void follow_cinematic_hold(ZoneAudio& audio, const SoundConfig& config, double now) {
    // Acts on the change of the flag rather than its level: cinematic_seen holds the last value
    // handled, so pausing or cutting happens once per transition and not in each frame of the
    // hold.
    const bool hold = config.music_suppressed;
    if (hold == audio.cinematic_seen) return;
    audio.cinematic_seen = hold;
    // With a script path set the music slot belongs to the script, so the zone schedule below
    // stays untouched. A path without a stream has nothing to pause.
    if (audio.script_music_path) {
        if (!audio.script_music) return;
        if (hold) {
            audio.script_music->pause(kVolumeGlide);
            engine::log::info(kZoneAudioLog, "Lua music: paused for a cinematic");
        } else {
            audio.script_music->resume(kVolumeGlide);
            engine::log::info(kZoneAudioLog, "Lua music: resumed");
        }
        return;
    }
    // Zone music is cut rather than paused. Emptying both the handle and next_music_at leaves
    // schedule_after_music nothing to react to, and start_music_stream refuses new tracks while
    // the hold lasts.
    if (hold) {
        if (audio.music) {
            audio.music->stop(Tween::immediate());
            engine::log::info(kZoneAudioLog, "zone music: cut for a cinematic");
            audio.music.reset();
        }
        reset_zone_watch(audio.music_watch);
        audio.next_music_at.reset();
    } else {
        // Overwrites any start time set during the hold. A hold that ends at 100.0 lets
        // start_pending_music try from 103.0 on.
        audio.next_music_at = now + kResumeAfterCinematic;
        engine::log::info(kZoneAudioLog, "zone music: resumes in {:.1f}s", kResumeAfterCinematic);
    }
}

// Step 3: a new place starts its intro or its music; the same music id keeps the track.
void follow_place(ZoneAudio& audio, ZoneServices& s, const ZoneFrame& frame, std::uint32_t night) {
    // Nothing is resolved while the player stays in the same area and interior. Both values are
    // stored before the later returns, since drive_zone_audio builds the bed choice from them.
    if (frame.area == audio.last_area && frame.interior == audio.last_interior) return;
    audio.last_area = frame.area;
    audio.last_interior = frame.interior;
    std::uint32_t music_id = 0;
    const ZoneIntroEntry* intro = nullptr;
    if (frame.area)
        if (const auto resolved = s.areas.resolve(*frame.area)) {
            if (resolved->zone_music) music_id = resolved->zone_music->id;
            intro = resolved->intro;
        }
    // The interior overrides the area field by field, and 0 means it has no say: an interior with
    // zone_music 0 and an intro_sound keeps the area's music but brings its own intro.
    if (frame.interior) {
        if (frame.interior->zone_music != 0) music_id = frame.interior->zone_music;
        if (frame.interior->intro_sound != 0) intro = s.areas.intro(frame.interior->intro_sound);
    }
    // Comes before the intro check, so moving between places that share a music id neither
    // interrupts the track nor plays an intro.
    if (music_id == audio.music_id) return;
    audio.music_id = music_id;
    if (audio.music) {
        audio.music->stop(kMusicHandOver);
        audio.music.reset();
    }
    // A start planned for the old place must not fire for the new one.
    audio.next_music_at.reset();
    const ZoneMusicEntry* row = s.areas.zone_music(music_id);
    // The delay counts from the last successful start of this intro. With min_delay_minutes 30 and
    // a start at 100 s, it is due again at 1900 s. The time is recorded only if the stream plays,
    // so a failed intro is still due at the next change of music.
    if (intro && intro->sound_id != 0) {
        const auto played = audio.intro_played_at.find(intro->id);
        const bool due = played == audio.intro_played_at.end() ||
                         frame.now >= played->second + double(intro->min_delay_minutes) * 60.0;
        if (due && start_music_stream(audio, s.output, s.kits, s.assets, s.config, intro->sound_id)) {
            audio.intro_played_at[intro->id] = frame.now;
            // The intro occupies the music slot. When it ends, schedule_after_music treats it like
            // any track, and the zone's own music follows after the row's silence.
            return;
        }
    }
    if (!row) return;
    const std::uint32_t sound = music_sound_of(*row, night);
    // No sound for this time of day, or a failed start, leaves the start pending from now on;
    // start_pending_music takes it up later in the same frame.
    if (sound == 0 || !start_music_stream(audio, s.output, s.kits, s.assets, s.config, sound))
        audio.next_music_at = frame.now;
}

// Step 4: a bed that stopped by itself is reported and, unless another is opening, reopened.
void check_bed_failure(ZoneAudio& audio, SoundOutput& output) {
    // The beds loop, so a held bed that reports Stopped did not simply reach its end.
    if (!audio.ambience || !zone_stream_stopped(*audio.ambience)) return;
    std::string why = "no error reported";
    if (output.mixer)
        if (auto error = output.mixer->take_stream_error(*audio.ambience)) why = error->to_string();
    engine::log::warn(kZoneAudioLog, "ambience: kit {} stopped mid-play — {}", audio.ambience_kit, why);
    audio.ambience.reset();
    audio.ambience_fade.reset();
    reset_zone_watch(audio.ambience_watch);
    // Kit 0 makes swap_ambience see a difference later in this frame and open the chosen bed
    // again. While another bed is opening, ambience_kit already names that one and must stay, or
    // the open would be thrown away and restarted.
    if (!audio.opening_bed) audio.ambience_kit = 0;
}

// Leaves ambience_kit and opening_bed alone; callers set those, since dropping the sounding bed
// may be part of a change to another one.
void drop_bed(ZoneAudio& audio, Tween fade) {
    if (audio.ambience) {
        audio.ambience->stop(fade);
        audio.ambience.reset();
    }
    audio.ambience_fade.reset();
    reset_zone_watch(audio.ambience_watch);
}

// Step 6: a bed that finished opening takes over from the playing one.
void hand_over_bed(ZoneAudio& audio, ZoneServices& s, double now) {
    // Polls without waiting, so an unfinished open costs the frame nothing and the old bed keeps
    // sounding.
    if (!audio.opening_bed) return;
    auto opened = audio.opening_bed->task.poll_once();
    if (!opened) return;
    // Moved out before the reset because the path, fade and kit volume are still needed below.
    OpeningBed bed = std::move(*audio.opening_bed);
    audio.opening_bed.reset();
    // The old bed goes as soon as the open has finished, even if it finished with an error. In
    // that case the place is left without a bed, and ambience_kit keeps the kit, so the open is
    // not repeated in each frame.
    drop_bed(audio, zone_fade_ms(bed.fade_ms));
    auto played = [&]() -> engine::Result<engine::audio::StreamHandle> {
        if (!*opened) return std::unexpected(std::move(opened->error()));
        // The mixer was present when the open was requested but may have gone in the frames since.
        if (!s.output.mixer) return std::unexpected(engine::Error("the audio device closed"));
        engine::audio::StreamingSoundData data = std::move(**opened);
        // A crossfaded bed starts silent and apply_volumes raises it. An instant one has no fade
        // record, so it must start at its full gain.
        data.settings.volume_db = bed.fade_ms == 0
                                      ? engine::audio::amplitude_to_db(ambience_gain(s.config) * bed.kit_volume)
                                      : engine::audio::SILENCE_DB;
        return s.output.mixer->play_stream(std::move(data));
    }();
    if (!played) {
        engine::log::warn(kZoneAudioLog, "ambience: {} — {}", bed.path, played.error().to_string());
        return;
    }
    engine::log::info(kZoneAudioLog, "ambience: {}", bed.path);
    audio.ambience = *played;
    audio.ambience_kit_volume = bed.kit_volume;
    // Stored in seconds of the frame clock: 5000 ms becomes 5.0, counted from this frame and not
    // from the request, so slow opening does not eat into the fade.
    if (bed.fade_ms > 0) audio.ambience_fade = std::pair{now, bed.fade_ms / 1000.0};
}

// Step 7: the track ended; the next waits out the row's silence.
void schedule_after_music(ZoneAudio& audio, ZoneServices& s, double now, std::uint32_t night) {
    // Runs before start_pending_music, so a next start set to now is served in the same frame and
    // leaves no gap.
    if (!audio.music || !zone_stream_stopped(*audio.music)) return;
    audio.music.reset();
    // A track can play without a zone music id, for example one the server asked for; nothing
    // follows it.
    if (audio.music_id == 0) {
        audio.next_music_at.reset();
    } else if (s.config.zone_music_no_delay) {
        audio.next_music_at = now;
    } else if (const ZoneMusicEntry* row = s.areas.zone_music(audio.music_id)) {
        audio.next_music_at = now + silence_ms(*row, night, audio.silence_rng) / 1000.0;
    } else {
        audio.next_music_at = now + kSilenceWithoutRow;
    }
}

// Step 8: the pending start, retried every frame until it plays.
void start_pending_music(ZoneAudio& audio, ZoneServices& s, double now, std::uint32_t night) {
    // A held track blocks the pending start without cancelling it. When that track ends,
    // schedule_after_music sets a fresh time.
    if (!audio.next_music_at || now < *audio.next_music_at || audio.music) return;
    const ZoneMusicEntry* row = s.areas.zone_music(audio.music_id);
    if (!row) {
        audio.next_music_at.reset();
        return;
    }
    const std::uint32_t sound = music_sound_of(*row, night);
    // The start stays pending, so a row with no sound by night begins its day track once day_night
    // changes.
    if (sound == 0) return;
    if (start_music_stream(audio, s.output, s.kits, s.assets, s.config, sound)) audio.next_music_at.reset();
}

// Steps 9 and 10: volumes are sent every frame, so settings and fades glide.
void apply_volumes(ZoneAudio& audio, const SoundConfig& config, double now, double dt) {
    if (audio.music) {
        // The kit volume is applied again here because this call replaces the level set when the
        // stream was started.
        audio.music->set_volume(engine::audio::amplitude_to_db(music_gain(config) * audio.music_kit_volume), kVolumeGlide);
        audio.music_watch.feed(*audio.music, dt);
    }
    double factor = 1.0;
    if (audio.ambience_fade) {
        const auto [start, duration] = *audio.ambience_fade;
        if (duration <= 0) {
            audio.ambience_fade.reset();
        } else {
            // Linear in amplitude: 2 s into a 5 s fade gives 0.4. The lower bound keeps a clock
            // reading before the start from giving a negative gain.
            factor = std::max(0.0, (now - start) / duration);
            if (factor >= 1.0) {
                // Clamped before the record is dropped, so a late frame at 5.2 s of 5 yields 1.0
                // and not 1.04.
                factor = 1.0;
                audio.ambience_fade.reset();
            }
        }
    }
    if (audio.ambience) {
        const float gain = ambience_gain(config) * audio.ambience_kit_volume * float(factor);
        audio.ambience->set_volume(engine::audio::amplitude_to_db(gain), kVolumeGlide);
        audio.ambience_watch.feed(*audio.ambience, dt);
    }
}

}  // namespace

std::uint32_t day_night(std::uint32_t minute_of_day) { return minute_of_day >= 330 && minute_of_day <= 1259 ? 0 : 1; }

// The state must not be 0, because shifts and xors of 0 stay 0 and the sequence would stick.
// ZoneAudio seeds it with a nonzero value, and from a nonzero state the step never reaches 0. A
// state of 1 becomes 8193, stays so after the right shift, and ends as 270369.
std::uint32_t advance_silence(std::uint32_t& state) {
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

std::uint32_t silence_ms(const ZoneMusicEntry& row, std::uint32_t night, std::uint32_t& rng) {
    const std::uint32_t min = night ? row.silence_min_night : row.silence_min_day;
    const std::uint32_t max = night ? row.silence_max_night : row.silence_max_day;
    // Also covers a row whose maximum lies below its minimum, which would otherwise make the span
    // wrap.
    if (max <= min) return min;
    // 64-bit span: a row of 0..0xffffffff must not wrap to a modulus of 0.
    const std::uint64_t span = std::uint64_t(max) - min + 1;
    // Both ends can be drawn. For 1000..3000 the span is 2001, and a draw of 270369 leaves a
    // remainder of 234, so the silence is 1234 ms.
    return min + std::uint32_t(advance_silence(rng) % span);
}

std::uint32_t music_sound_of(const ZoneMusicEntry& row, std::uint32_t night) { return night ? row.sound_night : row.sound_day; }

// Switching music off only mutes: the track runs on at zero gain and is heard again where it has
// got to when the setting returns.
float music_gain(const SoundConfig& config) {
    return config.master_sound_effects && config.enable_music ? config.music_volume : 0.0f;
}

float ambience_gain(const SoundConfig& config) {
    return config.master_sound_effects && config.enable_ambience ? config.ambience_volume : 0.0f;
}

AmbienceChoice choose_ambience(const AmbiencePlace& place, const quarnel_formats::area_sound::AreaSoundCatalog& areas,
                               const quarnel_formats::sound_entries::SoundKitCatalog& kits) {
    // An unknown ghost state counts as living. The water flag is passed along even for the ghost
    // bed, so swap_ambience still notices a crossing of the surface.
    if (place.ghost.value_or(false)) return {kits.ghost_kit.value_or(0), place.eye_under_water};
    // A catalogue without this kit gives 0, which means no bed; the choice does not fall through
    // to the weather or the area.
    if (place.eye_under_water) return {kits.underwater_kit.value_or(0), true};
    if (place.weather_kit != 0 && !place.inside_wmo_group) return {place.weather_kit, false};
    if (place.interior && place.interior->ambience != 0)
        if (const auto* row = areas.ambience_row(place.interior->ambience)) {
            // An interior row with no kit for this time of day falls through to the area's bed,
            // while a 0 in the area's own row below is final and means silence.
            const std::uint32_t kit = place.night ? row->night : row->day;
            if (kit != 0) return {kit, false};
        }
    if (place.area)
        if (const auto resolved = areas.resolve(*place.area); resolved && resolved->ambience)
            return {place.night ? resolved->ambience->night : resolved->ambience->day, false};
    return {};
}

engine::Result<engine::audio::StreamingSoundData> open_bed(const quarnel_formats::chain::Chain& chain, std::string_view path) {
    auto archive = chain.archive_for(path);
    if (!archive) return std::unexpected(std::move(archive.error()));
    auto file = archive->open_file(path);
    if (!file)
        return std::unexpected(engine::Error(file.error().message())
                                   .with_context(fmt::format("opening {} in {}", path, archive->path().string())));
    // Read before the file is moved into the stream source on the next line.
    const std::uint64_t size = file->size();
    auto opened = stream::stream_from_source(std::move(*file), size);
    if (!opened) return opened;
    opened->settings.loop_region = engine::audio::LoopRegion{};
    return opened;
}

BedOpen begin_bed_open(engine::TaskPool& io, std::string path, std::shared_ptr<const quarnel_formats::chain::Chain> chain) {
    // The lambda owns its path and a share of the chain, so neither depends on the frame that
    // spawned it. A missing chain travels as an error through the task and is logged by
    // hand_over_bed.
    return io.spawn([path = std::move(path), chain = std::move(chain)]() -> engine::Result<engine::audio::StreamingSoundData> {
        if (!chain) return std::unexpected(engine::Error::format("{}: no archives to open it from", path));
        return open_bed(*chain, path);
    });
}

bool start_music_stream(ZoneAudio& audio, SoundOutput& output, kit::SoundKits& kits,
                        const quarnel_assets::WorldAssets& assets, const SoundConfig& config, std::uint32_t sound) {
    // One gate for all callers: the intro, the pending start and the server's PlayMusic are all
    // refused during a cinematic, while a script path is set, or without a mixer.
    if (config.music_suppressed || audio.script_music_path || !output.mixer) return false;
    const auto file = kits.pick_stream(sound);
    if (!file) return false;
    const auto& [path, kit_volume] = *file;
    auto played = [&]() -> engine::Result<engine::audio::StreamHandle> {
        // Music is the archives' own: no loose file stands in for it. A path that failed is read
        // again at the next try, which may also pick another file of the kit.
        if (!assets.chain) return std::unexpected(engine::Error("no archives open"));
        auto bytes = assets.chain->read(path);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        auto data = stream::stream_from_bytes(std::move(*bytes));
        if (!data) return std::unexpected(std::move(data.error()));
        data->settings.volume_db = engine::audio::amplitude_to_db(music_gain(config) * kit_volume);
        return output.mixer->play_stream(std::move(*data));
    }();
    if (!played) {
        // start_pending_music may retry in every frame, so a failing path is warned about once and
        // then remembered in ZoneAudio.
        if (audio.warned_music_paths.insert(path).second)
            engine::log::warn(kZoneAudioLog, "zone music: {} — {}", path, played.error().to_string());
        return false;
    }
    engine::log::info(kZoneAudioLog, "zone music: {}", path);
    // The old track is faded only after the new one plays, so a failed start leaves the current
    // music untouched.
    if (audio.music) audio.music->stop(kMusicHandOver);
    audio.music = *played;
    // server_sounds compares this kit id to recognise a repeated request for the track already
    // playing.
    audio.music_sound = sound;
    audio.music_kit_volume = kit_volume;
    return true;
}

void stop_world_soundscape(ZoneAudio& audio, std::string_view reason) {
    // Taken before the handles are cleared. Under the loading cover this function runs in each
    // frame, and the flag keeps the log to the frames where something was cut.
    const bool sounding = audio.music || audio.ambience;
    if (audio.music) audio.music->stop(kSoundscapeStop);
    audio.music.reset();
    drop_bed(audio, kSoundscapeStop);
    audio.opening_bed.reset();
    reset_zone_watch(audio.music_watch);
    audio.next_music_at.reset();
    // Forgetting the place and its ids makes the next frame after the cover look like an arrival,
    // so music and bed are chosen afresh even in the same area. The intro times, the warned paths
    // and the silence generator are kept, so an intro's delay still counts across a loading
    // screen.
    audio.last_area.reset();
    audio.last_interior.reset();
    audio.music_id = audio.music_sound = audio.ambience_kit = 0;
    audio.music_kit_volume = audio.ambience_kit_volume = 1.0f;
    audio.cinematic_seen = audio.underwater_seen = false;
    if (sounding) engine::log::info(kZoneAudioLog, "sound: world soundscape stopped ({})", reason);
}

void swap_ambience(ZoneAudio& audio, ZoneServices& s, const AmbienceChoice& choice) {
    // ambience_kit is the kit asked for, not necessarily the one heard, so a bed still opening is
    // not requested again.
    if (choice.kit == audio.ambience_kit) return;
    // Entering or leaving the water cuts at once; every other change crossfades.
    const std::uint32_t fade_ms = choice.under_water == audio.underwater_seen ? kBedCrossfadeMs : 0;
    audio.ambience_kit = choice.kit;
    // A newer choice replaces an open in progress, so a late result for the former place cannot
    // take over.
    audio.opening_bed.reset();
    std::optional<std::pair<std::string, float>> file;
    if (choice.kit != 0 && s.output.mixer) file = s.kits.pick_stream(choice.kit);
    // With no file to wait for, the old bed fades now instead of at a hand-over.
    if (!file) {
        drop_bed(audio, zone_fade_ms(fade_ms));
        return;
    }
    // The task gets a copy of the path, since the next line moves the original into OpeningBed for
    // the log messages.
    auto task = begin_bed_open(s.io, file->first, s.assets.chain);
    audio.opening_bed = OpeningBed{std::move(file->first), std::move(task), fade_ms, file->second};
}

void drive_zone_audio(ZoneAudio& audio, ZoneServices& s, const ZoneFrame& frame) {
    const std::uint32_t night = day_night(frame.minute_of_day);
    // Runs before the loading cover check so that the script music, which the cover does not stop,
    // still follows a cinematic.
    follow_cinematic_hold(audio, s.config, frame.now);
    if (s.config.world_hold) {
        stop_world_soundscape(audio, "loading cover");
        return;
    }
    follow_place(audio, s, frame, night);
    check_bed_failure(audio, s.output);
    // Uses the place that follow_place has just stored, and follows check_bed_failure so that a
    // bed cleared there is requested again at once.
    const AmbiencePlace place{frame.ghost,        frame.eye_under_water, frame.weather_kit, frame.inside_wmo_group,
                              audio.last_area,    audio.last_interior,   night};
    const AmbienceChoice choice = choose_ambience(place, s.areas, s.kits.catalog);
    swap_ambience(audio, s, choice);
    // Updated after swap_ambience, which compares the choice with the previous frame's value to
    // tell a water crossing from other changes.
    audio.underwater_seen = choice.under_water;
    // Comes after swap_ambience, so an open that the new choice made stale is gone before it could
    // be handed over.
    hand_over_bed(audio, s, frame.now);
    schedule_after_music(audio, s, frame.now, night);
    start_pending_music(audio, s, frame.now, night);
    // Last, so a stream started in this frame already gets its gain and its first watch update.
    apply_volumes(audio, s.config, frame.now, frame.dt);
}

std::uint64_t stream_voices(const ZoneAudio& audio) {
    std::uint64_t n = 0;
    // Counts held streams that have not stopped, so paused script music is included, while an old
    // track fading out after its handle was reset is not.
    for (const auto* h : {&audio.music, &audio.script_music, &audio.ambience})
        if (*h && !zone_stream_stopped(**h)) ++n;
    return n;
}

void leave_world_audio(ZoneAudio& audio) {
    stop_world_soundscape(audio, "left world");
    if (audio.script_music) audio.script_music->stop(kSoundscapeStop);
    audio.script_music.reset();
    // Clearing the path gives the music slot back; left set, it would keep start_music_stream
    // refusing zone music in the next world.
    audio.script_music_path.reset();
    reset_zone_watch(audio.script_music_watch);
}

ZoneFrame zone_frame(double now, double dt, const PlaceQueries& place, std::optional<bool> ghost) {
    using quarnel_formats::light::Submersion;
    ZoneFrame f;
    f.now = now;
    f.dt = dt;
    // Absent queries leave the ZoneFrame defaults in place. Without a clock the minute stays 0,
    // which day_night reads as night.
    if (place.area) f.area = place.area->id;
    if (place.interior) f.interior = place.interior->sounds;
    if (place.clock) f.minute_of_day = place.clock->minute;
    f.ghost = ghost;
    // Water and Ocean are the submersions that count; with the eye in another liquid the ordinary
    // bed choice goes on.
    f.eye_under_water = place.underwater && (place.underwater->value == Submersion::Water ||
                                             place.underwater->value == Submersion::Ocean);
    if (place.weather) f.weather_kit = place.weather->kit;
    f.inside_wmo_group = place.area_interior && place.area_interior->keys.has_value();
    return f;
}

void zone_audio(engine::ResMut<ZoneAudio> audio, engine::Option<engine::NonSendMut<SoundOutput>> output,
                engine::Option<engine::ResMut<kit::SoundKits>> kits, engine::Option<engine::Res<AreaSounds>> areas,
                engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                engine::Option<engine::ResMut<engine::TaskPools>> pools, engine::Res<SoundConfig> config,
                engine::Option<engine::Res<engine::VirtualTime>> virtual_time,
                engine::Option<engine::Res<engine::RealTime>> real_time,
                engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area,
                engine::Option<engine::Res<interior::CurrentInterior>> interior,
                engine::Option<engine::Res<quarnel_world::lighting::GameClock>> clock,
                engine::Option<engine::Res<quarnel_world::liquid::Underwater>> underwater,
                engine::Option<engine::Res<weather::WeatherAmbience>> weather,
                engine::Option<engine::Res<quarnel_world::wmo_portal::interior::CurrentAreaInterior>> area_interior,
                SelfPlayerStore self_player) {
    // These five are needed to play anything. The world queries passed further on are optional and
    // become null pointers.
    if (!output || !kits || !areas || !assets || !pools) return;
    // Unwraps twice, first the option and then the resource wrapper inside it, to get a plain
    // pointer or null.
    const auto ptr = [](auto& opt) { return opt ? &**opt : nullptr; };
    std::optional<bool> ghost;
    if (const auto one = self_player.single()) ghost = std::get<0>(*one).fields.player_is_ghost();
    // Schedules and fades run on virtual time, while the stream watches get real time.
    const ZoneFrame frame = zone_frame(virtual_time ? (*virtual_time)->elapsed_secs_f64() : 0.0,
                                       real_time ? (*real_time)->delta_secs_f64() : 0.0,
                                       {ptr(area), ptr(interior), ptr(clock), ptr(underwater), ptr(weather), ptr(area_interior)},
                                       ghost);
    // The output and pools are borrowed without being marked as changed, since this system runs
    // whether or not anything about them differs.
    ZoneServices services{(*areas)->catalog,
                          (*kits).edit(),
                          **assets,
                          (*output).bypass_change_detection(),
                          *config,
                          (*pools).bypass_change_detection().io};
    drive_zone_audio(audio.edit(), services, frame);
}

void server_sounds(engine::MessageReader<quarnel_app::net::ServerSoundMessage> messages, engine::ResMut<ZoneAudio> audio,
                   engine::Option<engine::NonSendMut<SoundOutput>> output,
                   engine::Option<engine::ResMut<kit::SoundKits>> kits,
                   engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets, engine::Res<SoundConfig> config,
                   engine::Option<engine::Res<AudioListener>> listener, SoundSources sources) {
    if (messages.is_empty()) return;
    // Requests that arrive under the loading cover are discarded; left unread, they would sound
    // late once it lifts.
    if (config->world_hold) {
        messages.mark_all_read();
        return;
    }
    if (!kits || !assets || !output) return;
    SoundOutput& out = (*output).bypass_change_detection();
    kit::SoundKits& catalogue = (*kits).edit();
    const glm::vec3 at_listener = listener ? (*listener)->position : glm::vec3(0.0f);
    for (const quarnel_app::net::ServerSoundMessage* m : messages.read()) {
        using Kind = quarnel_app::net::ServerSoundKind;
        if (m->kind == Kind::PlayMusic) {
            ZoneAudio& zone = audio.edit();
            // A repeated request for the kit already playing lets the track run on. Once that
            // track has stopped, the same kit starts anew.
            if (zone.music && !zone_stream_stopped(*zone.music) && zone.music_sound == m->sound) continue;
            (void)start_music_stream(zone, out, catalogue, **assets, *config, m->sound);
            continue;
        }
        // The position stays empty when no entity is named, when it has no transform, or when it
        // carries a camera.
        std::optional<glm::vec3> at;
        if (m->entity)
            if (const auto found = sources.get(*m->entity); found && !std::get<1>(*found))
                at = std::get<0>(*found).translation;
        kit::KitPlayOptions options;
        // An object sound remembers its entity and gets its own voice kind; other kinds keep the
        // default options.
        if (m->kind == Kind::PlayObjectSound && m->entity) {
            options.source = m->entity;
            options.voice_kind = kit::VoiceKind::ObjectSound;
        }
        const auto played = kit::play_kit_ext(catalogue, **assets, out, *config, at_listener, kit::KitRef::id(m->sound), at,
                                              kit::SoundCategory::Sfx, options);
        // A kit that fails is logged and the loop goes on with the remaining messages.
        if (!played) engine::log::warn(kZoneAudioLog, "server sound {}: {}", m->sound, played.error().to_string());
    }
}

void report_stream_voices(engine::Res<ZoneAudio> audio, engine::Option<engine::NonSendMut<SoundOutput>> output) {
    if (!output) return;
    const std::uint64_t n = stream_voices(*audio);
    // Compared through get() first, so the output is opened for editing only when the count
    // differs.
    if ((*output).get().zone_stream_voices != n) (*output).edit().zone_stream_voices = n;
}

void leave_world(engine::ResMut<ZoneAudio> audio) { leave_world_audio(audio.edit()); }

}  // namespace quarnel_app::sound::zone
