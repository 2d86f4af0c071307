/*
 * Reads the random-property table into a map by id and builds item names from it. The loader
 * passes the schema to the table reader and hands the records to from_records, which picks columns
 * by position; the lookups then work on the finished catalog.
 */
#include "quarnel_formats/item_random_properties.hpp"

namespace quarnel_formats::item_random_properties {

table::Schema item_random_properties_schema() {
    using FT = table::FieldType;
    table::Schema s("ItemRandomProperties");
    s.add_field("ID", FT::U32).add_field("Name", FT::String);
    // Five enchantments take indices 2 to 6, so the suffixes begin at 7; from_records depends on
    // both.
    table::add_run(s, "Enchantment", 5, FT::U32);
    table::add_run(s, "Suffix", 8, FT::String);
    s.add_field("SuffixFlags", FT::U32);
    return s;
}

RandomPropertyCatalog RandomPropertyCatalog::from_records(const table::RecordSet& set) {
    RandomPropertyCatalog c;
    c.rows_.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        auto suffix = dbc::str_at(set, r, 7);
        // A row without a suffix is left out altogether, so its enchantments cannot be looked up
        // either.
        if (!suffix) continue;
        RandomProperty p;
        p.suffix = std::move(*suffix);
        for (size_t i = 0; i < 5; ++i) p.enchantments[i] = table::u32(r, 2 + i);
        c.rows_.insert(*id, std::move(p));
    }
    return c;
}

const RandomProperty* RandomPropertyCatalog::get(int32_t id) const {
    // Must precede the cast, which would turn -1 into the key 4294967295.
    if (id <= 0) return nullptr;
    return rows_.get(static_cast<uint32_t>(id));
}

std::string RandomPropertyCatalog::suffixed_name(std::string_view base, int32_t id) const {
    const RandomProperty* p = get(id);
    if (p == nullptr) return std::string(base);
    std::string out(base);
    out += ' ';
    out += p->suffix;
    return out;
}

engine::Result<RandomPropertyCatalog> load_random_property_catalog(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\ItemRandomProperties.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), item_random_properties_schema(),
                           "ItemRandomProperties");
    if (!set) return std::unexpected(std::move(set.error()));
    return RandomPropertyCatalog::from_records(*set);
}

}  // namespace quarnel_formats::item_random_properties
