/*
 * Turns Lock.dbc rows into a map from lock id to eight slots, which is_locked scans for one in
 * use.
 */
#include "quarnel_formats/lock.hpp"

#include <string>

namespace quarnel_formats::lock {

table::Schema lock_schema() {
    table::Schema s("Lock");
    table::add_placeholders(s, 0, 33);
    return s;
}

LockCatalog LockCatalog::from_records(const table::RecordSet& set) {
    LockCatalog c;
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        LockSlots slots{};
        for (size_t k = 0; k < 8; ++k) {
            // Columns are grouped by property, not by slot: slot 2 reads columns 3, 11, 19 and 27.
            // Slot 7 ends at 32, the last of the 33 in lock_schema.
            slots[k] = {table::u32(r, 1 + k), table::u32(r, 9 + k), table::u32(r, 17 + k), table::u32(r, 25 + k)};
        }
        c.locks_.insert(*id, slots);
    }
    return c;
}

// An unknown id, or a row whose kinds are all 0, counts as unlocked.
bool LockCatalog::is_locked(uint32_t id) const {
    if (id == 0) return false;
    const LockSlots* s = locks_.get(id);
    if (s == nullptr) return false;
    for (const auto& slot : *s) {
        if (slot.kind != 0) return true;
    }
    return false;
}

engine::Result<LockCatalog> load_lock_catalog(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\Lock.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), lock_schema(), "Lock.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    return LockCatalog::from_records(*set);
}

}  // namespace quarnel_formats::lock
