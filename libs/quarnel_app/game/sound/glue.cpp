/*
 * Runs the music and one-shot sounds of the screens before the world. The theme's life is held in
 * GlueMusic: a start fills in the stream, the watch drives its volume and clears it when it stops,
 * and the hand-off turns it into a fading stream that is no longer driven. Because the watch
 * clears a finished stream, the start system begins the theme again while a pre-game screen is up,
 * unless it has been given up. The plain functions hold the rules, and the systems around them
 * fetch resources and skip idle frames.
 */
#include "quarnel_app/game/sound/glue.hpp"

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/audio/frame.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/zone/zone_audio.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/data_names.hpp"

namespace quarnel_app::sound::glue {

namespace {

const engine::log::Target kGlueLog{"quarnel_app::sound::glue"};

using engine::audio::PlaybackState;
using engine::audio::Tween;
using char_select::ClientState;

// In seconds, as the hand-off's division by 1000.0 shows: each volume change glides over 15 ms
// instead of jumping.
constexpr Tween kThemeGlide{0.015};
constexpr std::uint32_t kHandOffMs = 3000;

// Only the label survives; whatever the watch gathered about the previous stream is dropped.
void reset_theme_watch(GlueMusic& music) { music.watch = stream::StreamWatch(music.watch.label); }

}  // namespace

std::string theme_path() {
    return fmt::format("Sound\\Music\\GlueScreenMusic\\{}_main_theme.mp3", quarnel_formats::data_names::game_tag());
}

// A music gain of 0.5 gives 0.4. The result is a linear amplitude, which callers convert to
// decibels.
float theme_gain(const SoundConfig& config) { return 0.8f * zone::music_gain(config); }

bool start_theme(GlueMusic& music, SoundOutput& output, const quarnel_assets::WorldAssets& assets,
                 const SoundConfig& config) {
    // A stream still fading after a hand-off does not block a start, so coming back to a pre-game
    // screen within the fade brings the theme in anew.
    if (music.given_up || (music.stream && !music.handed_off) || !output.mixer || !assets.chain) return false;
    const std::string path = theme_path();
    auto data = [&]() -> engine::Result<engine::audio::StreamingSoundData> {
        auto bytes = assets.chain->read(path);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        return stream::stream_from_bytes(std::move(*bytes));
    }();
    if (!data) {
        // The archives do not change while the program runs: a theme that cannot be read now never can.
        engine::log::debug(kGlueLog, "glue music: {} — {}", path, data.error().to_string());
        music.given_up = true;
        return false;
    }
    // Set before playback, so the first samples already have the configured volume.
    data->settings.volume_db = engine::audio::amplitude_to_db(theme_gain(config));
    auto played = output.mixer->play_stream(std::move(*data));
    // Unlike a failed read, a refusal by the mixer does not set given_up, so a later call may try
    // again.
    if (!played) {
        engine::log::debug(kGlueLog, "glue music: {}", played.error().to_string());
        return false;
    }
    engine::log::info(kGlueLog, "glue music: {}", path);
    // A stream fading out after a hand-off is let go without a command, so it finishes its fade.
    music.stream = *played;
    // These flags and the watch describe one stream, so they are cleared together with its
    // replacement. A stale handed_off would leave the new theme's volume undriven and let
    // start_theme start another over it.
    music.handed_off = false;
    music.heard = false;
    reset_theme_watch(music);
    return true;
}

void watch_theme(GlueMusic& music, const SoundConfig& config, double dt) {
    if (!music.stream) return;
    // After the hand-off the stream belongs to its fade, and a volume command here would compete
    // with it.
    if (!music.handed_off)
        music.stream->set_volume(engine::audio::amplitude_to_db(theme_gain(config)), kThemeGlide);
    if (music.stream->state() != PlaybackState::Stopped) {
        // Remembered while the stream still runs, because the branch for a stopped stream relies
        // on it to tell a normal end from a failed start.
        if (music.stream->position() > 0.0) music.heard = true;
        music.watch.feed(*music.stream, dt);
        return;
    }
    engine::log::info(kGlueLog, "glue music: stream ended");
    // A stream that was handed off is exempt: its end was asked for, even if it came before any
    // sample was heard.
    if (!music.heard && !music.handed_off) {
        // Started again it would end again at once, with a whole read each frame.
        engine::log::warn(kGlueLog, "glue music: {} ended without a sample heard — not started again", theme_path());
        music.given_up = true;
    }
    // With the stream empty, start_theme's guard passes again; this is how the theme repeats.
    music.stream.reset();
    music.handed_off = false;
    reset_theme_watch(music);
}

bool hand_off_theme(GlueMusic& music, bool hold_before, bool hold_now, ClientState state) {
    // Acts only on the change from held to not held, in the world, and once per stream. With
    // before true and now false it fades; with false and false, an ordinary frame in the world, it
    // does nothing.
    if (!hold_before || hold_now || state != ClientState::InWorld || !music.stream || music.handed_off) return false;
    engine::log::info(kGlueLog, "glue music: the world's load drained — {} ms fade", kHandOffMs);
    // The divisor is a double, so 3000 ms becomes 3.0 s and other values keep their fraction.
    music.stream->stop(Tween{kHandOffMs / 1000.0});
    music.handed_off = true;
    return true;
}

// A fading stream still counts as a voice until it reports Stopped.
std::uint64_t theme_voices(const GlueMusic& music) {
    return music.stream && music.stream->state() != PlaybackState::Stopped ? 1 : 0;
}

void play_glue_sounds(engine::MessageReader<GlueSound> messages, engine::Option<engine::ResMut<kit::SoundKits>> kits,
                      engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                      engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                      engine::Option<engine::Res<AudioListener>> listener) {
    if (messages.is_empty()) return;
    if (!kits || !assets || !output) {
        // Requests made while the sound resources are missing are discarded, so they do not sound
        // late once the resources appear.
        messages.mark_all_read();
        return;
    }
    kit::SoundKits& catalogue = (*kits).edit();
    SoundOutput& out = (*output).bypass_change_detection();
    const glm::vec3 at_listener = listener ? (*listener)->position : glm::vec3(0.0f);
    for (const GlueSound* m : messages.read()) {
        // Kits are looked up by name here, and no position is passed, as a screen has no place in
        // the world.
        const auto played = kit::play_kit_ext(catalogue, **assets, out, *config, at_listener, kit::KitRef::name(m->kit),
                                              std::nullopt, kit::SoundCategory::Sfx, kit::KitPlayOptions{});
        if (!played) engine::log::debug(kGlueLog, "sound(glue): {} — {}", m->kit, played.error().to_string());
    }
}

void start_glue_music(engine::NonSendMut<GlueMusic> music, engine::Option<engine::NonSendMut<SoundOutput>> output,
                      engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets, engine::Res<SoundConfig> config) {
    // Repeats start_theme's guard through a const view, so edit() is not taken on the many frames
    // when the theme already plays.
    const GlueMusic& seen = *music;
    if (seen.given_up || (seen.stream && !seen.handed_off) || !output || !assets) return;
    (void)start_theme(music.edit(), (*output).bypass_change_detection(), **assets, *config);
}

void hand_off_glue_music(engine::NonSendMut<GlueMusic> music, engine::Res<SoundConfig> config,
                         engine::Option<engine::Res<engine::State<ClientState>>> state, engine::Local<bool> hold_before) {
    // The exchange comes before the early return so that the remembered value follows the hold
    // every frame. Otherwise a stream started later could be compared with an outdated hold.
    const bool before = std::exchange(*hold_before, config->world_hold);
    if (!state || !music->stream) return;
    (void)hand_off_theme(music.edit(), before, config->world_hold, (*state)->current);
}

void watch_glue_music(engine::NonSendMut<GlueMusic> music, engine::Res<SoundConfig> config,
                      engine::Option<engine::Res<engine::RealTime>> real_time) {
    if (!music->stream) return;
    // Without a real-time clock the watch is fed a step of zero; volume and end of stream are
    // still handled.
    watch_theme(music.edit(), *config, real_time ? (*real_time)->delta_secs_f64() : 0.0);
}

void report_stream_voices(engine::NonSend<GlueMusic> music, engine::Option<engine::NonSendMut<SoundOutput>> output) {
    if (!output) return;
    const std::uint64_t n = theme_voices(*music);
    // Written only when the number differs, for example 0 to 1 at a start, so an unchanged count
    // does not take edit().
    if ((*output).get().glue_stream_voices != n) (*output).edit().glue_stream_voices = n;
}

void plugin(engine::App& app) {
    app.add_message<GlueSound>();
    // The systems below take GlueMusic without an Option, so it has to exist before they run.
    app.world().insert_non_send_resource(GlueMusic{});
    auto pre_game = engine::or_(engine::in_state(ClientState::Login), engine::in_state(ClientState::CharSelect));
    // Only the start is limited to the pre-game screens. The others must go on in the world, where
    // the hand-off happens and the fading stream is watched to its end. The watch runs after the
    // start and the hand-off, so it sees their flags in the same frame.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&play_glue_sounds>("sound::glue::play_glue_sounds"),
                                  engine::system<&start_glue_music>("sound::glue::start_glue_music").run_if(std::move(pre_game)),
                                  engine::system<&hand_off_glue_music>("sound::glue::hand_off_glue_music"),
                                  engine::system<&watch_glue_music>("sound::glue::watch_glue_music")
                                      .after<&start_glue_music>()
                                      .after<&hand_off_glue_music>(),
                                  engine::system<&report_stream_voices>("sound::glue::report_stream_voices")));
}

}  // namespace quarnel_app::sound::glue
