/*
 * Two tables are joined at lookup: a level key and a violence setting pick a row id, and the row
 * holds the splats and effect ids. load_blood_catalog fills the maps; level_key then chooses a
 * key, which row resolves for both splats and effect_id. An id of 0 means none throughout.
 */
#include "quarnel_formats/unit_blood.hpp"

#include <algorithm>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::unit_blood {

using dbc::FieldType;
using rows::is_int;
using rows::u32_or;

// The first candidate that is a known level wins; negative ones are passed over. If neither is
// known the default is returned, which is itself empty when the table gave none.
std::optional<uint32_t> BloodCatalog::level_key(int32_t a, int32_t b) const {
    if (a >= 0 && levels.contains(static_cast<uint32_t>(a))) return static_cast<uint32_t>(a);
    if (b >= 0 && levels.contains(static_cast<uint32_t>(b))) return static_cast<uint32_t>(b);
    return default_level;
}

const BloodRow* BloodCatalog::row(int32_t key, uint32_t violence) const {
    if (key <= 0) return nullptr;
    auto level = levels.find(static_cast<uint32_t>(key));
    if (level == levels.end()) return nullptr;
    // Settings above 2 use the third column, which also keeps the index inside the array.
    const uint32_t id = level->second[std::min<uint32_t>(violence, 2)];
    if (id == 0) return nullptr;
    auto it = rows.find(id);
    return it == rows.end() ? nullptr : &it->second;
}

// The span points into the catalog's row, so it must not outlive the catalog or a change to that
// row.
std::span<const std::string> BloodCatalog::splats(int32_t key, uint32_t violence) const {
    const BloodRow* r = row(key, violence);
    if (!r) return {};
    return r->splats;
}

std::optional<uint32_t> BloodCatalog::effect_id(int32_t key, uint32_t violence, bool front, HitSize size) const {
    const BloodRow* r = row(key, violence);
    if (!r) return std::nullopt;
    const uint32_t id = front ? (size == HitSize::Small ? r->front_small : r->front_large)
                              : (size == HitSize::Small ? r->back_small : r->back_large);
    if (id == 0) return std::nullopt;
    return id;
}

// An error in either table fails the whole load, so no half-filled catalog is returned.
engine::Result<BloodCatalog> load_blood_catalog(const chain::Chain& chain) {
    BloodCatalog cat;
    auto levels = rows::read_table(chain, "DBFilesClient\\UnitBloodLevels.dbc",
                                   rows::schema_of("UnitBloodLevels", {{"ID"}, {"Violence0"}, {"Violence1"}, {"Violence2"}}),
                                   "UnitBloodLevels", "reading DBFilesClient\\UnitBloodLevels.dbc");
    if (!levels) return std::unexpected(std::move(levels.error()));
    if (!levels->empty()) {
        // The default is the ID of the first record in table order, not the lowest ID.
        const dbc::Record first = levels->record(0);
        if (is_int(first, 0)) cat.default_level = first[0].raw;
    }
    for (const dbc::Record r : levels->records()) {
        if (!is_int(r, 0)) continue;
        // On a repeated ID the later record replaces the earlier one.
        cat.levels.insert_or_assign(r[0].raw, std::array{u32_or(r, 1), u32_or(r, 2), u32_or(r, 3)});
    }
    auto schema = rows::schema_of("UnitBlood", {{"ID"}, {"FrontSmall"}, {"FrontLarge"}, {"BackSmall"}, {"BackLarge"}});
    // Appended after the five number columns, so the strings are fields 5 to 9 as read below.
    rows::add_run(schema, "GroundSplat", 5, FieldType::String);
    auto blood = rows::read_table(chain, "DBFilesClient\\UnitBlood.dbc", std::move(schema), "UnitBlood",
                                  "reading DBFilesClient\\UnitBlood.dbc");
    if (!blood) return std::unexpected(std::move(blood.error()));
    for (const dbc::Record r : blood->records()) {
        if (!is_int(r, 0)) continue;
        BloodRow b;
        b.front_small = u32_or(r, 1);
        b.front_large = u32_or(r, 2);
        b.back_small = u32_or(r, 3);
        b.back_large = u32_or(r, 4);
        for (size_t c = 5; c <= 9; ++c) {
            // Columns that yield no string are left out, so a position in splats does not tell the
            // column.
            if (auto s = dbc::str_at(*blood, r, c)) b.splats.push_back(std::move(*s));
        }
        cat.rows.insert_or_assign(r[0].raw, std::move(b));
    }
    return cat;
}

}  // namespace quarnel_formats::unit_blood
