// The cinematic's systems and its plug-in; tests run the systems alone.
//
// Files:
//   systems, cinematic_plugin  these systems and the plug-in: the catalogue at start-up, the triggers,
//                              the start, the camera's flight, the letterbox and what the interface hears
//   cinematic (game floor)     Cinematic, which other modules read to hold back input, sounds and requests
//   machine (game floor)       its state machine: triggers, the start behind black, the shots, the stop,
//                              the settle after the end
#pragma once

#include <optional>

#include "engine/app/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_world::terrain {
struct WorldLoadProgress;
}
namespace quarnel_world::view {
struct WorldCamera;
}
namespace quarnel_app::loading_screen {
struct LoadingScreen;
}
namespace quarnel_app::net {
struct CinematicTriggeredMessage;
}

namespace quarnel_app::cinematic {

// What drive_letterbox keeps between frames.
struct Letterbox {
    bool takeover = false;  // the cinematic hid the cursor and owes it back
    float last = 0;         // the last bar height
};

// The world around the player is loaded and no loading screen is up.
[[nodiscard]] bool world_presentable(const quarnel_world::terrain::WorldLoadProgress* progress, bool cover_up);

void load_catalog(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
void spawn_letterbox(engine::Commands commands);
void take_triggers(engine::MessageReader<net::CinematicTriggeredMessage> triggers, engine::ResMut<Cinematic> cinematic,
                   engine::Option<engine::Res<Cinematics>> tables, engine::Option<engine::ResMut<net::NetCommands>> commands);
void start_pending_cinematic(engine::ResMut<Cinematic> cinematic, engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade,
                             engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                             engine::Option<engine::Res<Cinematics>> tables,
                             engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                             engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                             engine::Option<engine::ResMut<net::NetCommands>> commands);
void drive_cinematic(engine::ResMut<Cinematic> cinematic, engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade,
                     engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::Option<engine::Res<quarnel_world::terrain::WorldLoadProgress>> progress,
                     engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                     engine::Option<engine::ResMut<net::NetCommands>> commands,
                     engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>> cameras);
void feed_ui(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<Cinematic> cinematic,
             engine::Local<ui_script::VmMemo<std::optional<bool>>> memo);
void drive_letterbox(engine::Option<engine::Res<Cinematic>> cinematic,
                     engine::Query<engine::Mut<engine::platform::Window>, engine::With<engine::platform::PrimaryWindow>> windows,
                     engine::Query<engine::Mut<engine::Node>, engine::Mut<engine::Visibility>, engine::With<LetterboxBar>> bars,
                     engine::Local<Letterbox> state);
void send_opening_cinematic(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                            engine::Option<engine::ResMut<net::NetCommands>> commands);
void abandon_on_leaving_world(engine::ResMut<Cinematic> cinematic, engine::Option<engine::ResMut<screen_fade::ScreenFade>> fade);

// The cinematic feature: the catalogue, the trigger and its machine, the letterbox and the
// interface's cinematic frame.
struct CinematicPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::cinematic::CinematicPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::cinematic
