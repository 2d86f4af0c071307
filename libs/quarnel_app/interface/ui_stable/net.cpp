/*
 * Applies the server's stable messages to StableOpen and StableErrors. on_list fills the window;
 * on_result queues a refusal or asks for the list again, and that answer comes back through
 * on_list. The end of the session clears what is left. The handlers only change these resources
 * and send commands; showing the result is left to the window's feed.
 */
#include "quarnel_app/interface/ui_stable/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_stable::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::pvp;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Commands = engine::Option<engine::ResMut<qnet::NetCommands>>;

constexpr engine::log::Target kLog{"quarnel_app::ui_stable::net"};

template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    // The kind is checked before the payload is fetched, and a null result tells the handler to
    // leave the event alone.
    return e.kind() == kind ? e.get<T>() : nullptr;
}

// The listed pets' names go to the pet-name cache, so that the pet's name needs no question when
// it comes out of the stable.
void on_list(Event e, engine::ResMut<StableOpen> open, engine::Option<engine::ResMut<names::NameCache>> names) {
    const auto* list = payload<msg::ListStabledPets>(*e, K::ListStabledPets);
    if (!list) return;
    engine::log::debug(kLog, "net: stable master {:#x} listed {} pets ({} slots bought)", list->stable_master,
                       list->pets.size(), list->slots);
    // Pets without a name are skipped, so no blank name enters the cache. A missing cache does not
    // keep the window from opening.
    if (names)
        for (const StabledPet& pet : list->pets)
            if (!pet.name.empty()) (*names)->insert_pet(pet.number, pet.name);
    open.edit().open(list->stable_master, list->slots, list->pets);
}

// After a success the server is asked for the list again, which brings the window up to date.
void relist(const StableOpen& open, uint8_t code, Commands& commands) {
    // The window can be closed between a request and its answer. There is then no master to ask,
    // and a new list would open the window again.
    if (!open.master) {
        engine::log::debug(kLog, "net: stable success {} with no open stable — no re-list", code);
        return;
    }
    engine::log::debug(kLog, "net: stable action succeeded (code {}) — re-listing", code);
    if (commands)
        (void)(*commands).bypass_change_detection().send(
            qnet::ClientCommand::make<qnet::ClientCommandKind::ListStabledPets>(*open.master));
}

void on_result(Event e, engine::ResMut<StableOpen> open, engine::ResMut<StableErrors> errors, Commands commands) {
    const auto* result = payload<msg::StableResult>(*e, K::StableResult);
    if (!result) return;
    const uint8_t code = result->result;
    switch (code) {
        case kNotEnoughMoney:
            engine::log::debug(kLog, "net: stable purchase refused — not enough money");
            // Only the key is queued; feed_stable turns it into a line of text and shows it on its
            // next run with a script host.
            errors.edit().keys.push_back("ERR_NOT_ENOUGH_MONEY");
            return;
        case kStableDone:
        case kUnstableDone:
            relist(open.get(), code, commands);
            return;
        case kSlotBought:
            // The count rises at once, so the next slot's cost need not wait for the new list. It
            // goes from 2 to 3 but stays at 255, and the list then replaces it with the server's
            // number.
            if (open.get().purchased_slots < 255) ++open.edit().purchased_slots;
            relist(open.get(), code, commands);
            return;
        default:
            // Any other code leaves both resources as they are and asks for no list.
            engine::log::debug(kLog, "net: stable result {} — no client-visible effect", code);
    }
}

void on_session_end(Event e, engine::ResMut<StableOpen> open) {
    if (e->kind() != K::Disconnected) return;
    const StableOpen& now = open.get();
    // The resource is opened for editing only when some part of it is still set, so a disconnect
    // without stable data leaves it untouched.
    if (now.master || !now.pets.empty() || now.purchased_slots != 0 || now.listed) open.edit().clear();
}

}  // namespace

void register_handlers(engine::App& app) {
    // Each handler is bound to the same kind that it tests for itself; a change to one has to be
    // made in the other, or the handler will return without doing anything.
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::ListStabledPets, "quarnel_app::ui_stable::net::on_list", &on_list)
        .net_handler(K::StableResult, "quarnel_app::ui_stable::net::on_result", &on_result)
        .net_handler(K::Disconnected, "quarnel_app::ui_stable::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_stable::net
