/*
 * Turns three kinds of session event into queue entries and state changes. An opened container is
 * translated from its GUID to an interface container number; an inventory failure is queued and
 * also ends pending item operations and frees the loot latch; a disconnect clears the operations
 * and the lock queue. The last two handlers share the operation list and the transition queue, and
 * register_handlers binds each handler to its event kind.
 */
#include "quarnel_app/interface/ui_items/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_items::net {

namespace net_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_items::net"};
using K = ev::SessionEventKind;

}  // namespace net_detail

std::optional<int64_t> container_of(uint64_t guid, std::optional<uint64_t> self,
                                    const ::quarnel_app::net::ObjectFields* player) {
    if (self && *self == guid) return kBackpack;
    // A zero GUID stops here, so it cannot match a bag slot whose field reads zero.
    if (!player || guid == 0) return std::nullopt;
    // The loop index gives the container number: a bag in slot 20 is found at b = 1 and yields 2,
    // and in the loop below the bank bag at b = 2 yields 7.
    for (uint8_t b = 0; b < kBagSlots; ++b)
        if (player->player_inv_slot(uint8_t(kFirstBagSlot + b)) == guid) return int64_t(b) + 1;
    for (uint8_t b = 0; b < kBankBagSlots; ++b)
        if (player->player_bank_bag_slot(b) == guid) return int64_t(b) + kFirstBankBagContainer;
    return std::nullopt;
}

void on_open_container(engine::In<ev::SessionEvent> e, engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self,
                       engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> me,
                       engine::ResMut<BagOpens> opens) {
    const auto* open = e->get<quarnel_protocol::messages::OpenContainer>();
    if (!open) return;
    // Two entities marked as the player leave no player to read the bags of.
    const auto only = me.single();
    // With no player the pointer is null, and container_of can still match the player's own GUID
    // and open the backpack.
    const ::quarnel_app::net::ObjectFields* player = only ? &std::get<0>(*only).fields : nullptr;
    const auto container = container_of(open->guid, self ? (*self)->guid : std::nullopt, player);
    if (!container) {
        engine::log::debug(net_detail::kLog, "open container {:#x}: not one of our bags — no BAG_OPEN", open->guid);
        return;
    }
    opens.edit().containers.push_back(*container);
}

void on_inventory_failure(engine::In<ev::SessionEvent> e, engine::ResMut<EquipErrors> errors,
                          engine::ResMut<pending_item_ops::PendingItemOps> ops, engine::ResMut<LockTransitions> locks,
                          engine::Option<engine::ResMut<ui_loot::LootLatch>> latch) {
    const auto* failure = e->get<quarnel_protocol::messages::items::InventoryChangeFailure>();
    if (!failure) return;
    engine::log::debug(net_detail::kLog, "net: inventory failure {:#x} (item {:#x}, bag slot {})", failure->error,
                       failure->item, failure->bag_subclass);
    errors.edit().errors.push_back({failure->required_level, failure->error, failure->bag_subclass});
    if (!ops.get().ops.empty()) {
        // The released positions go to the same queue that resolve_item_locks fills, so both ways
        // of ending an operation are announced alike.
        const auto released = ops.edit().clear_by_failure(failure->item);
        if (!released.empty()) {
            auto& queue = locks.edit().released;
            queue.insert(queue.end(), released.begin(), released.end());
        }
    }
    // A failure that names no item, or a different one, leaves the latch as it is.
    if (failure->item != 0 && latch && (*latch).get().guid == failure->item) (*latch).edit().guid.reset();
}

void on_session_end(engine::In<ev::SessionEvent>, engine::ResMut<pending_item_ops::PendingItemOps> ops,
                    engine::ResMut<LockTransitions> locks) {
    ops.edit().clear_session();
    // Releases queued earlier in the session but not yet taken are dropped too. An empty queue is
    // left alone without calling edit().
    if (!locks.get().released.empty()) locks.edit().released.clear();
}

void register_handlers(engine::App& app) {
    using net_detail::K;
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::InventoryFailure, "quarnel_app::ui_items::net::on_inventory_failure", &on_inventory_failure)
        .net_handler(K::OpenContainer, "quarnel_app::ui_items::net::on_open_container", &on_open_container)
        .net_handler(K::Disconnected, "quarnel_app::ui_items::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_items::net
