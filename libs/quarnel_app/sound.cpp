/*
 * Keeps the sound settings in one SoundConfig and carries them, with the listener's pose and the
 * window's focus, to the one mixer. Cvar changes reach the config through an observer; systems
 * then read it each frame and push the master volume, the limiter, the output gate and the pose.
 * The decisions sit in plain functions over plain values, while the systems gather the inputs and
 * remember what was sent last. The mixer is opened while the plugin is built and may be absent, so
 * the systems that use it test for it first.
 */
#include "quarnel_app/sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/switches.hpp"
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
#include "quarnel_app/cinematic/cinematic.hpp"
#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/loading_screen.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/player/camera.hpp"
#include "quarnel_app/player/player.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::sound {

namespace {

using cinematic::Cinematic;
using loading_screen::LoadingScreen;
using player::Player;

// A mirrored cvar: its lower-cased name and the field it writes.
struct MirroredCvar {
    // The incoming name is lowered and then compared exactly, so a key with a capital letter would
    // never match.
    std::string_view key;
    // Each row sets exactly one of the two member pointers; with neither set, apply_cvar would
    // write through a null flag pointer.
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
// Used as it stands, without the body's scale, when the embodied entity has no camera pivot.
constexpr float kListenerHeightWithoutPivot = 1.8f;

// A missing Cinematic resource counts as nothing playing.
bool cinematic_playing(const engine::Option<engine::Res<Cinematic>>& cinematic) {
    return cinematic && (*cinematic)->is_playing();
}

// The opener create_mixer falls back to when it is given none.
engine::Result<mixer::Mixer> open_default_mixer() { return mixer::Mixer::open(); }

// The game-sound modules whose `plugin` operation the build step calls, each list in its fixed
// order. A module not built yet has no operation; it slots into its row when it lands.
using ModulePlugin = void (*)(engine::App&);
struct SoundModule {
    std::string_view name;
    ModulePlugin plugin;
};
const std::array<SoundModule, 6> kFirstModules{{
    {"kit", nullptr},
    {"liquid_loop", nullptr},
    {"zone", nullptr},
    {"cinematic", nullptr},
    {"gameobject", nullptr},
    {"anim_events", nullptr},
}};
const std::array<SoundModule, 11> kBodyModules{{
    {"spell", nullptr},
    {"missile", nullptr},
    {"creature", nullptr},
    {"combat", nullptr},
    {"footsteps", nullptr},
    {"death_thud", nullptr},
    {"mount", nullptr},
    {"water", nullptr},
    {"weather", nullptr},
    {"emote", nullptr},
    {"greeting", nullptr},
}};
const std::array<SoundModule, 1> kVocalModules{{{"vocal", nullptr}}};
const std::array<SoundModule, 3> kLastModules{{
    {"reverb", nullptr},
    {"interior", nullptr},
    {"sheathe", nullptr},
}};

template <std::size_t N>
void add_modules(engine::App& app, const std::array<SoundModule, N>& modules) {
    // A null operation is passed over, so such a row only holds its place in the order.
    for (const auto& m : modules)
        if (m.plugin) m.plugin(app);
}

}  // namespace

// Text that does not parse counts as 0, which silences a volume and switches a flag off.
float cvar_number(std::string_view value) { return cvars::parse_number(value).value_or(0.0f); }

// Returns whether the name is a mirrored cvar, not whether the value changed. Names outside the
// table leave the config untouched.
bool apply_cvar(SoundConfig& config, std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    const std::string key = cvars::ascii_lower(name);
    const float number = cvar_number(value);
    for (const auto& m : kMirrored) {
        if (m.key != key) continue;
        // Volumes are held to 0..1, so "1.5" is stored as 1; a flag is on for any number but 0, so
        // "-1" switches it on.
        if (m.volume) config.*m.volume = std::clamp(number, 0.0f, 1.0f);
        else config.*m.flag = number != 0.0f;
        return true;
    }
    return false;
}

// The switches are tested in order, so with both present the log names nosound. The result is the
// switch's name, or none when audio may open.
std::optional<std::string_view> sound_disabled_by() {
    if (engine::switches::nosound.present()) return engine::switches::nosound.name();
    if (engine::switches::capture.present()) return engine::switches::capture.name();
    return std::nullopt;
}

// True only in the InWorld state with a player that is not inactive. A missing state or player
// resource gives false instead of failing, so systems under this condition may be scheduled before
// either exists.
engine::Condition world_audio_live() {
    return engine::Condition::named(
        "world_audio_live",
        [](engine::Option<engine::Res<engine::State<game_plugins::ClientState>>> state,
           engine::Option<engine::Res<Player>> player) {
            return state && (*state)->current == game_plugins::ClientState::InWorld && player && !(*player)->inactive;
        });
}

// The character is the listener only if the setting asks for it, the player has control, no
// cinematic runs, the camera does not fly free and an embodied entity was found. If one of these
// fails, the camera's pose is used, and without a camera there is no pose at all.
std::optional<AudioListener> listener_pose(const ListenerInputs& in) {
    const bool character = in.listener_at_character && in.control_active && !in.cinematic_playing && !in.free_fly &&
                           in.embodied_scale.has_value();
    if (character) {
        // The pivot height grows with the body's scale and is then clamped: a pivot of 2 at scale
        // 0.25 gives 0.5, which is raised to 0.8333333, while 2 at scale 10 gives 20, which is cut
        // to 15.
        const float height = in.pivot_height
                                 ? std::clamp(*in.pivot_height * *in.embodied_scale, kMinListenerHeight, kMaxListenerHeight)
                                 : kListenerHeightWithoutPivot;
        // A turn by the facing about the vertical y axis; a quaternion holds the cosine and sine
        // of half the angle, and glm takes w first. A facing of 0 gives the identity (1, 0, 0, 0).
        const float half = in.facing / 2.0f;
        return AudioListener{glm::quat(std::cos(half), 0.0f, std::sin(half), 0.0f),
                             in.player_position + glm::vec3(0.0f, height, 0.0f)};
    }
    if (!in.camera_position) return std::nullopt;
    return AudioListener{in.camera_rotation, *in.camera_position};
}

MasterState master_state(const SoundConfig& config) {
    // Muting clears only the enabled flag; the volume is kept beside it, so unmuting brings the
    // old level back.
    return {config.master_sound_effects && !config.muted, config.master_volume, config.output_limiter};
}

// Focus matters only with exactly one primary window; with none or several the gate stays open.
bool focus_gate_open(const SoundConfig& config, std::size_t primary_windows, bool focused) {
    if (config.sound_in_background) return true;
    return primary_windows == 1 ? focused : true;
}

std::optional<mixer::Mixer> create_mixer(MixerOpener open) {
    // Asked before the device is opened, so a run with either switch never touches the audio
    // hardware.
    if (auto name = sound_disabled_by()) {
        engine::log::info("{} set — audio disabled", *name);
        return std::nullopt;
    }
    auto made = (open ? open : &open_default_mixer)();
    // A failed open is no fatal error: the caller gets no mixer and the game runs on in silence.
    if (!made) {
        engine::log::warn("no audio device — running silent: {}", made.error().to_string());
        return std::nullopt;
    }
    return std::move(*made);
}

void load_materials(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Without an archive chain there is nothing to read, so no Materials resource appears; a
    // failed load leaves it out too, but with a warning.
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
    // No loading screen resource means no hold.
    const bool up = screen && (*screen)->up;
    // Written only on a difference, so the config is not assigned anew every frame.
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
    engine::Query<const engine::Transform&, engine::Opt<const player::camera::CameraPivot>, engine::With<net::Embodied>> embodied,
    engine::Query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>, engine::Without<net::Embodied>>
        cameras) {
    // The inputs keep their defaults where a resource or entity is missing; listener_pose then
    // decides what can be made of the rest.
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
        // The x scale stands for the whole body, so the pivot height is right only under a uniform
        // scale.
        in.embodied_scale = transform.scale.x;
        if (pivot) in.pivot_height = pivot->height;
    }
    if (const auto one = cameras.single()) {
        const auto& [transform] = *one;
        in.camera_position = transform.translation;
        in.camera_rotation = transform.rotation;
    }
    auto pose = listener_pose(in);
    // With no pose this frame, both the resource and the mixer keep the last one.
    if (!pose) return;
    *listener = *pose;
    // The AudioListener resource is already set by now, so its readers get the pose even when
    // there is no mixer.
    if (output && (*output)->mixer) (*output)->mixer->set_listener(pose->position, pose->rotation);
}

// No key toggles the mute in this design; the system keeps its place for one that may.
void toggle_mute(engine::Option<engine::Res<engine::platform::InputState>>, engine::ResMut<SoundConfig>) {}

// Sends the state only when it differs from the last one; the first run always differs, because
// the remembered value starts empty.
void apply_master_volume(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                         engine::Local<std::optional<MasterState>> last) {
    const MasterState now = master_state(*config);
    if (*last == now) return;
    *last = now;
    if (!output || !(*output)->mixer) return;
    auto& mixer = *(*output)->mixer;
    // Disabled sound is sent as gain 0, apart from the output gate that the focus rule drives.
    mixer.set_master(now.enabled ? now.gain : 0.0f);
    mixer.set_limiter(now.limiter);
}

void apply_focus_gate(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                      engine::Query<engine::Entity, engine::With<engine::platform::PrimaryWindow>> windows,
                      engine::Option<engine::Res<engine::platform::InputState>> input,
                      engine::Local<std::optional<bool>> last) {
    // Without an input resource the window counts as focused, so the gate does not shut for lack
    // of information.
    const bool focused = !input || (*input)->focused;
    const bool open = focus_gate_open(*config, windows.count(), focused);
    if (*last == open) return;
    *last = open;
    if (output && (*output)->mixer) (*output)->mixer->set_output_gate(open);
}

void on_cvar(engine::Trigger<cvars::CvarChanged> event, engine::ResMut<SoundConfig> config) {
    const auto& change = event.event();
    // The change is tried on a copy, so a cvar that is not mirrored never writes to the shared
    // config.
    SoundConfig next = config.get();
    if (apply_cvar(next, change.name, change.value)) *config = next;
}

void SoundPlugin::build(engine::App& app) {
    // 1. The server's PlaySound, PlayMusic and PlayObjectSound events reach `net::on_play` once the
    //    network sounds land.
    app.add_observer("sound::on_cvar", &on_cvar);
    SoundOutput output;
    output.mixer = create_mixer(open_mixer);
    // Inserted even when no mixer could be made, so readers have to test the mixer inside it as
    // well as the resource. It is non-send, hence the NonSendMut parameters of the systems above.
    app.world().insert_non_send_resource(std::move(output));
    app.world().init_resource<SoundConfig>();
    app.world().init_resource<AudioListener>();
    namespace ws = quarnel_world::schedule::WorldStage;
    // Ordered after the asset set, because the materials are read through the world assets' chain.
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
    add_modules(app, kFirstModules);
    add_modules(app, kBodyModules);
    add_modules(app, kVocalModules);
    add_modules(app, kLastModules);
}

}  // namespace quarnel_app::sound
