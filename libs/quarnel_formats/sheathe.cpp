/*
 * Keys the sound pairs by item class, subclass and material, and answers a lookup with the most
 * specific row present.
 */
#include "quarnel_formats/sheathe.hpp"

namespace quarnel_formats::sheathe {

table::Schema sheathe_sound_lookups_schema() {
    table::Schema s("SheatheSoundLookups");
    table::add_placeholders(s, 0, 7, table::FieldType::U32, 'f');
    return s;
}

SheatheSoundCatalog SheatheSoundCatalog::from_records(const table::RecordSet& set) {
    SheatheSoundCatalog c;
    for (const auto r : set.records()) {
        // Columns 1 to 3 form the key and 5 and 6 the two sounds. A later record with the same key
        // replaces the earlier one.
        c.rows_.insert_or_assign({table::u32(r, 1), table::u32(r, 2), table::u32(r, 3)},
                                 SheatheSounds{table::u32(r, 5), table::u32(r, 6)});
    }
    return c;
}

std::optional<SheatheSounds> SheatheSoundCatalog::get(uint32_t item_class, uint32_t subclass,
                                                      uint32_t material) const {
    if (rows_.empty()) return std::nullopt;
    // The order decides which row wins. For (2, 7, 5) it tries materials 5, 1, 2 and 0 under
    // subclass 7, then the same four under subclass 0. The item class is never widened, so a class
    // without rows gets no answer.
    const std::tuple<uint32_t, uint32_t, uint32_t> order[] = {
        {item_class, subclass, material}, {item_class, subclass, 1}, {item_class, subclass, 2},
        {item_class, subclass, 0},        {item_class, 0, material}, {item_class, 0, 1},
        {item_class, 0, 2},               {item_class, 0, 0},
    };
    for (const auto& key : order) {
        if (auto it = rows_.find(key); it != rows_.end()) return it->second;
    }
    return std::nullopt;
}

engine::Result<SheatheSoundCatalog> load_sheathe_sound_catalog(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\SheatheSoundLookups.dbc", "reading SheatheSoundLookups.dbc",
                           sheathe_sound_lookups_schema(), "SheatheSoundLookups");
    if (!set) return std::unexpected(std::move(set.error()));
    return SheatheSoundCatalog::from_records(*set);
}

}  // namespace quarnel_formats::sheathe
