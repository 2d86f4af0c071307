/*
 * Turns the AuctionHouse DBC table into a catalog of houses looked up by ID. load_auction_houses
 * reads the table with the schema declared here, and from_records picks cells by position, so the
 * schema's column order and the indices there must change together.
 */
#include "quarnel_formats/auction_house.hpp"

namespace quarnel_formats::auction_house {

table::Schema auction_house_schema() {
    table::Schema s("AuctionHouse");
    for (const char* name : {"ID", "FactionID", "DepositPercent", "CutPercent"}) s.add_field(name, table::FieldType::U32);
    // The eight name fields take positions 4 to 11, which puts NameFlags at 12 and makes 13 in
    // all.
    table::add_run(s, "Name", 8, table::FieldType::String);
    s.add_field("NameFlags", table::FieldType::U32);
    return s;
}

AuctionHouseCatalog AuctionHouseCatalog::from_records(const table::RecordSet& set) {
    AuctionHouseCatalog c;
    c.houses_.reserve(set.size());
    for (const auto r : set.records()) {
        if (r.size() < 4) continue;
        auto id = table::integer(r, 0);
        auto faction = table::integer(r, 1);
        auto deposit = table::integer(r, 2);
        auto cut = table::integer(r, 3);
        // This tests whether a value is present, not whether it is zero, so a deposit of 0 is
        // kept. A missing name only becomes empty text, while a missing number drops the row.
        if (!id || !faction || !deposit || !cut) continue;
        c.houses_.insert(*id, {dbc::str_at(set, r, 4).value_or(std::string()), *faction, *deposit, *cut});
    }
    return c;
}

// An unknown ID gives nullopt, which callers can tell apart from a stored 0.
std::optional<uint32_t> AuctionHouseCatalog::deposit_percent(uint32_t id) const {
    const auto* h = houses_.get(id);
    return h ? std::optional(h->deposit_percent) : std::nullopt;
}

std::optional<uint32_t> AuctionHouseCatalog::cut_percent(uint32_t id) const {
    const auto* h = houses_.get(id);
    return h ? std::optional(h->cut_percent) : std::nullopt;
}

engine::Result<AuctionHouseCatalog> load_auction_houses(const chain::Chain& chain) {
    constexpr std::string_view path = "DBFilesClient\\AuctionHouse.dbc";
    auto set = table::load(chain, path, "reading " + std::string(path), auction_house_schema(), "AuctionHouse");
    if (!set) return std::unexpected(std::move(set.error()));
    return AuctionHouseCatalog::from_records(*set);
}

}  // namespace quarnel_formats::auction_house
