// The cinematic's frame: the catalogue at start-up, the triggers, the start, the flight of the world
// camera, the letterbox with the cursor, and what the interface hears.
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/interface/cinematic/systems.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::cinematic {

namespace {

namespace qnet = ::quarnel_app::net;
namespace ep = ::engine::platform;
using char_select::ClientState;

// Turns the optional resource into a plain pointer, null when there is no NetCommands. Going past
// change detection means that handing out the pointer does not mark the resource as changed.
qnet::NetCommands* sender(engine::Option<engine::ResMut<qnet::NetCommands>>& commands) {
    return commands ? &(*commands).bypass_change_detection() : nullptr;
}

// A missing LoadingScreen resource counts as no cover.
bool cover_raised(const engine::Option<engine::Res<loading_screen::LoadingScreen>>& cover) { return cover && (*cover)->up; }

}  // namespace

// Wants a non-zero total because before anything is counted done >= total already holds as 0 >= 0.
// With total 40 and done 40 it still gives false while complete is unset or one collider, merge or
// placement is pending. A null progress gives false.
bool world_presentable(const quarnel_world::terrain::WorldLoadProgress* progress, bool cover_up) {
    return progress && progress->total > 0 && progress->done >= progress->total && progress->complete &&
           progress->colliders_pending == 0 && progress->merges_pending == 0 && progress->placements_pending == 0 &&
           !cover_up;
}

// Without assets or a chain it inserts nothing. Cinematics then stays absent, take_triggers passes
// a null catalogue and start_pending_cinematic keeps waiting.
void load_catalog(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    // Reads through the chain are positioned reads that share it without a lock.
    auto catalog = quarnel_formats::cinematics::load_cinematics(*(*assets)->chain);
    // A failed load is logged and leaves the same state as missing assets; start-up goes on.
    if (!catalog) {
        engine::log::warn("cinematic: tables failed to load: {}", catalog.error());
        return;
    }
    // Logged before the move on the next line, which takes the catalogue's contents.
    engine::log::info("cinematic: {} sequences, {} cameras", catalog->sequences.size(), catalog->cameras.size());
    commands.insert_resource(Cinematics{std::move(*catalog)});
}

// Spawns one bar fixed to the top edge and one to the bottom, both hidden and of zero height.
// drive_letterbox later changes only height and visibility, so anchoring, width and colour are
// settled here.
void spawn_letterbox(engine::Commands commands) {
    for (const bool top : {true, false}) {
        engine::Node node;
        node.position = engine::PositionType::Absolute;
        node.left = engine::Val::px(0);
        node.width = engine::Val::percent(100);
        (top ? node.top : node.bottom) = engine::Val::px(0);
        node.height = engine::Val::px(0);
        commands.spawn(LetterboxBar{}, std::move(node), engine::BackgroundColor{{0, 0, 0, 1}},
                       engine::GlobalZIndex{int32_t(kLetterboxDepth)}, engine::Visibility::Hidden);
    }
}

// The state machine works on the resource past change detection. edit() is called only for its
// marking effect when take_trigger returns true, so other frames leave Cinematic unmarked.
void take_triggers(engine::MessageReader<qnet::CinematicTriggeredMessage> triggers, engine::ResMut<Cinematic> cinematic,
                   engine::Option<engine::Res<Cinematics>> tables, engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    for (const auto* trigger : triggers.read())
        if (take_trigger(cinematic.bypass_change_detection(), tables ? &(*tables)->catalog : nullptr, trigger->cinematic,
                         sender(commands)))
            (void)cinematic.edit();
}

void start_pending_cinematic(engine::ResMut<Cinematic> cinematic, engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade,
                             engine::Option<engine::Res<engine::State<ClientState>>> state,
                             engine::Option<engine::Res<Cinematics>> tables,
                             engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                             engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                             engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    // Each of these is a reason to wait, not to drop the cinematic: nothing has been touched yet,
    // so the pending one is tried again next frame. It starts only in the world, with tables and
    // assets present and no loading screen up.
    if (!cinematic->pending || !fade || !state || (*state)->current != ClientState::InWorld || !tables || !assets ||
        !(*assets)->chain || cover_raised(cover))
        return;
    const auto& chain = *(*assets)->chain;
    // Borrows the chain by reference, so the loader must not be kept beyond this call.
    const PathLoader load = [&chain](const quarnel_formats::cinematics::CinematicCameraRow& row) {
        return quarnel_formats::cinematics::CinematicPath::load(chain, row);
    };
    screen_fade::ScreenFade& f = (*fade).bypass_change_detection();
    // Copied before start_pending can alter the fade, so that the comparison below marks
    // ScreenFade as changed only when its phase or seconds moved.
    const screen_fade::ScreenFade before = f;
    if (start_pending(cinematic.bypass_change_detection(), f, (*tables)->catalog, load, sender(commands)))
        (void)cinematic.edit();
    if (f.phase != before.phase || f.seconds != before.seconds) (void)(*fade).edit();
}

void drive_cinematic(engine::ResMut<Cinematic> cinematic, engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade,
                     engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::Option<engine::Res<quarnel_world::terrain::WorldLoadProgress>> progress,
                     engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                     engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                     engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>> cameras) {
    // Settle keeps the machine running after the flight itself has ended; with neither playing nor
    // settle there is nothing to advance.
    if (!fade || (!cinematic->playing && !cinematic->settle)) return;
    // Without a clock the machine is driven with a zero step.
    const engine::Duration dt = time ? (*time)->delta() : engine::Duration{};
    const bool presentable = world_presentable(progress ? &**progress : nullptr, cover_raised(cover));
    screen_fade::ScreenFade& f = (*fade).bypass_change_detection();
    const screen_fade::ScreenFade before = f;
    const Drive out = drive(cinematic.bypass_change_detection(), f, dt, presentable, sender(commands));
    if (out.changed) (void)cinematic.edit();
    if (f.phase != before.phase || f.seconds != before.seconds) (void)(*fade).edit();
    // The pose is written only if exactly one world camera exists, which single() relies on. With
    // none or several the machine has still advanced above, so the cinematic keeps its timing.
    if (!out.pose || cameras.count() != 1) return;
    auto [camera] = *cameras.single();
    const CameraPose pose = camera_pose(*out.pose);
    engine::Transform& t = camera.edit();
    t.translation = {pose.translation[0], pose.translation[1], pose.translation[2]};
    // A pose without a rotation leaves the camera's present one. The four-number glm::quat
    // constructor takes w first by default, so element 0 is w.
    if (pose.rotation) t.rotation = glm::quat((*pose.rotation)[0], (*pose.rotation)[1], (*pose.rotation)[2], (*pose.rotation)[3]);
}

// Tells the interface about changes only, by comparing with what this script instance was last
// told. For a new instance: not playing is noted silently, then playing fires CINEMATIC_START,
// then not playing fires CINEMATIC_STOP.
void feed_ui(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<Cinematic> cinematic,
             engine::Local<ui_script::VmMemo<std::optional<bool>>> memo) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    const bool playing = cinematic->is_playing();
    auto [known, reset] = memo->get_reset(ui);
    // An empty optional equals neither true nor false, so a new interface gets past this test.
    if (known == playing) return;
    // Has to be read before the next line gives known a value.
    const bool told_before = known.has_value();
    known = playing;
    // A new interface hears only of a cinematic that plays; "no cinematic" is its starting point.
    if (!told_before && !playing) return;
    // The state is set before the event goes out, so a handler that asks for it sees the new
    // value.
    ui.set_in_cinematic(playing);
    ui.fire_event(playing ? "CINEMATIC_START" : "CINEMATIC_STOP", {});
}

void drive_letterbox(engine::Option<engine::Res<Cinematic>> cinematic,
                     engine::Query<engine::Mut<ep::Window>, engine::With<ep::PrimaryWindow>> windows,
                     engine::Query<engine::Mut<engine::Node>, engine::Mut<engine::Visibility>, engine::With<LetterboxBar>> bars,
                     engine::Local<Letterbox> state) {
    const bool playing = cinematic && (*cinematic)->is_playing();
    float height = 0;
    for (auto [window] : windows) {
        // A copy, so it still holds the visibility found at the start after the edits below.
        const ep::CursorOptions cursor = window.get().cursor;
        // Only a visible cursor is taken over. One that was already hidden leaves takeover unset
        // and is not shown at the end. A cursor made visible again during the cinematic is hidden
        // on the next run.
        if (playing && cursor.visible) {
            window.edit().cursor.visible = false;
            state->takeover = true;
        } else if (!playing && state->takeover) {
            // The debt is cleared even if the cursor has already been made visible elsewhere, so
            // it is paid once at most.
            state->takeover = false;
            if (!cursor.visible) window.edit().cursor.visible = true;
        }
        const ep::Window& w = window.get();
        // Computed from the physical size and scale on each run, so the bars follow a resize. When
        // nothing plays the height stays 0, which hides them.
        if (playing) height = letterbox_bar(float(w.physical.x), float(w.physical.y), w.scale());
        break;
    }
    // Compared for the log alone: a new non-zero height is reported once, not every frame.
    if (height != state->last) {
        state->last = height;
        if (height > 0) engine::log::info("cinematic: letterbox bar {} px", height);
    }
    const engine::Visibility shown = height > 0 ? engine::Visibility::Inherited : engine::Visibility::Hidden;
    for (auto [node, visibility] : bars) {
        // Both fields are edited only when they differ, so a steady picture does not mark the
        // nodes as changed each frame.
        if (visibility.get() != shown) visibility.edit() = shown;
        const engine::Val want = engine::Val::px(height);
        if (node.get().height != want) node.edit().height = want;
    }
}

void send_opening_cinematic(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                            engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    if (!vm) return;
    // Read before the sender is checked, and the count lives only in this call: without
    // NetCommands the loop sends nothing for it. Otherwise each ask gives one command, three asks
    // three commands.
    const std::uint32_t asks = (*vm).bypass_change_detection().take_opening_cinematic_asks();
    qnet::NetCommands* to = sender(commands);
    for (std::uint32_t i = 0; to && i < asks; ++i) (void)to->send(qnet::ClientCommand::make<qnet::ClientCommandKind::OpeningCinematic>());
}

void abandon_on_leaving_world(engine::ResMut<Cinematic> cinematic, engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade) {
    // Stands in when there is no ScreenFade, because abandon needs one to work on; what it does to
    // this local is discarded.
    screen_fade::ScreenFade none;
    abandon(cinematic.edit(), fade ? (*fade).edit() : none);
}

void CinematicPlugin::build(engine::App& app) {
    using engine::system;
    using quarnel_world::schedule::WorldStage::Input;
    // A Cinematic already in the world is kept, not overwritten.
    if (!app.world().res<Cinematic>()) app.insert_resource(Cinematic{});
    app.add_message<qnet::CinematicTriggeredMessage>();
    // The catalogue is read through the asset chain, so this must follow the set that provides the
    // assets.
    app.add_systems(engine::Startup, system<&load_catalog>("quarnel_app::cinematic::load_catalog").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup, system<&spawn_letterbox>("quarnel_app::cinematic::spawn_letterbox"));
    // Chained so that a trigger can be taken, started and driven within one frame. Running after
    // PlayerControlSet keeps that set's systems from overwriting the camera pose written here in
    // the same frame.
    app.add_systems(engine::Update,
                    engine::group(system<&take_triggers>("quarnel_app::cinematic::take_trigger"),
                                  system<&start_pending_cinematic>("quarnel_app::cinematic::start_pending"),
                                  system<&drive_cinematic>("quarnel_app::cinematic::drive"))
                        .chain()
                        .in_set(Input)
                        .after(player::PlayerControlSet));
    // After the drive, so a start or end is told in the frame it happens, and only while the
    // in-game interface is up.
    app.add_systems(engine::Update, system<&feed_ui>("quarnel_app::cinematic::feed_ui")
                                        .in_set(Input)
                                        .after<&drive_cinematic>()
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    app.add_systems(engine::Update, system<&drive_letterbox>("quarnel_app::cinematic::drive_letterbox")
                                        .in_set(Input)
                                        .after<&drive_cinematic>());
    app.add_systems(engine::Update,
                    system<&send_opening_cinematic>("quarnel_app::cinematic::send_opening_cinematic").in_set(Input));
    // Leaving the world ends the cinematic from outside the Update chain, so no playing state is
    // carried to the next screen.
    app.add_systems(engine::OnExit(ClientState::InWorld),
                    system<&abandon_on_leaving_world>("quarnel_app::cinematic::abandon_on_leaving_world"));
}

}  // namespace quarnel_app::cinematic
