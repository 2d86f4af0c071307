#include "quarnel_app/game/sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/time.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/sound/anim_events.hpp"
#include "quarnel_app/game/sound/cinematic.hpp"
#include "quarnel_app/game/sound/combat.hpp"
#include "quarnel_app/game/sound/creature.hpp"
#include "quarnel_app/game/sound/death_thud.hpp"
#include "quarnel_app/game/sound/emitter_pool.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/game/sound/footsteps.hpp"
#include "quarnel_app/game/sound/gameobject.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/game/sound/greeting.hpp"
#include "quarnel_app/game/sound/mount.hpp"
#include "quarnel_app/game/sound/sheathe.hpp"
#include "quarnel_app/game/sound/interior.hpp"
#include "quarnel_app/game/sound/liquid_loop.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/game/sound/missile.hpp"
#include "quarnel_app/game/sound/money.hpp"
#include "quarnel_app/game/sound/net.hpp"
#include "quarnel_app/game/sound/probe.hpp"
#include "quarnel_app/game/sound/reverb.hpp"
#include "quarnel_app/game/sound/spell.hpp"
#include "quarnel_app/game/sound/ui.hpp"
#include "quarnel_app/game/sound/vocal.hpp"
#include "quarnel_app/game/sound/water.hpp"
#include "quarnel_app/game/sound/weather.hpp"
#include "quarnel_app/game/sound/zone/plugin.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::sound {

namespace {

// Spelled in full: inside this namespace `cinematic` is the narration module.
using quarnel_app::cinematic::Cinematic;
using loading_screen::LoadingScreen;
using player::Player;

// A mirrored cvar: its lower-cased name and the field it writes.
struct MirroredCvar {
    std::string_view key;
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
constexpr float kListenerHeightWithoutPivot = 1.8f;

bool cinematic_playing(const engine::Option<engine::Res<Cinematic>>& cinematic) {
    return cinematic && (*cinematic)->is_playing();
}

engine::Result<mixer::Mixer> open_default_mixer(const std::optional<std::filesystem::path>& probe_folder) {
    return mixer::Mixer::open(output::device::sdl_host(), probe_folder);
}

// The game-sound modules whose `plugin` operation the build step calls, each list in its fixed
// order.
using ModulePlugin = void (*)(engine::App&);
struct SoundModule {
    std::string_view name;
    ModulePlugin plugin;
};
const std::array<SoundModule, 6> kFirstModules{{
    {"kit", &kit::plugin},
    {"liquid_loop", &liquid_loop::plugin},
    {"zone", &zone::plugin},
    {"cinematic", &cinematic::plugin},
    {"gameobject", &gameobject::plugin},
    {"anim_events", &anim_events::plugin},
}};
const std::array<SoundModule, 11> kBodyModules{{
    {"spell", &spell::plugin},
    {"missile", &missile::plugin},
    {"creature", &creature::plugin},
    {"combat", &combat::plugin},
    {"footsteps", &footsteps::plugin},
    {"death_thud", &death_thud::plugin},
    {"mount", &mount::plugin},
    {"water", &water::plugin},
    {"weather", &weather::plugin},
    {"emote", &emote::plugin},
    {"greeting", &greeting::plugin},
}};
const std::array<SoundModule, 1> kVocalModules{{{"vocal", &vocal::plugin}}};
const std::array<SoundModule, 3> kLastModules{{
    {"reverb", &reverb::plugin},
    {"interior", &interior::plugin},
    {"sheathe", &sheathe::plugin},
}};

template <std::size_t N>
void add_modules(engine::App& app, const std::array<SoundModule, N>& modules) {
    for (const auto& m : modules)
        if (m.plugin) m.plugin(app);
}

}  // namespace

float cvar_number(std::string_view value) { return cvars::parse_number(value).value_or(0.0f); }

bool apply_cvar(SoundConfig& config, std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    const std::string key = cvars::ascii_lower(name);
    const float number = cvar_number(value);
    for (const auto& m : kMirrored) {
        if (m.key != key) continue;
        if (m.volume) config.*m.volume = std::clamp(number, 0.0f, 1.0f);
        else config.*m.flag = number != 0.0f;
        return true;
    }
    return false;
}

std::optional<std::string_view> sound_disabled_by() {
    if (quarnel_app::switches::nosound.present()) return quarnel_app::switches::nosound.name();
    if (quarnel_assets::switches::capture.present()) return quarnel_assets::switches::capture.name();
    return std::nullopt;
}

engine::Condition world_audio_live() {
    return engine::Condition::named(
        "world_audio_live",
        [](engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
           engine::Option<engine::Res<Player>> player) {
            return state && (*state)->current == char_select::ClientState::InWorld && player && !(*player)->inactive;
        });
}

std::optional<AudioListener> listener_pose(const ListenerInputs& in) {
    const bool character = in.listener_at_character && in.control_active && !in.cinematic_playing && !in.free_fly &&
                           in.embodied_scale.has_value();
    if (character) {
        const float height = in.pivot_height
                                 ? std::clamp(*in.pivot_height * *in.embodied_scale, kMinListenerHeight, kMaxListenerHeight)
                                 : kListenerHeightWithoutPivot;
        const float half = in.facing / 2.0f;
        return AudioListener{glm::quat(std::cos(half), 0.0f, std::sin(half), 0.0f),
                             in.player_position + glm::vec3(0.0f, height, 0.0f)};
    }
    if (!in.camera_position) return std::nullopt;
    return AudioListener{in.camera_rotation, *in.camera_position};
}

MasterState master_state(const SoundConfig& config) {
    return {config.master_sound_effects && !config.muted, config.master_volume, config.output_limiter};
}

bool focus_gate_open(const SoundConfig& config, std::size_t primary_windows, bool focused) {
    if (config.sound_in_background) return true;
    return primary_windows == 1 ? focused : true;
}

std::vector<HealthLine> health_report(const HealthInputs& in) {
    using engine::log::Level;
    std::vector<HealthLine> lines;
    const auto& c = in.cycles;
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
        const std::string span =
            in.sample_rate && *in.sample_rate > 0
                ? fmt::format("for ~{:.0f} ms", static_cast<double>(in.meter.over) / 2.0 / *in.sample_rate * 1000.0)
                : fmt::format("across {} samples", in.meter.over);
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
    if (auto name = sound_disabled_by()) {
        engine::log::info("{} set — audio disabled", *name);
        return std::nullopt;
    }
    auto made = (open ? open : &open_default_mixer)(probe_folder);
    if (!made) {
        engine::log::warn("no audio device — running silent: {}", made.error().to_string());
        return std::nullopt;
    }
    return std::move(*made);
}

void load_materials(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::material::load_material_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("sound: materials failed to load: {}", catalog.error().to_string());
        return;
    }
    engine::log::info("sound: {} material rows", catalog->row_count());
    commands.insert_resource(Materials{std::move(*catalog)});
}

void feed_world_hold(engine::ResMut<SoundConfig> config, engine::Option<engine::Res<LoadingScreen>> screen) {
    const bool up = screen && (*screen)->up;
    if (config.get().world_hold != up) config->world_hold = up;
}

void feed_music_suppression(engine::ResMut<SoundConfig> config, engine::Option<engine::Res<Cinematic>> cinematic) {
    const bool playing = cinematic_playing(cinematic);
    if (config.get().music_suppressed != playing) config->music_suppressed = playing;
}

void update_audio_listener(
    engine::ResMut<AudioListener> listener, engine::Option<engine::NonSendMut<SoundOutput>> output,
    engine::Res<SoundConfig> config, engine::Option<engine::Res<Player>> player,
    engine::Option<engine::Res<Cinematic>> cinematic,
    engine::Query<const engine::Transform&, engine::Opt<const player::camera::CameraPivot>, engine::With<quarnel_app::net::Embodied>> embodied,
    engine::Query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>, engine::Without<quarnel_app::net::Embodied>>
        cameras) {
    ListenerInputs in;
    in.listener_at_character = config->listener_at_character;
    in.cinematic_playing = cinematic_playing(cinematic);
    if (player) {
        in.control_active = !(*player)->inactive;
        in.free_fly = (*player)->free_fly;
        in.player_position = (*player)->position;
        in.facing = (*player)->facing;
    }
    if (const auto one = embodied.single()) {
        const auto& [transform, pivot] = *one;
        in.embodied_scale = transform.scale.x;
        if (pivot) in.pivot_height = pivot->height;
    }
    if (const auto one = cameras.single()) {
        const auto& [transform] = *one;
        in.camera_position = transform.translation;
        in.camera_rotation = transform.rotation;
    }
    auto pose = listener_pose(in);
    if (!pose) return;
    *listener = *pose;
    if (output && (*output)->mixer) (*output)->mixer->set_listener(pose->position, pose->rotation);
}

// No key toggles the mute in this design; the system keeps its place for one that may.
void toggle_mute(engine::Option<engine::Res<engine::platform::InputState>>, engine::ResMut<SoundConfig>) {}

void apply_master_volume(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                         engine::Local<std::optional<MasterState>> last) {
    const MasterState now = master_state(*config);
    if (*last == now) return;
    *last = now;
    if (!output || !(*output)->mixer) return;
    auto& mixer = *(*output)->mixer;
    mixer.set_master(now.enabled ? now.gain : 0.0f);
    mixer.set_limiter(now.limiter);
}

void apply_focus_gate(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                      engine::Query<engine::Entity, engine::With<engine::platform::PrimaryWindow>> windows,
                      engine::Option<engine::Res<engine::platform::InputState>> input,
                      engine::Local<std::optional<bool>> last) {
    const bool focused = !input || (*input)->focused;
    const bool open = focus_gate_open(*config, windows.count(), focused);
    if (*last == open) return;
    *last = open;
    if (output && (*output)->mixer) (*output)->mixer->set_output_gate(open);
}

// What the mix health report keeps between frames.
struct HealthMemory {
    double elapsed = 0;
    std::uint64_t refused_seen = 0;
    std::size_t peak_channels = 0;
};

void poll_mix_health(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::MessageReader<engine::AppExit> exits, engine::Local<HealthMemory> memory) {
    if (!output) return;
    SoundOutput& out = (*output).bypass_change_detection();
    // The probe reports instead.
    if (out.probe) return;
    memory->peak_channels = std::max(memory->peak_channels, out.channels.size());
    if (!out.mixer) return;
    auto& mixer = *out.mixer;
    const mixer::HealthSummary summary = mixer.poll_health();
    if (time) memory->elapsed += (*time)->delta_secs_f64();
    const bool exiting = !exits.is_empty();
    exits.mark_all_read();
    if (!exiting && memory->elapsed < HEALTH_REPORT_SECONDS) return;
    memory->elapsed = 0;
    HealthInputs in;
    in.load_peak = mixer.take_load_peak();
    in.meter = mixer.stats().drain();
    in.cycles = mixer.take_cycle_stats();
    in.peak_channels = std::exchange(memory->peak_channels, 0);
    in.refused_3d = summary.spatial_refused - memory->refused_seen;
    memory->refused_seen = summary.spatial_refused;
    in.sample_rate = mixer.device_rate();
    for (const auto& line : health_report(in)) engine::log::write(line.level, {}, line.text);
}

void on_cvar(engine::Trigger<cvars::CvarChanged> event, engine::ResMut<SoundConfig> config) {
    const auto& change = event.event();
    SoundConfig next = config.get();
    if (apply_cvar(next, change.name, change.value)) *config = next;
}

void SoundPlugin::build(engine::App& app) {
    // The server's PlaySound, PlayMusic and PlayObjectSound events become the zone audio's messages.
    net::register_handlers(app);
    app.add_observer("sound::on_cvar", &on_cvar);
    SoundOutput output;
    // The probe's folder is asked for only when there is sound to record.
    const std::optional<std::filesystem::path> probe_folder = sound_disabled_by() ? std::nullopt : probe::output_dir();
    output.mixer = create_mixer(open_mixer, probe_folder);
    if (output.mixer && probe_folder) {
        if (const auto rate = output.mixer->device_rate())
            output.probe = std::make_shared<probe::Probe>(probe::Probe::start(*probe_folder, *rate, output.mixer->pre_tap_frames()));
        else
            engine::log::warn("sound probe: device sample rate unknown — not recording");
    }
    app.world().insert_non_send_resource(std::move(output));
    app.world().init_resource<SoundConfig>();
    app.world().init_resource<AudioListener>();
    namespace ws = quarnel_world::schedule::WorldStage;
    app.add_systems(engine::Startup,
                    engine::system<&load_materials>("sound::load_materials").after(quarnel_assets::AssetSet));
    app.add_systems(engine::PreUpdate, engine::system<&feed_world_hold>("sound::feed_world_hold"));
    app.add_systems(engine::Update,
                    engine::system<&feed_music_suppression>("sound::feed_music_suppression").in_set(ws::Stream));
    app.add_systems(engine::Update,
                    engine::system<&update_audio_listener>("sound::update_audio_listener").in_set(ws::Stream));
    app.add_systems(engine::Update, engine::system<&toggle_mute>("sound::toggle_mute"));
    app.add_systems(engine::Update,
                    engine::system<&apply_master_volume>("sound::apply_master_volume").after<&toggle_mute>());
    app.add_systems(engine::Update, engine::system<&apply_focus_gate>("sound::apply_focus_gate"));
    app.add_systems(engine::Update, engine::system<&poll_mix_health>("sound::poll_mix_health"));
    probe::plugin(app);
    add_modules(app, kFirstModules);
    emitter_pool::add_pool(app);
    add_modules(app, kBodyModules);
    // The item and loot sounds' messages, the item sound table and the interface sounds.
    ui::plugin(app);
    add_modules(app, kVocalModules);
    app.world().init_resource<message::MessageSounds>();
    app.add_systems(engine::Update, engine::system<&message::play_message_sounds>("sound::message::play_message_sounds")
                                        .after(quarnel_app::UiInput));
    // The pre-game screens' theme and sounds.
    glue::plugin(app);
    money::plugin(app);
    add_modules(app, kLastModules);
}

}  // namespace quarnel_app::sound
