#include "quarnel_app/ui_script/lifecycle/entry_load.hpp"

namespace quarnel_app::ui_script::lifecycle {

void arm_entry_ui_load(engine::World&) {}
void run_pending_entry_load(engine::World&) {}
bool ingame_ui_up(const engine::World&) { return false; }

}  // namespace quarnel_app::ui_script::lifecycle
