// Items that an equip or a use would bind are held back here until the player confirms: the
// interface hears "AUTOEQUIP_BIND_CONFIRM" or "EQUIP_BIND_CONFIRM" with the held equip's place, or
// "USE_BIND_CONFIRM"; the answers carry the held request out.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/ui_items/item_use.hpp"

namespace quarnel_app::ui_items {

// An automatic equip of the item at a wire position.
struct HeldAutoEquip {
    uint8_t wire_bag = 0;
    uint8_t wire_slot = 0;
    uint64_t item = 0;
    bool operator==(const HeldAutoEquip&) const = default;
};
// A move to a chosen slot, in interface containers and 1-based slots.
struct HeldMove {
    int64_t src_bag = 0;
    uint32_t src_slot = 0;
    int64_t dst_bag = 0;
    uint32_t dst_slot = 0;
    bool operator==(const HeldMove&) const = default;
};
using HeldEquip = std::variant<HeldAutoEquip, HeldMove>;

// The held equips by place; an answered place is emptied and reused.
struct PendingEquips {
    std::vector<std::optional<HeldEquip>> places;
};
// The one held item use; a new one replaces it.
struct PendingBindOnUse {
    std::optional<ItemUseRequest> request;
};

// Over the world whole, as the cast ladder it is passed beside; the two holds are made when absent.
struct BindGate {
    engine::World* world;

    // Holds the equip in the first free place and asks the interface with that place's index.
    uint32_t defer_equip(UiScript& host, const HeldEquip& equip);
    // Holds the use, replacing a held one, and asks the interface.
    void defer_use(UiScript& host, const ItemUseRequest& request);
};

}  // namespace quarnel_app::ui_items
