// SpellFocusObject.dbc: the names of the objects a spell needs nearby (an anvil, a forge...).
#pragma once

#include <cstdint>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spell_focus {

class SpellFocusCatalog {
public:
    static SpellFocusCatalog from_records(const table::RecordSet& set);
    // Id 0 is looked up like any other.
    [[nodiscard]] const std::string* name(uint32_t id) const { return names_.get(id); }
    [[nodiscard]] size_t size() const { return names_.size(); }

private:
    table::IdMap<std::string> names_;
};

table::Schema spell_focus_object_schema();
engine::Result<SpellFocusCatalog> load_spell_focus_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::spell_focus
