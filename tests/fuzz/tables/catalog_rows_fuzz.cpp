// The row conversions of the catalogs over records no well-formed file holds: every value of any
// kind, strings at any offset, rows of any width. Input: a width byte, then for each value a kind
// byte and four value bytes; whatever is left over is the string block.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quarnel_formats/durability.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/itemsets.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/lock.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spell_visual.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/forms.hpp"
#include "quarnel_formats/stationery.hpp"
#include "quarnel_formats/talents.hpp"
#include "quarnel_formats/weapon_impact.hpp"

using namespace quarnel_formats;

// Turns the input into one record set and hands that same set to every row conversion, even where
// a catalog takes several different tables. Links between tables thus resolve, or fail to resolve,
// against the same arbitrary rows. The values come first and the string block is whatever follows
// them, so the row arithmetic decides where one ends and the other begins. All results are dropped
// except the durability tables, which are also queried once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Gives 1 to 180 columns and never 0, which the division below relies on.
    const size_t width = data[0] % 180 + 1;
    ++data;
    --size;
    // Each value takes five bytes, and the cap of 16 rows leaves the rest of a long input for
    // strings. For example, a first byte of 2 gives width 3; 40 further bytes then hold 8 values,
    // of which 2 whole rows use 6.
    const size_t cells = std::min<size_t>(size / 5, width * 16);
    const size_t rows = cells / width;
    std::vector<quarnel_dbc::Value> values;
    values.reserve(rows * width);
    for (size_t i = 0; i < rows * width; ++i) {
        uint32_t raw;
        // The four value bytes start at an offset that is usually unaligned, so they are copied
        // instead of read through a cast pointer.
        std::memcpy(&raw, data + i * 5 + 1, 4);
        // The modulo keeps the kind byte within 0 to 3.
        values.push_back({static_cast<quarnel_dbc::FieldType>(data[i * 5] % 4), raw});
    }
    // Counts whole rows only, so the bytes of an incomplete row fall into the string block. In the
    // example above 30 bytes are used and 10 become strings.
    const size_t used = rows * width * 5;
    std::vector<uint8_t> strings(data + used, data + size);
    // One name per column, all alike. With no rows there are no values, and this list is then the
    // only argument below that still shows the width.
    std::vector<std::string> names(width, "c");
    const quarnel_dbc::RecordSet set(names, rows, values, strings);

    (void)spells::SpellCatalog::from_tables(set, set, {{1u, "icon"}}, {});
    (void)spells::forms::forms_from(set, {});
    (void)skill_lines::SkillLineCatalog::from_tables(set, set, &set, &set, {});
    (void)talents::TalentCatalog::from_tables(set, set);
    (void)spell_visual::SpellVisualCatalog::from_records(set, set, set, spell_visual::chain_effects::from_records(set));
    (void)items::ItemDisplayCatalog::from_records(set);
    (void)itemsubclass::ItemSubClassCatalog::from_tables(set, set);
    (void)itemsets::ItemSetCatalog::from_records(set);
    (void)item_random_properties::RandomPropertyCatalog::from_records(set);
    // An input too short for a full row leaves values empty, so the query below falls back to 0
    // instead of reading a first element that does not exist.
    auto durability = durability::DurabilityTables::from_tables(set, set);
    (void)durability.repair_cost(5, values.empty() ? 0 : values[0].raw, 1, 2, 3, 0.5);
    (void)lock::LockCatalog::from_records(set);
    (void)item_visuals::ItemVisualCatalog::from_tables(set, set);
    (void)item_visuals::EnchantCatalog::from_records(set);
    (void)stationery::StationeryCatalog::from_records(set);
    (void)weapon_impact::WeaponImpactCatalog::from_records(set);
    return 0;
}
