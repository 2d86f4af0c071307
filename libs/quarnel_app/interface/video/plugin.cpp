/*
 * Wires the display settings into the application: default resources, the observer and console
 * command, readers that report the live configuration as setting text, and the systems. In each
 * update, restart requests are drained after settings are synchronised, and the window is adjusted
 * after that. The apply systems depend on the resources inserted here.
 */
#include "quarnel_app/interface/video/plugin.hpp"

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/session/cvars/session_reader.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/video/config.hpp"
#include "quarnel_app/interface/video/display.hpp"
#include "quarnel_app/interface/video/settings.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/weather/state.hpp"

namespace quarnel_app::video {

void VideoPlugin::build(engine::App& app) {
    engine::World& w = app.world();
    // Inserted only when absent, so a level set before this plug-in is built is kept.
    if (!w.has_resource<entities::dest_fx::SpellEffectLevel>()) w.insert_resource(entities::dest_fx::SpellEffectLevel{2});
    app.add_observer("quarnel_app::video::on_cvar", &on_cvar);
    console::console_command(app, kDetailDoodadAlphaCommand, kDetailDoodadAlphaHelp, &detail_doodad_alpha);
    // A configuration that is already present wins over the environment's defaults.
    if (!w.has_resource<VideoConfig>()) w.insert_resource(VideoConfig::from_env());
    using cvars::read_back;
    // The readers below take their text from VideoConfig itself, so they report what the display
    // systems work from.
    cvars::add_session_reader(w, "gxVSync", &read_back<VideoConfig, [](const VideoConfig& v) { return cvars::switch_text(v.vsync); }>);
    cvars::add_session_reader(w, "gxWindow", &read_back<VideoConfig, [](const VideoConfig& v) {
        return cvars::switch_text(v.mode == DisplayMode::Windowed);
    }>);
    cvars::add_session_reader(w, "gxMaximize",
                              &read_back<VideoConfig, [](const VideoConfig& v) { return cvars::switch_text(v.maximized); }>);
    // Width and height are joined into one value: the default configuration reads as 1600x900.
    cvars::add_session_reader(w, "gxResolution", &read_back<VideoConfig, [](const VideoConfig& v) {
        return fmt::format("{}x{}", v.width, v.height);
    }>);
    if (!w.has_resource<GxRestarts>()) w.insert_resource(GxRestarts{});
    // Chained so that the log line with the window's actual sizes comes before any warning or
    // refusal about them.
    app.add_systems(engine::Startup,
                    engine::group(engine::system<&log_display_session>(), engine::system<&check_window_pinned>()).chain());
    // Running after the input set lets requests made during this frame's input be drained in the
    // same frame.
    app.add_systems(engine::Update, engine::system<&drain_restart_gx>().after(UiInput).after<&cvars::sync_cvars>());
    // Both apply systems must follow the drain to see its new count and the settings it announced.
    // No order is set between the two, which write different fields of the window.
    app.add_systems(engine::Update, engine::system<&apply_present_mode>().after<&drain_restart_gx>());
    app.add_systems(engine::Update, engine::system<&apply_window_mode>().after<&drain_restart_gx>());
    app.add_systems(engine::Update, engine::system<&publish_display_modes>().in_set(UiFeed));
}

}  // namespace quarnel_app::video
