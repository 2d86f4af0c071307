// The vendor window's server events: the vendor's list, a purchase's new stock, the refused
// purchases and sales, and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_merchant::net {

// VendorInventory on_inventory, VendorBuyResult on_buy_result, VendorBuyFailed on_buy_failed,
// VendorSellFailed on_sell_failed, Disconnected on_session_end; in that order. Inserts the closed
// `MerchantOpen` and the empty `MerchantErrors` when they are absent.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_merchant::net
