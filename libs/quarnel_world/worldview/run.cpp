// The viewer's start-up: the build record, survey and check modes, the game data, the window, the
// engine defaults and the world group, then the loop and the check report.
#include <cstdio>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/app/error_handler.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/install.hpp"
#include "quarnel_world/bgwin.hpp"
#include "quarnel_world/boot.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/thread_qos.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "quarnel_world/worldview/log.hpp"
#include "quarnel_world/worldview/worldview.hpp"

namespace quarnel_world::worldview {

namespace {

// Formats the searched folders for one line of the console, as ["a", "b"]; an empty list prints as
// [].
std::string quoted_list(const std::vector<std::filesystem::path>& paths) {
    std::string out = "[";
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (char c : paths[i].string()) {
            // Quotes and backslashes inside a path get a backslash in front, so the end of each
            // entry stays unambiguous. A folder C:\Games is printed as "C:\\Games".
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

engine::platform::Window primary_window() {
    using namespace engine::platform;
    const bool background = bgwin::background_run();
    const bool no_pixels = bgwin::no_pixel_run();
    Window w;
    w.title = "quarnel worldview";
    // A run without pixels gets a small default size. The window-size switch is read afterwards
    // and overrides either default, while text that parse_window_size refuses leaves the default
    // in place.
    glm::uvec2 size = no_pixels ? glm::uvec2(640, 360) : glm::uvec2(1600, 900);
    if (auto text = quarnel_world::switches::win.var())
        if (auto s = parse_window_size(*text)) size = *s;
    w.physical = size;
    w.scale_factor = 1.0f;
    // Only the exact text "1" turns vertical sync off; any other value keeps Fifo.
    w.present = quarnel_world::switches::novsync.equals("1") ? PresentMode::AutoNoVsync : PresentMode::Fifo;
    // A background run neither takes the focus nor covers other windows; both settings are needed
    // for that.
    w.focused = !background;
    w.level = background ? WindowLevel::AlwaysOnBottom : WindowLevel::Normal;
    return w;
}

// The screenshot system over the whole world, with its own state.
void shoot_and_exit_system(engine::World& w, engine::Local<ShotState> shot) { shoot_and_exit(w, *shot); }

}  // namespace

void plugin(engine::App& app) {
    // The camera is spawned only after the world assets have had their turn in start-up.
    app.add_systems(engine::Startup, engine::system<&spawn_view_camera>("worldview::spawn_view_camera").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&fly>("worldview::fly").in_set(schedule::WorldStage::Input));
    // Without a path for the picture the screenshot system is not added, and with it goes the
    // automatic exit it brings.
    if (quarnel_world::switches::worldview_shot.set())
        app.add_systems(engine::Update, engine::system<&shoot_and_exit_system>("worldview::shoot_and_exit"));
}

// The order matters: error handlers are set before the plug-ins are added, and the game data
// source is registered before the default plug-ins. The world group follows those, and the
// viewer's own plugin comes after the group whose sets and components it uses.
void boot(engine::App& app, const build_id::BuildId& build) {
    quarnel_formats::install::set_project_folder(build.project_folder);
    app.insert_resource(build);
    if (quarnel_world::switches::worldview_survey.equals("1")) {
        engine::log::warn(kTarget, "worldview: SURVEY mode \u2014 unmet dependencies are warnings, not panics");
        app.set_error_handler(engine::warn_handler());
    }
    if (quarnel_world::switches::worldview_check.set()) {
        // An unset value or text that is no number ends up as the ten seconds parse_deadline falls
        // back to.
        const float secs = parse_deadline(quarnel_world::switches::worldview_check.var().value_or(""));
        // With survey and check both on, this handler is set last. Warnings still appear, because
        // record_fault logs each fault as well as keeping it for the report.
        app.set_error_handler(&record_fault);
        app.insert_resource(CheckDeadline{secs});
        app.add_systems(engine::Update, engine::system<&end_check>("worldview::end_check"));
    }
    // Neither a missing install nor a source that fails to register stops the start; both print a
    // line to stderr and the engine boots without that data. A check run depends on this, since it
    // has to work with no game present.
    if (auto data = quarnel_formats::install::game_data()) {
        if (auto r = quarnel_assets::register_mpq_source(app, *data); !r)
            std::fprintf(stderr, "quarnel-assets: mpq:// source unavailable (%s)\n", r.error().to_string().c_str());
    } else {
        std::fprintf(stderr, "quarnel-worldview: no game install found \u2014 looked in %s\n",
                     quoted_list(quarnel_formats::install::candidates()).c_str());
    }
    std::fflush(stderr);
    app.add_plugins(boot::tuned_default_plugins(primary_window()));
    app.add_plugin(thread_qos::ThreadQosPlugin{});
    app.add_plugin(bgwin::BgWinPlugin{});
    app.add_plugin(mac_quit::MacQuitPlugin{});
    app.add_plugins(world_plugins::WorldPlugins());
    app.insert_resource(schedule::WorldLive{true});
    app.add_plugin("quarnel_world::worldview::plugin", &plugin);
    quarnel_assets::register_asset_loaders(app);
}

// The extend callback runs after boot and before the loop, so a caller can add to or override what
// boot set up. An empty callback is skipped.
int run(const build_id::BuildId& build, const std::function<void(engine::App&)>& extend) {
    const bool check = quarnel_world::switches::worldview_check.set();
    int status = 0;
    {
        // The inner scope destroys the app before the report is made, so faults recorded during
        // its teardown are counted too.
        engine::App app;
        boot(app, build);
        if (extend) extend(app);
        status = app.run();
    }
    if (check) {
        const auto list = faults();
        std::fputs(check_report(list, quarnel_formats::install::game_data().has_value()).c_str(), stdout);
        std::fflush(stdout);
        // One fault is enough to make the process status 1, even when the loop itself ended with
        // success. With no faults the loop's own status stands.
        if (!list.empty()) status = 1;
    }
    return status;
}

}  // namespace quarnel_world::worldview
