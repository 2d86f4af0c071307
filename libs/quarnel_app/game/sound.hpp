// The sound feature of the game plug-in group: whether the program has sound at all, the one mixer,
// the shared sound resources, the settings mirrored from the sound cvars, the listener, and the
// assembly of every game-sound module in its fixed order.
//
// Files in sound/:
//   plugin                 the plug-in's build: the output it opens, its systems, the modules in order
//   output, output/device  the output backend over the platform device and the render thread
//   mixer                  the engine instance with its fixed routing
//   limiter, meter, math   the main track's limiter and meter, decibels and distance gain
//   stream                 streamed sounds and the watch over a playing stream
//   kit, channel           the sound-kit player and the channels it keeps playing
//   cinematic              the narration of the in-engine cinematics
//   zone (with script_music), interior, reverb, weather   the world soundscape
//   emitter_pool, anim_events, gameobject   model and game-object event sounds and the held loops
//   creature, greeting, vocal, emote       voices: barks, NPC lines, error speech, emote voices
//   combat, footsteps, death_thud, sheathe, mount   swings and impacts, steps, falls, weapons
//   spell, missile, liquid_loop, water     spell kits, missiles, water loops and splashes
//   ui, message, money, glue               interface, item, message and coin sounds, the pre-game theme
//   emote_sounds (session floor)  the emote catalog, read by the session's display facing too
// Systems: Startup load_materials (after AssetSet); PreUpdate feed_world_hold; Update, world stage
// Stream: feed_music_suppression, update_audio_listener; Update: toggle_mute, apply_master_volume
// (after toggle_mute), apply_focus_gate, poll_mix_health; observer on_cvar.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/sound/channel.hpp"
#include "quarnel_app/game/sound/mixer.hpp"
#include "quarnel_formats/material.hpp"

namespace quarnel_app::sound {

namespace probe {
class Probe;
}

// Main-thread-only (a non-send resource). Without a mixer every sound system runs and plays nothing.
struct SoundOutput {
    std::optional<mixer::Mixer> mixer;
    // Shared so that the probe's owner may complete the type where it builds it.
    std::shared_ptr<probe::Probe> probe;
    std::vector<kit::ActiveChannel> channels;
    std::uint64_t zone_stream_voices = 0;
    std::uint64_t glue_stream_voices = 0;
    std::uint64_t narration_stream_voices = 0;
    std::uint64_t voices_stolen = 0;
    std::uint64_t voices_denied = 0;
    std::uint64_t copies_dropped = 0;
};

// The sound settings, mirrored from the sound cvars, with the loading hold and the cinematic hold.
struct SoundConfig {
    float master_volume = 1.0f;
    float sound_volume = 1.0f;
    float music_volume = 0.4f;
    float ambience_volume = 0.6f;
    bool master_sound_effects = true;
    bool muted = false;
    bool enable_music = true;
    bool enable_ambience = true;
    bool enable_error_speech = true;
    bool sound_in_background = false;
    bool reverb = false;
    // The loading screen covers the world: new sounds are held back.
    bool world_hold = false;
    // An in-engine cinematic plays: zone and script music are held back.
    bool music_suppressed = false;
    bool output_limiter = true;
    bool listener_at_character = true;
    bool emote_sounds = true;
    bool zone_music_no_delay = false;
    bool operator==(const SoundConfig&) const = default;
};

// The listener pose computed last, engine coordinates in yards.
struct AudioListener {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
};

// The item materials' foley kits and flags, for footstep and impact sounds; absent when the table
// cannot be read.
struct Materials {
    quarnel_formats::material::MaterialCatalog catalog;
};

// A sound cvar value read as a number: trimmed, parsed as a 32-bit float, 0 when it is not one.
[[nodiscard]] float cvar_number(std::string_view value);
// Writes a change of one of the mirrored sound cvars (any letter case) into the settings; any other
// name leaves them untouched. Returns whether the name was one of them.
bool apply_cvar(SoundConfig& config, std::string_view name, std::string_view value);

// The first of QUARNEL_NOSOUND and QUARNEL_CAPTURE that is set (to any value, also an empty one).
[[nodiscard]] std::optional<std::string_view> sound_disabled_by();

// The run condition of the world soundscape: in the world, with the player's control active.
[[nodiscard]] engine::Condition world_audio_live();

// The pose the listener takes this frame, or none to keep the last one.
struct ListenerInputs {
    bool listener_at_character = true;
    bool control_active = false;
    bool cinematic_playing = false;
    bool free_fly = false;
    // The one controlled entity (Embodied with a transform): its scale, its pivot height if any.
    std::optional<float> embodied_scale;
    std::optional<float> pivot_height;
    glm::vec3 player_position{0.0f};
    float facing = 0;
    // The one world camera that is not the controlled entity.
    std::optional<glm::vec3> camera_position;
    glm::quat camera_rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
[[nodiscard]] std::optional<AudioListener> listener_pose(const ListenerInputs& in);

// The state `apply_master_volume` sends to the mixer, remembered so an unchanged frame sends nothing.
struct MasterState {
    bool enabled = true;
    float gain = 1.0f;
    bool limiter = true;
    bool operator==(const MasterState&) const = default;
};
[[nodiscard]] MasterState master_state(const SoundConfig& config);
// Whether the output gate is open: always with sound in the background; otherwise the one primary
// window's focus, or open with none or several.
[[nodiscard]] bool focus_gate_open(const SoundConfig& config, std::size_t primary_windows, bool focused);

// What one mix health report covers: the output figures, the meter, the refusals and the voices.
struct HealthInputs {
    mixer::CycleStats cycles;
    float load_peak = 0;
    meter::MixStatsSnapshot meter;
    std::uint64_t refused_3d = 0;
    std::size_t peak_channels = 0;
    std::optional<std::uint32_t> sample_rate;
};
inline constexpr double HEALTH_REPORT_SECONDS = 5.0;
struct HealthLine {
    engine::log::Level level;
    std::string text;
};
// The lines of one report, in the order they are logged.
[[nodiscard]] std::vector<HealthLine> health_report(const HealthInputs& in);

// The mixer for the program: none when the environment switches sound off or no device opens.
// `open` makes the mixer (the default device in the program, a fake in tests), with the probe
// folder when the probe records.
using MixerOpener = engine::Result<mixer::Mixer> (*)(const std::optional<std::filesystem::path>& probe_folder);
std::optional<mixer::Mixer> create_mixer(MixerOpener open, const std::optional<std::filesystem::path>& probe_folder = std::nullopt);

struct SoundPlugin final : engine::Plugin {
    // The program opens the default output device; tests hand an offline output.
    MixerOpener open_mixer = nullptr;
    SoundPlugin() = default;
    explicit SoundPlugin(MixerOpener open) : open_mixer(open) {}
    std::string name() const override { return "quarnel_app::sound::SoundPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::sound
