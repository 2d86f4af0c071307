// The trade's server events: the trade status, the window contents of either side, and the
// session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

#include <string>

namespace engine {
class App;
}
namespace quarnel_protocol::messages::loot {
struct TradeStatus;
}

namespace quarnel_app::ui_trade::net {

// TradeStatus on_trade_status, TradeStatusExtended on_trade_status_extended, Disconnected
// on_session_end; in that order.
void register_handlers(engine::App& app);

// The status as the log shows it: its name, and its fields in braces when it has any
// ("BeginTrade { partner: 5 }", "OnlyConjured { slot: 255 }", "Unknown(23)").
[[nodiscard]] std::string debug_form(const quarnel_protocol::messages::loot::TradeStatus& status);

}  // namespace quarnel_app::ui_trade::net
