// The open bank: which banker it was opened at, and the refused slot purchases waiting to be shown;
// and the bank's place among the NPC windows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_app/interface/ui_session/session.hpp"

namespace quarnel_app::ui_bank {

struct BankOpen {
    // The banker's GUID while the bank is open.
    std::optional<uint64_t> banker;
    [[nodiscard]] bool open() const { return banker.has_value(); }
};

// The server's answers to bank bag slot purchases, in arrival order; the feed empties it each frame.
struct BankErrors {
    std::vector<uint32_t> codes;
};

// The line of each refused purchase code; codes past these have none.
inline constexpr std::array<std::string_view, 3> kSlotPurchaseKeys{
    "ERR_BANKSLOT_FAILED_TOO_MANY", "ERR_BANKSLOT_INSUFFICIENT_FUNDS", "ERR_BANKSLOT_NOTBANKER"};

}  // namespace quarnel_app::ui_bank

namespace quarnel_app::ui_session {

// Walking away from the banker closes the bank without telling the server.
template <>
struct NpcSession<ui_bank::BankOpen> {
    static std::optional<uint64_t> npc(const ui_bank::BankOpen& s) { return s.banker; }
    static void close(ui_bank::BankOpen& s) { s = ui_bank::BankOpen{}; }
};

}  // namespace quarnel_app::ui_session
