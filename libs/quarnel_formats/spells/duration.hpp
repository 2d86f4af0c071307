// SpellDuration.dbc: a spell duration's base, growth per level and cap, in milliseconds.
#pragma once

#include <cstdint>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spells::duration {

// The three values of a row, signed as in the table. Combining them for a caster's level is left
// to the reader of the row.
struct SpellDuration {
    int32_t base = 0;
    int32_t per_level = 0;
    int32_t max = 0;
    bool operator==(const SpellDuration&) const = default;
};

class SpellDurationCatalog {
public:
    static SpellDurationCatalog from_records(const table::RecordSet& set);
    // Null when the id has no row. The pointer refers to the catalog's own storage, so it must not
    // outlive the catalog.
    [[nodiscard]] const SpellDuration* get(uint32_t id) const { return rows_.get(id); }
    [[nodiscard]] size_t size() const { return rows_.size(); }
    void insert(uint32_t id, SpellDuration row) { rows_.insert(id, row); }

private:
    table::IdMap<SpellDuration> rows_;
};

table::Schema spell_duration_schema();
engine::Result<SpellDurationCatalog> load_spell_durations(const chain::Chain& chain);

}  // namespace quarnel_formats::spells::duration
