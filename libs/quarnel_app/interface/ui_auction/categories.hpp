// The browse panel's filters: the item classes an auction house offers, in the panel's order, each
// with its sub-classes from the item tables.
#pragma once

#include <vector>

#include "quarnel_ui/script/auction/state.hpp"

namespace quarnel_app::items {
struct ItemSubClasses;
}
namespace quarnel_app::ui_items {
struct ItemClasses;
}

namespace quarnel_app::ui_auction {

using quarnel_ui::script::auction::AuctionCategory;

// The offered classes that have a name, in the panel's order, each with its named sub-classes in
// table order (those the tables hide from the panel left out); empty without either table.
[[nodiscard]] std::vector<AuctionCategory> categories(const ui_items::ItemClasses* classes,
                                                      const items::ItemSubClasses* subclasses);

}  // namespace quarnel_app::ui_auction
