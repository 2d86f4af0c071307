#include "quarnel_app/interface/ui_loot/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/game/sound/ui.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_loot/feed.hpp"
#include "quarnel_app/game/ui_loot/move_start.hpp"
#include "quarnel_app/interface/ui_loot/requests.hpp"
#include "quarnel_app/interface/ui_loot/settings.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_app/interface/ui_loot/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_loot {

void UiLootPlugin::build(engine::App& app) {
    // 1. The server's events.
    net::register_handlers(app);
    // 2. The loot settings.
    app.add_observer("quarnel_app::ui_loot::on_cvar", &on_cvar);
    // 3. The window's state; other plug-ins may have made some of it already. The handlers also
    //    queue interface errors, unlock items and drop a dead unit's selection.
    app.init_resource<LootState>();
    app.init_resource<LootConfig>();
    app.init_resource<LootLatch>();
    app.init_resource<LootKneel>();
    app.init_resource<LootMoveStart>();
    app.init_resource<ui_action::UiErrorKeys>();
    app.init_resource<pending_item_ops::PendingItemOps>();
    app.init_resource<pending_item_ops::LockTransitions>();
    app.add_message<target::DeselectGuid>();
    // 4. The feed, the interface's requests and the kneel, and what they read of the rest of the game.
    app.init_resource<items::Items>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.add_systems(engine::Update, engine::system<&feed_loot>("quarnel_app::ui_loot::feed_loot").in_set(UiFeed));
    app.add_systems(engine::Update, engine::system<&drain_loot>("quarnel_app::ui_loot::drain_loot")
                                        .after(UiInput)
                                        .before(target::TargetUpdate));
    app.add_systems(engine::Update, engine::system<&resolve_loot_kneel>(std::string(kResolveLootKneel.name))
                                        .after(quarnel_world::schedule::WorldStage::Net)
                                        .after(target::TargetUpdate));
}

}  // namespace quarnel_app::ui_loot
