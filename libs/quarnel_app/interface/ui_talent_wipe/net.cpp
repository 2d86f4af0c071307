/*
 * Stores a trainer's talent-reset offer in TalentWipeState for the frame systems to act on; the
 * handler itself opens no dialog and sends nothing.
 */
#include "quarnel_app/interface/ui_talent_wipe/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_talent_wipe/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"

namespace quarnel_app::ui_talent_wipe::net {

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;

void on_confirm(engine::In<ev::SessionEvent> e, engine::ResMut<TalentWipeState> state) {
    if (e->kind() != K::TalentWipeConfirm) return;
    const auto* offer = e->get<quarnel_protocol::messages::progression::TalentWipeConfirm>();
    if (!offer) return;
    // Returning here leaves the state unedited, so an offer stored earlier keeps its trainer, cost
    // and flag.
    if (offer->trainer == 0) {
        engine::log::debug("net: talent wipe refused (no talents to reset) — no dialog");
        return;
    }
    engine::log::debug("net: trainer {:#x} asks to wipe talents for {} copper", offer->trainer, offer->cost);
    // The three fields change together, so the cost belongs to the trainer beside it; raising
    // pending again makes even a repeated offer from the same trainer count as new.
    TalentWipeState& s = state.edit();
    s.trainer = offer->trainer;
    s.cost = offer->cost;
    s.pending = true;
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(
        K::TalentWipeConfirm, "quarnel_app::ui_talent_wipe::net::on_confirm", &on_confirm);
}

}  // namespace quarnel_app::ui_talent_wipe::net
