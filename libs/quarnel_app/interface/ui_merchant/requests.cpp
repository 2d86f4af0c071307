/*
 * Turns the vendor requests the interface has queued into client commands, one kind of request
 * after another. drain_merchant gathers what the requests need into a Frame, then five functions
 * each empty one queue of the script host, drop the requests that fail a check and send the others
 * through Frame::send. The queues are emptied before the vendor is checked, so a request made with
 * no vendor open is discarded instead of reaching the next vendor. Closing comes last.
 */
#include "quarnel_app/interface/ui_merchant/requests.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_chat/host_commands.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_merchant/rows.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_merchant {

namespace qnet = ::quarnel_app::net;

namespace requests_detail {
using qnet::ClientCommand;
using Kind = qnet::ClientCommandKind;

constexpr engine::log::Target kLog{"quarnel_app::ui_merchant"};
constexpr uint8_t kEquipmentSlots = ui_items::kEquipmentSlots;

// What every request of one frame reads: the open vendor and the player as they were when the drain
// began.
struct Frame {
    quarnel_ui::script::UiScript& host;
    RepairPurse& purse;
    std::optional<uint64_t> vendor;
    const ObjectFields* player = nullptr;
    uint64_t self = 0;
    std::optional<qnet::Objects> objects;

    // The queue is passed as null when the purse has no commands. The result is discarded, so a
    // command that could not be sent is neither reported nor tried again here.
    void send(ClientCommand command) {
        (void)ui_chat::host_commands::send(purse.commands ? &(*purse.commands).bypass_change_detection() : nullptr,
                                           std::move(command));
    }
};

void buy_back(Frame& f) {
    const auto requests = f.host.take_merchant_buybacks();
    if (!f.vendor || !f.player) return;
    for (const auto& request : requests) {
        // Recomputed for each request: the index always means the order shown at this moment.
        const std::vector<uint8_t> order = buyback_order(*f.player);
        const uint32_t n = request;
        // Rows count from 1. Zero has to be caught before the subtraction below, where the
        // unsigned n - 1 would wrap around.
        if (n == 0 || n > order.size()) {
            engine::log::debug(kLog, "ui_merchant: BuybackItem({}) out of range — ignored", n);
            continue;
        }
        // With slots 3 and 0 shown in that order, row 1 gives 3 + 69 = 72 and row 2 gives 0 + 69 =
        // 69.
        const uint32_t slot = uint32_t(order[n - 1]) + kFirstBuybackInventorySlot;
        engine::log::debug(kLog, "ui_merchant: buyback list index {} → absolute slot {}", n, slot);
        f.send(ClientCommand::make<Kind::BuybackItem>(*f.vendor, slot));
    }
}

// Everything the player wears, at the price the purse checks; bag contents are repaired only one by
// one.
void repair_all(Frame& f) {
    // The request is taken first in this chain: tested after the vendor, it would stay pending and
    // go off at the next vendor opened.
    if (!f.host.take_repair_all() || !f.player || !f.vendor) return;
    std::array<uint64_t, kEquipmentSlots> worn{};
    size_t count = 0;
    for (uint8_t slot = 0; slot < kEquipmentSlots; ++slot)
        if (const uint64_t item = f.player->player_inv_slot(slot).value_or(0); item != 0) worn[count++] = item;
    if (f.purse.refuses(f.host, f.vendor, *f.player, std::span<const uint64_t>(worn.data(), count))) return;
    engine::log::debug(kLog, "ui_merchant: repair all");
    // One command with item GUID 0 carries the whole request; the worn list above serves the purse
    // check alone.
    f.send(ClientCommand::make<Kind::RepairItem>(*f.vendor, uint64_t{0}));
}

void buy(Frame& f, const MerchantOpen& merchant) {
    const auto requests = f.host.take_merchant_buys();
    if (!f.vendor) return;
    for (const auto& request : requests) {
        const uint32_t n = request.index;
        if (n == 0 || n > merchant.items.size()) {
            engine::log::debug(kLog, "ui_merchant: BuyMerchantItem({}) out of range — ignored", n);
            continue;
        }
        const uint32_t entry = merchant.items[n - 1].entry;
        // Clamped before the cast to one byte: 0 becomes 1 and 300 becomes 255, while an unclamped
        // 256 would turn into 0.
        const auto count = uint8_t(request.quantity == 0 ? 1 : std::min<uint32_t>(request.quantity, 255));
        engine::log::debug(kLog, "ui_merchant: buy row {} (entry {} ×{})", n, entry, count);
        f.send(ClientCommand::make<Kind::BuyItem>(*f.vendor, entry, count));
    }
}

void sell_from_cursor(Frame& f) {
    const auto requests = f.host.take_merchant_cursor_sells();
    if (!f.vendor) return;
    for (const auto& [container, slot] : requests) {
        // Slot 0 reads as the first slot; a slot past every container holds nothing.
        std::optional<ui_items::GuidCount> item;
        // Without the object list nothing can be looked up, so the request ends like one on an
        // empty slot.
        if (f.objects) item = ui_items::slot_guid_count(f.player, container, slot, *f.objects);
        if (!item) {
            engine::log::debug(kLog, "ui_merchant: cursor sell on an empty slot ({}, {}) — ignored", container, slot);
            continue;
        }
        engine::log::debug(kLog, "ui_merchant: cursor sell bag {} slot {} (item {:#x})", container, slot, item->guid);
        f.send(ClientCommand::make<Kind::SellItem>(*f.vendor, item->guid, uint8_t{0}));
    }
}

// The GUID of the bag a wire position names: the player for the player's own places, else the bag
// in that inventory slot (none when the slot is empty).
std::optional<uint64_t> wire_bag_guid(const Frame& f, uint8_t wire_bag) {
    if (wire_bag == ui_items::kPlayerBag) return f.self;
    // Reads f.player without a check, so a caller must have a player. Positions from kBankBagFirst
    // on count from zero among the bank bags; the lower ones are inventory slots.
    const std::optional<uint64_t> bag = wire_bag >= ui_items::kBankBagFirst
                                            ? f.player->player_bank_bag_slot(uint8_t(wire_bag - ui_items::kBankBagFirst))
                                            : f.player->player_inv_slot(wire_bag);
    if (!bag || *bag == 0) return std::nullopt;
    return bag;
}

void buy_into_slot(Frame& f) {
    const auto requests = f.host.take_merchant_slot_buys();
    if (!f.vendor) return;
    for (const auto& [container, slot, entry] : requests) {
        // A missing player gives no target, which ends the request here and keeps wire_bag_guid
        // from reading through a null pointer.
        const std::optional<ui_items::WirePos> target = f.player ? ui_items::wire_pos(container, slot) : std::nullopt;
        if (!target) {
            engine::log::debug(kLog, "ui_merchant: slot buy to an unaddressable slot ({}, {}) — ignored", container,
                               slot);
            continue;
        }
        const std::optional<uint64_t> bag = wire_bag_guid(f, target->bag);
        if (!bag) {
            engine::log::debug(kLog, "ui_merchant: slot buy into an absent bag {} — ignored", container);
            continue;
        }
        engine::log::debug(kLog, "ui_merchant: slot buy entry {} → bag {:#x} slot {} (lua {}, {})", entry, *bag,
                           target->slot, container, slot);
        f.send(ClientCommand::make<Kind::BuyItemInSlot>(*f.vendor, entry, *bag, target->slot, uint8_t{1}));
    }
}

}  // namespace requests_detail

void drain_merchant(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::ResMut<MerchantOpen> merchant, SelfStore self, RepairPurse purse) {
    using namespace requests_detail;
    if (!host) return;
    Frame f{(*host).bypass_change_detection(), purse, merchant.get().vendor, nullptr, 0, std::nullopt};
    if (const auto player = self.single()) {
        f.player = &std::get<0>(*player).fields;
        f.self = std::get<1>(*player).value;
    }
    f.objects = purse.objects();

    // The order between queues is fixed: a purchase by row queued before a buyback in the same
    // frame is still sent after it.
    buy_back(f);
    repair_all(f);
    buy(f, merchant.get());
    sell_from_cursor(f);
    buy_into_slot(f);
    // Closing after the drains lets requests queued in the same frame meet the merchant state
    // while it is still open.
    if (f.host.take_merchant_close()) {
        engine::log::debug(kLog, "ui_merchant: client-side close (no packet)");
        merchant.edit().close();
    }
}

}  // namespace quarnel_app::ui_merchant
