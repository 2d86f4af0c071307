// The open vendor window: which vendor it belongs to, if one is open.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_merchant {

struct MerchantOpen {
    // The vendor's GUID while the window is open.
    std::optional<uint64_t> vendor;
};

}  // namespace quarnel_app::ui_merchant
