// ItemBagFamily.dbc: the names of the bag families (special bags: quivers, soul bags...).
#pragma once

#include <cstdint>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::itembagfamily {

class ItemBagFamilyCatalog {
public:
    static ItemBagFamilyCatalog from_records(const table::RecordSet& set);
    // Family 0 (an ordinary bag) never has a name.
    [[nodiscard]] const std::string* name(uint32_t id) const { return id == 0 ? nullptr : names_.get(id); }
    [[nodiscard]] size_t size() const { return names_.size(); }

private:
    table::IdMap<std::string> names_;
};

table::Schema item_bag_family_schema();
engine::Result<ItemBagFamilyCatalog> load_item_bag_families(const chain::Chain& chain);

}  // namespace quarnel_formats::itembagfamily
