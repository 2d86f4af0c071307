// The help system's game side: the GM ticket the player filed, the ticket system's status, the
// ticket categories of the game tables and the Stuck service.
//
// Files:
//   state   the categories, the ticket state and the feed's memo; the category table's loader
//   net     the server's ticket events
//   feed    feed_gm_ticket (categories, UPDATE_GM_STATUS, UPDATE_TICKET) and drain_gm_ticket
// Systems: Startup load_gm_ticket_dbc (after AssetSet); Update feed_gm_ticket (UiFeed),
// drain_gm_ticket (after UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_gm_ticket {

struct UiGmTicketPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_gm_ticket::UiGmTicketPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_gm_ticket
