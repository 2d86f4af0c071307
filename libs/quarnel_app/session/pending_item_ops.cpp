#include "quarnel_app/session/pending_item_ops.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"

namespace quarnel_app::pending_item_ops {

namespace detail {

constexpr uint16_t kStackCountField = 14;
const engine::log::Target kLog{"quarnel_app::pending_item_ops"};

bool still_holds(const PendingItemEntry& e, const SlotLookup* inventory, const StackCounts& counts) {
    if (!inventory) return e.guid == 0 && e.count == 0;
    // Interface slots count from 1; the lookup's from 0.
    const auto found = inventory->slot_guid(e.bag, e.slot == 0 ? 0 : e.slot - 1);
    if (!found) return e.guid == 0 && e.count == 0;
    return *found == e.guid && counts.count(*found) == e.count;
}

}  // namespace detail

uint32_t ObjectCounts::count(uint64_t guid) const {
    const net::ObjectStore* store = objects_->object(guid);
    if (!store || !store->fields.is_sent(detail::kStackCountField)) return 1;
    return store->fields.raw(detail::kStackCountField);
}

void PendingItemOps::add(std::initializer_list<PendingItemEntry> entries) {
    ops.emplace_back(entries);
    ++revision;
}

bool PendingItemOps::contains(int64_t bag, uint32_t slot) const {
    return std::ranges::any_of(ops, [&](const auto& op) {
        return std::ranges::any_of(op, [&](const PendingItemEntry& e) { return e.bag == bag && e.slot == slot; });
    });
}

template <class Ends>
std::vector<Position> PendingItemOps::remove_if(Ends ends) {
    // The frame-by-frame case releases nothing: find the first ending operation before allocating.
    auto first = std::ranges::find_if(ops, ends);
    if (first == ops.end()) return {};
    std::vector<Position> released;
    auto out = first;
    for (auto it = first; it != ops.end(); ++it) {
        if (ends(*it)) {
            for (const PendingItemEntry& e : *it) released.emplace_back(e.bag, e.slot);
        } else {
            *out++ = std::move(*it);
        }
    }
    ops.erase(out, ops.end());
    std::ranges::sort(released);
    released.erase(std::ranges::unique(released).begin(), released.end());
    if (!released.empty()) ++revision;
    return released;
}

std::vector<Position> PendingItemOps::resolve(const SlotLookup* inventory, const StackCounts& counts) {
    return remove_if([&](const std::vector<PendingItemEntry>& op) {
        return !std::ranges::all_of(op, [&](const PendingItemEntry& e) { return detail::still_holds(e, inventory, counts); });
    });
}

std::vector<Position> PendingItemOps::clear_by_guid(uint64_t guid) {
    if (guid == 0) return {};
    return remove_if([&](const std::vector<PendingItemEntry>& op) {
        return std::ranges::any_of(op, [&](const PendingItemEntry& e) { return e.guid == guid; });
    });
}

std::vector<Position> PendingItemOps::clear_by_failure(uint64_t guid) {
    const bool named = guid != 0 && std::ranges::any_of(ops, [&](const auto& op) {
        return std::ranges::any_of(op, [&](const PendingItemEntry& e) { return e.guid == guid; });
    });
    if (named) return clear_by_guid(guid);
    return remove_if([](const auto&) { return true; });
}

void PendingItemOps::clear_session() {
    ops.clear();
    ++revision;
}

std::optional<Position> interface_position(uint8_t container, uint8_t slot) {
    using namespace ui_items;
    const auto within = [&](uint8_t first, uint8_t count) { return slot >= first && slot < first + count; };
    if (container == kPlayerBag) {
        // Equipment, bag slots and bank bag slots are the inventory's slot ids: the wire slot plus one.
        if (slot < kFirstBagSlot + kBagSlots || within(kBankBagFirst, kBankBagSlots))
            return Position{kInventory, uint32_t(slot) + 1};
        if (within(kBackpackFirst, kBackpackSlots)) return Position{kBackpack, uint32_t(slot - kBackpackFirst) + 1};
        if (within(kBankFirst, kBankSlots)) return Position{kBank, uint32_t(slot - kBankFirst) + 1};
        if (within(kKeyringFirst, kKeyringSlots)) return Position{kKeyring, uint32_t(slot - kKeyringFirst) + 1};
        return std::nullopt;
    }
    if (slot >= kMaxBagSlots) return std::nullopt;
    if (container >= kFirstBagSlot && container < kFirstBagSlot + kBagSlots)
        return Position{int64_t(container - kFirstBagSlot) + 1, uint32_t(slot) + 1};
    if (container >= kBankBagFirst && container < kBankBagFirst + kBankBagSlots)
        return Position{int64_t(container - kBankBagFirst) + kFirstBankBagContainer, uint32_t(slot) + 1};
    return std::nullopt;
}

std::optional<uint64_t> CarriedSlots::slot_guid(int64_t bag, uint32_t slot) const {
    return ui_items::slot_guid(*player_, bag, slot, *objects_);
}

bool lock_item_use(PendingItemOps& ops, const net::ObjectFields& player, const net::Objects& objects,
                   uint8_t container, uint8_t slot) {
    const auto at = interface_position(container, slot);
    if (!at) return false;
    const auto guid = ui_items::slot_guid(player, at->first, at->second - 1, objects);
    if (!guid) return false;
    const uint32_t count = ObjectCounts(objects).count(*guid);
    ops.add({PendingItemEntry{at->first, at->second, *guid, count}});
    engine::log::debug(detail::kLog, "pending_item_ops: use of {:#x} locks ({}, {})", *guid, at->first, at->second);
    return true;
}

}  // namespace quarnel_app::pending_item_ops
