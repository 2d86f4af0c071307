// The item module's queues that the server's container events fill and the container feed empties:
// the inventory failures to show as interface error lines, the item lock changes to announce and
// the containers the server asked to open; the GlobalStrings key of each inventory result code; and
// the three handlers that fill the queues and end the pending item operations with the session.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace engine {
class App;
}
namespace quarnel_app::ui_loot {
struct LootLatch;
}

namespace quarnel_app::ui_items {

// One inventory failure: the level an item asks for (a "%d" of its message), the server's result
// code and the inventory slot of the destination bag (19–22 a carried bag, 63–68 a bank bag).
struct EquipError {
    std::optional<uint32_t> required_level;
    uint8_t result = 0;
    uint8_t bag_slot = 0;
    bool operator==(const EquipError&) const = default;
};

// The inventory failures in arrival order.
struct EquipErrors {
    std::vector<EquipError> errors;
};

using pending_item_ops::LockTransitions;

// The GlobalStrings key of each inventory result code from 1 on.
inline constexpr std::array<std::string_view, 66> kEquipErrorKeys{
    "ERR_CANT_EQUIP_LEVEL_I", "ERR_CANT_EQUIP_SKILL", "ERR_WRONG_SLOT", "ERR_BAG_FULL", "ERR_BAG_IN_BAG",
    "ERR_TRADE_EQUIPPED_BAG", "ERR_AMMO_ONLY", "ERR_PROFICIENCY_NEEDED", "ERR_NO_SLOT_AVAILABLE",
    "ERR_CANT_EQUIP_EVER", "ERR_CANT_EQUIP_EVER", "ERR_NO_SLOT_AVAILABLE", "ERR_2HANDED_EQUIPPED",
    "ERR_2HSKILLNOTFOUND", "ERR_WRONG_BAG_TYPE", "ERR_WRONG_BAG_TYPE", "ERR_ITEM_MAX_COUNT", "ERR_NO_SLOT_AVAILABLE",
    "ERR_CANT_STACK", "ERR_NOT_EQUIPPABLE", "ERR_CANT_SWAP", "ERR_SLOT_EMPTY", "ERR_ITEM_NOT_FOUND",
    "ERR_DROP_BOUND_ITEM", "ERR_OUT_OF_RANGE", "ERR_TOO_FEW_TO_SPLIT", "ERR_SPLIT_FAILED",
    "ERR_SPELL_FAILED_REAGENTS_GENERIC", "ERR_NOT_ENOUGH_MONEY", "ERR_NOT_A_BAG", "ERR_DESTROY_NONEMPTY_BAG",
    "ERR_NOT_OWNER", "ERR_ONLY_ONE_QUIVER", "ERR_NO_BANK_SLOT", "ERR_NO_BANK_HERE", "ERR_ITEM_LOCKED",
    "ERR_GENERIC_STUNNED", "ERR_PLAYER_DEAD", "ERR_CLIENT_LOCKED_OUT", "ERR_INTERNAL_BAG_ERROR", "ERR_ONLY_ONE_BOLT",
    "ERR_ONLY_ONE_AMMO", "ERR_CANT_WRAP_STACKABLE", "ERR_CANT_WRAP_EQUIPPED", "ERR_CANT_WRAP_WRAPPED",
    "ERR_CANT_WRAP_BOUND", "ERR_CANT_WRAP_UNIQUE", "ERR_CANT_WRAP_BAGS", "ERR_LOOT_GONE", "ERR_INV_FULL",
    "ERR_BANK_FULL", "ERR_VENDOR_SOLD_OUT", "ERR_BAG_FULL", "ERR_ITEM_NOT_FOUND", "ERR_CANT_STACK", "ERR_BAG_FULL",
    "ERR_VENDOR_SOLD_OUT", "ERR_OBJECT_IS_BUSY", "ERR_CANT_BE_DISENCHANTED", "ERR_NOT_IN_COMBAT",
    "ERR_NOT_WHILE_DISARMED", "ERR_BAG_FULL", "ERR_CANT_EQUIP_RANK", "ERR_CANT_EQUIP_REPUTATION",
    "ERR_TOO_MANY_SPECIAL_BAGS", "ERR_LOOT_CANT_LOOT_THAT_NOW"};

// The GlobalStrings key of an inventory result code; code 0 and codes past the table read as a full
// bag.
constexpr std::string_view equip_error_key(uint8_t result) {
    if (result == 0 || result > kEquipErrorKeys.size()) return "ERR_BAG_FULL";
    return kEquipErrorKeys[result - 1];
}

}  // namespace quarnel_app::ui_items

namespace quarnel_app::ui_items::net {

namespace ev = quarnel_protocol::events;

// Interface container numbers (0–10) the server asked to open, in arrival order.
struct BagOpens {
    std::vector<int64_t> containers;
};

// The interface container of a GUID the server asks to open: 0 for the player, 1–4 for the bag in
// bag slot 19–22, 5–10 for the bank bag in bank bag slot 0–5, first match first; none otherwise.
std::optional<int64_t> container_of(uint64_t guid, std::optional<uint64_t> self,
                                    const ::quarnel_app::net::ObjectFields* player);

// OpenContainer: queues the container the server opened, when it is the player's or one of the
// player's bags.
void on_open_container(engine::In<ev::SessionEvent> e, engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self,
                       engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> me,
                       engine::ResMut<BagOpens> opens);
// InventoryFailure: queues the failure whatever its code, ends the pending operations it names (or
// all of them) with their lock changes queued, and releases the loot latch held on that item.
void on_inventory_failure(engine::In<ev::SessionEvent> e, engine::ResMut<EquipErrors> errors,
                          engine::ResMut<pending_item_ops::PendingItemOps> ops, engine::ResMut<LockTransitions> locks,
                          engine::Option<engine::ResMut<ui_loot::LootLatch>> latch);
// Disconnected: no operation or lock change outlives the session; failures and opened bags stay
// for the feed.
void on_session_end(engine::In<ev::SessionEvent> e, engine::ResMut<pending_item_ops::PendingItemOps> ops,
                    engine::ResMut<LockTransitions> locks);

// Registers on_inventory_failure, on_open_container and on_session_end, in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_items::net
