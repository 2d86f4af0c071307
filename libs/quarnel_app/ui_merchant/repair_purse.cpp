#include "quarnel_app/ui_merchant/repair_purse.hpp"

namespace quarnel_app::ui_merchant {

bool RepairPurse::refuses(UiScript& host, std::optional<uint64_t> vendor, const net::ObjectFields& player,
                          std::span<const uint64_t> items) const {
    // Without the cost tables the cost is 0, which any purse pays.
    (void)host;
    (void)vendor;
    (void)player;
    (void)items;
    return false;
}

}  // namespace quarnel_app::ui_merchant
