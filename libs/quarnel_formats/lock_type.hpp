// LockType.dbc: the names of the lock types (lockpicking, herbalism, mining...) and the cursor each
// shows.
#pragma once

#include <cstdint>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::lock_type {

class LockTypeCatalog {
public:
    static LockTypeCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const std::string* name(uint32_t id) const { return names_.get(id); }
    [[nodiscard]] const std::string* cursor_name(uint32_t id) const { return cursors_.get(id); }
    // The lock kinds that name a cursor.
    [[nodiscard]] size_t cursor_count() const { return cursors_.size(); }

private:
    table::IdMap<std::string> cursors_;
    table::IdMap<std::string> names_;
};

table::Schema lock_type_schema();
engine::Result<LockTypeCatalog> load_lock_type_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::lock_type
