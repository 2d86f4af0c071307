/*
 * The session operations here return at once and leave the world and the interpreter as they were,
 * whether or not the caller supplies its own entry steps.
 */
#include "quarnel_app/ui_script/lifecycle/session.hpp"

namespace quarnel_app::ui_script::lifecycle {

void shutdown_ui_state(quarnel_ui::script::UiScript&, const std::optional<CharacterIdentity>&, bool) {}
void end_ui_session(engine::World&) {}
void run_pending_reload(engine::World&) {}
void run_pending_reload_with(engine::World&, const EntrySteps&) {}
void load_ingame_ui_on_world_entry(engine::World&) {}
void load_ingame_ui_on_world_entry_with(engine::World&, const EntrySteps&) {}
void shutdown_on_exit(engine::World&) {}

}  // namespace quarnel_app::ui_script::lifecycle
