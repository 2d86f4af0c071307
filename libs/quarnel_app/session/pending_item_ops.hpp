// Item operations sent to the server and not yet answered: a move, destroy, use or sale is sent at
// once, but the positions it touched look locked until the replicated objects show the change, the
// server reports a failure, a loot window releases the item, or the session ends. Every operation
// that ends locks answers the positions it released, so the caller can announce them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::pending_item_ops {

// One interface position (bag id, slot) and what it held when the operation was sent.
struct PendingItemEntry {
    int64_t bag = 0;
    uint32_t slot = 0;
    uint64_t guid = 0;   // 0: the position was empty
    uint32_t count = 0;  // 0 for an empty position
    bool operator==(const PendingItemEntry&) const = default;
};

// An interface position, (bag, slot).
using Position = std::pair<int64_t, uint32_t>;

// The interface's item lookup by position: the GUID of the item at (bag, zero-based slot), if any.
struct SlotLookup {
    virtual ~SlotLookup() = default;
    [[nodiscard]] virtual std::optional<uint64_t> slot_guid(int64_t bag, uint32_t slot) const = 0;
};

// An item's current stack count.
struct StackCounts {
    virtual ~StackCounts() = default;
    [[nodiscard]] virtual uint32_t count(uint64_t guid) const = 0;
};

// Stack counts from the replicated objects: the item's field 14, 1 when the object is unknown or the
// field was never sent.
class ObjectCounts final : public StackCounts {
public:
    explicit ObjectCounts(const net::Objects& objects) : objects_(&objects) {}
    [[nodiscard]] uint32_t count(uint64_t guid) const override;

private:
    const net::Objects* objects_;
};

struct PendingItemOps {
    // Oldest first; each holds one entry (use, destroy) or two (a move: source, then destination).
    std::vector<std::vector<PendingItemEntry>> ops;
    // Advanced when operations are added, when removing them releases a position, and at session end.
    uint64_t revision = 0;

    void add(std::initializer_list<PendingItemEntry> entries);
    [[nodiscard]] bool contains(int64_t bag, uint32_t slot) const;
    // Ends every operation one of whose positions no longer holds what it held. Without an inventory
    // view only entries recorded as empty still hold. Allocates only when something is released.
    std::vector<Position> resolve(const SlotLookup* inventory, const StackCounts& counts);
    // Ends every operation that touched the item (loot release and loot errors); GUID 0 does nothing.
    std::vector<Position> clear_by_guid(uint64_t guid);
    // The server's inventory-change failure: the operations of the named item, or, when it names no
    // pending item, every operation, so no lock outlives a refused request.
    std::vector<Position> clear_by_failure(uint64_t guid);
    // Session end: drops everything without reporting positions.
    void clear_session();

private:
    template <class Ends>
    std::vector<Position> remove_if(Ends ends);
};

// Item lock changes still to be announced, one "ITEM_LOCK_CHANGED" each: the released positions.
struct LockTransitions {
    std::vector<Position> released;
};

// The player's carried items as the interface's item lookup.
class CarriedSlots final : public SlotLookup {
public:
    CarriedSlots(const net::ObjectFields& player, const net::Objects& objects) : player_(&player), objects_(&objects) {}
    [[nodiscard]] std::optional<uint64_t> slot_guid(int64_t bag, uint32_t slot) const override;

private:
    const net::ObjectFields* player_;
    const net::Objects* objects_;
};

}  // namespace quarnel_app::pending_item_ops
