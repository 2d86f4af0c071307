// SpellDispelType.dbc: the names of the dispel types (magic, curse, disease, poison...) that have
// one to show.
#pragma once

#include <cstdint>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spells::dispel_types {

using SpellDispelTypes = table::IdMap<std::string>;

table::Schema spell_dispel_type_schema();
SpellDispelTypes dispel_types_from(const table::RecordSet& set);
engine::Result<SpellDispelTypes> load_spell_dispel_types(const chain::Chain& chain);

}  // namespace quarnel_formats::spells::dispel_types
