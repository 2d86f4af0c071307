/*
 * Assembles the application and runs it to its exit status; run and run_skarrow both end in launch
 * and differ only in the arena flag set beforehand. launch fixes the executors first, then settles
 * the run's kind (capture, arena, background), since the environment, the window and the game
 * plug-ins all depend on it. The order of registration matters: environment changes and the
 * game-data source come before the plug-ins that use them, and render settings after the render
 * app can exist. A missing game installation is reported but does not stop the start.
 */
#include "quarnel_app/lib.hpp"

#include <cstdio>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/fatal.hpp"
#include "quarnel_app/crash.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/tools/perf/journal.hpp"
#include "quarnel_app/game/run_mode.hpp"
#include "quarnel_app/session/shutdown.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/session/video.hpp"
#include "quarnel_app/arena/skarrow/update/install.hpp"
#include "quarnel_app/tools/webbridge/plugin.hpp"
#include "quarnel_app/tools/webprogress.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_formats/install.hpp"
#include "quarnel_world/bgwin.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/boot.hpp"
#include "quarnel_world/thread_qos.hpp"
#include "quarnel_world/world_plugins.hpp"

namespace quarnel_app {

namespace {

// Quotes and backslashes inside a path get a backslash in front, so each entry stays unambiguous:
// two paths read as ["/a", "/b"], and an empty list as [].
std::string quoted_list(const std::vector<std::filesystem::path>& paths) {
    std::string out = "[";
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (char c : paths[i].string()) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

// The game data: the "mpq" source over the installation's archives, before the asset plug-in.
void find_game_data(engine::App& app) {
    // Neither failure ends the program: each prints to standard error and start-up goes on without
    // the source.
    if (auto data = quarnel_formats::install::game_data()) {
        if (auto r = quarnel_assets::register_mpq_source(app, *data); !r)
            std::fprintf(stderr, "quarnel-assets: mpq:// source unavailable (%s)\n", r.error().to_string().c_str());
    } else {
        std::fprintf(stderr, "quarnel: no game install found \u2014 looked in %s\n",
                     quoted_list(quarnel_formats::install::candidates()).c_str());
    }
    std::fflush(stderr);
}

}  // namespace

bool listing_run() {
    return quarnel_app::switches::hover_log_report.set() || quarnel_assets::switches::capture.equals("list") ||
           quarnel_app::switches::probe.equals("list");
}

// Nothing in launch clears the flag once run_skarrow has set it, so a test that follows in the
// same process has to reset it here.
void reset_arena_flag_for_tests() { skarrow::ACTIVE.store(false); }

void prepare_capture_environment() {
    // The plug-ins built next read these once; a write the platform refused would leave a capture
    // run drawing clutter and parked rigs, so it stops the program instead of going on.
    const auto put = [](std::string_view name, std::string_view value) {
        engine::env::put(name, value);
        if (engine::env::var(name) != value)
            engine::fatal("cannot set the environment variable " + std::string(name) + " for the capture run");
    };
    // Clutter density is overwritten whatever the caller had set, while an animation switch that
    // is already set keeps its value.
    put(quarnel_world::switches::clutter_density.name(), "0");
    if (!quarnel_app::switches::no_anim_lod.set()) put(quarnel_app::switches::no_anim_lod.name(), "1");
}

engine::platform::Window primary_window(bool arena, bool background) {
    using namespace engine::platform;
    Window w;
    w.title = arena ? "Kelvane" : "quarnel";
    w.mode = video::boot_window_mode();
    video::Size size{1600, 900};
    // An explicitly requested size wins, even in a run without pixels; that run otherwise gets
    // 640x360, and the rest take the usual boot size.
    if (auto s = video::requested_window_size()) size = *s;
    else if (quarnel_world::bgwin::no_pixel_run()) size = {640, 360};
    else size = video::boot_windowed_size();
    w.physical = {size.first, size.second};
    w.scale_factor = 1.0f;
    // Takes the whole window and hands it back, so the size and the 1.0 scale must be filled in
    // first.
    w = video::at_requested_dpi(std::move(w));
    // Fifo presents in step with the display's refresh; the alternative does not wait for it.
    w.present = video::novsync_env() ? PresentMode::AutoNoVsync : PresentMode::Fifo;
    w.focused = !background;
    w.level = background ? WindowLevel::AlwaysOnBottom : WindowLevel::Normal;
    return w;
}

// The optional extra step lets a caller add its own parts to the finished application just before
// it runs.
int launch(const BuildId& given, std::optional<ExtraStep> extra) {
    // A listing run ends with status 0 before the crash handler, the application or a window
    // exists.
    if (listing_run()) return 0;
    quarnel_formats::install::set_project_folder(given.project_folder);
    BuildId build = given;
    // Derived from the extra step, replacing whatever the caller put there, and done before the
    // crash handler and the resource receive their copies.
    build.extended = extra.has_value();
    crash::install(build);

    // Declared outside the block so that the application is destroyed before the status is
    // returned.
    int status = 0;
    {
        engine::App app;
        app.insert_resource(build);
        // The engine has no static-transform optimisation to tune.
        if (!quarnel_app::switches::mt_update.present())
            app.set_executor(engine::Update, engine::ExecutorKind::SingleThreaded);
        if (!quarnel_app::switches::mt_postupdate.present()) {
            app.set_executor(engine::PostUpdate, engine::ExecutorKind::SingleThreaded);
            std::printf("executor: PostUpdate -> single-threaded (the default; QUARNEL_MT_POSTUPDATE=1 for MT)\n");
            std::fflush(stdout);
        }
        app.add_systems(engine::Startup, engine::system("banner", [](engine::Res<BuildId> id) {
                            quarnel_world::build_id::banner(*id);
                        }));
        const bool capture = quarnel_assets::switches::capture.set();
        const bool arena = skarrow::active();
        if (arena) quarnel_world::terrain::set_start_map(1);
        const bool background = quarnel_world::bgwin::background_run();
        // Must precede the add_plugins calls below, because plug-ins read these variables while
        // being built.
        if (capture) prepare_capture_environment();
        run_mode::mark_capture_run(app);
        find_game_data(app);
        app.add_plugins(quarnel_world::boot::tuned_default_plugins(primary_window(arena, background)));
        app.add_plugin(quarnel_world::thread_qos::ThreadQosPlugin{});
        app.add_plugin(quarnel_world::bgwin::BgWinPlugin{});
        app.add_plugin(quarnel_world::mac_quit::MacQuitPlugin{});
        app.add_plugins(quarnel_world::world_plugins::WorldPlugins());
        app.add_plugin(DevToolsPlugin{});
        app.add_plugin(perf::journal::FpsJournalPlugin{});
        // The first argument is true only for an ordinary run, neither arena nor capture. A
        // capture run still starts at Login unless it is also an arena run.
        game_plugins::GamePlugins game{!arena && !capture,
                                       arena ? char_select::ClientState::InWorld : char_select::ClientState::Login};
        app.add_plugins(game.build());
        if (arena) app.add_plugin(skarrow::SkarrowPlugin{});
        app.add_plugin(webbridge::WebBridgePlugin{});
        quarnel_assets::register_asset_loaders(app);
        if (!quarnel_app::switches::mt_extract.present()) {
            // The extract schedule belongs to the render app's own world, so this has to follow
            // the plug-ins above; a run without a render app gets a notice instead.
            if (auto* render = app.render_app()) {
                render->world().schedules().entry(engine::ExtractSchedule).set_executor(engine::ExecutorKind::SingleThreaded);
                std::printf("executor: ExtractSchedule -> single-threaded (the default; QUARNEL_MT_EXTRACT=1 for MT)\n");
                std::fflush(stdout);
            } else {
                std::fprintf(stderr, "executor: no render app \u2014 ExtractSchedule flip NOT applied\n");
                std::fflush(stderr);
            }
        }
        app.add_systems(engine::PostStartup, engine::system<&webprogress::signal_startup>());
        // Runs after the game and asset loaders are registered, so the step can build on them, but
        // before the probes and the runner are added.
        if (extra) (*extra)(app);
        app.add_plugin(DevProbesPlugin{});
        // Without a render sub-app nothing waits for the display, so the loop paces itself.
        shutdown::ExitFrameRunnerPlugin runner;
        // Integer division gives 16,666,666 nanoseconds, about 60 frames a second.
        if (!app.render_app()) runner.frame = std::chrono::nanoseconds(1'000'000'000 / 60);
        app.add_plugin(std::move(runner));
        status = app.run();
        // Needs the application still alive, so it stays inside the block, after the loop has
        // ended.
        skarrow::update::on_exit(app);
    }
    return status;
}

int run(const BuildId& build, std::optional<ExtraStep> extra) { return launch(build, std::move(extra)); }

int run_skarrow(const BuildId& build, std::optional<ExtraStep> extra) {
    // Stored before launch, which asks skarrow::active() while choosing the start map, window
    // title, plug-ins and first client state.
    skarrow::ACTIVE.store(true);
    return launch(build, std::move(extra));
}

}  // namespace quarnel_app
