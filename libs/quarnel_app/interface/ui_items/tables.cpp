/*
 * Reads five item-side tables from the game data at start-up and turns each one that loads into a
 * resource. One shared template takes every load result, logs it and either drops the failure or
 * moves the catalog into its resource. No table depends on another here, so a failed one does not
 * stop those after it. The inserts go through the command queue rather than straight into the
 * world.
 */
#include "quarnel_app/interface/ui_items/tables.hpp"

#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/interface/ui_auction/auction_houses.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/auction_house.hpp"
#include "quarnel_formats/itemsubclass.hpp"

namespace quarnel_app::ui_items {

namespace tables_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_items"};

// Logs how one table fared and queues its resource when it loaded.
template <class Resource, class Catalog>
void insert_loaded(engine::Commands& commands, std::string_view table, std::string_view unit,
                   engine::Result<Catalog> loaded) {
    // Returning before the insert leaves the resource absent instead of empty, so a reader can
    // tell a failed table from one without rows.
    if (!loaded) {
        engine::log::warn(kLog, "ui_items: {} failed to load: {}", table, loaded.error().to_string());
        return;
    }
    engine::log::info(kLog, "ui_items: {} loaded ({} {})", table, loaded->size(), unit);
    // The catalog is moved out here, so its size has to be logged first. Resource must be
    // constructible in braces from the catalog alone.
    commands.insert_resource(Resource{std::move(*loaded)});
}

}  // namespace tables_detail

void load_item_dbcs(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    using tables_detail::insert_loaded;
    // The assets can be present with a null chain; both cases count as having no game data.
    if (!assets || !(*assets)->chain) return;
    // Reads through the chain need no lock; holding it keeps the archives open for all five tables.
    const std::shared_ptr<const quarnel_formats::chain::Chain> chain = (*assets)->chain;
    // Only the resource type is spelled out; the catalog type follows from the loader's result.
    insert_loaded<ItemSets>(commands, "ItemSet.dbc", "sets", quarnel_formats::itemsets::load_item_sets(*chain));
    insert_loaded<items::ItemSubClasses>(commands, "ItemSubClass.dbc", "rows",
                                         quarnel_formats::itemsubclass::load_item_sub_classes(*chain));
    insert_loaded<ItemClasses>(commands, "ItemClass.dbc", "classes", quarnel_formats::itemclass::load_item_classes(*chain));
    insert_loaded<ui_auction::AuctionHouses>(commands, "AuctionHouse.dbc", "houses",
                                             quarnel_formats::auction_house::load_auction_houses(*chain));
    insert_loaded<ItemBagFamilies>(commands, "ItemBagFamily.dbc", "families",
                                   quarnel_formats::itembagfamily::load_item_bag_families(*chain));
}

}  // namespace quarnel_app::ui_items
