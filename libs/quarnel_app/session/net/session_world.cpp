/*
 * Applies session events to the world's resources and passes the outcome on as messages. Faction
 * lists, visibility changes and standing deltas end up in one `Reputations` store, where a
 * server-sent slot is checked against the list size before it may grow the list. Teleports and
 * knock-backs go on only when they name the player's own GUID. A far teleport first removes the
 * replicated objects of the old map, then uses up the announced transfer, and last writes its
 * message, so readers find the index already pruned.
 */
#include "quarnel_app/session/net/session_world.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::net::session {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using ev::SessionEvent;
using K = ev::SessionEventKind;
using quarnel_app::transport::Transport;

// Slot 63 passes and slot 64 is dropped with a warning, so one bad slot costs its own update and
// not the rest of the packet.
std::optional<uint32_t> reputation_slot(uint32_t slot, std::string_view source) {
    if (slot < kReputationSlots) return slot;
    engine::log::warn("net: {} names reputation slot {}, past the {}-entry faction list — dropped", source, slot,
                      kReputationSlots);
    return std::nullopt;
}

namespace {

// Expects a slot that `reputation_slot` has accepted, because the slot alone decides how far the
// vector grows. Slot 10 on an empty list makes eleven entries, the new ones with no flags and
// standing 0. The reference holds only until the next growth.
Reputations::Entry& grow_to(Reputations& r, uint32_t slot) {
    if (r.entries.size() <= slot) r.entries.resize(slot + 1);
    return r.entries[slot];
}

void on_reputations(engine::In<SessionEvent> e, engine::ResMut<Reputations> reps) {
    if (const auto* init = e->get<msg::InitializeFactions>()) {
        engine::log::info("net: reputation store ({} slots)", init->factions.size());
        // The new list is built apart and moved in whole, so no entry of an earlier list outlives
        // it, even when the new one is shorter.
        Reputations next;
        // The list is indexed by a one-byte-wide id space; more entries than slots are not kept.
        const size_t n = std::min<size_t>(init->factions.size(), kReputationSlots);
        for (size_t i = 0; i < n; ++i)
            next.entries.push_back({init->factions[i].flags, int32_t(init->factions[i].standing)});
        *reps = std::move(next);
    } else if (const auto* v = e->get<msg::SetFactionVisible>()) {
        if (auto slot = reputation_slot(v->faction, "SMSG_SET_FACTION_VISIBLE")) grow_to(*reps, *slot).flags |= 0x01;
    }
}

void on_reputation_delta(engine::In<SessionEvent> e, engine::World& world) {
    const auto* d = e->get<msg::SetFactionStanding>();
    if (!d) return;
    auto* reps = world.res_mut<Reputations>();
    if (!reps) return;
    const StandingsSeam* installed = world.res<StandingsSeam>();
    // The seam is copied out of the world before either callback runs, since both receive the
    // world and may change it. With no resource the default seam has two null callbacks, and both
    // calls are skipped.
    const StandingsSeam seam = installed ? *installed : StandingsSeam{};
    // The lines compare with the standings as they were before this delta.
    if (seam.lines) seam.lines(world, d->standings, *reps);
    // A slot named twice ends with the later standing, and a refused slot skips just its own
    // entry.
    for (const auto& s : d->standings) {
        const auto slot = reputation_slot(s.faction, "SMSG_SET_FACTION_STANDING");
        if (!slot) continue;
        auto& entry = grow_to(*reps, *slot);
        entry.standing = int32_t(s.standing);
        // A changed standing makes a faction visible unless its hidden bit is set: flags 0x00
        // become 0x01, while 0x04 stays 0x04.
        if (!(entry.flags & 0x04)) entry.flags |= 0x01;
    }
    // Runs after the loop so that the callee reads the new standings; it is called even when every
    // slot was refused.
    if (seam.stored) seam.stored(world);
}

// Serves three event kinds, and the payload type picks the branch. Client control is passed on for
// whatever GUID it names, unlike the two movement cases, which drop any mover but the player's
// own.
void on_mover_edge(engine::In<SessionEvent> e, engine::World& world) {
    const auto* self = world.res<SelfGuid>();
    // GUID 0 names no mover, so it stands for "no own GUID yet".
    const uint64_t own = self ? self->guid.value_or(0) : 0;
    if (const auto* t = e->get<msg::MoveTeleportAck>()) {
        if (own != 0 && own == t->guid)
            world.write(TeleportMessage{t->guid, t->counter, t->movement.pos.x, t->movement.pos.y, t->movement.pos.z,
                                        t->movement.orientation});
    } else if (const auto* k = e->get<msg::MoveKnockBack>()) {
        if (own != 0 && own == k->guid) world.write(KnockBackMessage{*k});
    } else if (const auto* c = e->get<msg::ClientControlUpdate>()) {
        world.write(ClientControlMessage{c->guid, uint8_t(c->allow ? 1 : 0)});
    }
}

// A transport whose timetable reaches the destination map keeps running there.
bool spared(const engine::World& world, engine::Entity e, uint32_t map) {
    // An entity without a `Transport` component is never spared.
    const auto* t = world.get<Transport>(e);
    return t && t->touches_map(map);
}

void on_worldport(engine::In<SessionEvent> e, engine::World& world) {
    const auto* w = e->get<ev::Worldport>();
    if (!w) return;
    // The party frames keep the members' last view while their objects go.
    ui_party::roster_deactivated(world);
    // Every replicated object belongs to the map being left; the player's own object comes again
    // and is tagged anew, so its GUID is kept.
    if (auto* index = world.res_mut<GuidIndex>()) {
        // Erasing yields the next iterator, so the loop steps forward by hand only past a spared
        // transport. Liveness is tested before the component is read; an entry whose entity is
        // already gone is just erased from the index, with nothing to despawn.
        for (auto it = index->map.begin(); it != index->map.end();) {
            if (world.alive(it->second) && spared(world, it->second, w->map)) {
                engine::log::info("worldport: sparing transport {:#x} (its path touches map {})", it->first, w->map);
                ++it;
                continue;
            }
            if (world.alive(it->second)) engine::despawn_recursive(world, it->second);
            it = index->map.erase(it);
        }
    }
    // Stays empty when no transfer was announced, and the message then names no transport.
    std::optional<uint32_t> transport;
    if (auto* pending = world.res_mut<PendingTransfer>()) {
        if (pending->transfer) {
            if (pending->transfer->map != w->map)
                engine::log::warn("worldport: NEW_WORLD map {} ≠ announced transfer map {} — using {}", w->map,
                                  pending->transfer->map, w->map);
            // The announced transport is carried over even when the maps disagree; only the map is
            // taken from the worldport itself.
            transport = pending->transfer->transport;
        }
        // Cleared on every worldport, so that a later one can't inherit this transfer's transport.
        pending->transfer.reset();
    }
    world.write(WorldportMessage{transport, w->map, w->position.x, w->position.y, w->position.z, w->orientation,
                                 uint8_t(w->new_world ? 1 : 0)});
}

}  // namespace

// Sets up the resources and message types that the handlers above use, then binds each event kind
// to its handler. `GuidIndex`, `SelfGuid` and `PendingTransfer` are not created here, which is why
// the handlers look them up by pointer and carry on without them.
void register_world_handlers(engine::App& app) {
    app.world().init_resource<Reputations>();
    app.world().init_resource<StandingsSeam>();
    app.add_message<TeleportMessage>();
    app.add_message<KnockBackMessage>();
    app.add_message<ClientControlMessage>();
    app.add_message<WorldportMessage>();
    // Read by the player, the sounds and the creatures' animation; the session delivers them.
    app.add_message<MoveModeMessage>();
    app.add_message<ServerSoundMessage>();
    app.add_message<EmoteMessage>();
    app.add_message<AiReactionMessage>();
    app.add_message<PetTalkMessage>();
    app.add_message<PetDismissSoundMessage>();
    constexpr std::string_view mover = "quarnel_app::net::session::on_mover_edge";
    constexpr std::string_view reps = "quarnel_app::net::session::on_reputations";
    handlers::NetHandlerApp(app)
        .net_handler(K::Teleport, mover, &on_mover_edge)
        .net_handler(K::KnockBack, mover, &on_mover_edge)
        .net_handler(K::ClientControl, mover, &on_mover_edge)
        .net_handler(K::Worldport, "quarnel_app::net::session::on_worldport", &on_worldport)
        .net_handler(K::Reputations, reps, &on_reputations)
        .net_handler(K::ReputationDelta, "quarnel_app::net::session::on_reputation_delta", &on_reputation_delta)
        .net_handler(K::ReputationVisible, reps, &on_reputations);
}

}  // namespace quarnel_app::net::session
