/*
 * Applies the innkeeper's two server events to the pending offer. An offer is stored for the feed
 * to show; the bound answer clears it, plays a sound and, if the area has a name, queues a success
 * line.
 */
#include "quarnel_app/interface/ui_binder/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_binder/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_binder::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

// Gives null both for another kind of event and for a payload of another type, so a handler needs
// just one check before it uses the result.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void on_confirm(Event e, engine::ResMut<BinderState> state) {
    const auto* offer = payload<msg::BinderConfirm>(*e, K::BinderConfirm);
    if (!offer) return;
    state.edit().offer(offer->guid);
}

void on_bound(Event e, engine::ResMut<BinderState> state, engine::MessageWriter<qnet::ServerSoundMessage> sounds,
              engine::ResMut<ui_action::UiErrorKeys> lines, engine::Option<engine::Res<area::AreaTableRes>> areas) {
    const auto* bound = payload<msg::progression::PlayerBound>(*e, K::PlayerBound);
    if (!bound) return;
    engine::log::debug("net: bound to area {} by {:#x}", bound->area, bound->binder);
    // The server's answer ends the offer here; the drain leaves it pending after sending a
    // confirmation. The sound is written before the name lookup, so a bind to an unnamed area is
    // still heard.
    state.edit().clear();
    sounds.write({std::nullopt, kBoundSound, qnet::ServerSoundKind::PlaySound});
    const std::optional<std::string_view> name = areas ? (**areas)->name(bound->area) : std::nullopt;
    // A missing area table, an unknown area and an empty name all end here, since the success line
    // has a place for the name and would show a gap.
    if (!name || name->empty()) {
        engine::log::debug("ui_binder: bound to area {}, which AreaTable does not name — no line", bound->area);
        return;
    }
    lines.edit().push(ui_action::UiError::s("ERR_DEATHBIND_SUCCESS_S", std::string(*name)));
}

}  // namespace

void register_handlers(engine::App& app) {
    // The full qualification behind qnet matters: inside this namespace a plain net means
    // ui_binder::net, not the session's.
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::BinderConfirm, "quarnel_app::ui_binder::net::on_confirm", &on_confirm)
        .net_handler(K::PlayerBound, "quarnel_app::ui_binder::net::on_bound", &on_bound);
}

}  // namespace quarnel_app::ui_binder::net
