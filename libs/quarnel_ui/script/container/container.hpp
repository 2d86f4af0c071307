// The bag functions: the read-only item queries over the bag snapshots, and the acting ones (the
// item cursor's bag clicks, item use and the cursor shapes the interface asks for).
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::container {

// Sets GetContainerNumSlots, GetBagName, GetContainerItemInfo, GetContainerItemLink,
// GetContainerItemCooldown, HasKey, ContainerIDToInventoryID and SetBagPortaitTexture, then
// UseContainerItem, PickupContainerItem, ShowContainerSellCursor, ShowInspectCursor, SetCursor and
// ResetCursor, in that order.
Step install(lua_State* L);

// The entry of slot `slot` in the snapshot of `container`; null when either is missing.
[[nodiscard]] const ContainerSlot* slot_at(const model::Model& model, int64_t container, uint32_t slot);
// Whether the slot exists (its container has a snapshot with an entry for it) and holds an item.
[[nodiscard]] bool holds_item(const model::Model& model, int64_t container, uint32_t slot);
// The lock GetContainerItemInfo reports: the slot's own, or the slot's item is on the cursor, or it
// is the wrapping item of an armed gift wrap.
[[nodiscard]] bool shown_locked(const model::Model& model, int64_t container, uint32_t slot, const ContainerSlot& entry);
// The item cooldown a query answers at `now` (seconds): a running cooldown as stored, an enabled
// one that has run out as (0, 0, 1), one that has not begun as stored with the flag 0.
[[nodiscard]] CooldownSeconds cooldown_at(const model::Model& model, int64_t container, uint32_t slot, double now);
// Replaces or, given nothing, removes a container's snapshot and rebuilds its cooldown entries.
void store_container(model::Model& model, int64_t container, std::optional<ContainerState> state);
// The inventory slot number of a container number, in 32 bits: up to 4 adds 19, above adds 59.
[[nodiscard]] int32_t container_inventory_id(int32_t container);

// PickupContainerItem's click ladder: gift wrap, item pick or repair, put-down, pick-up.
void pickup_container_item(model::Model& model, int64_t container, uint32_t slot);
// UseContainerItem: clears the cursor, then queues a repair (repair cursor) or the item's use.
void use_container_item(model::Model& model, int64_t container, uint32_t slot);
// The game side's gift wrap: arms the gift-wrap cursor with the wrapping item.
void arm_gift_wrap(model::Model& model, int64_t container, uint32_t slot);

}  // namespace quarnel_ui::script::container
