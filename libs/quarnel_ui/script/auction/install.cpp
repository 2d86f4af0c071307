// The auction globals in their order: the lists and queries first, then bids, new auctions, the sell
// slot and closing.
#include <lua.hpp>

#include <array>

#include "quarnel_ui/script/auction/auction.hpp"
#include "quarnel_ui/script/auction/functions.hpp"

namespace quarnel_ui::script::auction {

// Registers the table below; a row's third field is -1 for functions that read no flag, and 0 or 1
// for the two rows that share get_list_page.
Step install(lua_State* L) {
    using namespace functions;
    // The array size has to follow the rows: a 24th row does not compile, while dropping one
    // without lowering 23 leaves a blank row at the end. The two get_list_page rows differ only in
    // the flag, which the function reads as its first upvalue: 0 stores the page in the owner
    // request and 1 in the bidder request, so swapping them would send each call to the other
    // list.
    static constexpr std::array<FlaggedGlobal, 23> globals{{
        {"GetNumAuctionItems", &get_num_auction_items, -1},
        {"GetAuctionItemInfo", &get_auction_item_info, -1},
        {"GetAuctionItemTimeLeft", &get_auction_item_time_left, -1},
        {"GetAuctionItemLink", &get_auction_item_link, -1},
        {"GetSelectedAuctionItem", &get_selected_auction_item, -1},
        {"SetSelectedAuctionItem", &set_selected_auction_item, -1},
        {"SortAuctionItems", &sort_auction_items, -1},
        {"IsAuctionSortReversed", &is_auction_sort_reversed, -1},
        {"CanSendAuctionQuery", &can_send_auction_query, -1},
        {"GetAuctionItemClasses", &get_auction_item_classes, -1},
        {"GetAuctionItemSubClasses", &get_auction_item_sub_classes, -1},
        {"GetAuctionInvTypes", &get_auction_inv_types, -1},
        {"QueryAuctionItems", &query_auction_items, -1},
        {"GetOwnerAuctionItems", &get_list_page, 0},
        {"GetBidderAuctionItems", &get_list_page, 1},
        {"PlaceAuctionBid", &place_auction_bid, -1},
        {"StartAuction", &start_auction, -1},
        {"CancelAuction", &cancel_auction, -1},
        {"GetAuctionHouseDepositRate", &get_auction_house_deposit_rate, -1},
        {"CalculateAuctionDeposit", &calculate_auction_deposit, -1},
        {"GetAuctionSellItemInfo", &get_auction_sell_item_info, -1},
        {"ClickAuctionSellItemButton", &click_auction_sell_item_button, -1},
        {"CloseAuctionHouse", &close_auction_house, -1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::auction
