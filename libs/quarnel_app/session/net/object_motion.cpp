/*
 * Applies decoded session events to objects that already have an entity: handlers look the entity
 * up through GuidIndex, then write components on it or pass a message on. A unit is moved either
 * by RemoteMotion, fed by relayed moves, or by a Spline, fed by monster moves, and the handler
 * that starts one removes the other. The player's own relayed moves go to the local controller as
 * messages instead. Mode bits stored by one handler are read back through modes_of, which is how a
 * root holds off a later server path.
 */
#include "quarnel_app/session/net/object_motion.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/creature_anim/ranged_hold.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::net::objects {

namespace ev = quarnel_protocol::events;
namespace mv = quarnel_protocol::messages::movement;
using ev::SessionEvent;
using K = ev::SessionEventKind;
using motion::modes::UnitMoveModes;
using motion::remote::RemoteMotion;
using motion::spline::Spline;
using quarnel_app::transport::TransportRider;

namespace {

// Empty when there is no index, when the GUID is not in it, or when the indexed entity has died. A
// result also proves that GuidIndex exists, which on_monster_move relies on.
std::optional<engine::Entity> known(const engine::World& world, uint64_t guid) {
    const auto* index = world.res<GuidIndex>();
    if (!index) return std::nullopt;
    auto e = index->find(guid);
    if (!e || !world.alive(*e)) return std::nullopt;
    return e;
}

// Undoes the axis change used when poses are written: game (x, y, z) is stored as engine (-y, z,
// -x). Game (10, 20, 5) is kept as (-20, 5, -10), and the negated z, negated x and plain y give
// (10, 20, 5) back.
std::optional<std::array<float, 3>> game_position(const engine::World& world, engine::Entity e) {
    const auto* t = world.get<engine::Transform>(e);
    if (!t) return std::nullopt;
    return std::array<float, 3>{-t->translation.z, -t->translation.x, t->translation.y};
}

// A turn about the engine's up axis y, in radians; glm takes the w part first, and both parts use
// half the angle. A yaw of 0 gives the identity, π/2 gives w and y of about 0.707.
glm::quat turn(float yaw) { return glm::quat(std::cos(yaw / 2), 0.0f, std::sin(yaw / 2), 0.0f); }

void put_rider(engine::World& world, engine::Entity e, const mv::MovementInfo& block) {
    if (auto deck = motion::remote::rider_of(block))
        world.insert(e, *deck);
    else
        world.remove<TransportRider>(e);
}

void on_unit_move(engine::In<SessionEvent> e, engine::World& world) {
    const auto* u = e->get<ev::UnitMove>();
    if (!u) return;
    const auto kind = motion::remote::RelayKind(std::min<uint8_t>(u->relay_kind, 4));
    const double now = motion::remote::local_ms(world.res<engine::RealTime>());
    const auto* self = world.res<SelfGuid>();
    if (self && self->guid == u->guid) {
        motion::remote::trace_relay(u->guid, u->movement, kind, now, now, 0, "self");
        world.add_message<SelfMoveMessage>().write(SelfMoveMessage{u->movement});
        return;
    }
    const auto entity = known(world, u->guid);
    if (!entity) {
        motion::remote::trace_relay(u->guid, u->movement, kind, now, now, 0, "UNKNOWN-GUID");
        return;
    }
    // A relayed move ends any server path.
    world.remove<Spline>(*entity);
    if (auto* m = world.get_mut<RemoteMotion>(*entity)) {
        const double play = m->chain.schedule(u->movement.time, m->flags, m->pending.empty(), now);
        // A move waits when its time has not come, or when earlier moves still wait, so that moves
        // are applied in the order they arrived. With now at 1000, a move due at 1040 is queued; a
        // next one due at 990 is queued behind it although it is overdue. arrival_snap turns the
        // waiting off.
        const bool defer = !motion::remote::arrival_snap() && (now < play || !m->pending.empty());
        motion::remote::trace_relay(u->guid, u->movement, kind, play, now, m->pending.size(), defer ? "queued" : "now");
        if (defer) {
            m->pending.push_back({u->movement, kind, play});
        } else {
            put_rider(world, *entity, u->movement);
            if (auto fell = motion::remote::apply_move(*m, u->movement, kind, now))
                world.add_message<motion::remote::HardLanding>().write({*entity, *fell});
        }
        return;
    }
    // First relayed move of this unit: there is no earlier state to play from, so the block is
    // applied at once and the transform is set straight to it. The play time only goes into the
    // trace.
    RemoteMotion m;
    const double play = m.chain.schedule(u->movement.time, 0, true, now);
    motion::remote::trace_relay(u->guid, u->movement, kind, play, now, 0, "seed");
    put_rider(world, *entity, u->movement);
    motion::remote::apply_move(m, u->movement, kind, now);
    if (auto* t = world.get_mut<engine::Transform>(*entity)) {
        t->translation = glm::vec3(-u->movement.pos.y, u->movement.pos.z, -u->movement.pos.x);
        t->rotation = turn(u->movement.orientation);
        world.remove<motion::facing::DisplayFacing>(*entity);
    }
    world.insert(*entity, std::move(m));
}

void on_object_move(engine::In<SessionEvent> e, engine::World& world) {
    const auto* m = e->get<ev::ObjectMove>();
    if (!m) return;
    const auto entity = known(world, m->guid);
    if (!entity) return;
    // A path left in place would set the transform again on the next frame and undo this pose.
    world.remove<Spline>(*entity);
    motion::write_pose(world, *entity, {m->position.x, m->position.y, m->position.z}, turn(m->orientation));
}

// The facing a monster move gives on a transport's deck: a fixed angle as it is; a spot or a target
// resolved from the unit's place in the world and turned into the deck's frame. None when the
// transport is not known or the direction cannot be found.
std::optional<float> deck_facing(const engine::World& world, engine::Entity unit, const motion::facing::MonsterFacing& f,
                                 uint64_t transport) {
    using FacingKind = motion::facing::MonsterFacing::Kind;
    if (f.kind == FacingKind::None) return std::nullopt;
    if (f.kind == FacingKind::Angle) return f.angle;
    const auto from = game_position(world, unit);
    const auto deck = known(world, transport);
    const auto* deck_pose = deck ? world.get<engine::Transform>(*deck) : nullptr;
    const auto* index = world.res<GuidIndex>();
    if (!from || !deck_pose || !index) return std::nullopt;
    const auto yaw = motion::facing::resolve_facing(f, {(*from)[0], (*from)[1]}, *index, world);
    if (!yaw) return std::nullopt;
    // World yaw minus the deck's yaw: a direction of 2.0 on a deck turned by 0.5 is a deck facing
    // of 1.5. The difference is not wrapped, so 0.5 on a deck turned by 2.0 gives -1.5.
    return *yaw - motion::yaw_of(deck_pose->rotation);
}

void on_monster_move(engine::In<SessionEvent> e, engine::World& world) {
    auto* mm = e->get<quarnel_protocol::messages::monster_move::MonsterMove>();
    if (!mm) return;
    const auto entity = known(world, mm->guid);
    if (!entity) return;
    // Taken up front and tested further down: for a unit with the root bit 0x1000 the deck ride,
    // the facing and the drawn shot are still updated, and only the change of path is held back.
    const uint32_t modes = modes_of(world, mm->guid);
    const motion::spline::Point start{mm->start.x, mm->start.y, mm->start.z};
    if (mm->transport) {
        // A deck path: the unit rides that transport from the path's start, which is a deck offset.
        auto* rider = world.get_mut<TransportRider>(*entity);
        motion::spline::trace_move_snap(mm->guid, rider ? std::optional(rider->offset) : std::nullopt, start, mm->stop,
                                        mm->duration_ms);
        // A move without a facing leaves that of a unit already riding as it was; a new rider then
        // starts at 0, in line with the deck.
        const std::optional<float> facing = deck_facing(world, *entity, mm->facing, *mm->transport);
        if (rider) {
            rider->transport = *mm->transport;
            rider->offset = start;
            if (facing) rider->facing = *facing;
        } else {
            world.insert(*entity, TransportRider{*mm->transport, start, facing.value_or(0.0f)});
        }
    } else {
        motion::spline::trace_move_snap(mm->guid, game_position(world, *entity), start, mm->stop, mm->duration_ms);
        world.remove<TransportRider>(*entity);
        if (mm->facing.kind != motion::facing::MonsterFacing::Kind::None) {
            const auto* index = world.res<GuidIndex>();
            // The direction is taken from the path's start rather than from the transform, which
            // may still be elsewhere. The index can be dereferenced because known() has already
            // found the entity through it.
            const auto yaw = motion::facing::resolve_facing(mm->facing, {start[0], start[1]}, *index, world);
            if (yaw)
                if (auto* t = world.get_mut<engine::Transform>(*entity)) {
                    // This facing lasts for a unit that does not travel; on a running path the
                    // per-frame step replaces it as soon as the path has a direction of travel.
                    t->rotation = turn(*yaw);
                    world.remove<motion::facing::DisplayFacing>(*entity);
                }
        }
    }
    // A unit that moves drops its drawn shot.
    world.remove<creature_anim::NockLatch>(*entity);
    world.remove<creature_anim::RangedHold>(*entity);
    // A rooted unit keeps its current path or motion.
    if (modes & 0x1000u) return;
    // Takes the queued relayed moves along with it, so none of them can pull the unit off the new
    // path later.
    world.remove<RemoteMotion>(*entity);
    std::vector<motion::spline::Point> points;
    points.reserve(mm->points.size());
    for (const auto& p : mm->points) points.push_back({p.x, p.y, p.z});
    if (auto s = motion::spline::monster_move_spline(std::move(points), mm->spline_id, mm->stop, mm->duration_ms,
                                                     mm->flying, mm->flag_0100, mm->transport)) {
        world.insert(*entity, std::move(*s));
        // Spline and SplineStopped exclude each other: a started path clears the mark, and a stop
        // removes the path and keeps the id from the move in the mark.
        world.remove<motion::spline::SplineStopped>(*entity);
    } else {
        world.remove<Spline>(*entity);
        world.insert(*entity, motion::spline::SplineStopped{mm->spline_id});
    }
}

void on_spline_move_mode(engine::In<SessionEvent> e, engine::World& world) {
    const auto* t = e->get<quarnel_protocol::messages::SplineMoveToggle>();
    if (!t) return;
    const auto entity = known(world, t->guid);
    if (!entity) return;
    const uint32_t current = modes_of(world, t->guid);
    // A kind without a mode bit gives 0, which leaves the bits as they are whether it is switched
    // on or off. With current 0x5 and bit 0x4, on gives 0x5 and off gives 0x1.
    const uint32_t bit = motion::modes::mode_bit(uint8_t(t->kind)).value_or(0);
    const uint32_t next = t->on ? (current | bit) : (current & ~bit);
    if (auto* m = world.get_mut<UnitMoveModes>(*entity))
        m->bits = next;
    else
        world.insert(*entity, UnitMoveModes{next});
    // The mask below clears bits 0 to 7 and 13 to 20 of the flags and keeps the rest, so
    // 0x00200001 becomes 0x00200000. Speeds and the airborne state are cleared with them, since
    // the flags alone would leave the old velocity in place. Lifting the root restores none of
    // this.
    if (t->kind == quarnel_protocol::messages::MoveToggleKind::Root && t->on)
        if (auto* r = world.get_mut<RemoteMotion>(*entity)) {
            // Rooted: the relayed motion stops now rather than at the next block.
            r->flags &= 0xFFE01F00u;
            r->speed = 0;
            r->vertical_speed = 0;
            r->jump_velocity = {0, 0};
            r->airborne = false;
        }
}

void on_move_time_skipped(engine::In<SessionEvent> e, engine::World& world) {
    const auto* s = e->get<mv::MoveTimeSkipped>();
    if (!s) return;
    const auto entity = known(world, s->guid);
    if (!entity) return;
    // Skipped time moves the chain's reference forward so that it does not count as a gap: from
    // 10000 a skip of 500 leads to 10500, and a block stamped 10600 is then 100 ms later, not 600.
    // A chain that has not started has no reference to shift.
    if (auto* r = world.get_mut<RemoteMotion>(*entity); r && r->chain.started)
        r->chain.last_server_time += s->time_ms;  // wraps with the server's clock
}

void on_speed(engine::In<SessionEvent> e, engine::World& world) {
    if (const auto* s = e->get<ev::SpeedChanged>()) {
        if (!set_speed(world, s->guid, s->kind, s->speed))
            engine::log::debug("net: {} speed change for untracked mover {:#x} — nothing to write",
                               mv::to_string(s->kind), s->guid);
        return;
    }
    const auto* f = e->get<mv::ForceSpeedChange>();
    if (!f) return;
    const bool ok = set_speed(world, f->guid, f->kind, f->speed);
    const auto* self = world.res<SelfGuid>();
    if (self && self->guid == f->guid) {
        engine::log::info("net: force {} speed change -> {} yd/s (counter {})", mv::to_string(f->kind), f->speed,
                          f->counter);
        if (!ok)
            engine::log::warn(
                "net: force {} speed change for OUR mover {:#x} landed nowhere (no live speed set) — we still ack, so "
                "the server and we now disagree",
                mv::to_string(f->kind), f->guid);
        world.add_message<SpeedChangeMessage>().write({f->guid, f->counter, f->speed, f->kind});
    } else {
        engine::log::debug("net: force speed change for foreign mover {:#x} — applied {}, no ack", f->guid, ok);
    }
}

void on_gameobject_anim(engine::In<SessionEvent> e, engine::World& world) {
    namespace gossip = quarnel_protocol::messages::gossip;
    if (const auto* a = e->get<gossip::GameObjectCustomAnim>()) {
        engine::log::debug("net: gameobject {:#x} custom anim {}", a->guid, a->animation);
        world.add_message<GoCustomAnim>().write(GoCustomAnim{a->guid, a->animation});
    } else if (const auto* d = e->get<gossip::GameObjectDespawnAnim>()) {
        engine::log::debug("net: gameobject {:#x} despawn anim", d->guid);
        // The mark has to be on the entity before the destroy event comes: object_destroyed looks
        // for it to choose between waiting and fading at once.
        if (const auto entity = known(world, d->guid)) world.insert(*entity, DespawnAnimAnnounced{});
    }
}

void on_gameobject_info(engine::In<SessionEvent> e, engine::World& world) {
    const auto* r = e->get<quarnel_protocol::messages::gossip::GameObjectQueryResponse>();
    auto* templates = world.res_mut<go_templates::GameObjectTemplates>();
    if (!r || !templates) return;
    if (!r->info) {
        engine::log::debug("net: gameobject template {} unknown to the server", r->entry);
        return;
    }
    const auto& t = *r->info;
    engine::log::debug("net: gameobject template {} type {} display {} {:?}", r->entry, t.type, t.display_id, t.name);
    std::array<int32_t, 24> data{};
    for (size_t i = 0; i < data.size(); ++i) data[i] = int32_t(t.data[i]);
    templates->insert(r->entry, t.type, t.name, data);
}

}  // namespace

uint32_t modes_of(const engine::World& world, uint64_t guid) {
    const auto entity = known(world, guid);
    if (!entity) return 0;
    const auto* m = world.get<UnitMoveModes>(*entity);
    return m ? m->bits : 0;
}

// Only changes speeds that are there; the component itself comes from a creation block that
// carried speeds. A later block with speeds replaces the whole set, including what was written
// here.
bool set_speed(engine::World& world, uint64_t guid, mv::SpeedKind kind, float speed) {
    const auto entity = known(world, guid);
    if (!entity) return false;
    auto* s = world.get_mut<UnitSpeeds>(*entity);
    if (!s) return false;
    (*s)[kind] = speed;
    return true;
}

void register_motion_handlers(engine::App& app) {
    app.add_message<SelfMoveMessage>();
    app.add_message<SpeedChangeMessage>();
    app.add_message<motion::remote::HardLanding>();
    app.add_message<GoCustomAnim>();
    handlers::NetHandlerApp(app)
        .net_handler(K::ObjectMove, "quarnel_app::net::objects::on_object_move", &on_object_move)
        .net_handler(K::MoveTimeSkipped, "quarnel_app::net::objects::on_move_time_skipped", &on_move_time_skipped)
        .net_handler(K::UnitMove, "quarnel_app::net::objects::on_unit_move", &on_unit_move);
}

// on_gameobject_anim and on_speed are registered for two kinds each, as they tell the payloads
// apart themselves.
void register_path_handlers(engine::App& app) {
    handlers::NetHandlerApp(app)
        .net_handler(K::MonsterMove, "quarnel_app::net::objects::on_monster_move", &on_monster_move)
        .net_handler(K::GameObjectInfo, "quarnel_app::net::objects::on_gameobject_info", &on_gameobject_info)
        .net_handler(K::GameObjectCustomAnim, "quarnel_app::net::objects::on_gameobject_anim", &on_gameobject_anim)
        .net_handler(K::GameObjectDespawnAnim, "quarnel_app::net::objects::on_gameobject_anim", &on_gameobject_anim)
        .net_handler(K::SplineMoveMode, "quarnel_app::net::objects::on_spline_move_mode", &on_spline_move_mode)
        .net_handler(K::ForceSpeedChange, "quarnel_app::net::objects::on_speed", &on_speed)
        .net_handler(K::SpeedChanged, "quarnel_app::net::objects::on_speed", &on_speed);
}

}  // namespace quarnel_app::net::objects
