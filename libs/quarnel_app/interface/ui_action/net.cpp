/*
 * Handles mount results from session events: a refused one is logged and appended to the error
 * queue, while other session events and successes leave the queue untouched.
 */
#include "quarnel_app/interface/ui_action/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_action::net {

namespace mount_detail {

namespace msg = quarnel_protocol::messages;
const engine::log::Target kLog{"quarnel_app::ui_action::net"};

// The result codes of success: a mount result's and a dismount result's.
constexpr uint32_t kMounted = 10;
constexpr uint32_t kDismounted = 3;

}  // namespace mount_detail

void on_mount_result(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<MountErrors> errors) {
    const auto* m = e->get<mount_detail::msg::MountResult>();
    // The get yields null when the event carries some other payload.
    if (!m) return;
    // The success code depends on the direction: code 3 is a success for a dismount but a refusal
    // for a mount, so the flag picks the constant before the comparison.
    if (m->result == (m->mount ? mount_detail::kMounted : mount_detail::kDismounted)) return;
    engine::log::info(mount_detail::kLog, "net: {}mount refused (code {})", m->mount ? "" : "dis", m->result);
    errors->results.emplace_back(m->mount, m->result);
}

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(
        quarnel_protocol::events::SessionEventKind::MountResult, "quarnel_app::ui_action::net::on_mount_result",
        &on_mount_result);
}

}  // namespace quarnel_app::ui_action::net
