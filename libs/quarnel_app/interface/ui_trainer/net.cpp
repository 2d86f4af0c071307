/*
 * Turns the session's trainer and spell events into changes of TrainerOpen and TrainerErrors. No
 * handler touches the interface: feed_trainer finds the new list, the raised flag or the queued
 * codes on its next run and does the pushing and logging. Spell events carry no data over, they
 * only ask for the service states to be derived again.
 */
#include "quarnel_app/interface/ui_trainer/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_app::ui_trainer::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::gossip;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

constexpr engine::log::Target kLog{"quarnel_app::ui_trainer::net"};

// Checks the kind before reading the payload, so a handler given another kind of event gets null
// and returns without effect.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void on_list(Event e, engine::ResMut<TrainerOpen> open) {
    const auto* list = payload<msg::TrainerList>(*e, K::TrainerList);
    if (!list) return;
    engine::log::debug(kLog, "net: trainer {:#x} (type {}) listed {} services", list->trainer, list->trainer_type,
                       list->spells.size());
    // The same call serves a first list, a refreshed one and another trainer's; feed_trainer tells
    // them apart by comparing with its memos.
    open.edit().open(list->trainer, list->trainer_type, list->spells, list->title);
}

// Success changes no state here. The bought service's state moves when an event such as
// SpellLearned raises the re-derivation.
void on_buy_succeeded(Event e) {
    const auto* done = payload<msg::TrainerBuySucceeded>(*e, K::TrainerBuySucceeded);
    if (!done) return;
    engine::log::debug(kLog, "net: trainer {:#x} taught spell {}", done->trainer, done->spell);
}

void on_buy_failed(Event e, engine::ResMut<TrainerErrors> errors) {
    const auto* failed = payload<msg::TrainerBuyFailed>(*e, K::TrainerBuyFailed);
    if (!failed) return;
    engine::log::debug(kLog, "net: trainer buy failed (code {})", failed->error);
    // Codes queue in order of arrival until feed_trainer takes them all, so several refusals
    // between two runs are each logged.
    errors.edit().codes.push_back(failed->error);
}

// What the player or the pet knows changed: the open list's states are derived again.
void raise_rederive(engine::ResMut<TrainerOpen>& open) {
    // Several events between two feed runs collapse into one re-derivation. With no trainer open
    // nothing is raised, and an already raised flag leaves the resource unedited.
    if (open.get().trainer && !open.get().rederive_pending) open.edit().rederive_pending = true;
}

// The event's spell id is not needed: the derivation reads the player's whole set of known spells,
// not a difference.
void on_spell_learned(Event e, engine::ResMut<TrainerOpen> open) {
    if (e->kind() == K::SpellLearned) raise_rederive(open);
}
void on_spell_removed(Event e, engine::ResMut<TrainerOpen> open) {
    if (e->kind() == K::SpellRemoved) raise_rederive(open);
}
void on_spell_superceded(Event e, engine::ResMut<TrainerOpen> open) {
    if (e->kind() == K::SpellSuperceded) raise_rederive(open);
}
void on_pet_spells(Event e, engine::ResMut<TrainerOpen> open) {
    if (e->kind() == K::PetSpells) raise_rederive(open);
}
void on_spell_modifier(Event e, engine::ResMut<TrainerOpen> open) {
    if (e->kind() == K::SpellModifier) raise_rederive(open);
}

void on_session_end(Event e, engine::ResMut<TrainerOpen> open) {
    if (e->kind() != K::Disconnected) return;
    const TrainerOpen& now = open.get();
    // Edits only when there is something to clear. The pending flags are tested too, so neither
    // outlives the session on an otherwise empty window; a field added to TrainerOpen that must
    // not outlive it belongs in this test.
    if (now.trainer || !now.services.empty() || !now.greeting.empty() || now.trainer_type != 0 ||
        now.list_reset_pending || now.rederive_pending)
        open.edit().clear();
}

}  // namespace

// Each kind given here must match the one its handler tests, or the handler returns without doing
// anything.
void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::SpellLearned, "quarnel_app::ui_trainer::net::on_spell_learned", &on_spell_learned)
        .net_handler(K::SpellRemoved, "quarnel_app::ui_trainer::net::on_spell_removed", &on_spell_removed)
        .net_handler(K::SpellSuperceded, "quarnel_app::ui_trainer::net::on_spell_superceded", &on_spell_superceded)
        .net_handler(K::PetSpells, "quarnel_app::ui_trainer::net::on_pet_spells", &on_pet_spells)
        .net_handler(K::SpellModifier, "quarnel_app::ui_trainer::net::on_spell_modifier", &on_spell_modifier)
        .net_handler(K::TrainerList, "quarnel_app::ui_trainer::net::on_list", &on_list)
        .net_handler(K::TrainerBuySucceeded, "quarnel_app::ui_trainer::net::on_buy_succeeded", &on_buy_succeeded)
        .net_handler(K::TrainerBuyFailed, "quarnel_app::ui_trainer::net::on_buy_failed", &on_buy_failed)
        .net_handler(K::Disconnected, "quarnel_app::ui_trainer::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_trainer::net
