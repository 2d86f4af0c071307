// The Lua bodies of the auction globals, for the module's installer.
#pragma once

struct lua_State;

namespace quarnel_ui::script::auction::functions {

// The lists, selections, sorting, categories and queries.
int get_num_auction_items(lua_State* L);
int get_auction_item_info(lua_State* L);
int get_auction_item_time_left(lua_State* L);
int get_auction_item_link(lua_State* L);
int get_selected_auction_item(lua_State* L);
int set_selected_auction_item(lua_State* L);
int sort_auction_items(lua_State* L);
int is_auction_sort_reversed(lua_State* L);
int can_send_auction_query(lua_State* L);
int get_auction_item_classes(lua_State* L);
int get_auction_item_sub_classes(lua_State* L);
int get_auction_inv_types(lua_State* L);
int query_auction_items(lua_State* L);
// GetOwnerAuctionItems and GetBidderAuctionItems: the bidder list when the upvalue is true.
int get_list_page(lua_State* L);

// Bids, new auctions, cancels, the deposit, the sell slot and closing.
int place_auction_bid(lua_State* L);
int start_auction(lua_State* L);
int cancel_auction(lua_State* L);
int get_auction_house_deposit_rate(lua_State* L);
int calculate_auction_deposit(lua_State* L);
int get_auction_sell_item_info(lua_State* L);
int click_auction_sell_item_button(lua_State* L);
int close_auction_house(lua_State* L);

}  // namespace quarnel_ui::script::auction::functions
