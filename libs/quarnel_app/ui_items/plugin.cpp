#include "quarnel_app/ui_items/plugin.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/pending_item_ops.hpp"
#include "quarnel_app/ui_items/net.hpp"
#include "quarnel_app/ui_items/tables.hpp"
#include "quarnel_app/ui_sheet/plugin.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::ui_items {

void UiItemsPlugin::build(engine::App& app) {
    using engine::system;
    namespace WorldStage = quarnel_world::schedule::WorldStage;
    // 1. The server's container events.
    net::register_handlers(app);
    // 2. The queues the handlers fill and the feeds and drains share.
    app.init_resource<EquipErrors>();
    app.init_resource<pending_item_ops::PendingItemOps>();
    app.init_resource<LockTransitions>();
    app.init_resource<net::BagOpens>();
    // 3. The item tables, once the game data is open.
    app.add_systems(engine::Startup,
                    system<&load_item_dbcs>("quarnel_app::ui_items::load_item_dbcs").after(quarnel_assets::AssetSet));
    // 4. Locks end once the replicated objects show the server's answer, before the character sheet
    // shows them. The container feed (in UnitFeed, after the lock resolution and before
    // CooldownEvents), the other item feeds (in UnitFeed) and the container drains (after UiInput)
    // belong in this group.
    app.add_systems(engine::Update,
                    engine::group(system<&pending_item_ops::resolve_item_locks>(
                                      "quarnel_app::pending_item_ops::resolve_item_locks")
                                      .after(WorldStage::Net)
                                      .before<&ui_sheet::feed_char>()));
}

}  // namespace quarnel_app::ui_items
