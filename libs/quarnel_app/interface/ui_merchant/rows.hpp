// The vendor window's rows as the interface sees them: a vendor row or a buyback slot resolved into
// an interface row, the order the buyback slots are shown and numbered in, and the open vendor's
// update fields.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ecs/query.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"

namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_merchant {

using quarnel_ui::script::merchant::MerchantItem;
using ::quarnel_app::net::ObjectFields;

// The number of buyback slots, and the first buyback slot's number in the player's inventory.
inline constexpr uint8_t kBuybackSlots = 12;
inline constexpr uint32_t kFirstBuybackInventorySlot = 69;

// Every replicated entity but the player, with its GUID and update fields.
using OtherStores = engine::Query<const ::quarnel_app::net::Guid&, const ::quarnel_app::net::ObjectStore&,
                                  engine::Without<::quarnel_app::net::SelfPlayer>>;

// One row of the vendor's list. A template that is not cached is asked once (naming GUID 0) and the
// row goes without its name, link, summary and stack size until it arrives. The icon is that of the
// row's own display id.
MerchantItem resolve_item(const VendorItem& row, const items::Items& templates, const entities::ItemDisplays* displays,
                          ::quarnel_app::net::NetCommands* commands);

// Buyback slot `slot` (0–11) of the player: the sold item's entry, stack and template, the price of
// buying it back. An absent item object gives entry 0 and quantity 1.
MerchantItem resolve_buyback(uint8_t slot, const ObjectFields& player, const ::quarnel_app::net::Objects& objects,
                             const items::Items& templates, const entities::ItemDisplays* displays,
                             ::quarnel_app::net::NetCommands* commands);

// The buyback slots that hold a sold item with a price, oldest sale first (slot order on equal
// times; a slot without a time first). The interface's buyback row N is the N-th slot here.
std::vector<uint8_t> buyback_order(const ObjectFields& player);

// The open vendor's update fields: none while no vendor is open or its object is not known.
const ObjectFields* vendor_store(std::optional<uint64_t> vendor, const OtherStores& stores);

}  // namespace quarnel_app::ui_merchant
