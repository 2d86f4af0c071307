// The auction houses as a resource: each house's faction, deposit and cut percentages and name.
// Present only when the table could be read.
#pragma once

#include "quarnel_formats/auction_house.hpp"

namespace quarnel_app::ui_auction {

struct AuctionHouses {
    quarnel_formats::auction_house::AuctionHouseCatalog catalog;
};

}  // namespace quarnel_app::ui_auction
