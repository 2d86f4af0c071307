// The sound plug-in's build: the output it opens with the probe, its systems, and every game-sound
// module added in its fixed order. It stands apart from the settings and the listener, which the
// modules read through the sound header, so that the file behind that header includes no module.
#include "quarnel_app/game/sound.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/time.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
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
#include "quarnel_app/game/sound/kit.hpp"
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
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::sound {

namespace {

// Spelled in full: inside this namespace `cinematic` is the narration module.
using quarnel_app::cinematic::Cinematic;
using loading_screen::LoadingScreen;
using player::Player;

// An absent cinematic resource counts as not playing, so the callers need no check of their own.
// The answer feeds both the music suppression and the listener's inputs.
bool cinematic_playing(const engine::Option<engine::Res<Cinematic>>& cinematic) {
    return cinematic && (*cinematic)->is_playing();
}

// The game-sound modules whose `plugin` operation the build step calls, each list in its fixed
// order.
using ModulePlugin = void (*)(engine::App&);
// One table row. add_modules passes over a row whose pointer is null.
struct SoundModule {
    std::string_view name;
    ModulePlugin plugin;
};
// These go in ahead of the emitter pool, whose pump is ordered after a system of anim_events and
// one of gameobject.
const std::array<SoundModule, 6> kFirstModules{{
    {"kit", &kit::plugin},
    {"liquid_loop", &liquid_loop::plugin},
    {"zone", &zone::plugin},
    {"cinematic", &cinematic::plugin},
    {"gameobject", &gameobject::plugin},
    {"anim_events", &anim_events::plugin},
}};
// These follow the pool and precede the interface sounds. The length is part of the array's type,
// so a new row means raising the count as well: too many rows do not compile, while too few leave
// an empty row with a null pointer.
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
// A list of one, kept apart because vocal is added after ui::plugin and the lists above go in
// before it.
const std::array<SoundModule, 1> kVocalModules{{{"vocal", &vocal::plugin}}};
// Added at the very end of the build, after the message, glue and money sounds.
const std::array<SoundModule, 3> kLastModules{{
    {"reverb", &reverb::plugin},
    {"interior", &interior::plugin},
    {"sheathe", &sheathe::plugin},
}};

// The order of the rows is the order in which the modules register with the app. N is deduced from
// the argument, which lets lists of different lengths share this loop.
template <std::size_t N>
void add_modules(engine::App& app, const std::array<SoundModule, N>& modules) {
    for (const auto& m : modules)
        if (m.plugin) m.plugin(app);
}

}  // namespace

// Added to the startup schedule, after the asset set. With no asset resource, a null chain or a
// parse failure it leaves without inserting Materials, so code that reads that resource has to
// allow for its absence. Only the parse failure is logged here.
void load_materials(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::material::load_material_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("sound: materials failed to load: {}", catalog.error().to_string());
        return;
    }
    // The row count has to be read here, since the next statement moves the catalogue away.
    engine::log::info("sound: {} material rows", catalog->row_count());
    commands.insert_resource(Materials{std::move(*catalog)});
}

// Mirrors the loading screen's flag into the sound settings. No screen resource means no hold.
void feed_world_hold(engine::ResMut<SoundConfig> config, engine::Option<engine::Res<LoadingScreen>> screen) {
    const bool up = screen && (*screen)->up;
    // Comparing first means a steady screen state causes no write to the shared settings frame
    // after frame.
    if (config.get().world_hold != up) config->world_hold = up;
}

// Same compare-then-write pattern as feed_world_hold. When the cinematic ends or its resource goes
// away, the next run clears the suppression.
void feed_music_suppression(engine::ResMut<SoundConfig> config, engine::Option<engine::Res<Cinematic>> cinematic) {
    const bool playing = cinematic_playing(cinematic);
    if (config.get().music_suppressed != playing) config->music_suppressed = playing;
}

// Collects what the settings, player, cinematic, embodied entity and world camera say into a plain
// struct and leaves the choice of pose to listener_pose. A source that is absent leaves its fields
// at the struct's defaults. The camera query excludes embodied entities, so an entity carrying
// both marks is read as the character and not as the camera.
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
        // Only the x scale is taken, which treats the character's scale as uniform: a scale of (2,
        // 2, 2) is passed on as 2.
        in.embodied_scale = transform.scale.x;
        if (pivot) in.pivot_height = pivot->height;
    }
    if (const auto one = cameras.single()) {
        const auto& [transform] = *one;
        in.camera_position = transform.translation;
        in.camera_rotation = transform.rotation;
    }
    auto pose = listener_pose(in);
    // Without a pose the function stops before either write, so the resource and the mixer both
    // keep the last pose they were given.
    if (!pose) return;
    *listener = *pose;
    // The resource above is updated even when there is no mixer; when there is one, it gets the
    // same pose.
    if (output && (*output)->mixer) (*output)->mixer->set_listener(pose->position, pose->rotation);
}

// No key toggles the mute in this design; the system keeps its place for one that may.
void toggle_mute(engine::Option<engine::Res<engine::platform::InputState>>, engine::ResMut<SoundConfig>) {}

// Reaches the mixer only when the state derived from the settings changes. The remembered state
// starts empty, which equals no real state, so the first run gets past the comparison.
void apply_master_volume(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                         engine::Local<std::optional<MasterState>> last) {
    const MasterState now = master_state(*config);
    if (*last == now) return;
    *last = now;
    if (!output || !(*output)->mixer) return;
    auto& mixer = *(*output)->mixer;
    // Disabled sound is a master gain of zero rather than a closed mixer. With a gain of 0.8 the
    // mixer gets 0.8 while enabled and 0.0 while disabled.
    mixer.set_master(now.enabled ? now.gain : 0.0f);
    mixer.set_limiter(now.limiter);
}

// Opens or closes the mixer's output gate by window focus. The decision itself is
// focus_gate_open's, from the settings, the number of primary windows and the focus flag.
void apply_focus_gate(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                      engine::Query<engine::Entity, engine::With<engine::platform::PrimaryWindow>> windows,
                      engine::Option<engine::Res<engine::platform::InputState>> input,
                      engine::Local<std::optional<bool>> last) {
    // Without an input state nothing says that focus was lost, so it counts as focused.
    const bool focused = !input || (*input)->focused;
    const bool open = focus_gate_open(*config, windows.count(), focused);
    // On the first run last is empty, which differs from both true and false, so the gate is set
    // once at the start even if it is to be open.
    if (*last == open) return;
    *last = open;
    if (output && (*output)->mixer) (*output)->mixer->set_output_gate(open);
}

// What the mix health report keeps between frames.
struct HealthMemory {
    double elapsed = 0;
    // The refusal total at the last report. The mixer's figure is treated as a running total, so
    // this is what turns it into the number of new refusals.
    std::uint64_t refused_seen = 0;
    // The highest channel count since the last report, sampled once per run.
    std::size_t peak_channels = 0;
};

// Runs in every update but reports only after HEALTH_REPORT_SECONDS or on exit. It yields to an
// open probe because both collect the load peak and the drained meter from the same mixer, and two
// readers would split the figures between them.
void poll_mix_health(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::MessageReader<engine::AppExit> exits, engine::Local<HealthMemory> memory) {
    if (!output) return;
    // Looking at the output on each run must not count as changing it.
    SoundOutput& out = (*output).bypass_change_detection();
    // The probe reports instead.
    if (out.probe) return;
    memory->peak_channels = std::max(memory->peak_channels, out.channels.size());
    if (!out.mixer) return;
    auto& mixer = *out.mixer;
    // Polled ahead of the time check, so this happens on each run and not just when a report is
    // due.
    const mixer::HealthSummary summary = mixer.poll_health();
    if (time) memory->elapsed += (*time)->delta_secs_f64();
    // The check has to come before mark_all_read, which consumes the messages. An exit skips the
    // wait below, so a partial last interval still gets its report.
    const bool exiting = !exits.is_empty();
    exits.mark_all_read();
    if (!exiting && memory->elapsed < HEALTH_REPORT_SECONDS) return;
    memory->elapsed = 0;
    HealthInputs in;
    in.load_peak = mixer.take_load_peak();
    in.meter = mixer.stats().drain();
    in.cycles = mixer.take_cycle_stats();
    // The exchange hands over the peak and starts the next interval from zero.
    in.peak_channels = std::exchange(memory->peak_channels, 0);
    // With 12 refusals seen at the last report and a total of 15 now, this report states 3, and 15
    // becomes the new base.
    in.refused_3d = summary.spatial_refused - memory->refused_seen;
    memory->refused_seen = summary.spatial_refused;
    in.sample_rate = mixer.device_rate();
    for (const auto& line : health_report(in)) engine::log::write(line.level, {}, line.text);
}

// Works on a copy and writes it back only when apply_cvar returns true, so other variable changes
// leave the settings untouched.
void on_cvar(engine::Trigger<cvars::CvarChanged> event, engine::ResMut<SoundConfig> config) {
    const auto& change = event.event();
    SoundConfig next = config.get();
    if (apply_cvar(next, change.name, change.value)) *config = next;
}

namespace emitter_pool {

// Here rather than beside the pool: the pool's place after the modules that register props into it is
// a fact of the assembly, and the pool's own source then need not include those modules.
void add_pool(engine::App& app) {
    app.world().init_resource<AmbientEmitterPool>();
    namespace ws = quarnel_world::schedule::WorldStage;
    // Release comes before the pump, so the pump works on the pool after the frame's despawns have
    // been dealt with.
    app.add_systems(engine::Update, engine::system<&release_emitters_on_despawn>("sound::emitter_pool::release_emitters_on_despawn")
                                        .in_set(ws::Present)
                                        .before<&pump_emitters>());
    // Running after the two systems named here lets the pump see what they did in the same frame,
    // and running before PUMP_CHANNELS puts its own work ahead of that frame's channel pump.
    app.add_systems(engine::Update, engine::system<&pump_emitters>("sound::emitter_pool::pump_emitters")
                                        .in_set(ws::Present)
                                        .after<&anim_events::route_anim_events>()
                                        .after<&gameobject::go_display_sounds>()
                                        .before(kit::PUMP_CHANNELS));
}

}  // namespace emitter_pool

// The output is completed, mixer first and probe second, before it is moved into the world; the
// settings and listener resources follow, then the systems, then the modules. Keep the module
// calls in their present order, since the tables above describe one fixed sequence that the pool,
// interface, message, glue and money steps are set between.
void SoundPlugin::build(engine::App& app) {
    // The server's PlaySound, PlayMusic and PlayObjectSound events become the zone audio's messages.
    net::register_handlers(app);
    app.add_observer("sound::on_cvar", &on_cvar);
    SoundOutput output;
    // The probe's folder is asked for only when there is sound to record.
    const std::optional<std::filesystem::path> probe_folder = sound_disabled_by() ? std::nullopt : probe::output_dir();
    // The folder is passed in as well, and it is empty when sound is disabled or no probe was
    // asked for.
    output.mixer = create_mixer(open_mixer, probe_folder);
    if (output.mixer && probe_folder) {
        // The probe cannot do without the rate: it goes into the timeline's first line and turns
        // frame counts into seconds. The tap's frame counter is handed over so that events can be
        // placed within the recording.
        if (const auto rate = output.mixer->device_rate())
            output.probe = std::make_shared<probe::Probe>(probe::Probe::start(*probe_folder, *rate, output.mixer->pre_tap_frames()));
        else
            engine::log::warn("sound probe: device sample rate unknown — not recording");
    }
    // Inserted even when no mixer was opened, so finding this resource proves nothing about the
    // mixer. The systems here test the pointer separately.
    app.world().insert_non_send_resource(std::move(output));
    app.world().init_resource<SoundConfig>();
    app.world().init_resource<AudioListener>();
    namespace ws = quarnel_world::schedule::WorldStage;
    // The loader reads the asset chain, so it has to wait for the set that provides it.
    app.add_systems(engine::Startup,
                    engine::system<&load_materials>("sound::load_materials").after(quarnel_assets::AssetSet));
    // PreUpdate comes ahead of Update, so the systems there already see this frame's hold.
    app.add_systems(engine::PreUpdate, engine::system<&feed_world_hold>("sound::feed_world_hold"));
    app.add_systems(engine::Update,
                    engine::system<&feed_music_suppression>("sound::feed_music_suppression").in_set(ws::Stream));
    app.add_systems(engine::Update,
                    engine::system<&update_audio_listener>("sound::update_audio_listener").in_set(ws::Stream));
    app.add_systems(engine::Update, engine::system<&toggle_mute>("sound::toggle_mute"));
    // Placed after toggle_mute so that a mute change made there would reach the mixer in the same
    // frame.
    app.add_systems(engine::Update,
                    engine::system<&apply_master_volume>("sound::apply_master_volume").after<&toggle_mute>());
    app.add_systems(engine::Update, engine::system<&apply_focus_gate>("sound::apply_focus_gate"));
    app.add_systems(engine::Update, engine::system<&poll_mix_health>("sound::poll_mix_health"));
    // Registered whether or not a probe was opened; its systems look for one on each run.
    probe::plugin(app);
    add_modules(app, kFirstModules);
    emitter_pool::add_pool(app);
    add_modules(app, kBodyModules);
    // The item and loot sounds' messages, the item sound table and the interface sounds.
    ui::plugin(app);
    add_modules(app, kVocalModules);
    app.world().init_resource<message::MessageSounds>();
    // Ordered after UiInput so that messages raised during that step can be heard in the same
    // frame.
    app.add_systems(engine::Update, engine::system<&message::play_message_sounds>("sound::message::play_message_sounds")
                                        .after(quarnel_app::UiInput));
    // The pre-game screens' theme and sounds.
    glue::plugin(app);
    money::plugin(app);
    add_modules(app, kLastModules);
}

}  // namespace quarnel_app::sound
