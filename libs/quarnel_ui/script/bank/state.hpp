// The banker snapshot the game side stores while a bank is open.
#pragma once

#include <cstdint>

namespace quarnel_ui::script::bank {

struct BankState {
    uint32_t purchased = 0;  // bank bag slots bought (0-6)
    uint32_t next_cost = 0;  // copper for the next one; 0 when the price table has none
    bool operator==(const BankState&) const = default;
};

}  // namespace quarnel_ui::script::bank
