// SpellMechanic.dbc: the name of each spell mechanic (stun, root, fear...).
#pragma once

#include <cstdint>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spell_mechanic {

class SpellMechanicCatalog {
public:
    static SpellMechanicCatalog from_records(const table::RecordSet& set);
    // Null when the id has no stored name, which includes rows that from_records skipped. The
    // string belongs to the catalog.
    [[nodiscard]] const std::string* name(uint32_t id) const { return names_.get(id); }
    [[nodiscard]] size_t size() const { return names_.size(); }

private:
    table::IdMap<std::string> names_;
};

// from_records reads id and name by position, so they must stay the first two fields.
table::Schema spell_mechanic_schema();
engine::Result<SpellMechanicCatalog> load_spell_mechanic_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::spell_mechanic
