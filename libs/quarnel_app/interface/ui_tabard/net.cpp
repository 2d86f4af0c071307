/*
 * Turns two server events into changes of TabardOpen, which the per-frame systems act on later. A
 * vendor's activation records the vendor and raises the opened flag; a save result is
 * range-checked and handed to TabardOpen::apply_result, and a successful one also drops the
 * guild's cached identity. Neither handler touches the script host.
 */
#include "quarnel_app/interface/ui_tabard/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/guild.hpp"

namespace quarnel_app::ui_tabard::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::guild;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    // The kind is compared before the typed get, so an event of another kind gives null and the
    // handler leaves the state alone.
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void on_activate(Event e, engine::ResMut<TabardOpen> open) {
    const auto* a = payload<msg::TabardVendorActivate>(*e, K::TabardVendorActivate);
    if (!a) return;
    engine::log::debug("net: tabard vendor {:#x} opens the designer", a->vendor);
    TabardOpen& s = open.edit();
    s.vendor = a->vendor;
    s.opened = true;
}

// A saved emblem makes the guild's cached identity stale: it is dropped so the guild is asked again.
void on_save_result(Event e, engine::ResMut<TabardOpen> open, engine::ResMut<ui_guild::GuildState> guilds) {
    const auto* r = payload<msg::SaveGuildEmblem>(*e, K::SaveGuildEmblemResult);
    if (!r) return;
    engine::log::debug("net: guild emblem save answered {}", r->result);
    // Returns before the state is opened for editing: code 6 leaves the save pending, while code 5
    // passes and ends it without a message.
    if (r->result > kLastSaveResult) return;
    if (open.edit().apply_result(r->result)) guilds.edit().evict_own_identity();
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::TabardVendorActivate, "quarnel_app::ui_tabard::net::on_activate", &on_activate)
        .net_handler(K::SaveGuildEmblemResult, "quarnel_app::ui_tabard::net::on_save_result", &on_save_result);
}

}  // namespace quarnel_app::ui_tabard::net
