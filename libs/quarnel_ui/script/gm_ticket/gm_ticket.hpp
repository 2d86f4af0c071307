// The help request window's functions: the ticket categories, and the verbs that ask for the open
// ticket and the GM status, open, edit and delete a ticket, and use the stuck self-help. The verbs
// only queue; the game side sends them and answers with the ticket events itself.
#pragma once

#include "quarnel_ui/script/gm_ticket/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::gm_ticket {

// Sets GetGMTicketCategories, GetGMTicket, GetGMStatus, DeleteGMTicket, NewGMTicket,
// UpdateGMTicket and Stuck in that order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::gm_ticket
