// The bank's server events: a banker opening the bank, refused slot purchases and the end of the
// world session.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_bank::net {

// ShowBank on_show_bank, BuyBankSlotResult on_buy_slot_result, Disconnected on_session_end; in that
// order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_bank::net
