#include "quarnel_app/ui_loot/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/ui_loot/move_start.hpp"
#include "quarnel_app/ui_loot/state.hpp"

namespace quarnel_app::ui_loot {

void UiLootPlugin::build(engine::App& app) {
    // 1. The server's events.
    // 2. The loot settings.
    // 3. The window's state; other plug-ins may have made some of it already.
    app.init_resource<LootState>();
    app.init_resource<LootConfig>();
    app.init_resource<LootLatch>();
    app.init_resource<LootKneel>();
    app.init_resource<LootMoveStart>();
    // 4. The feed, the interface's requests and the kneel.
}

}  // namespace quarnel_app::ui_loot
