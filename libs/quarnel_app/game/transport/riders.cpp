/*
 * Places riders on moving decks and keeps the player's ride consistent when the map changes.
 * Riders are composed from the deck's transform and their stored offset, and those walking a deck
 * path are then set onto the surface by a ray. Ride frames are worked out anew on each run and
 * reconciled with those already on entities. For the player's own transport, a worldport can move
 * its clock, while a separate watch compares its timetable with the shown map.
 */
#include "quarnel_app/game/transport/riders.hpp"

#include <algorithm>
#include <map>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/transport/clock.hpp"
#include "quarnel_app/game/transport/deck_pose.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::transport {

namespace {

using quarnel_world::ride_frame::RideFrame;

// Empty both when there is no Player resource and when the player is not on a transport.
std::optional<engine::Entity> ridden(const engine::Option<engine::Res<player::Player>>& player) {
    return player ? (*player)->transport : std::nullopt;
}

void cannot_reanchor(uint64_t guid, uint32_t map) {
    engine::log::warn(
        "transport {:#x}: rode a transfer to map {} its own path never visits — cannot re-anchor; the rider's pose "
        "will be composed through a stale one",
        guid, map);
}

// The ridden transport's sample on the destination map: the current one when it is there already,
// else the one at its first time there, with its clock moved to that time from now.
std::optional<DeckSample> reanchor(uint64_t guid, const TransportTimetable& timetable, engine::Mut<TransportAnchor>& anchor,
                                   Clock::time_point now, uint32_t destination) {
    const uint32_t period = timetable.period_ms;
    const uint32_t phase = phase_ms(*anchor, now, period);
    // Already on the destination map: the anchor is left alone, so the clock runs on undisturbed.
    if (const DeckSample here = path_sample(timetable, phase); here.map == destination) return here;
    const auto t = timetable.first_cycle_on_map(phase, destination);
    if (!t) return std::nullopt;
    // With this anchor phase_ms yields t for the same instant, so tick_transports, later in the
    // chain, carries on from the new place instead of going back to the old one.
    anchor.set(TransportAnchor{now, *t});
    const DeckSample there = path_sample(timetable, *t);
    const uint64_t cycle = std::max(period, 1u);
    // Adding the period before subtracting keeps the unsigned value from going below zero: from
    // phase 50000 to 10000 in a period of 60000 is (10000 + 60000 − 50000) mod 60000 = 20000 ms.
    const auto behind = uint32_t((uint64_t(*t) + period - phase) % cycle);
    engine::log::info(
        "transport {:#x}: re-anchored across the seam to map {} — our path clock was {} ms behind the server's "
        "(cycle {} → {} ms of {} ms). Deck now at [{:.1f}, {:.1f}, {:.1f}].",
        guid, destination, behind, phase, *t, period, there.position[0], there.position[1], there.position[2]);
    return there;
}

}  // namespace

void compose_riders(engine::Option<engine::Res<net::GuidIndex>> index,
                    engine::Query<const TransportRider&, engine::Mut<engine::Transform>, engine::Opt<engine::Mut<RemoteMotion>>,
                                  engine::Without<Transport>>
                        riders,
                    engine::Query<const engine::Transform&, engine::With<Transport>, engine::Without<TransportRider>> decks) {
    if (!index) return;
    for (auto [rider, transform, motion] : riders) {
        const auto e = (*index)->find(rider.transport);
        const auto deck = e ? decks.get(*e) : std::nullopt;
        // The transport may be unknown to the index, not armed yet, or itself a rider; the rider
        // then keeps its last transform.
        if (!deck) continue;
        const engine::Transform& t = std::get<0>(*deck);
        // The same change of axes as deck_translation, applied to the offset: (1, 2, 3) becomes
        // (−2, 3, −1).
        const glm::vec3 local(-rider.offset[1], rider.offset[2], -rider.offset[0]);
        // The facing takes only the deck's yaw, while the position below is turned by its full
        // rotation, so a tilted deck moves its riders without tilting them.
        const float yaw = net::motion::yaw_of(t.rotation);
        const float facing = rider.facing + yaw;
        engine::Transform& out = transform.edit();
        out.translation = t.rotation * local + t.translation;
        out.rotation = deck_rotation(facing);
        if (motion) {
            RemoteMotion& m = motion->edit();
            // The change of axes undone, (−2, 3, −1) giving (1, 2, 3) again, so that RemoteMotion
            // holds the composed place in game axes.
            m.position = {-out.translation.z, -out.translation.x, out.translation.y};
            m.facing = facing;
        }
    }
}

// Corrects only the height that compose_riders has just written, so it must run after it;
// compose_riders would otherwise overwrite the result.
void ground_deck_riders(engine::Option<quarnel_world::collision::WorldCollision> collision,
                        engine::Query<const net::motion::spline::Spline&, engine::Mut<engine::Transform>,
                                      engine::Opt<engine::Mut<RemoteMotion>>, engine::With<TransportRider>,
                                      engine::Without<Transport>>
                            walkers) {
    if (!collision) return;
    for (auto [spline, transform, motion] : walkers) {
        // A linear path walks on the ground; a smooth one flies.
        if (!spline.transport || !spline.linear) continue;
        const glm::vec3 at = transform->translation;
        // Starting 2.5 above the walker with a length of 6.5, the ray finds surfaces from 2.5
        // above to 4 below its feet.
        const glm::vec3 origin = at + glm::vec3(0.0f, kDeckProbeLift, 0.0f);
        const auto hit = (*collision).ray_body(origin, glm::vec3(0.0f, -1.0f, 0.0f), kDeckProbeLength);
        if (!hit) continue;
        // For a walker at height 10 the ray starts at 12.5, and a hit at distance 2.3 puts the
        // deck at 10.2.
        const float height = origin.y - hit->distance;
        if (height == at.y) continue;
        transform.edit().translation.y = height;
        if (motion) motion->edit().position = {-at.z, -at.x, height};
    }
}

void stamp_ride_frames(engine::Commands commands, engine::Option<engine::Res<player::Player>> player,
                       engine::Option<engine::Res<net::GuidIndex>> index,
                       engine::Query<engine::Entity, engine::With<net::Embodied>> bodies,
                       engine::Query<engine::Entity, const TransportRider&> riders,
                       engine::Query<engine::Entity, const RideFrame&> framed) {
    // Maps each entity that should have a ride frame to its transport's entity. An entity that is
    // both the player's body and a rider takes the rider's transport, because that loop writes
    // last.
    std::map<engine::Entity, engine::Entity> wanted;
    if (const auto boat = ridden(player))
        if (const auto body = bodies.single()) wanted[std::get<0>(*body)] = *boat;
    if (index)
        for (auto [e, rider] : riders)
            if (const auto deck = (*index)->find(rider.transport)) wanted[e] = *deck;
    for (auto [e, frame] : framed) {
        const auto it = wanted.find(e);
        // No longer riding, or its transport is no longer in the index.
        if (it == wanted.end()) {
            commands.entity(e).remove<RideFrame>();
            continue;
        }
        if (it->second != frame.frame) commands.entity(e).insert(RideFrame{it->second});
        // Erased once dealt with, so that what is left after the loop are the entities that have
        // no frame yet.
        wanted.erase(it);
    }
    for (const auto& [e, deck] : wanted) commands.entity(e).insert(RideFrame{deck});
}

void watch_ridden_transport_map(engine::Local<RideWatch> watch,
                                engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                                engine::Option<engine::Res<TransportNow>> pinned,
                                engine::Option<engine::Res<player::Player>> player,
                                engine::Query<const net::Guid&, const Transport&, const TransportAnchor&> transports) {
    if (!map) return;
    const auto boat = ridden(player);
    const auto ride = boat ? transports.get(*boat) : std::nullopt;
    const TransportTimetable* timetable = ride ? std::get<1>(*ride).timetable() : nullptr;
    // On foot, on a lift or on a transport not armed, there is no timetable to compare; the reset
    // also lets a later ride be reported again.
    if (!timetable) {
        *watch = {};
        return;
    }
    const uint64_t guid = std::get<0>(*ride).value;
    const uint32_t current = (*map)->id;
    const uint32_t phase = phase_ms(std::get<2>(*ride), clock_now(pinned), timetable->period_ms);
    const DeckSample s = path_sample(*timetable, phase);
    // A single frame of agreement starts the count over, so brief mismatches around a map change
    // stay silent.
    if (s.map == current) {
        *watch = {};
        return;
    }
    // The count stops at kOffMapFrames: the first two frames of disagreement return below, the
    // third warns, and later ones are held back by the remembered GUID.
    if (watch->frames < kOffMapFrames) ++watch->frames;
    if (watch->frames < kOffMapFrames || watch->warned == guid) return;
    watch->warned = guid;
    engine::log::warn(
        "transport {:#x}: RIDDEN but its own timetable says map {} while we are on map {} — cycle {} ms of {} ms, "
        "sampled pose [{:.1f}, {:.1f}, {:.1f}]. Its transform is frozen at that off-map pose, so anything composed "
        "through it (our own body at a worldport) lands in the wrong continent's coordinates.",
        guid, s.map, current, phase, timetable->period_ms, s.position[0], s.position[1], s.position[2]);
}

void reseek_ridden_transport_at_worldport(engine::MessageReader<net::WorldportMessage> worldports,
                                          engine::Option<engine::Res<player::Player>> player,
                                          engine::Option<engine::Res<TransportNow>> pinned,
                                          ReanchoredTransports transports) {
    for (const net::WorldportMessage* m : worldports.read()) {
        // Only the presence of a transport in the message is tested; the one re-anchored is the
        // one the player is riding.
        if (!m->transport) continue;
        const auto boat = ridden(player);
        auto ride = boat ? transports.get(*boat) : std::nullopt;
        if (!ride) continue;
        auto& [guid, transport, anchor, transform, visibility, global, parent] = *ride;
        const TransportTimetable* timetable = transport.timetable();  // none for a lift
        // A lift has no timetable, so it ends in the same warning as a path that never reaches the
        // destination map.
        const auto s = timetable ? reanchor(guid.value, *timetable, anchor, clock_now(pinned), m->map) : std::nullopt;
        if (!s) {
            cannot_reanchor(guid.value, m->map);
            continue;
        }
        // Posed here because tick_transports writes no transform while the sample's map differs
        // from CurrentMap; if the shown map has not switched yet, the deck is hidden there but
        // keeps this new pose.
        pose_deck(*s, {transform, visibility, global, parent == nullptr});
    }
}

}  // namespace quarnel_app::transport
