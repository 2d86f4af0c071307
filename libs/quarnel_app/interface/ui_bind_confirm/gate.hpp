// The gate that holds back an equip or a use that would bind the item to the player until the
// player confirms it in the interface's bind dialogs. The item module hands such actions here instead
// of sending them; the interface hears "EQUIP_BIND_CONFIRM" or "AUTOEQUIP_BIND_CONFIRM" with the held
// equip's slot id, or "USE_BIND_CONFIRM", at its next tick, and the item module's drains take the held
// action out again on the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/interface/ui_items/item_use.hpp"

namespace quarnel_app::net {
class Objects;
struct NetCommands;
}  // namespace quarnel_app::net
namespace quarnel_app::items {
struct Items;
}

namespace quarnel_app::ui_bind_confirm {

// Moving an item into an equipment slot, in interface containers and 1-based slots.
struct Swap {
    int64_t src_bag = 0;
    uint32_t src_slot = 0;
    int64_t dst_bag = 0;
    uint32_t dst_slot = 0;
    bool operator==(const Swap&) const = default;
};
// Equipping the item at a wire position to its natural slot.
struct AutoEquip {
    uint8_t bag_index = 0;
    uint8_t slot = 0;
    uint64_t guid = 0;
    bool operator==(const AutoEquip&) const = default;
};
using PendingEquip = std::variant<Swap, AutoEquip>;

// The held equip in its structural form, for log lines.
[[nodiscard]] std::string describe(const PendingEquip& equip);

// The held equips; a slot's position is the id the interface sees. An answered slot is emptied and
// reused by the next held equip; unanswered slots stay occupied.
struct PendingEquips {
    std::vector<std::optional<PendingEquip>> slots;
};
// The one held item use; a newer one replaces it.
struct PendingBindOnUse {
    std::optional<ui_items::ItemUseRequest> request;
};

// Over the world whole, as the cast ladder it is passed beside (the item systems that use it are
// exclusive); the two holds are made when the world lacks them.
struct BindGate {
    engine::World* world;

    // Holds the equip in the first empty slot (or a new one) and queues the interface's question
    // with that slot's id, saturated to the 32-bit maximum; returns the id.
    uint32_t defer_equip(UiScript& host, const PendingEquip& equip);
    // Holds the use, replacing a held one, and queues the interface's question.
    void defer_use(UiScript& host, const ui_items::ItemUseRequest& request);
    // Whether using the item would bind it: its object is present, not bound yet (soulbound, or an
    // enchantment that binds it), its entry readable and its record binds on use. A missing record
    // is asked of the server once and answers false until it arrives.
    [[nodiscard]] bool use_binds(const net::Objects* objects, const items::Items* items, net::NetCommands* commands,
                                 uint64_t item_guid) const;
};

}  // namespace quarnel_app::ui_bind_confirm
