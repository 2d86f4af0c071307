/*
 * Holds the open vendor's rows and edits their stock in place, so the row order survives each
 * update, and turns refusal codes into message keys by table lookup.
 */
#include "quarnel_app/game/ui_merchant/state.hpp"

#include <array>
#include <utility>

namespace quarnel_app::ui_merchant {

void MerchantOpen::open(uint64_t guid, std::vector<VendorItem> rows) {
    vendor = guid;
    items = std::move(rows);
}

void MerchantOpen::update_stock(uint32_t vendor_slot, uint32_t available) {
    for (auto& row : items)
        if (row.slot == vendor_slot) {
            row.available = available;
            return;
        }
}

void MerchantOpen::sold_out(uint32_t entry) {
    // No early return here, unlike update_stock: the same item entry may fill several rows.
    for (auto& row : items)
        if (row.entry == entry) row.available = 0;
}

void MerchantOpen::close() {
    vendor.reset();
    items.clear();
}

std::optional<std::string_view> refusal_key(const MerchantRefusal& refusal) {
    // Purchases: codes past the table read as an item not found. Sales: codes past it show nothing.
    static constexpr std::array<std::string_view, 13> kBuy = {
        "ERR_ITEM_NOT_FOUND",   "ERR_VENDOR_SOLD_OUT", "ERR_NOT_ENOUGH_MONEY", "ERR_ITEM_NOT_FOUND",
        "ERR_VENDOR_HATES_YOU", "ERR_VENDOR_TOO_FAR",  "",                     "ERR_VENDOR_SOLD_OUT",
        "ERR_ITEM_MAX_COUNT",   "ERR_ITEM_NOT_FOUND",  "ERR_ITEM_NOT_FOUND",   "ERR_CANT_EQUIP_RANK",
        "ERR_CANT_EQUIP_REPUTATION"};
    static constexpr std::array<std::string_view, 7> kSell = {
        "", "ERR_ITEM_NOT_FOUND", "ERR_VENDOR_NOT_INTERESTED", "ERR_VENDOR_HATES_YOU", "ERR_NOT_OWNER", "",
        "ERR_DESTROY_NONEMPTY_BAG"};
    // Stays empty for a sale code past the table, which then ends like the "" entries. Purchase
    // code 6 gives none and 13 gives ERR_ITEM_NOT_FOUND; sale code 2 gives
    // ERR_VENDOR_NOT_INTERESTED and 7 gives none.
    std::string_view key;
    if (refusal.kind == MerchantRefusal::Kind::Buy)
        key = refusal.reason < kBuy.size() ? kBuy[refusal.reason] : "ERR_ITEM_NOT_FOUND";
    else if (refusal.reason < kSell.size())
        key = kSell[refusal.reason];
    if (key.empty()) return std::nullopt;
    return key;
}

}  // namespace quarnel_app::ui_merchant
