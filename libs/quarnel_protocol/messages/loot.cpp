/*
 * Decodes the bodies of loot, roll, vendor, bank and trade messages, field by field, into plain
 * result structs. Each reader wraps the caller's cursor in its own BodyReader, pulls the fields in
 * wire order and hands reader and result to finish, so the order of the statements is the message
 * layout. Readers whose layout depends on a count or code check ok() before using that value and
 * return an eof error if it could not be read.
 */
#include "quarnel_protocol/messages/loot.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::loot {

namespace {
// These caps go only into the reserve calls. The loops run on the wire count, so a list longer
// than its cap is still read whole.
constexpr size_t kLootReserve = 48;
constexpr size_t kVendorReserve = 128;
constexpr size_t kPlayerReserve = 40;
}  // namespace

ParseResult<std::variant<LootError, LootResponse>> read_loot_response(wire::ReadCursor& c) {
    using Result = std::variant<LootError, LootResponse>;
    BodyReader in(c);
    const uint64_t looted = in.u64();
    const uint8_t loot_type = in.u8();
    // Checked before loot_type picks the form, so a value from a failed read is not taken for a
    // type.
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The reason byte is an argument of the call, so it has been consumed by the time finish looks
    // at the reader.
    if (loot_type == 0) return finish(in, Result(LootError{looted, in.u8()}));
    LootResponse r;
    r.looted = looted;
    r.loot_type = loot_type;
    r.money = in.u32();
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 22 is the wire size of one item as read below: the slot byte, five words (one of them
    // skipped) and the slot type byte. Change it together with the loop.
    r.items.reserve(reserve_hint(n, kLootReserve, in.remaining(), 22));
    // Testing ok() as well stops the loop at the first failed read when the count promises more
    // items than the body holds.
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        LootItem item;
        item.slot = in.u8();
        item.entry = in.u32();
        item.count = in.u32();
        item.display_id = in.u32();
        in.skip(4);
        item.random_property = in.u32();
        item.slot_type = in.u8();
        r.items.push_back(item);
    }
    return finish(in, Result(std::move(r)));
}

ParseResult<TradeStatus> read_trade_status(wire::ReadCursor& c) {
    BodyReader in(c);
    TradeStatus r;
    r.code = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // Codes without a case have no further fields, so they keep just the number and the zero
    // defaults.
    switch (r.code) {
        case TradeStatus::BeginTrade: r.partner = in.u64(); break;
        case TradeStatus::CloseWindow:
            r.result = in.u32();
            in.skip(1);
            r.item_limit_category = in.u32();
            break;
        case TradeStatus::OnlyConjured: r.slot = in.u8(); break;
        default: break;
    }
    return finish(in, r);
}

ParseResult<TradeStatusExtended> read_trade_status_extended(wire::ReadCursor& c) {
    BodyReader in(c);
    TradeStatusExtended r;
    // Only the exact value 1 selects their window; 0 and other values mean false.
    r.their_window = in.u8() == 1;
    in.skip(8);
    r.money = in.u32();
    r.enchant_spell = in.u32();
    // Seven records of 61 bytes are read whether or not they are filled; with the 17 bytes before
    // them the body is 444 bytes long.
    for (int n = 0; n < 7; ++n) {
        const uint8_t number = in.u8();
        TradeItem t;
        t.entry = in.u32();
        t.display_id = in.u32();
        t.count = in.u32();
        t.wrapped = in.u32() != 0;
        t.gift_creator = in.u64();
        t.enchantment = in.u32();
        t.creator = in.u64();
        t.spell_charges = in.u32();
        t.suffix_factor = in.u32();
        t.random_property = in.u32();
        t.lock_id = in.u32();
        t.max_durability = in.u32();
        t.durability = in.u32();
        // The record's own number, not n, picks the slot, and the bound keeps it inside the
        // seven-element array. A record numbered 3 with entry 0 leaves slots[3] empty; if two
        // filled records share a number, the later one wins.
        if (number <= 6 && t.entry != 0) r.slots[number] = t;
    }
    return finish(in, std::move(r));
}

ParseResult<LootReleaseResponse> read_loot_release_response(wire::ReadCursor& c) {
    BodyReader in(c);
    LootReleaseResponse r;
    r.looted = in.u64();
    r.flag = in.u8();
    return finish(in, r);
}

ParseResult<LootMoneyNotify> read_loot_money_notify(wire::ReadCursor& c) {
    BodyReader in(c);
    LootMoneyNotify r{in.u32()};
    return finish(in, r);
}

ParseResult<ListInventory> read_list_inventory(wire::ReadCursor& c) {
    BodyReader in(c);
    ListInventory r;
    r.vendor = in.u64();
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // An empty list carries one more byte in place of items; it is stepped over so that finish
    // sees the reader past it.
    if (n == 0) in.skip(1);
    r.items.reserve(reserve_hint(n, kVendorReserve, in.remaining(), 28));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        VendorItem v;
        // The pointers are listed in wire order, seven words or the 28 bytes given to
        // reserve_hint. Reordering them would put values in the wrong fields.
        for (uint32_t* f : {&v.slot, &v.entry, &v.display_id, &v.available, &v.price, &v.max_durability, &v.stack})
            *f = in.u32();
        r.items.push_back(v);
    }
    return finish(in, std::move(r));
}

ParseResult<SellItem> read_sell_item(wire::ReadCursor& c) {
    BodyReader in(c);
    SellItem r;
    r.vendor = in.u64();
    r.item = in.u64();
    r.result = in.u8();
    return finish(in, r);
}

ParseResult<BuyItem> read_buy_item(wire::ReadCursor& c) {
    BodyReader in(c);
    BuyItem r;
    r.vendor = in.u64();
    r.slot = in.u32();
    r.available = in.u32();
    r.bought = in.u32();
    return finish(in, r);
}

ParseResult<BuyFailed> read_buy_failed(wire::ReadCursor& c) {
    BodyReader in(c);
    BuyFailed r;
    r.vendor = in.u64();
    r.entry = in.u32();
    r.result = in.u8();
    return finish(in, r);
}

ParseResult<ShowBank> read_show_bank(wire::ReadCursor& c) {
    BodyReader in(c);
    ShowBank r{in.u64()};
    return finish(in, r);
}

ParseResult<BuyBankSlotResult> read_buy_bank_slot_result(wire::ReadCursor& c) {
    BodyReader in(c);
    BuyBankSlotResult r{in.u32()};
    return finish(in, r);
}

ParseResult<LootAllPassed> read_loot_all_passed(wire::ReadCursor& c) {
    BodyReader in(c);
    LootAllPassed r;
    r.looted = in.u64();
    r.slot = in.u32();
    r.entry = in.u32();
    r.random_property = in.u32();
    // The skipped word follows random_property here, while the other roll readers skip it before
    // that field.
    in.skip(4);
    return finish(in, r);
}

ParseResult<LootRollWon> read_loot_roll_won(wire::ReadCursor& c) {
    BodyReader in(c);
    LootRollWon r;
    r.looted = in.u64();
    r.slot = in.u32();
    r.entry = in.u32();
    // Skipped ahead of random_property; without this the two words would be confused and the
    // player guid would start four bytes early.
    in.skip(4);
    r.random_property = in.u32();
    r.player = in.u64();
    r.roll_number = in.u8();
    r.roll_type = in.u8();
    return finish(in, r);
}

ParseResult<LootStartRoll> read_loot_start_roll(wire::ReadCursor& c) {
    BodyReader in(c);
    LootStartRoll r;
    r.looted = in.u64();
    r.slot = in.u32();
    r.entry = in.u32();
    in.skip(4);
    r.random_property = in.u32();
    r.countdown_ms = in.u32();
    return finish(in, r);
}

ParseResult<LootRoll> read_loot_roll(wire::ReadCursor& c) {
    BodyReader in(c);
    LootRoll r;
    r.looted = in.u64();
    r.slot = in.u32();
    // The player comes between slot and entry here, unlike in read_loot_roll_won, where it follows
    // random_property; the two readers fill the same fields but cannot share their reads.
    r.player = in.u64();
    r.entry = in.u32();
    in.skip(4);
    r.random_property = in.u32();
    r.roll_number = in.u8();
    r.roll_type = in.u8();
    return finish(in, r);
}

ParseResult<LootMasterList> read_loot_master_list(wire::ReadCursor& c) {
    BodyReader in(c);
    LootMasterList r;
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.players.reserve(reserve_hint(n, kPlayerReserve, in.remaining(), 8));
    // The list is bare 8-byte guids, so a count of 3 takes 24 bytes after the count byte.
    for (unsigned i = 0; i < n && in.ok(); ++i) r.players.push_back(in.u64());
    return finish(in, std::move(r));
}

}  // namespace quarnel_protocol::messages::loot
