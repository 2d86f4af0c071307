#include "quarnel_app/interface/ui_char/feed.hpp"
#include "quarnel_app/interface/ui_items/plugin.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/interface/ui_items/drain.hpp"
#include "quarnel_app/interface/ui_items/feed.hpp"
#include "quarnel_app/interface/ui_items/item_views.hpp"
#include "quarnel_app/interface/ui_items/locks.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/interface/ui_items/player_req.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/session/ui_sets.hpp"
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
    app.init_resource<ui_bind_confirm::PendingEquips>();
    app.init_resource<ui_bind_confirm::PendingBindOnUse>();
    // 3. The item tables, once the game data is open.
    app.add_systems(engine::Startup,
                    system<&load_item_dbcs>("quarnel_app::ui_items::load_item_dbcs").after(quarnel_assets::AssetSet));
    // 4. Locks end once the replicated objects show the server's answer, before the character sheet
    // and the container feed show them; the container feed's events come before the cooldown events.
    // The template and set views the tooltips ask for, the requirement state and the random-property
    // table join them in UnitFeed.
    app.add_systems(engine::Update,
                    engine::group(system<&feed::resolve_item_locks>("quarnel_app::ui_items::feed::resolve_item_locks")
                                      .after(WorldStage::Net)
                                      .before<&ui_char::feed_char>(),
                                  system<&feed::feed_containers>("quarnel_app::ui_items::feed::feed_containers")
                                      .in_set(UnitFeed)
                                      .after<&feed::resolve_item_locks>()
                                      .before(ui_action::CooldownEvents),
                                  system<&feed::feed_player_req>("quarnel_app::ui_items::feed::feed_player_req")
                                      .in_set(UnitFeed),
                                  system<&feed::feed_random_properties>(
                                      "quarnel_app::ui_items::feed::feed_random_properties")
                                      .in_set(UnitFeed),
                                  system<&feed::feed_item_stats>("quarnel_app::ui_items::feed::feed_item_stats").in_set(UnitFeed),
                                  system<&feed::feed_item_sets>("quarnel_app::ui_items::feed::feed_item_sets").in_set(UnitFeed)));
    // 5. The interface's item requests, once its input has run: gift wraps and moves, automatic
    // equips, placements into bags, repairs, destroys, and the answers to the binding confirmations.
    // (The item uses of its script calls are served in queue order by the script call dispatch.)
    using namespace drain;
    app.add_systems(engine::Update,
                    engine::group(system<&drain_container_moves>("quarnel_app::ui_items::drain::drain_container_moves"),
                                  system<&drain_container_autoequips>(
                                      "quarnel_app::ui_items::drain::drain_container_autoequips"),
                                  system<&drain_bag_autostores>("quarnel_app::ui_items::drain::drain_bag_autostores"),
                                  system<&drain_container_repairs>("quarnel_app::ui_items::drain::drain_container_repairs"),
                                  system<&drain_container_destroys>("quarnel_app::ui_items::drain::drain_container_destroys"),
                                  system<&drain_bind_confirm_answers>(
                                      "quarnel_app::ui_items::drain::drain_bind_confirm_answers"),
                                  system<&drain_bind_on_use_confirms>(
                                      "quarnel_app::ui_items::drain::drain_bind_on_use_confirms"))
                        .chain()
                        .after(UiInput));
}

}  // namespace quarnel_app::ui_items
