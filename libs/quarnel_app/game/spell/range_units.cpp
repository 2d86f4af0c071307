/*
 * Gathers what the range check needs to know of a unit: its reach, its movement flags and its
 * speed. RangeUnits reads the components of an entity into a plain UnitMotion, and unit_facts
 * turns that into RangeFacts without touching the world, so the rules can be followed apart from
 * the lookups. The caster and the attack target are found first, by query or by guid, and then
 * take the same path. The result goes to the range rule through body, which is empty for an absent
 * unit.
 */
#include "quarnel_app/game/spell/range_units.hpp"

#include <algorithm>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::spell::range_units {

std::optional<quarnel_formats::spells::ranges::RangeBody> RangeFacts::body() const {
    if (kind == UnitKind::Absent) return std::nullopt;
    return quarnel_formats::spells::ranges::RangeBody{combat_reach, move_flags, speed, walk_speed,
                                                      kind == UnitKind::Player};
}

namespace detail {

// The floor of a millisecond keeps a spline of zero duration from dividing by zero.
float spline_speed(const SplineRun& s) { return s.length / std::max(s.duration, 0.001f); }

// A unit that is not moving, or whose speeds are unknown, has speed 0. Swimming is tested before
// walking, and the slower gaits are capped by the full one: with run 7 and run_back 9, backing up
// gives 7.
float speed_of(uint32_t flags, const std::optional<Speeds>& speeds) {
    if (!speeds || (flags & kMoving) == 0) return 0;
    const bool back = (flags & kBackward) != 0;
    if (flags & kSwimming) return back ? std::min(speeds->swim_back, speeds->swim) : speeds->swim;
    if (flags & kWalking) return std::min(speeds->walk, speeds->run);
    if (back) return std::min(speeds->run_back, speeds->run);
    return speeds->run;
}

}  // namespace detail

RangeFacts unit_facts(const UnitMotion& m) {
    RangeFacts f;
    f.combat_reach = m.combat_reach;
    f.kind = m.is_player ? UnitKind::Player : UnitKind::OtherUnit;
    // The embodied player's own flags replace the other sources outright; modes, spline and remote
    // flags are not mixed in.
    if (m.embodied_flags) {
        f.move_flags = *m.embodied_flags;
    } else {
        f.move_flags = m.move_mode_flags;
        // A spline implies forward movement only when no remote flags tell how the unit moves. A
        // crawl does not count: 0.2 yards in 4 seconds is 0.05, below the limit.
        if (m.spline && !m.remote_flags) {
            if (detail::spline_speed(*m.spline) > 0.1f) f.move_flags |= kForward;
            if (m.swimming_creature) f.move_flags |= kSwimming;
        }
        if (m.remote_flags) f.move_flags |= *m.remote_flags;
    }
    // While the unit moves, the speed along its spline wins over its speed table.
    f.speed = m.spline && (f.move_flags & kMoving) ? detail::spline_speed(*m.spline) : detail::speed_of(f.move_flags, m.speeds);
    f.walk_speed = m.speeds ? m.speeds->walk : 0;
    return f;
}

RangeFacts RangeUnits::unit(engine::Entity e) const {
    engine::World& w = *world_;
    UnitMotion m;
    if (const auto* store = w.get<quarnel_app::net::ObjectStore>(e)) {
        m.combat_reach = store->fields.unit_combat_reach();
        m.is_player = store->object_type() == 4;
    }
    if (w.get<quarnel_app::net::Embodied>(e)) {
        const auto* player = w.res<player::Player>();
        // Without the player resource the flags are 0, which still marks the unit as embodied but
        // standing still.
        m.embodied_flags = player ? player->move_flags : 0;
    }
    if (const auto* modes = w.get<quarnel_app::net::motion::modes::UnitMoveModes>(e)) m.move_mode_flags = modes->bits;
    if (const auto* spline = w.get<quarnel_app::net::motion::spline::Spline>(e)) {
        const float seconds = std::chrono::duration<float>(spline->duration).count();
        // The length is rebuilt with the same floor that spline_speed divides by, so the speed
        // comes back unchanged: 7 over 2 seconds gives length 14, and 14 / 2 is 7 again.
        m.spline = SplineRun{spline->speed() * std::max(seconds, 0.001f), seconds};
    }
    m.swimming_creature = w.get<quarnel_app::net::motion::spline::CreatureSwimming>(e) != nullptr;
    if (const auto* remote = w.get<quarnel_app::net::motion::remote::RemoteMotion>(e)) m.remote_flags = remote->flags;
    if (const auto* speeds = w.get<quarnel_app::net::UnitSpeeds>(e))
        m.speeds = Speeds{speeds->walk, speeds->run, speeds->run_back, speeds->swim, speeds->swim_back};
    return unit_facts(m);
}

RangeFacts RangeUnits::caster() const {
    for (auto [e] : world_->query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>>()) return unit(e);
    return RangeFacts::no_caster();
}

// A missing index or an unknown guid gives default facts, not an error.
RangeFacts RangeUnits::attack_target(uint64_t guid) const {
    const auto* index = world_->res<quarnel_app::net::GuidIndex>();
    const auto e = index ? index->find(guid) : std::nullopt;
    return e ? unit(*e) : RangeFacts{};
}

RangeFacts RangeUnits::caster_attack_target() const {
    for (auto [e, engaged] : world_->query<engine::Entity, const creature_anim::Engaged&, engine::With<quarnel_app::net::SelfPlayer>>())
        return attack_target(engaged.victim);
    return {};
}

}  // namespace quarnel_app::spell::range_units
