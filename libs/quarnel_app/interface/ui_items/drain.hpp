// The item requests the interface queued, turned into client commands: gift wraps, moves, splits
// and swaps between containers; automatic equips (ammunition set as ammunition); placements of the
// cursor item into a bag; and what a right-click on an item means at this moment (ScriptItemUse).
// A move or an automatic equip of an item that equipping would bind waits for the player's
// confirmation; the confirmation calls the same senders with `confirmed` set.
//
// The drains run after the interface's input each frame and do nothing without a script host. They
// take the world whole: the binding gate and the cast ladder they hand items to are world-wide.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"

namespace quarnel_protocol::messages::items {
struct ItemInfo;
}

namespace quarnel_formats::item_visuals {
class EnchantCatalog;
}
namespace quarnel_app::pending_item_ops {
struct PendingItemOps;
}

namespace quarnel_app::ui_items::drain {

using quarnel_ui::script::cursor::BagAutoStore;
using quarnel_ui::script::cursor::ContainerMove;

// What the two senders read and write: the interface, the objects, the template cache (it asks the
// server once for an entry it lacks), the item locks and the command channel. Absent parts shrink
// what a sender can check; nothing is sent without the channel.
struct ItemSends {
    UiScript& host;
    const ObjectFields* player = nullptr;
    const ::quarnel_app::net::Objects* objects = nullptr;
    const items::Items* items = nullptr;
    const quarnel_formats::item_visuals::EnchantCatalog* enchants = nullptr;
    pending_item_ops::PendingItemOps* pending = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    ui_bind_confirm::BindGate gate;

    // The world's parts, with the player and the objects of `self` (which must outlive the sends).
    static ItemSends of(engine::World& world, UiScript& host, const SelfView& self);
};

// Sends one move, split or swap, and locks both positions in the interface.
void send_container_move(ItemSends& sends, const ContainerMove& move, bool confirmed);
// Equips the item at the wire position (ammunition is set as the ammunition instead); true when a
// command went out, false when the equip waits for the binding confirmation.
bool send_auto_equip(ItemSends& sends, uint8_t wire_bag, uint8_t wire_slot, std::optional<uint64_t> item,
                     bool confirmed);

// Each frame: the queued gift wraps, then the queued moves.
void drain_container_moves(engine::World& world);
// Each frame: the queued automatic equips; no lock is recorded.
void drain_container_autoequips(engine::World& world);
// Each frame: the cursor item put into a bag's first free slot (split off with a count).
void drain_bag_autostores(engine::World& world);

// A right-click on an item: UseContainerItem(container, 1-based slot) and UseInventoryItem(slot
// 1–19). Keeps no state; each call acts on the vendor, bank, reader and objects as they are now.
struct ScriptItemUse {
    engine::World* world;

    void use_container_item(UiScript& host, int64_t container, uint32_t slot);
    void use_inventory_item(UiScript& host, uint32_t slot);
};

// Uses the carried item at `at` whose template is `info`, as an action button naming the item does;
// true when something went to the server.
bool use_carried_item(engine::World& world, UiScript& host, const CarriedItem& at, uint32_t entry,
                      const quarnel_protocol::messages::items::ItemInfo& info);

// Each frame, while a vendor window is open: the repair cursor's clicks on bag items, then on worn
// slots, each repaired alone unless the repair purse refuses it. Clicks without a vendor window or
// without the player are dropped.
void drain_container_repairs(engine::World& world);
// Each frame: the cursor items the player chose to destroy, each position locked until the server's
// answer shows.
void drain_container_destroys(engine::World& world);
// Each frame: the answers to the equip confirmations; an accepted held equip goes out as confirmed,
// a declined one is dropped, and an answer for no held equip is ignored.
void drain_bind_confirm_answers(engine::World& world);
// Each frame: the player confirmed binding the held item use; it goes out once however many
// confirmations came.
void drain_bind_on_use_confirms(engine::World& world);

}  // namespace quarnel_app::ui_items::drain
