// BankBagSlotPrices.dbc: the price of each further bank bag slot.
#pragma once

#include "quarnel_formats/slot_prices.hpp"

namespace quarnel_formats::bank_bag_slot_prices {

using BankBagSlotPrices = slot_prices::SlotPrices;

inline engine::Result<BankBagSlotPrices> load_bank_bag_slot_prices(const chain::Chain& chain) {
    return slot_prices::load_slot_prices(chain, "DBFilesClient\\BankBagSlotPrices.dbc", "BankBagSlotPrices");
}

}  // namespace quarnel_formats::bank_bag_slot_prices
