// The loot settings the client follows, mirrored from the settings store when they change.
#pragma once

#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::ui_loot {

// "autoLootDefault" and "showLootSpam", in any letter case, read as switches; other settings are
// not looked at, and the config is written only for these two.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<LootConfig> config);

}  // namespace quarnel_app::ui_loot
