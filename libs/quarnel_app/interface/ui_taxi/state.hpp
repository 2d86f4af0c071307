// The flight-master map's window state as the server opened it: the flight master, the node the
// player stands at, the nodes the player knows; and the server's answers the feed has not told the
// interface yet. The window is an NPC window: walking away from the flight master closes it on the
// client alone.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"

namespace quarnel_app::ui_taxi {

struct TaxiState {
    bool open = false;
    routing::KnownNodes known_nodes{};
    uint64_t flight_master = 0;
    uint32_t current_node = 0;
    std::optional<uint32_t> activate_reply;  // the last flight request's result, until the feed takes it
    bool new_path = false;                   // a newly learned flight point, until the feed takes it
    bool operator==(const TaxiState&) const = default;
};

}  // namespace quarnel_app::ui_taxi

namespace quarnel_app::ui_session {

template <>
struct NpcSession<ui_taxi::TaxiState> {
    static std::optional<uint64_t> npc(const ui_taxi::TaxiState& s) {
        return s.open ? std::optional<uint64_t>(s.flight_master) : std::nullopt;
    }
    // Drops the whole shown map: the flight master, the node the player stands at and the known
    // nodes. The server's answers not yet shown are not the map's and stay for the feed.
    static void close(ui_taxi::TaxiState& s) {
        s.open = false;
        s.known_nodes = {};
        s.flight_master = 0;
        s.current_node = 0;
    }
};

}  // namespace quarnel_app::ui_session
