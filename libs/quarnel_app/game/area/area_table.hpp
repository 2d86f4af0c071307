// The shared AreaTable catalog of the running program: zone names, parents and flags (the cold
// flag among them). Absent when the table could not be read; readers take it as optional.
#pragma once

#include "quarnel_formats/world_tables.hpp"

namespace quarnel_app::area {

struct AreaTableRes {
    quarnel_formats::area_table::AreaTableCatalog catalog;

    const quarnel_formats::area_table::AreaTableCatalog& operator*() const { return catalog; }
    const quarnel_formats::area_table::AreaTableCatalog* operator->() const { return &catalog; }
};

}  // namespace quarnel_app::area
