// The flight master's server events: the flight map shown at a node, a flight master's node status,
// the result of a flight request, a newly learned flight point, and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_taxi::net {

// TaxiNodesShown on_nodes_shown, TaxiNodeStatus on_node_status, ActivateTaxiReply on_activate_reply,
// NewTaxiPath on_new_path, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_taxi::net
