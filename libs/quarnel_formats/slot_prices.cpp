/*
 * Reads a two-column table of slot numbers and prices and answers what the next slot costs.
 * load_slot_prices checks the archive file against the schema built here and hands its records to
 * from_records, which fills the map that next_slot_price queries.
 */
#include "quarnel_formats/slot_prices.hpp"

#include <string>

namespace quarnel_formats::slot_prices {

table::Schema slot_price_schema(std::string_view table_name) {
    table::Schema s{std::string(table_name)};
    s.add_field("ID", table::FieldType::U32).add_field("Price", table::FieldType::U32);
    s.set_key_field("ID");
    return s;
}

SlotPrices SlotPrices::from_records(const table::RecordSet& set) {
    SlotPrices p;
    p.prices_.reserve(set.size());
    for (const auto r : set.records()) {
        // Both columns must be there before they are read; a shorter record is left out.
        if (r.size() < 2) continue;
        auto slot = table::integer(r, 0);
        auto price = table::integer(r, 1);
        if (slot && price) p.prices_.insert(*slot, *price);
    }
    return p;
}

std::optional<uint32_t> SlotPrices::next_slot_price(uint8_t owned) const {
    // The key is one past the owned count: with 6 owned it is 7. A slot without a row gives
    // nullopt.
    const uint32_t* price = prices_.get(uint32_t{owned} + 1);
    return price ? std::optional(*price) : std::nullopt;
}

engine::Result<SlotPrices> load_slot_prices(const chain::Chain& chain, std::string_view archive_path,
                                            std::string_view table_name) {
    auto set = table::load(chain, archive_path, "reading " + std::string(archive_path), slot_price_schema(table_name),
                           table_name);
    if (!set) return std::unexpected(std::move(set.error()));
    return SlotPrices::from_records(*set);
}

}  // namespace quarnel_formats::slot_prices
