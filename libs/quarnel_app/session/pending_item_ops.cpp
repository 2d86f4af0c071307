/*
 * Records each operation with what its positions held, and later tests that record against the
 * current items. The calls that end operations and report positions differ only in their
 * predicate; they share remove_if, which compacts the list, gathers the released positions and
 * advances the revision.
 */
#include "quarnel_app/session/pending_item_ops.hpp"

#include <algorithm>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"

namespace quarnel_app::pending_item_ops {

namespace detail {

constexpr uint16_t kStackCountField = 14;

// GUID and count must both match: taking 5 from a stack of 20 leaves the GUID in place but changes
// the count, so the entry no longer holds.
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

// The predicate runs twice on the first match, in the search and again in the loop, so it must
// answer the same both times. As the loop starts at an operation that ends, out trails it
// afterwards and nothing is moved onto itself.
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
    // Two operations may share a position; sorting puts equal ones side by side so that unique
    // leaves one of each.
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
    // GUID 0 marks an empty position in the entries, so without this test a 0 would end every
    // operation that recorded one.
    if (guid == 0) return {};
    return remove_if([&](const std::vector<PendingItemEntry>& op) {
        return std::ranges::any_of(op, [&](const PendingItemEntry& e) { return e.guid == guid; });
    });
}

std::vector<Position> PendingItemOps::clear_by_failure(uint64_t guid) {
    // With items 7 and 9 pending in separate operations, a failure for 7 ends only its own, while
    // one for 0 or 12 ends both.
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

std::optional<uint64_t> CarriedSlots::slot_guid(int64_t bag, uint32_t slot) const {
    return ui_items::slot_guid(*player_, bag, slot, *objects_);
}

}  // namespace quarnel_app::pending_item_ops
