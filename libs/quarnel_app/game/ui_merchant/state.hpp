// The vendor window as the server last described it: which vendor is open, the rows of its list with
// their stock, and the purchases and sales the server refused, waiting for their interface lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::ui_merchant {

using VendorItem = quarnel_protocol::messages::loot::VendorItem;

// A vendor row's count available when the vendor never runs out.
inline constexpr uint32_t kUnlimitedStock = 0xFFFFFFFFu;
// The NPC flag of a vendor that repairs.
inline constexpr uint32_t kRepairerFlag = 0x4000;

// The open vendor window. `items` is empty whenever `vendor` is none, and keeps the server's order:
// the interface's row N is always the N-th row here.
struct MerchantOpen {
    // The vendor whose list is shown; none while no vendor window is open.
    std::optional<uint64_t> vendor;
    std::vector<VendorItem> items{};

    // Shows the vendor's list, replacing whatever vendor and rows were open.
    void open(uint64_t guid, std::vector<VendorItem> rows);
    // The first row at that vendor slot gets the new count available; no such row changes nothing.
    void update_stock(uint32_t vendor_slot, uint32_t available);
    // Every row of that item runs out.
    void sold_out(uint32_t entry);
    // No vendor, no rows. Nothing is said to the server.
    void close();
};

// A purchase or a sale the server refused, with its reason code.
struct MerchantRefusal {
    enum class Kind : uint8_t { Buy, Sell };
    Kind kind = Kind::Buy;
    uint8_t reason = 0;
    bool operator==(const MerchantRefusal&) const = default;
};

// The global-string key the interface shows for a refusal; none for the codes that show nothing.
[[nodiscard]] std::optional<std::string_view> refusal_key(const MerchantRefusal& refusal);

// Refusals in arrival order; the feed empties the queue every frame it runs with an interface.
struct MerchantErrors {
    std::vector<MerchantRefusal> refusals;
};

}  // namespace quarnel_app::ui_merchant
