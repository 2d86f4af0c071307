// ItemClass.dbc: the display name of each item class.
#pragma once

#include <cstdint>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::itemclass {

class ItemClassCatalog {
public:
    static ItemClassCatalog from_records(const table::RecordSet& set);
    // Id 0 is looked up like any other. A row that from_records passed over for want of an id or a
    // name was not inserted, so it adds no entry here.
    [[nodiscard]] const std::string* name(uint32_t id) const { return names_.get(id); }
    [[nodiscard]] size_t size() const { return names_.size(); }

private:
    table::IdMap<std::string> names_;
};

table::Schema item_class_schema();
engine::Result<ItemClassCatalog> load_item_classes(const chain::Chain& chain);

}  // namespace quarnel_formats::itemclass
