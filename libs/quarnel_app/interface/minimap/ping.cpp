/*
 * Holds a single ping and shows it relative to the moving player. It is filled either by
 * `seat_click` from the player's own click or by `on_minimap_ping` from the server, and both mark
 * it fresh. `drive_minimap_ping` then pushes its offset on each run, and for a fresh ping also
 * relays and announces it once. A sender of 0 marks the player's own click and decides whether the
 * ping is sent to the group.
 */
#include "quarnel_app/interface/minimap/ping.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "fmt/format.h"
#include "quarnel_app/interface/minimap/view.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/messages/group.hpp"

namespace quarnel_app::minimap::ping {

namespace {

const engine::log::Target kPingLog{"quarnel_app::minimap::ping"};

// Whether a server ping's position can be shown at all.
bool finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

void seat_click(const BlipView& view, MinimapPing& ping, std::optional<glm::vec2> request) {
    const float s = view.ui_scale, k = view.px_per_yd;
    // Written as negated comparisons so that a NaN scale is rejected along with zero and negative
    // ones.
    if (!request || !(s > 0) || !(k > 0)) return;
    // Interface units become pixels and then yards. With scale 1 and 2 pixels per yard, a click at
    // (30, 40) lies 20 yards north and 15 east.
    const float north = request->y * s / k;
    const float east = request->x * s / k;
    // The rim itself is outside; a NaN offset fails the test as well.
    if (!(std::sqrt(north * north + east * east) < view.radius_yd)) return;
    // East is subtracted because served y grows to the west: for a player at (100, 200) the click
    // above lands at (120, 185).
    ping = MinimapPing{.held = true, .pos = {view.player.x + north, view.player.y - east}, .sender = 0, .fresh = true};
}

glm::vec2 ping_offset(glm::vec2 pos, glm::vec2 player, float radius_yd) {
    // The rim lies at a distance of 0.5. For the ping at (120, 185), a player at (100, 200) and
    // radius 50 the offset is (0.15, 0.2). It is not clamped, so a distant ping gives larger
    // values.
    const float across = 2.0f * radius_yd;
    return {(player.y - pos.y) / across, (pos.x - player.x) / across};
}

std::string pinger_token(uint64_t sender, std::optional<uint64_t> self, const ui_party::GroupState* group) {
    if (sender == 0 || (self && sender == *self)) return "player";
    if (group) {
        // The top bit of the flags is masked off on both sides, so members that differ only in it
        // still count as one sub-group.
        const uint8_t own = group->own_flags & 0x7F;
        unsigned counted = 0;
        for (const auto& member : group->roster) {
            // Members of other sub-groups do not use up a number: if the first roster entry is in
            // another one, the second can still be "party1".
            if ((member.flags & 0x7F) != own) continue;
            if (++counted > 4) break;
            if (member.guid == sender) return fmt::format("party{}", counted);
        }
    }
    // An unknown pinger, or one of another sub-group of the raid.
    return "party1";
}

void on_minimap_ping(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<MinimapPing> ping) {
    const auto* p = e->get<quarnel_protocol::messages::group::MinimapPing>();
    if (!p) return;
    if (!finite(p->x, p->y)) {
        engine::log::debug(kPingLog, "minimap: ping from {:#x} at a non-finite position dropped", p->unit);
        return;
    }
    // Replaces whatever was held, even a ping that has not been announced yet.
    ping.edit() = MinimapPing{.held = true, .pos = {p->x, p->y}, .sender = p->unit, .fresh = true};
}

void drive_minimap_ping(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::ResMut<MinimapPing> ping,
                        engine::Option<engine::Res<player::Player>> player, engine::Res<MinimapWidget> widget,
                        engine::Res<MinimapInside> inside, engine::Option<engine::Res<ui_party::GroupState>> group,
                        engine::Option<engine::Res<net::SelfGuid>> self,
                        engine::Option<engine::ResMut<net::NetCommands>> commands) {
    // Returning here leaves `fresh` set, so a ping that comes too early is announced once a host
    // and a player exist.
    if (!host || !player || !ping.get().held) return;
    UiScript& ui = (*host)->seam();
    // A widget with a non-finite rectangle counts as not placed.
    const bool placed = view::widget_usable(*widget);
    const uint8_t zoom = placed ? std::min<uint8_t>(widget->zoom, 5) : 3;
    const uint8_t inside_zoom = placed ? std::min<uint8_t>(widget->inside_zoom, 5) : 3;
    const float radius = view_radius_yd(zoom, inside_zoom, inside->inside);
    // The player's position is in engine axes and the ping's in served ones, so it is converted
    // before the two are compared.
    const glm::vec2 me{-(*player)->position.z, -(*player)->position.x};
    const glm::vec2 offset = ping_offset(ping.get().pos, me, radius);
    ui.set_minimap_ping(offset.x, offset.y);
    if (!ping.get().fresh) return;
    MinimapPing& held = ping.edit();
    // Cleared before the sending and the event, so both happen once per ping. A click made outside
    // a group is still announced locally but is not sent later on joining one.
    held.fresh = false;
    const ui_party::GroupState* party = group ? &**group : nullptr;
    const bool grouped = party && party->in_group;
    if (held.sender == 0 && grouped && commands)
        (void)(*commands).edit().send(
            net::ClientCommand::make<net::ClientCommandKind::MinimapPing>(held.pos.x, held.pos.y));
    const std::optional<uint64_t> self_guid = self ? (*self)->guid : std::nullopt;
    ui.fire_event_with("MINIMAP_PING",
                       {pinger_token(held.sender, self_guid, party), double(offset.x), double(offset.y)});
}

void register_ping_handler(engine::App& app) {
    net::handlers::NetHandlerApp(app).net_handler(quarnel_protocol::events::SessionEventKind::MinimapPing,
                                                  "quarnel_app::minimap::ping::on_minimap_ping", on_minimap_ping);
}

}  // namespace quarnel_app::minimap::ping
