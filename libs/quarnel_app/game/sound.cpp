/*
 * Turns sound settings and per-frame inputs into small decisions: which setting a cvar change
 * writes, where the listener sits, what the master state is, whether the output stays open and
 * which lines a health report holds. A cvar change enters a `SoundConfig` through `apply_cvar`,
 * and `master_state` and `focus_gate_open` read that same struct. The functions keep nothing
 * between calls, so callers hold the settings and the last pose. `create_mixer` stands apart: it
 * asks `sound_disabled_by` first and opens an output after that, and both of its failure paths end
 * in no mixer, not an error.
 */
#include "quarnel_app/game/sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/switches.hpp"

namespace quarnel_app::sound {

namespace {

using player::Player;

// A mirrored cvar: its lower-cased name and the field it writes.
struct MirroredCvar {
    std::string_view key;
    // Each row sets exactly one of `volume` and `flag`. `apply_cvar` tests `volume` and otherwise
    // writes through `flag` unchecked, so a row with both null would be undefined behaviour.
    float SoundConfig::*volume = nullptr;
    bool SoundConfig::*flag = nullptr;
};

// The fourteen mirrored sound cvars. SoundBufferSize is latched and read only when the mixer opens.
constexpr std::array<MirroredCvar, 14> kMirrored{{
    {"mastervolume", &SoundConfig::master_volume, nullptr},
    {"soundvolume", &SoundConfig::sound_volume, nullptr},
    {"musicvolume", &SoundConfig::music_volume, nullptr},
    {"ambiencevolume", &SoundConfig::ambience_volume, nullptr},
    {"mastersoundeffects", nullptr, &SoundConfig::master_sound_effects},
    {"enablemusic", nullptr, &SoundConfig::enable_music},
    {"enableambience", nullptr, &SoundConfig::enable_ambience},
    {"enableerrorspeech", nullptr, &SoundConfig::enable_error_speech},
    {"sound_enablesoundwhengameisinbg", nullptr, &SoundConfig::sound_in_background},
    {"soundreverb", nullptr, &SoundConfig::reverb},
    {"soundoutputlimiter", nullptr, &SoundConfig::output_limiter},
    {"soundlisteneratcharacter", nullptr, &SoundConfig::listener_at_character},
    {"emotesounds", nullptr, &SoundConfig::emote_sounds},
    {"soundzonemusicnodelay", nullptr, &SoundConfig::zone_music_no_delay},
}};

// The pivot height the listener sits at, in yards, when the character is the listener.
constexpr float kMinListenerHeight = 0.8333333f;
constexpr float kMaxListenerHeight = 15.0f;
// Used as it stands, without the entity's scale or the clamp, when no pivot height is known.
constexpr float kListenerHeightWithoutPivot = 1.8f;

// Stands in for a null `MixerOpener`, so its signature has to stay that of the alias.
engine::Result<mixer::Mixer> open_default_mixer(const std::optional<std::filesystem::path>& probe_folder) {
    return mixer::Mixer::open(output::device::sdl_host(), probe_folder);
}

}  // namespace

// Text that does not parse becomes 0, so through `apply_cvar` it silences a volume or switches a
// flag off; the previous setting is not kept.
float cvar_number(std::string_view value) { return cvars::parse_number(value).value_or(0.0f); }

bool apply_cvar(SoundConfig& config, std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    // The table keys are lower case and compared exactly, so the name is lowered first:
    // "MasterVolume" finds "mastervolume".
    const std::string key = cvars::ascii_lower(name);
    const float number = cvar_number(value);
    for (const auto& m : kMirrored) {
        if (m.key != key) continue;
        // Volumes are held in 0 to 1: "1.7" stores 1 and "-0.2" stores 0. A flag is on for any
        // non-zero number, so "0.5" and "-1" both switch it on.
        if (m.volume) config.*m.volume = std::clamp(number, 0.0f, 1.0f);
        else config.*m.flag = number != 0.0f;
        // True means that the name matched, even when the stored value stays the same.
        return true;
    }
    return false;
}

std::optional<std::string_view> sound_disabled_by() {
    // Tested first, so with both switches present this is the name reported.
    if (quarnel_app::switches::nosound.present()) return quarnel_app::switches::nosound.name();
    if (quarnel_assets::switches::capture.present()) return quarnel_assets::switches::capture.name();
    return std::nullopt;
}

engine::Condition world_audio_live() {
    return engine::Condition::named(
        "world_audio_live",
        [](engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
           engine::Option<engine::Res<Player>> player) {
            // Both parameters are optional and the tests short-circuit: a missing state or player
            // gives false before it is dereferenced.
            return state && (*state)->current == char_select::ClientState::InWorld && player && !(*player)->inactive;
        });
}

std::optional<AudioListener> listener_pose(const ListenerInputs& in) {
    // All five must hold, or the pose comes from the camera. The scale test also guards the
    // dereference of `embodied_scale` below.
    const bool character = in.listener_at_character && in.control_active && !in.cinematic_playing && !in.free_fly &&
                           in.embodied_scale.has_value();
    if (character) {
        // The scaled pivot is clamped: 2.0 at scale 0.25 is 0.5 and rises to 0.8333333, while 9.0
        // at scale 2.0 is 18 and drops to 15.
        const float height = in.pivot_height
                                 ? std::clamp(*in.pivot_height * *in.embodied_scale, kMinListenerHeight, kMaxListenerHeight)
                                 : kListenerHeightWithoutPivot;
        // A turn about the Y axis as a quaternion takes half the angle, w first: a facing of π
        // gives (0, 0, 1, 0).
        const float half = in.facing / 2.0f;
        return AudioListener{glm::quat(std::cos(half), 0.0f, std::sin(half), 0.0f),
                             in.player_position + glm::vec3(0.0f, height, 0.0f)};
    }
    if (!in.camera_position) return std::nullopt;
    return AudioListener{in.camera_rotation, *in.camera_position};
}

MasterState master_state(const SoundConfig& config) {
    // Muting clears `enabled` and leaves the gain alone, so the volume setting survives a mute and
    // unmute.
    return {config.master_sound_effects && !config.muted, config.master_volume, config.output_limiter};
}

bool focus_gate_open(const SoundConfig& config, std::size_t primary_windows, bool focused) {
    if (config.sound_in_background) return true;
    // `focused` counts only with exactly one primary window; with 0 or 2 the gate is open whatever
    // it says.
    return primary_windows == 1 ? focused : true;
}

// The sections are independent and append in a fixed order: output, refused sounds, non-finite
// samples, peak. The last one adds a line in either branch, so the result is never empty.
std::vector<HealthLine> health_report(const HealthInputs& in) {
    using engine::log::Level;
    std::vector<HealthLine> lines;
    const auto& c = in.cycles;
    // Without IO cycles there are no figures to sum up, and the output section adds no line.
    if (c.io_cycles > 0) {
        const std::string lead = c.min_lead_ms ? fmt::format("{:.1f} ms", *c.min_lead_ms) : "n/a";
        const std::string ring = c.min_fill_ms ? fmt::format("{:.0f} ms", *c.min_fill_ms) : "n/a";
        const std::string summary = fmt::format(
            "{} cycles: lead ≥ {}, IO copy ≤ {:.2f} ms, cycle gap ≤ {:.1f} ms (nominal {:.1f}), render ≤ {:.2f} ms per {:.1f} ms "
            "chunk (peak load {:.0f}%), ring ≥ {}",
            c.io_cycles, lead, c.max_io_ms, c.max_gap_ms, c.buffer_ms, c.max_render_ms, c.block_ms,
            static_cast<double>(in.load_peak) * 100.0, ring);
        if (c.underruns > 0)
            lines.push_back({Level::Warn, fmt::format("audio: {} output underrun(s) — ~{:.0f} ms of silence reached the device: the "
                                                      "render thread fell the whole mix-ahead behind. This is what a crackle "
                                                      "sounds like. {}",
                                                      c.underruns, c.underrun_ms, summary)});
        // The limits scale with the nominal cycle: at a `buffer_ms` of 10, a copy above 5 ms, a
        // gap above 15 ms or a negative lead counts as strain. A missing lead does not.
        const bool strain = (c.min_lead_ms && *c.min_lead_ms < 0) || c.max_io_ms > 0.5 * c.buffer_ms ||
                            c.max_gap_ms > 1.5 * c.buffer_ms;
        if (strain) lines.push_back({Level::Warn, "audio: IO cycle strain without an overload — " + summary});
        else lines.push_back({Level::Debug, "audio: output steady — " + summary});
    }
    if (in.refused_3d > 0)
        lines.push_back({Level::Warn, fmt::format("audio: {} 3D sound(s) never played — the spatial-voice arena was full. These are "
                                                  "sounds the player should have heard; the ceiling is ours to raise "
                                                  "(`SPATIAL_VOICE_CAPACITY`), not the game's to work around.",
                                                  in.refused_3d)});
    if (in.meter.nan > 0)
        lines.push_back({Level::Error, fmt::format("audio: {} non-finite (NaN/inf) sample(s) reached the mix. This is a defect "
                                                   "upstream of the output — the limiter cannot catch it, and it is broadband "
                                                   "noise at whatever the hardware makes of the bits.",
                                                   in.meter.nan)});
    const double peak = in.meter.peak;
    if (in.meter.over > 0) {
        // The count is halved, as two samples per frame: 960 samples at 48000 Hz are 10 ms. A
        // missing or zero rate falls back to the bare count, which avoids a division by zero.
        const std::string span =
            in.sample_rate && *in.sample_rate > 0
                ? fmt::format("for ~{:.0f} ms", static_cast<double>(in.meter.over) / 2.0 / *in.sample_rate * 1000.0)
                : fmt::format("across {} samples", in.meter.over);
        // The floor of 0.000001 (-120 dB) keeps zero out of the logarithm. A peak of 2.0 gives
        // about +6.0 dBFS, and a `min_gain` of 0.5 gives about -6.0 dB.
        const double dbfs = 20.0 * std::log10(std::max(peak, 0.000001));
        const double reduction = 20.0 * std::log10(std::max(static_cast<double>(in.meter.min_gain), 0.000001));
        lines.push_back({Level::Warn, fmt::format("audio: the mix asked for {:.2f}x full scale ({:+.1f} dBFS) {} of the last {}s, "
                                                  "with {} voice(s) live at most; the limiter pulled up to {:.1f} dB to hold it "
                                                  "under. Without it that is hard clipping — the \"dirty, like a speaker "
                                                  "breaking\" report.",
                                                  peak, dbfs, span, HEALTH_REPORT_SECONDS, in.peak_channels, reduction)});
    } else {
        lines.push_back({Level::Debug, fmt::format("audio: mix peak {:.2f} of full scale, {} voice(s) at most", peak, in.peak_channels)});
    }
    return lines;
}

std::optional<mixer::Mixer> create_mixer(MixerOpener open, const std::optional<std::filesystem::path>& probe_folder) {
    // Checked before the opener runs, so a switched-off program does not try to open a device.
    if (auto name = sound_disabled_by()) {
        engine::log::info("{} set — audio disabled", *name);
        return std::nullopt;
    }
    auto made = (open ? open : &open_default_mixer)(probe_folder);
    if (!made) {
        // A failed open is logged as a warning and the program goes on without a mixer.
        engine::log::warn("no audio device — running silent: {}", made.error().to_string());
        return std::nullopt;
    }
    return std::move(*made);
}

}  // namespace quarnel_app::sound
