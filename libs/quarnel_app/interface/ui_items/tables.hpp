// The item-side tables the interface panels read, loaded once at start-up: item sets, item classes,
// sub-classes, auction houses and bag families. A table that cannot be read leaves its resource
// absent; its readers treat it as optional.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/itembagfamily.hpp"
#include "quarnel_formats/itemclass.hpp"
#include "quarnel_formats/itemsets.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_items {

// Item-set id → name, member items, bonus spells with their thresholds and required skill.
struct ItemSets {
    quarnel_formats::itemsets::ItemSetCatalog catalog;
};
// Item class id → name.
struct ItemClasses {
    quarnel_formats::itemclass::ItemClassCatalog catalog;
};
// Bag family id → name.
struct ItemBagFamilies {
    quarnel_formats::itembagfamily::ItemBagFamilyCatalog catalog;
};

// Reads ItemSet.dbc, ItemSubClass.dbc (with ItemSubClassMask.dbc), ItemClass.dbc, AuctionHouse.dbc
// and ItemBagFamily.dbc in that order and queues the resource of each one that loads (ItemSets,
// items::ItemSubClasses, ItemClasses, ui_auction::AuctionHouses, ItemBagFamilies); one that fails is
// logged and passed over. Without game data it does nothing.
void load_item_dbcs(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_items
