/*
 * Turns the start, pause and stop events of the session into edges and appends them to
 * MirrorTimerFeed in the order they are handled. One handler serves all three, and edge_of tells
 * them apart by kind.
 */
#include "quarnel_app/interface/ui_mirror/net.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_mirror/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"

namespace quarnel_app::ui_mirror::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace prog = quarnel_protocol::messages::progression;
using K = ev::SessionEventKind;

// Gives nothing when the payload is not of the type its kind calls for, and on_edge then leaves
// the feed untouched.
std::optional<MirrorTimerEdge> edge_of(const ev::SessionEvent& e) {
    switch (e.kind()) {
        case K::MirrorTimerStart:
            if (const auto* start = e.get<prog::MirrorTimerStart>()) return MirrorStart{*start};
            break;
        case K::MirrorTimerPause:
            if (const auto* pause = e.get<prog::MirrorTimerPause>()) return MirrorPause{pause->kind, uint8_t(pause->paused)};
            break;
        case K::MirrorTimerStop:
            if (const auto* stop = e.get<prog::MirrorTimerStop>()) return MirrorStop{stop->kind};
            break;
        default: break;
    }
    return std::nullopt;
}

void on_edge(engine::In<ev::SessionEvent> e, engine::ResMut<MirrorTimerFeed> feed) {
    // Kinds the interface has no name for are stored too; mirror_report drops them later.
    if (auto edge = edge_of(*e)) feed.edit().edges.push_back(*edge);
}

}  // namespace

// A kind registered here also needs a case in edge_of, or its events vanish without a trace.
void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::MirrorTimerStart, "quarnel_app::ui_mirror::net::on_edge", &on_edge)
        .net_handler(K::MirrorTimerPause, "quarnel_app::ui_mirror::net::on_edge", &on_edge)
        .net_handler(K::MirrorTimerStop, "quarnel_app::ui_mirror::net::on_edge", &on_edge);
}

}  // namespace quarnel_app::ui_mirror::net
