// The staged entry load: the in-game interface built over several frames behind the loading cover,
// at most 8 ms of work a frame, the interpreter under construction parked between frames.
#pragma once

#include "quarnel_app/ui_script/lifecycle.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_script::lifecycle {

// Exclusive, on entering the world.
void arm_entry_ui_load(engine::World& world);
// Exclusive, pre-update, after run_pending_reload.
void run_pending_entry_load(engine::World& world);
// Run condition: the in-game interface is up (no load pending, in the world).
bool ingame_ui_up(const engine::World& world);

}  // namespace quarnel_app::ui_script::lifecycle
