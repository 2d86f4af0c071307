// StableSlotPrices.dbc: the price of each further pet stable slot.
#pragma once

#include "quarnel_formats/slot_prices.hpp"

namespace quarnel_formats::stable_slot_prices {

using StableSlotPrices = slot_prices::SlotPrices;

inline engine::Result<StableSlotPrices> load_stable_slot_prices(const chain::Chain& chain) {
    return slot_prices::load_slot_prices(chain, "DBFilesClient\\StableSlotPrices.dbc", "StableSlotPrices");
}

}  // namespace quarnel_formats::stable_slot_prices
