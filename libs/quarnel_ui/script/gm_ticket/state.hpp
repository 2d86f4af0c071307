// The help request window's records: the ticket categories the game side stores and the requests
// the interface leaves for the game side.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quarnel_ui::script::gm_ticket {

// The ticket categories in display order: (id, name).
using TicketCategories = std::vector<std::pair<uint32_t, std::string>>;

// One request for the game side.
struct GmTicketIntent {
    struct GetTicket {  // the player's open ticket
        bool operator==(const GetTicket&) const = default;
    };
    struct GetStatus {  // the GM system's status
        bool operator==(const GetStatus&) const = default;
    };
    struct DeleteTicket {
        bool operator==(const DeleteTicket&) const = default;
    };
    // A new ticket, or the open ticket's text replaced, in that category.
    struct SubmitTicket {
        std::string text;  // unchanged, possibly empty
        uint32_t category = 0;
        bool new_ticket = false;
        bool operator==(const SubmitTicket&) const = default;
    };
    std::variant<GetTicket, GetStatus, DeleteTicket, SubmitTicket> intent;
    bool operator==(const GmTicketIntent&) const = default;
};

}  // namespace quarnel_ui::script::gm_ticket
