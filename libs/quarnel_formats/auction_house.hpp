// AuctionHouse.dbc: each auction house's faction, deposit and cut percentages and name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::auction_house {

// Equality compares the name, the faction and both percentages. The id is not part of the record:
// it is only the key in the catalog, so houses stored under different ids can compare equal.
struct AuctionHouseInfo {
    std::string name;
    uint32_t faction_id = 0;
    uint32_t deposit_percent = 0;
    uint32_t cut_percent = 0;
    bool operator==(const AuctionHouseInfo&) const = default;
};

class AuctionHouseCatalog {
public:
    static AuctionHouseCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const AuctionHouseInfo* get(uint32_t id) const { return houses_.get(id); }
    // The optional keeps a stored 0 percent, which is also the field's default, apart from having
    // no answer at all.
    [[nodiscard]] std::optional<uint32_t> deposit_percent(uint32_t id) const;
    [[nodiscard]] std::optional<uint32_t> cut_percent(uint32_t id) const;
    [[nodiscard]] size_t size() const { return houses_.size(); }

private:
    table::IdMap<AuctionHouseInfo> houses_;
};

table::Schema auction_house_schema();
engine::Result<AuctionHouseCatalog> load_auction_houses(const chain::Chain& chain);

}  // namespace quarnel_formats::auction_house
