/*
 * Turns the server's duel events into changes of DuelState, from which the per-frame feed later
 * makes chat lines and interface events. Each handler acts on its own event kinds only, and those
 * that read a payload change nothing when it is absent. The flag object of a request is kept as
 * the arbiter; while it is nonzero a completion can still close that request or duel. Two kinds of
 * request are answered to the server straight from the handler.
 */
#include "quarnel_app/interface/ui_duel/net.hpp"

#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_duel/state.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_duel::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::pvp;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Duel = engine::ResMut<DuelState>;
using Commands = engine::Option<engine::ResMut<qnet::NetCommands>>;
using Errors = engine::Option<engine::ResMut<ui_action::UiErrorKeys>>;

// Without a command channel the command is dropped, and a failed send is ignored, so callers
// cannot tell whether it went out.
void send(Commands& commands, qnet::ClientCommand command) {
    if (commands) (void)(*commands).edit().send(std::move(command));
}

void on_requested(Event e, Duel duel, engine::Option<engine::Res<qnet::SelfGuid>> self,
                  engine::Option<engine::Res<ui_social::SocialState>> social, Commands commands, Errors errors) {
    if (e->kind() != K::DuelRequested) return;
    const auto* request = e->get<msg::DuelRequested>();
    if (!request) return;
    // Tested before the state is touched, so an ignored player's request cannot replace the
    // arbiter of a current duel. A requester of 0 is not looked up in the ignore list.
    if (request->requester != 0 && social && (*social)->is_ignored(request->requester)) {
        engine::log::debug("net: duel request from ignored {:#x} declined", request->requester);
        send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::DuelCancelled>(request->flag_object));
        return;
    }
    DuelState& s = duel.edit();
    s.arbiter = request->flag_object;
    s.requester = request->requester;
    // Empty both when the resource is absent and when it holds no GUID yet.
    const std::optional<uint64_t> own = self ? (*self)->guid : std::nullopt;
    // An echo cannot be recognised without the own GUID, so the request is treated as someone
    // else's and nothing is accepted unasked.
    if (!own) {
        s.request_owed = true;
        return;
    }
    // With own GUID 5, a request from 5 owes nothing and is accepted below, while one from 7 is
    // owed and waits for the player's answer.
    s.request_owed = request->requester != *own;
    if (s.request_owed) {
        engine::log::debug("net: duel requested by {:#x} (flag {:#x})", request->requester, request->flag_object);
        return;
    }
    engine::log::debug("net: own duel request echoed (flag {:#x}), accepting", request->flag_object);
    if (errors) (*errors).edit().push("ERR_DUEL_REQUESTED");
    send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::DuelAccepted>(request->flag_object));
}

void on_bounds(Event e, Duel duel) {
    if (e->kind() == K::DuelOutOfBounds) duel.edit().out_of_bounds = true;
    else if (e->kind() == K::DuelInBounds) duel.edit().out_of_bounds = false;
}

void on_complete(Event e, Duel duel, Errors errors) {
    if (e->kind() != K::DuelComplete) return;
    const auto* complete = e->get<msg::DuelComplete>();
    if (!complete) return;
    DuelState& s = duel.edit();
    // Comes before the arbiter test, so a completion stops the count even when no duel is on
    // record.
    s.countdown.reset();
    // The first completion clears the arbiter, so a second one ends here and cannot report the
    // cancellation twice.
    if (s.arbiter == 0) return;
    engine::log::debug("net: duel {:#x} complete (fought {})", s.arbiter, complete->completed);
    s.arbiter = 0;
    s.request_owed = false;
    s.out_of_bounds = false;
    // Only a duel that ended without being fought counts as cancelled; a fought one gets its text
    // from the winner message.
    if (!complete->completed && errors) (*errors).edit().push("ERR_DUEL_CANCELLED");
}

void on_winner(Event e, Duel duel) {
    if (e->kind() != K::DuelWinner) return;
    const auto* winner = e->get<msg::DuelWinner>();
    if (!winner) return;
    // Appended in arrival order, with the flag turned into the winner kind: set gives 1, retreat,
    // and clear gives 0, knockout.
    duel.edit().owed.push_back(OwedLine::winner(winner->first, winner->second, winner->flag ? 1 : 0));
}

void on_countdown(Event e, Duel duel) {
    if (e->kind() != K::DuelCountdown) return;
    const auto* countdown = e->get<msg::DuelCountdown>();
    if (!countdown) return;
    // A value of 3 starts a fresh timer with 3 as the next number, replacing a running one; 0
    // stops the count.
    duel.edit().apply_countdown(countdown->seconds);
}

void on_session_end(Event e, Duel duel) {
    if (e->kind() != K::Disconnected) return;
    DuelState& s = duel.edit();
    s.request_owed = false;
    // Lines still unshown are dropped too, so none of them appears in the next session.
    s.owed.clear();
    s.countdown.reset();
    s.arbiter = 0;
    s.out_of_bounds = false;
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::DuelRequested, "quarnel_app::ui_duel::net::on_requested", &on_requested)
        .net_handler(K::DuelOutOfBounds, "quarnel_app::ui_duel::net::on_bounds", &on_bounds)
        .net_handler(K::DuelInBounds, "quarnel_app::ui_duel::net::on_bounds", &on_bounds)
        .net_handler(K::DuelComplete, "quarnel_app::ui_duel::net::on_complete", &on_complete)
        .net_handler(K::DuelWinner, "quarnel_app::ui_duel::net::on_winner", &on_winner)
        .net_handler(K::DuelCountdown, "quarnel_app::ui_duel::net::on_countdown", &on_countdown)
        .net_handler(K::Disconnected, "quarnel_app::ui_duel::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_duel::net
