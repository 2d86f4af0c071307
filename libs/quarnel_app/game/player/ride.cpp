/*
 * Keeps a riding player fixed relative to its transport by storing an offset and a yaw at the end
 * of one frame and replaying them against the transport's new pose in the next. carry does the
 * replay, and update_attachment, run after the player's move, picks the transport and stores the
 * offset again. Both reach the world only through the two RideWorld callbacks, which ride_world
 * binds to the ECS.
 */
#include "quarnel_app/game/player/ride.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::player {

namespace {
// The entity itself and this many ancestors are tried.
constexpr int kFinderAncestors = 3;
}  // namespace

// The nearest match wins when transports are nested. An empty callback is treated as one that
// finds nothing.
std::optional<std::pair<engine::Entity, TransportView>> find_transport(const RideWorld& world, engine::Entity e) {
    for (int depth = 0; depth <= kFinderAncestors; ++depth) {
        if (world.transport)
            if (auto t = world.transport(e)) return std::pair{e, *t};
        // Leaves before asking for a parent that would not be tried, so parent is called at most
        // three times.
        if (depth == kFinderAncestors || !world.parent) break;
        const auto up = world.parent(e);
        if (!up) break;
        e = *up;
    }
    return std::nullopt;
}

void carry(Player& p, float& camera_yaw, const RideWorld& world) {
    if (!p.transport) return;
    const auto t = world.transport ? world.transport(*p.transport) : std::nullopt;
    // A transport that no longer resolves ends the ride; carry itself leaves position and facing
    // as they were.
    if (!t) {
        p.stop_riding();
        return;
    }
    const float yaw = quarnel_app::net::motion::yaw_of(t->transform.rotation);
    // Wrapped so that crossing the half-turn seam stays a small step: from 3.1 to -3.1 is a turn
    // of about 0.08, not -6.2.
    const float d = wrap_pi(yaw - p.transport_yaw);
    p.position = t->transform.rotation * p.transport_offset + t->transform.translation;
    p.facing = wrap_pi(p.facing + d);
    p.yaw2 = wrap_pi(p.yaw2 + d);
    // Added without wrapping, so the camera yaw stays continuous and may grow past a full turn.
    camera_yaw += d;
    p.transport_yaw = yaw;
}

// Water takes precedence over ground. With neither, the attachment is left alone and only the
// stored offset and yaw are refreshed.
void update_attachment(Player& p, const RideWorld& world, std::optional<engine::Entity> support, bool grounded,
                       bool in_water) {
    if (in_water) {
        if (p.riding()) engine::log::info("transport: deboard (entered the water)");
        p.stop_riding();
    } else if (grounded) {
        const auto found = support ? find_transport(world, *support) : std::nullopt;
        if (found) {
            // The comparison only limits the log line to a change of transport; the fields below
            // are written on each grounded frame.
            if (p.transport != found->first)
                engine::log::info("transport: board {:#x} (support is its deck)", found->second.guid);
            p.transport = found->first;
            p.transport_guid = found->second.guid;
            // Placeholders: the end of this function overwrites offset and yaw from the
            // transport's pose.
            p.transport_offset = glm::vec3(0.0f);
            p.transport_yaw = 0;
        } else {
            if (p.riding()) engine::log::info("transport: deboard (support is world geometry)");
            p.stop_riding();
        }
    }
    // Stands before the transport check, so frames spent on foot are traced too.
    if (quarnel_assets::trace::enabled_for("rid")) {
        // One line a driven frame, numbered on from the first.
        static move_trace::RideLines lines;
        const glm::vec3 at = served_position(p.position);
        const auto [frame, chord] = lines.next(at);
        move_trace::ride(frame, !grounded, at, p.position.y, p.position.y, std::nullopt, chord);
    }
    if (!p.transport) return;
    const auto t = world.transport ? world.transport(*p.transport) : std::nullopt;
    if (!t) return;
    // The inverse of the placement in carry, taken after the move so that walking on the deck is
    // kept. With an unturned transport at (10, 0, 0) and the player at (12, 1, 0) the offset is
    // (2, 1, 0); once the transport is at (15, 0, 0), carry puts the player at (17, 1, 0).
    p.transport_offset = glm::inverse(t->transform.rotation) * (p.position - t->transform.translation);
    p.transport_yaw = quarnel_app::net::motion::yaw_of(t->transform.rotation);
}

// Both callbacks hold a reference to the world, so the returned value must not outlive it.
RideWorld ride_world(engine::World& world) {
    return {[&world](engine::Entity e) -> std::optional<TransportView> {
                if (!world.alive(e)) return std::nullopt;
                if (!world.has<quarnel_app::transport::Transport>(e)) return std::nullopt;
                const auto* t = world.get<engine::Transform>(e);
                if (!t) return std::nullopt;
                const auto* guid = world.get<quarnel_app::net::Guid>(e);
                // A transport without a Guid component can still be ridden and reports GUID 0.
                return TransportView{guid ? guid->value : 0, *t};
            },
            [&world](engine::Entity e) -> std::optional<engine::Entity> {
                if (!world.alive(e)) return std::nullopt;
                const auto* up = world.get<engine::ChildOf>(e);
                return up ? std::optional(up->parent) : std::nullopt;
            }};
}

}  // namespace quarnel_app::player
