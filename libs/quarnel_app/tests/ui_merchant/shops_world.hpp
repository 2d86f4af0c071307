// The server's messages of the shops scene that the shared packet builders do not make: the vendor's
// list, the trade statuses, the auctioneer's greeting, an inbox whose letters may come from the
// auction house, and a letter's text; with the opcodes of the client messages the scene checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::testing::shops_scene {

namespace fx = quarnel_fixtures::world;

inline constexpr uint16_t kBeginTradeOpcode = 0x117;         // CMSG_BEGIN_TRADE: empty
inline constexpr uint16_t kTradeStatusOpcode = 0x120;        // SMSG_TRADE_STATUS
inline constexpr uint16_t kListInventoryOpcode = 0x19F;      // SMSG_LIST_INVENTORY
inline constexpr uint16_t kSellItemOpcode = 0x1A0;           // CMSG_SELL_ITEM: vendor, item, count
inline constexpr uint16_t kBuyItemOpcode = 0x1A2;            // CMSG_BUY_ITEM: vendor, entry, count, 0
inline constexpr uint16_t kGetMailListOpcode = 0x23A;        // CMSG_GET_MAIL_LIST: the mailbox
inline constexpr uint16_t kItemTextQueryOpcode = 0x243;      // CMSG_ITEM_TEXT_QUERY: text, mail, 0
inline constexpr uint16_t kItemTextResponseOpcode = 0x244;   // SMSG_ITEM_TEXT_QUERY_RESPONSE
inline constexpr uint16_t kAuctionHelloOpcode = 0x255;       // MSG_AUCTION_HELLO, both ways
inline constexpr uint16_t kAuctionListItemsOpcode = 0x258;   // CMSG_AUCTION_LIST_ITEMS
inline constexpr uint16_t kRepairItemOpcode = 0x2A8;         // CMSG_REPAIR_ITEM: vendor, item (0: all)

// The trade status codes the scene sends.
inline constexpr uint32_t kBeginTrade = 1, kOpenWindow = 2;

// One row of the vendor's list: stock -1 is unlimited.
struct VendorRow {
    uint32_t entry = 0;
    int32_t stock = -1;
    uint32_t price = 0;
    uint32_t stack = 1;
};
inline fx::Bytes list_inventory(uint64_t vendor, const std::vector<VendorRow>& rows) {
    fx::Out o;
    o.u64(vendor).u8(uint8_t(rows.size()));
    for (size_t n = 0; n < rows.size(); ++n) {
        const VendorRow& r = rows[n];
        o.u32(uint32_t(n + 1)).u32(r.entry).u32(0).u32(uint32_t(r.stock)).u32(r.price).u32(0).u32(r.stack);
    }
    return o.bytes;
}

// A trade status: the request of `partner` for BeginTrade, the bare code otherwise.
inline fx::Bytes trade_status(uint32_t code, uint64_t partner = 0) {
    fx::Out o;
    o.u32(code);
    if (code == kBeginTrade) o.u64(partner);
    return o.bytes;
}

inline fx::Bytes auction_hello(uint64_t auctioneer, uint32_t house) { return fx::Out{}.u64(auctioneer).u32(house).bytes; }

// One inbox letter: type 0 from the player `sender`, type 2 from the auction house `sender`
// (its house id); the text id names the letter's text.
struct Letter {
    uint32_t id = 0;
    uint8_t type = 0;
    uint64_t sender = 0;
    std::string subject;
    uint32_t text_id = 0;
    uint32_t money = 0;
    float days_left = 30.0f;
};
inline fx::Bytes inbox(const std::vector<Letter>& letters) {
    fx::Out o;
    o.u8(uint8_t(letters.size()));
    for (const Letter& l : letters) {
        o.u32(l.id).u8(l.type);
        if (l.type == 0) o.u64(l.sender);
        else o.u32(uint32_t(l.sender));
        o.cstring(l.subject).u32(l.text_id).u32(0).u32(41);                  // text, unused, stationery
        o.u32(0).u32(0).u32(0).u32(0).u8(0).u32(0).u32(0).u32(0);            // no item
        o.u32(l.money).u32(0).u32(0).f32(l.days_left).u32(0);              // money, COD, flags, days, template
    }
    return o.bytes;
}

inline fx::Bytes item_text(uint32_t text_id, const std::string& text) { return fx::Out{}.u32(text_id).cstring(text).bytes; }

}  // namespace quarnel_app::testing::shops_scene
