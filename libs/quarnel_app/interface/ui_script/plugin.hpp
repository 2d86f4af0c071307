// The interface plug-in: where in the engine's frame the script host lives. It inserts the resources
// through which the interface and the world share pointer, keyboard and session state, chains the
// interface sets UiFeed → UiInput → UiPaint among the world stages, and adds the boot interpreter at
// start-up, the staged interface load on entering the world, the session end on leaving it, the
// reload, the exit saves, the tick, the input routing, the paint, the framerate feed and the
// pointer arbitration.
//
// Files:
//   plugin                          this plug-in
//   installed_host (session floor)  the installed interpreter, held by the world beside the script host
//   resources (game floor)          the resources the interface and the world share
//   vm_memo (game floor)            a feed's memory of what it last pushed into one interpreter
//   cost (render2d floor)           whether the interface's cost is measured this run
//   lifecycle, lifecycle/           the interface load after entering the world, the interpreter's life,
//                                   the session's end and the reload
//   manifest/                       the first two layers: the served game's core and the program's own
//   layer/                          the program's own interface layer, loaded after the core
//   addons/                         the addons: their catalogue, enabled states and load pass
//   load_log/                       the interface load log in the per-user folder
//   reference_ui/                   the one reader of the served game's interface files
//   tick/                           the per-frame drive of the script host
//   input/                          the frame's input routed into the interface
//   extract/                        the paint: the host's draw list converted into interface quads
//   extract/ (game floor)           the booth panes the conversion hands to the portrait renderers
//   gate/                           a feed's per-frame test of whether anything it reads changed
//   camera_feed                     the interface's camera-view requests handed to the camera
//   faction_group                   the player's faction group as the interface reports it
//   token_printf                    the numbers of spell description templates, as the interface prints them
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"

namespace engine {
class App;
class World;
class RealTime;
}  // namespace engine
namespace quarnel_app {
struct PlayerUiHover;
struct PointerOverUiPanel;
}  // namespace quarnel_app
namespace quarnel_app::cvars {
struct CvarChanged;
}
namespace quarnel_app::vplates {
struct PlateHover;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script {

struct UiScaleCvar;
struct PointerOverUi;

// The scale at start-up from the value of QUARNEL_UI_SCALE (none: unset): the whole text as a
// decimal number clamped to 0.5 … 1.5, else 0.9.
float initial_ui_scale(std::optional<std::string_view> env);
// A new value of the setting uiScale: trimmed, a decimal number (0 when it is none) clamped to 0.5 … 1.5.
float ui_scale_setting(std::string_view value);

// The smoothed framerate kept between frames by feed_framerate.
struct FramerateSmoothing {
    double rate = 0.0;
    // The next smoothed rate after a frame of dt seconds (dt above 0).
    double step(double dt);
};

// The uiScale observer.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<UiScaleCvar> scale);
// UiFeed: the smoothed framerate into the interpreter.
void feed_framerate(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                    engine::Option<engine::Res<engine::RealTime>> time,
                    engine::Local<FramerateSmoothing> smoothing);
// After UiInput: whether the pointer is over the interface, and over it but not over a name plate.
void arbitrate_pointer_over_ui(engine::Res<PlayerUiHover> hover, engine::Option<engine::Res<vplates::PlateHover>> plate,
                               engine::ResMut<PointerOverUi> over, engine::ResMut<PointerOverUiPanel> panel);
// The console command "reloadUI": queues a reload request in the installed interpreter; with none
// installed it only says there is no interface to reload.
std::vector<std::string> console_reload_ui(engine::World& world, std::string_view rest);

struct UiScriptPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_script::UiScriptPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_script
