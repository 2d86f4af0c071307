// Looting and group loot rolls, vendors, player-to-player trade and the bank. Result codes pass
// through as sent; the windows name them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::loot {

struct LootItem { uint32_t entry = 0, count = 0, display_id = 0, random_property = 0; uint8_t slot = 0, slot_type = 0; };
struct LootResponse { uint64_t looted = 0; uint8_t loot_type = 0; uint32_t money = 0; std::vector<LootItem> items; };
struct LootError { uint64_t looted = 0; uint8_t reason = 0; };
struct LootReleaseResponse { uint64_t looted = 0; uint8_t flag = 0; };
struct LootMoneyNotify { uint32_t amount = 0; };
struct LootAllPassed { uint64_t looted = 0; uint32_t slot = 0, entry = 0, random_property = 0; };
struct LootStartRoll { uint64_t looted = 0; uint32_t slot = 0, entry = 0, random_property = 0, countdown_ms = 0; };
// A roll announcement (the rolling player) or a roll won (the winner).
struct LootRoll {
    uint64_t looted = 0, player = 0;
    uint32_t slot = 0, entry = 0, random_property = 0;
    uint8_t roll_number = 0, roll_type = 0;
    // 0 and anything above 100 are what a pass sends, not a throw of the dice.
    [[nodiscard]] bool is_dice() const { return roll_number >= 1 && roll_number <= 100; }
};
struct LootRollWon : LootRoll {};
struct LootMasterList { std::vector<uint64_t> players; };

struct VendorItem { uint32_t slot = 0, entry = 0, display_id = 0, available = 0, price = 0, max_durability = 0, stack = 0; };
struct ListInventory { uint64_t vendor = 0; std::vector<VendorItem> items; };
struct SellItem { uint64_t vendor = 0, item = 0; uint8_t result = 0; };
struct BuyItem { uint64_t vendor = 0; uint32_t slot = 0, available = 0, bought = 0; };
struct BuyFailed { uint64_t vendor = 0; uint32_t entry = 0; uint8_t result = 0; };
struct ShowBank { uint64_t banker = 0; };
struct BuyBankSlotResult { uint32_t result = 0; };

// The status code picks the form: 1 carries the partner, 12 the close reason, 22 a slot; codes
// above 22 are unknown and kept as their number.
struct TradeStatus {
    enum Code : uint32_t {
        Busy = 0, BeginTrade, OpenWindow, Canceled, Accept, Busy2, NoTarget, BackToTrade, Complete, Rejected,
        TargetTooFar, WrongFaction, CloseWindow, Unknown13, IgnoreYou, YouStunned, TargetStunned, YouDead,
        TargetDead, YouLogout, TargetLogout, TrialAccount, OnlyConjured
    };
    uint32_t code = 0;
    uint64_t partner = 0;
    uint32_t result = 0, item_limit_category = 0;
    uint8_t slot = 0;
    [[nodiscard]] bool is_unknown() const { return code > OnlyConjured; }
};
struct TradeItem {
    uint32_t entry = 0, display_id = 0, count = 0;
    bool wrapped = false;
    uint64_t gift_creator = 0;
    uint32_t enchantment = 0;
    uint64_t creator = 0;
    uint32_t spell_charges = 0, suffix_factor = 0, random_property = 0, lock_id = 0, max_durability = 0, durability = 0;
};
struct TradeStatusExtended {
    std::array<std::optional<TradeItem>, 7> slots;
    uint32_t money = 0;
    uint32_t enchant_spell = 0;
    bool their_window = false;
};

// Loot type 0 is a refusal with its reason; any other type opens the loot window.
ParseResult<std::variant<LootError, LootResponse>> read_loot_response(wire::ReadCursor& c);
ParseResult<TradeStatus> read_trade_status(wire::ReadCursor& c);
ParseResult<TradeStatusExtended> read_trade_status_extended(wire::ReadCursor& c);
ParseResult<LootReleaseResponse> read_loot_release_response(wire::ReadCursor& c);
ParseResult<LootMoneyNotify> read_loot_money_notify(wire::ReadCursor& c);
ParseResult<ListInventory> read_list_inventory(wire::ReadCursor& c);
ParseResult<SellItem> read_sell_item(wire::ReadCursor& c);
ParseResult<BuyItem> read_buy_item(wire::ReadCursor& c);
ParseResult<BuyFailed> read_buy_failed(wire::ReadCursor& c);
ParseResult<ShowBank> read_show_bank(wire::ReadCursor& c);
ParseResult<BuyBankSlotResult> read_buy_bank_slot_result(wire::ReadCursor& c);
ParseResult<LootAllPassed> read_loot_all_passed(wire::ReadCursor& c);
ParseResult<LootRollWon> read_loot_roll_won(wire::ReadCursor& c);
ParseResult<LootStartRoll> read_loot_start_roll(wire::ReadCursor& c);
ParseResult<LootRoll> read_loot_roll(wire::ReadCursor& c);
ParseResult<LootMasterList> read_loot_master_list(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::loot
