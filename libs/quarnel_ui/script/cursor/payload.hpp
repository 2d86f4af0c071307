// What the interface cursor carries: at most one payload (an item, a spell, an action, a macro, a
// pet action, a vendor's item, a stabled pet or money), the grid flags that follow it, and the
// requests for the game side that picking things up and putting them down leave behind.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/cursor/fwd.hpp"

namespace quarnel_ui::script::cursor {

// The container number of the player's equipment and bag slots.
inline constexpr int64_t equipment_bag = -100;
// The inventory slot id that marks a bag in a fit list.
inline constexpr uint8_t bag_fit = 20;

// An item on the cursor.
struct CursorItem {
    std::vector<uint8_t> fits;  // inventory slot ids it can be equipped into; 20 marks a bag
    std::optional<std::string> icon;
    std::optional<std::string> link;  // the hyperlink, the name between square brackets
    std::optional<uint32_t> split;    // the count of a split stack; absent for a whole stack
    std::optional<uint32_t> quality;
    int64_t bag = 0;    // 0 backpack, 1-4 bags, 5-10 bank bags, -1 bank, -2 key ring, -100 equipment
    uint32_t slot = 0;  // slot within the container (for -100 the inventory slot id)
    uint32_t item_id = 0;
    bool usable = false;  // usable or equippable: only such items go onto action slots
    bool operator==(const CursorItem&) const = default;
};

namespace payload {

struct Item {
    CursorItem item;
    bool operator==(const Item&) const = default;
};
struct Spell {
    std::string book;
    std::optional<std::string> icon;
    uint32_t slot = 0;  // 1-based spellbook slot
    uint32_t spell_id = 0;
    bool passive = false;
    bool operator==(const Spell&) const = default;
};
struct Action {
    std::optional<std::string> icon;
    uint32_t from_slot = 0;
    uint32_t id = 0;
    uint8_t kind = 0;  // 0 spell, 64 macro, 128 item
    bool operator==(const Action&) const = default;
};
struct Macro {
    std::optional<std::string> icon;
    uint32_t index = 0;  // 1-18 account macros, 19-36 character macros
    bool operator==(const Macro&) const = default;
};
struct PetAction {
    std::optional<std::string> icon;
    uint32_t slot = 0;    // 1-based slot it came from
    uint32_t packed = 0;  // bits 0-23 action, 24-29 type, 30-31 autocast
    bool passive = false;
    bool operator==(const PetAction&) const = default;
};
struct MerchantOffer {
    std::optional<std::string> icon;
    uint32_t item_id = 0;
    uint32_t index = 0;  // position in the vendor's item list, from 0
    bool operator==(const MerchantOffer&) const = default;
};
struct StabledPet {
    std::string text;
    uint8_t slot = 0;
    bool operator==(const StabledPet&) const = default;
};
struct Money {
    uint32_t amount = 0;  // copper
    bool operator==(const Money&) const = default;
};

}  // namespace payload

// CursorPayload, the variant over these payloads, is declared in cursor/fwd.hpp.
static_assert(std::variant_size_v<CursorPayload> == 8);

// A move of a whole stack between containers.
struct ContainerMove {
    int64_t src_bag = 0;
    uint32_t src_slot = 0;
    int64_t dst_bag = 0;
    uint32_t dst_slot = 0;
    std::optional<uint32_t> count;
    bool operator==(const ContainerMove&) const = default;
};

// An item stored into whatever room a bag has.
struct BagAutoStore {
    int64_t src_bag = 0;
    uint32_t src_slot = 0;
    int64_t dst_bag = 0;  // 0 backpack, 1-4 bags, 5-10 bank bags
    std::optional<uint32_t> count;
    bool operator==(const BagAutoStore&) const = default;
};

// A request to destroy the item that was on the cursor; count 0 is the whole stack.
struct ItemDestroy {
    int64_t bag = 0;
    uint32_t slot = 0;
    uint32_t count = 0;
    bool operator==(const ItemDestroy&) const = default;
};

// The cursor's own state in the script model.
struct CursorState {
    std::optional<CursorPayload> payload;
    bool action_grid = false;  // "ACTIONBAR_SHOWGRID" was the last action-grid event queued
    bool pet_grid = false;     // "PET_BAR_SHOWGRID" was the last pet-grid event queued
    bool item_pick_armed = false;
    // The game side's world pick for this input frame; only its absence is looked at here.
    std::optional<bool> world_pick = false;
    std::vector<bool> enchant_confirms;  // false BindEnchant, true ReplaceEnchant
    std::vector<std::pair<int64_t, uint32_t>> item_picks;
    std::vector<ItemDestroy> item_destroys;
    std::set<uint64_t> spell_targetable_units;
};

}  // namespace quarnel_ui::script::cursor
