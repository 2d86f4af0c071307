/*
 * The entry steps and the pending load come back value-initialised, the frame check compares
 * elapsed time with kEntryFrameBudget, and both forms of ingame_ui_up answer false, so a system
 * gated on that condition does not run.
 */
#include "quarnel_app/ui_script/lifecycle/entry_load.hpp"

namespace quarnel_app::ui_script::lifecycle {

EntrySteps ordinary_entry_steps() { return {}; }
PendingEntryUiLoad armed_entry_load() { return {}; }
bool entry_frame_spent(engine::Instant start, engine::Instant now) { return now - start >= kEntryFrameBudget; }
void arm_entry_ui_load(engine::World&) {}
void run_pending_entry_load(engine::World&) {}
void run_pending_entry_load_with(engine::World&, const EntrySteps&) {}
bool ingame_ui_up(const engine::World&) { return false; }
engine::Condition ingame_ui_up() {
    return engine::Condition::named("ingame_ui_up", [] { return false; });
}

}  // namespace quarnel_app::ui_script::lifecycle
