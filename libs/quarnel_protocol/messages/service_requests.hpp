// Bodies of the client messages of stables, summons, tabards, vendors, auctions, trainers, charters
// and GM tickets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "quarnel_protocol/messages/body.hpp"

namespace quarnel_protocol::messages {

using body::BodyResult;
using body::Bytes;

namespace stable {
Bytes stable_pet(uint64_t stable_master);
Bytes unstable_pet(uint64_t stable_master, uint32_t pet_number);
}  // namespace stable

namespace summon {
Bytes summon_response(uint64_t summoner);
}  // namespace summon

namespace tabard {
struct EmblemDesign {
    uint32_t emblem_style = 0;
    uint32_t emblem_color = 0;
    uint32_t border_style = 0;
    uint32_t border_color = 0;
    uint32_t background_color = 0;
};
Bytes save_guild_emblem(uint64_t designer, const EmblemDesign& design);
}  // namespace tabard

namespace vendor {
Bytes repair_item(uint64_t vendor, uint64_t item);
Bytes buyback_item(uint64_t vendor, uint32_t buyback_slot);
Bytes buy_item_in_slot(uint64_t vendor, uint32_t entry, uint64_t bag, uint8_t slot, uint8_t count);
// Vendor, entry, count, then a zero byte.
Bytes buy_item(uint64_t vendor, uint32_t entry, uint8_t count);
Bytes sell_item(uint64_t vendor, uint64_t item, uint8_t count);
}  // namespace vendor

namespace auction {
// The browse filters, in body order; every one is written as passed.
struct AuctionBrowse {
    uint64_t auctioneer = 0;
    uint32_t list_from = 0;
    std::string_view searched_name;
    uint8_t level_min = 0;
    uint8_t level_max = 0;
    uint32_t slot_id = 0;
    uint32_t main_category = 0;
    uint32_t sub_category = 0;
    uint32_t quality = 0;
    uint8_t usable = 0;
};
Bytes auction_hello(uint64_t auctioneer);
Bytes auction_place_bid(uint64_t auctioneer, uint32_t auction_id, uint32_t price);
Bytes auction_sell_item(uint64_t auctioneer, uint64_t item, uint32_t starting_bid, uint32_t buyout,
                        uint32_t duration_minutes);
BodyResult auction_list_items(const AuctionBrowse& browse);
Bytes auction_remove_item(uint64_t auctioneer, uint32_t auction_id);
// Auctioneer, list start, the id count, then every id in order (no cap).
Bytes auction_list_bidder_items(uint64_t auctioneer, uint32_t list_from, std::span<const uint32_t> auction_ids);
}  // namespace auction

namespace trainer {
Bytes trainer_buy_spell(uint64_t trainer, uint32_t spell_id);
}  // namespace trainer

namespace petition {
// The vendor GUID, the name, and zeros everywhere else: 72 bytes and the name.
BodyResult petition_buy(uint64_t vendor, std::string_view name);
Bytes petition_sign(uint64_t petition, uint8_t value);
Bytes petition_query(uint32_t petition_id, uint64_t petition);
BodyResult petition_rename(uint64_t petition, std::string_view name);
}  // namespace petition

namespace gm_ticket {
// Category, map, position, the text, then the fixed text "Reserved for future use".
BodyResult gm_ticket_create(uint8_t category, uint32_t map_id, const wire::Vector3d& position, std::string_view text);
BodyResult gm_ticket_updatetext(uint8_t category, std::string_view text);
}  // namespace gm_ticket

}  // namespace quarnel_protocol::messages
