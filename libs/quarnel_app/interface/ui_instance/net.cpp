/*
 * Turns the server's six instance messages into changes of the InstanceState resource. One handler
 * takes them all and switches on the event's kind: notices are appended to the state's queue of
 * lines, while the last-instance and ownership messages only store facts. Nothing is written to
 * the chat frame here; the per-frame systems of lines.hpp work from the state afterwards.
 */
#include "quarnel_app/interface/ui_instance/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_instance/lines.hpp"
#include "quarnel_app/interface/ui_instance/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_instance::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

void on_packet(Event e, engine::ResMut<InstanceState> state) {
    InstanceState& s = state.edit();
    switch (e->kind()) {
        case K::RaidInstanceMessage:
            // A message whose type has no line (outside 1 to 4) queues nothing.
            if (const auto* m = e->get<msg::progression::RaidInstanceMessage>())
                if (auto line = raid_instance_line(*m)) s.push(std::move(*line));
            return;
        case K::InstanceSaveCreated:
            if (const auto* m = e->get<msg::InstanceSaveCreated>()) {
                // Values 0 and 1 both queue INSTANCE_SAVED, and 1 also marks it as a debug notice.
                // A value of 2 or more is logged and leaves the queue as it was.
                if (m->value > 1) {
                    engine::log::debug("ui_instance: SMSG_INSTANCE_SAVE_CREATED flag {} has no arm — no line", m->value);
                    return;
                }
                LockoutLine line = LockoutLine::keyed("INSTANCE_SAVED");
                line.debug_notice = m->value == 1;
                s.push(std::move(line));
            }
            return;
        case K::InstanceReset:
            if (const auto* m = e->get<msg::InstanceReset>()) {
                // The dungeon, its leave time and the witnessed flag describe one leave, so they
                // are cleared together.
                s.last_instance.reset();
                s.left_at_secs = 0;
                s.witnessed_leave = false;
                s.push(LockoutLine::keyed("INSTANCE_RESET_SUCCESS", m->map));
            }
            return;
        case K::InstanceResetFailed:
            if (const auto* m = e->get<msg::InstanceResetFailed>()) {
                static constexpr std::string_view kKeys[] = {"INSTANCE_RESET_FAILED", "INSTANCE_RESET_FAILED_OFFLINE",
                                                             "INSTANCE_RESET_FAILED_ZONING"};
                // The reason is the index into kKeys, so the bound is checked before the lookup: 2
                // picks INSTANCE_RESET_FAILED_ZONING, 3 is past the end and gets no line.
                if (m->reason >= std::size(kKeys)) {
                    engine::log::debug("ui_instance: SMSG_INSTANCE_RESET_FAILED reason {} is "
                                       "INSTANCERESET_FAIL_SILENTLY or above — no line",
                                       m->reason);
                    return;
                }
                s.push(LockoutLine::keyed(kKeys[m->reason], m->map));
            }
            return;
        case K::UpdateLastInstance:
            if (const auto* m = e->get<msg::UpdateLastInstance>()) s.reported_maps.push_back(m->map);
            return;
        case K::UpdateInstanceOwnership:
            if (const auto* m = e->get<ev::UpdateInstanceOwnership>()) s.owns_instance = m->owned;
            return;
        default: return;
    }
}

}  // namespace

// A kind reaches on_packet only through its registration here, so a further kind needs both an
// entry in this chain and an arm in the switch.
void register_handlers(engine::App& app) {
    constexpr const char* kName = "quarnel_app::ui_instance::net::on_packet";
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::RaidInstanceMessage, kName, &on_packet)
        .net_handler(K::InstanceSaveCreated, kName, &on_packet)
        .net_handler(K::InstanceReset, kName, &on_packet)
        .net_handler(K::InstanceResetFailed, kName, &on_packet)
        .net_handler(K::UpdateLastInstance, kName, &on_packet)
        .net_handler(K::UpdateInstanceOwnership, kName, &on_packet);
}

}  // namespace quarnel_app::ui_instance::net
