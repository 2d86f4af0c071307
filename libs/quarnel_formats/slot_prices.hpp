// The two-column price tables shared by the stable and bank bag slot prices.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::slot_prices {

class SlotPrices {
public:
    static SlotPrices from_records(const table::RecordSet& set);
    // The price of slot owned + 1 (counted in 32 bits, so 255 owned asks for slot 256).
    [[nodiscard]] std::optional<uint32_t> next_slot_price(uint8_t owned) const;
    [[nodiscard]] size_t size() const { return prices_.size(); }

private:
    table::IdMap<uint32_t> prices_;
};

table::Schema slot_price_schema(std::string_view table_name);
engine::Result<SlotPrices> load_slot_prices(const chain::Chain& chain, std::string_view archive_path,
                                            std::string_view table_name);

}  // namespace quarnel_formats::slot_prices
