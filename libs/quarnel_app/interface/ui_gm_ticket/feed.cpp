/*
 * Carries help tickets between the interface and the server. The feed compares answer counters in
 * GmTicketState with a memo kept for the interpreter and fires an event when they differ. The
 * drain empties the owed re-asks, the Stuck casts and the ticket intents, in that order, and sends
 * a command for each, except for a ticket whose category is out of range. Without a command
 * channel the drain still takes everything, and the commands are lost.
 */
#include "quarnel_app/interface/ui_gm_ticket/feed.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/gm_ticket/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_gm_ticket {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;
using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;
using Intent = quarnel_ui::script::gm_ticket::GmTicketIntent;

// The writer thread gone, or no channel: the command is dropped, as a closed connection drops everything.
void send(::quarnel_app::net::NetCommands* out, ClientCommand command) {
    if (!out) return;
    [[maybe_unused]] const bool sent = out->send(std::move(command));
}

// The event's arguments: a single 0 when there is no ticket, otherwise category, text, three
// figures and two flags, in this fixed order.
std::vector<ScriptValue> ticket_args(const std::optional<GmTicket>& ticket) {
    if (!ticket) return {ScriptValue(0)};
    return {ScriptValue(ticket->category), ScriptValue(ticket->text),      ScriptValue(ticket->figures[0]),
            ScriptValue(ticket->figures[1]), ScriptValue(ticket->figures[2]), ScriptValue(ticket->flags[0]),
            ScriptValue(ticket->flags[1])};
}

// Where a new ticket says the player stands: the shown map and the player's position in the served
// game's axes (zero without a player).
struct Whereabouts {
    uint32_t map = 0;
    quarnel_protocol::wire::Vector3d pos{};
};

// Sends a new ticket with the place where the player stands; an edit of an existing one carries
// only category and text.
void file(::quarnel_app::net::NetCommands* out, const Intent::SubmitTicket& ticket, const Whereabouts& at) {
    // Must stay ahead of the narrowing to uint8_t below, where 257 would turn into 1 and be filed
    // under a valid category.
    if (ticket.category < 1 || ticket.category > kMaxCategory) {
        engine::log::warn("gm ticket: refusing to file under category {} — not a GMTicketCategory.dbc id (1..={})",
                          ticket.category, kMaxCategory);
        return;
    }
    const auto category = uint8_t(ticket.category);
    if (ticket.new_ticket)
        send(out, ClientCommand::make<Kind::GmTicketCreate>(category, at.map, at.pos, ticket.text));
    else
        send(out, ClientCommand::make<Kind::GmTicketUpdate>(category, ticket.text));
}

}  // namespace

void feed_gm_ticket(ScriptHost vm, engine::ResMut<GmTicketFeedState> fed, engine::Res<GmTicketState> state,
                    engine::Option<engine::Res<GmTicketCategories>> categories) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    GmTicketFed& memo = fed.bypass_change_detection().memo.get(ui);
    // Tried again each frame until the categories resource exists, then done once; it precedes the
    // events, so their handlers can already find the categories.
    if (!memo.categories_pushed && categories) {
        ui.set_gm_ticket_categories((*categories)->categories);
        memo.categories_pushed = true;
    }
    // Counters are compared, not contents, so an answer equal to the last one still fires. Several
    // answers between two frames give one event with the latest values.
    if (memo.status_answers != state->status_answers) {
        memo.status_answers = state->status_answers;
        ui.fire_event("UPDATE_GM_STATUS", {ScriptValue(state->system_status)});
    }
    if (memo.answers != state->answers) {
        memo.answers = state->answers;
        ui.fire_event("UPDATE_TICKET", ticket_args(state->ticket));
    }
}

void drain_gm_ticket(ScriptHost vm, engine::ResMut<GmTicketState> state, Commands commands,
                     engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                     engine::Option<engine::Res<player::Player>> player) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;

    const uint32_t reasks = state->reasks;
    // Edited only when something is owed, so an idle frame does not mark the state as changed. The
    // count was copied first, since the loop below needs it.
    if (reasks != 0) state.edit().reasks = 0;
    for (uint32_t n = 0; n < reasks; ++n) send(out, ClientCommand::make<Kind::GmTicketGet>());

    // Each call of Stuck becomes one cast, sent with an empty target.
    for (uint32_t n = ui.take_stuck_casts(); n > 0; --n)
        send(out, ClientCommand::make<Kind::CastSpell>(kStuckSpell, std::optional<uint64_t>{}));

    const std::vector<Intent> intents = ui.take_gm_ticket_intents();
    // The re-asks and Stuck casts are already sent by now; only the intents need the position
    // worked out below.
    if (intents.empty()) return;
    // Worked out once, so every ticket filed in this frame reports the same place.
    Whereabouts at;
    if (map) at.map = (*map)->id;
    if (player) {
        const auto served = quarnel_assets::coords::engine_to_game((*player)->position);
        at.pos = {served[0], served[1], served[2]};
    }
    for (const Intent& intent : intents) {
        std::visit(
            [&](const auto& r) {
                using R = std::decay_t<decltype(r)>;
                // The three plain requests map to one command each. What remains goes to file,
                // which takes a SubmitTicket, so a new kind of intent needs its own branch here.
                if constexpr (std::is_same_v<R, Intent::GetTicket>) send(out, ClientCommand::make<Kind::GmTicketGet>());
                else if constexpr (std::is_same_v<R, Intent::GetStatus>)
                    send(out, ClientCommand::make<Kind::GmTicketSystemStatus>());
                else if constexpr (std::is_same_v<R, Intent::DeleteTicket>)
                    send(out, ClientCommand::make<Kind::GmTicketDelete>());
                else file(out, r, at);
            },
            intent.intent);
    }
}

}  // namespace quarnel_app::ui_gm_ticket
