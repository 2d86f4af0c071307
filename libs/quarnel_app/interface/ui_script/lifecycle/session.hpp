// The end of an interface session (leaving the world, a reload, the application's exit) with its
// last events and saves, and the reload that ends one session and builds the next in one frame.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"

namespace engine {
class World;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_script::lifecycle {

// The session's last words and saves: "PLAYER_LEAVING_WORLD" (when leaving), "PLAYER_LOGOUT", then
// the window layout, the saved variables, every addon's saved variables and the enable states.
void shutdown_ui_state(quarnel_ui::script::UiScript& vm, const std::optional<CharacterIdentity>& identity,
                       bool leaving_world);

// Exclusive: on leaving the world, and from the reload. The settings fold is the steps' own.
void end_ui_session(engine::World& world);
void end_ui_session_with(engine::World& world, const EntrySteps& steps);

// Exclusive, pre-update, before the staged entry load: a requested reload.
void run_pending_reload(engine::World& world);
void run_pending_reload_with(engine::World& world, const EntrySteps& steps);

// The one-frame interface build of the reload.
void load_ingame_ui_on_world_entry(engine::World& world);
void load_ingame_ui_on_world_entry_with(engine::World& world, const EntrySteps& steps);

// The exit frame (through on_app_exit): the session's last words and saves, nothing rebuilt.
void shutdown_on_exit(engine::World& world);

}  // namespace quarnel_app::ui_script::lifecycle
