// The items and containers module: the interface's container and slot numbers with the item lookups
// many modules share, the item-side tables, the server's container events and the item feeds and
// drains of the interface.
//
// Files:
//   plugin     this plug-in: the module's resources, handlers, table loader and systems
//   positions (session floor)  the three numberings of the player's item positions and the lookups over them
//   net        the inventory failures, lock changes and opened bags the server's events queue, and
//              the handlers that queue them
//   tables     the item sets, classes, sub-classes, auction houses and bag families
//   item_use   the one path of every item use (send_item_use)
//   (the equips and uses held back until the player confirms binding the item: ui_bind_confirm)
//   drain      the interface's moves, automatic equips, bag placements, right-clicks on items,
//              repairs, destroys and the answers to the binding confirmations
//   self_view  the player's store and object reads of an exclusive item system
//   world_edit the write to a shared resource that makes it when absent
//   feed       the container feed and the view of one container slot
//   template_view  an item template's view and the described texts of item spells
//   item_views     the item template feed (template_feed) and the item set feed (set_feed)
//   player_req the player's requirement state and the random-property table
//   locks      the end of the item locks once the objects show the server's answer
// Systems: Startup load_item_dbcs (after AssetSet); Update resolve_item_locks (after the network
// stage, before the character sheet feed), feed_containers (UnitFeed, after resolve_item_locks),
// feed_item_stats, feed_item_sets, feed_player_req and feed_random_properties
// (UnitFeed); after UiInput drain_container_moves →
// drain_container_autoequips → drain_bag_autostores → drain_container_repairs
// → drain_container_destroys → drain_bind_confirm_answers → drain_bind_on_use_confirms; one-shot
// handlers on_inventory_failure, on_open_container, on_session_end.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_items {

struct UiItemsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_items::UiItemsPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_items
