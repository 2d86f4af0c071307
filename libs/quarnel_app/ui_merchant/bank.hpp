// The open bank session: which banker it was opened at, if one is open.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_merchant {

struct BankOpen {
    // The banker's GUID while the session is open.
    std::optional<uint64_t> banker;
    [[nodiscard]] bool open() const { return banker.has_value(); }
};

}  // namespace quarnel_app::ui_merchant
