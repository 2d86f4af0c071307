/*
 * Keeps the scoreboard resource in step with the session. One handler stores the server's latest
 * score log and the other resets the whole resource on disconnect; the score feed reads the result
 * on its next run.
 */
#include "quarnel_app/interface/ui_battlefield_score/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_battlefield_score/state.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::ui_battlefield_score::net {

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

void on_pvp_log_data(Event e, engine::ResMut<BattlefieldScoreboard> board) {
    // The kind is tested before the payload is read, and an event without a score log payload
    // leaves the stored log as it is.
    if (e->kind() != K::PvpLogData) return;
    const auto* log = e->get<ScoreLog>();
    if (!log) return;
    engine::log::debug("net: battleground score log: {} rows, {}", log->rows.size(),
                       log->finished ? "ended" : "running");
    board.edit().log = *log;
}

void on_session_end(Event e, engine::ResMut<BattlefieldScoreboard> board) {
    if (e->kind() != K::Disconnected) return;
    // Resetting the whole value also clears the request time, so the throttle of an old session
    // does not hold back the first request of the next.
    board.edit() = BattlefieldScoreboard{};
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::PvpLogData, "quarnel_app::ui_battlefield_score::net::on_pvp_log_data", &on_pvp_log_data)
        .net_handler(K::Disconnected, "quarnel_app::ui_battlefield_score::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_battlefield_score::net
