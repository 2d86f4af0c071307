// The minimap ping: the last ping of the player's group, and the seating of the player's own click
// on the minimap as a world position.
#pragma once

#include <cstdint>
#include <optional>

#include <string>

#include <glm/vec2.hpp>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace engine {
class App;
}
namespace quarnel_app::net {
struct NetCommands;
struct SelfGuid;
}  // namespace quarnel_app::net
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_app::ui_party {
struct GroupState;
}

namespace quarnel_app::minimap::ping {

// The one ping shown (resource); a new ping replaces the old one.
struct MinimapPing {
    bool held = false;       // a ping has been set since start
    glm::vec2 pos{0.0f};     // served axes: x north, y west
    uint64_t sender = 0;     // 0 for the player's own click
    bool fresh = false;      // set by a new ping, cleared once handed on
};

// Seats the interface's click (offset from the minimap's centre in interface units, x right, y up)
// as the player's own ping at the clicked world position; a click with a non-positive interface
// scale or at or beyond the view radius is dropped.
void seat_click(const BlipView& view, MinimapPing& ping, std::optional<glm::vec2> request);

// The ping's offset from the player (both served X, Y) in minimap diameters: x east, y north.
glm::vec2 ping_offset(glm::vec2 pos, glm::vec2 player, float radius_yd);
// The interface's unit token of the pinger: "player" for the player himself, "partyN" for the N-th
// of the first four members of the player's sub-group, "party1" for anyone else.
std::string pinger_token(uint64_t sender, std::optional<uint64_t> self, const ui_party::GroupState* group);

// The group's ping relayed by the server.
void on_minimap_ping(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<MinimapPing> ping);
// Each frame: the held ping's offset goes to the interface; a new one is announced with
// "MINIMAP_PING", and the player's own is sent to the group through the server (only in a group).
void drive_minimap_ping(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::ResMut<MinimapPing> ping,
                        engine::Option<engine::Res<player::Player>> player, engine::Res<MinimapWidget> widget,
                        engine::Res<MinimapInside> inside, engine::Option<engine::Res<ui_party::GroupState>> group,
                        engine::Option<engine::Res<net::SelfGuid>> self,
                        engine::Option<engine::ResMut<net::NetCommands>> commands);
// Registers `on_minimap_ping` for the server's minimap ping.
void register_ping_handler(engine::App& app);

}  // namespace quarnel_app::minimap::ping
