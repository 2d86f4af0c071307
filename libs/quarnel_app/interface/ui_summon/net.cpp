/*
 * Turns the server's summon request into the latched SummonState. on_request takes the payload
 * from the event, looks up whether the player is dead or a ghost, and then either drops the
 * request or latches it with the current real time. feed_summon picks up a latched offer from
 * there.
 */
#include "quarnel_app/interface/ui_summon/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_summon/feed.hpp"
#include "quarnel_app/interface/ui_summon/state.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"

#include <fmt/format.h>

namespace quarnel_app::ui_summon::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

// Whether the player reads dead or a ghost; anything not in sight counts as alive.
bool self_dead_or_ghost(const engine::Option<engine::Res<qnet::SelfGuid>>& self,
                        const engine::Option<engine::Res<qnet::GuidIndex>>& index,
                        const engine::Query<const qnet::ObjectStore&>& stores) {
    // The lookup goes from the player's guid to an entity and then to its object store; a gap at
    // any step answers false, so the offer is kept.
    if (!self || !(*self)->guid || !index) return false;
    const auto entity = (*index)->find(*(*self)->guid);
    if (!entity) return false;
    const auto store = stores.get(*entity);
    return store && std::get<0>(*store).fields.is_dead_or_ghost();
}

void on_request(Event e, engine::ResMut<SummonState> state, engine::Option<engine::Res<qnet::SelfGuid>> self,
                engine::Option<engine::Res<qnet::GuidIndex>> index, engine::Query<const qnet::ObjectStore&> stores,
                engine::Option<engine::Res<engine::RealTime>> clock) {
    // The kind is tested before the payload is asked for, and a null payload ends the handler.
    const auto* r = e->kind() == K::SummonRequest ? e->get<quarnel_protocol::messages::progression::SummonRequest>()
                                                  : nullptr;
    if (!r) return;
    // Worked out ahead of the trace so that the line also records it for requests that are then
    // dropped.
    const bool dead = self_dead_or_ghost(self, index, stores);
    if (quarnel_assets::trace::enabled_for(kTraceTag))
        quarnel_assets::trace::line(kTraceTag,
                                    fmt::format("recv SMSG_SUMMON_REQUEST summoner={:#x} zone={} delay_ms={} dead_or_ghost={}",
                                                r->summoner, r->zone, r->time_limit_ms, dead));
    // Dropping leaves SummonState untouched, so an offer latched earlier stays in place.
    if (dead) {
        engine::log::debug("ui_summon: summon request from {:#x} dropped — we are dead or a ghost", r->summoner);
        return;
    }
    // At clock time 100.0 a limit of 120000 ms sets the deadline to 220.0; at 160.0 feed_summon
    // then shows 60000 ms left. Latching also sets fresh again, so a repeated offer from the same
    // summoner fires its event anew.
    state.edit().latch(r->summoner, r->zone, r->time_limit_ms, real_now(clock));
}

}  // namespace

void register_handlers(engine::App& app) {
    // The qnet alias is needed because a plain `net` here would find ui_summon::net instead of the
    // session's namespace.
    qnet::handlers::NetHandlerApp(app).net_handler(K::SummonRequest, "quarnel_app::ui_summon::net::on_request",
                                                   &on_request);
}

}  // namespace quarnel_app::ui_summon::net
