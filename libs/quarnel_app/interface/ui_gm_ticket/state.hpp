// The help system's game side: the ticket categories read from the game tables, the player's ticket
// as the server last answered it with the counters the feed and the drain follow, and the feed's
// memory of what it last told the interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_protocol/messages/social.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_gm_ticket {

using quarnel_protocol::messages::social::GmTicket;

// The categories of GMTicketCategory.dbc as (id, localised name), in the table's row order. Present
// only after the table loaded.
struct GmTicketCategories {
    std::vector<std::pair<uint32_t, std::string>> categories;
};

struct GmTicketState {
    std::optional<GmTicket> ticket;  // none when the server said there is no ticket
    uint32_t answers = 0;            // wraps; one per ticket answer
    uint32_t reasks = 0;             // ticket re-reads to send, saturating
    uint32_t system_status = 0;
    uint32_t status_answers = 0;  // wraps; one per system-status report

    // The server's ticket answer replaces the ticket.
    void answer(std::optional<GmTicket> answered);
    // One more re-read of the ticket to send.
    void reask();
    void clear_session() { *this = GmTicketState{}; }
};

// What the feed last told one interpreter.
struct GmTicketFed {
    uint32_t answers = 0;
    uint32_t status_answers = 0;
    bool categories_pushed = false;
};
struct GmTicketFeedState {
    ui_script::VmMemo<GmTicketFed> memo;
};

// Start-up: reads GMTicketCategory.dbc when a game installation is mounted; a missing or broken
// table leaves the interface without categories.
void load_gm_ticket_dbc(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_gm_ticket
