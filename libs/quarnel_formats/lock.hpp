// Lock.dbc: what opens a chest, door, herb or vein: eight slots, each a key item or a lock type
// with the skill value it needs.
#pragma once

#include <array>
#include <cstdint>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::lock {

struct LockSlot {
    uint32_t kind = 0;   // 0 empty, 1 key item, 2 lock type
    uint32_t index = 0;  // the item or the LockType id
    uint32_t skill = 0;
    uint32_t action = 0;
    bool operator==(const LockSlot&) const = default;
};

using LockSlots = std::array<LockSlot, 8>;

class LockCatalog {
public:
    static LockCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const LockSlots* slots(uint32_t id) const { return locks_.get(id); }
    // Lock 0 is never locked, whatever the table says.
    [[nodiscard]] bool is_locked(uint32_t id) const;
    [[nodiscard]] size_t size() const { return locks_.size(); }

private:
    table::IdMap<LockSlots> locks_;
};

table::Schema lock_schema();
engine::Result<LockCatalog> load_lock_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::lock
