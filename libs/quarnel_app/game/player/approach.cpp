/*
 * Runs the walk that a click starts when its target is beyond reach. `AutoMove::start` gathers the
 * self player and hands over to the free `start`, which checks the click and arms the shared
 * `Approach` record. Afterwards `steer_approach` collects one frame of facts about the body and
 * the target, and `steer` turns the player, raises `auto_forward` and decides whether the walk
 * goes on, has arrived or is given up. Arrival is left in `arrival_verb` and `arrival_target`, and
 * the state returns to idle in each of the endings. The setting handlers at the end only maintain
 * `auto_interact`.
 */
#include "quarnel_app/game/player/approach.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::player::approach {

namespace detail {

// Lower bound for a squared horizontal offset or a length before a direction is taken from it.
constexpr float kTiny = 1.1920929e-7f;
// Reach grows with speed only above this value: at 14 the pace is 2, at 3.5 it stays 1.
constexpr float kReferenceRun = 7.0f;
constexpr float kFarSquared = 6400.0f;  // 80 yards
constexpr float kNearVertical = 0.9998477f;  // cos 1°
constexpr float kWideTurn = 2.094395f;       // 120°
constexpr float kFastTurnRate = 20.943951f;  // 1200° per second
constexpr float kTurnRate = 13.962634f;      // 800° per second
// Moving less than 1/360 yard in a driven, aligned frame is running into something.
constexpr float kStuckSquared = 7.716049e-6f;
constexpr uint32_t kTaxiFlight = 0x00100000u;

constexpr uint32_t kForward = 0x1u, kBackward = 0x2u, kStrafes = 0xCu, kWalk = 0x100u, kSwimming = 0x00200000u;

float distance_squared(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// A missing store or an absent health value counts as dead, so callers need no null check of their
// own.
bool alive(const net::ObjectStore* store) {
    if (!store) return false;
    const auto health = store->fields.unit_health();
    return health && *health != 0;
}

void end(Approach& a, std::string_view why) {
    engine::log::info("approach: {}", why);
    a.state = ApproachState::Idle;
}

}  // namespace detail

std::string_view name(ApproachVerb verb) {
    switch (verb) {
        case ApproachVerb::Talk: return "Talk";
        case ApproachVerb::Loot: return "Loot";
        case ApproachVerb::Use: return "Use";
        case ApproachVerb::Skin: return "Skin";
    }
    return "Talk";
}

// `Use` takes every class from `kGameObject` upward, while the other verbs list their classes one
// by one.
bool fits(ApproachVerb verb, uint8_t c) {
    switch (verb) {
        case ApproachVerb::Talk: return c == kTalkUnit || c == kUnit;
        case ApproachVerb::Loot:
        case ApproachVerb::Skin: return c == kUnit || c == kCorpse;
        case ApproachVerb::Use: return c >= kGameObject;
    }
    return false;
}

// The refusals come first and change nothing, so a refused click leaves a running follow or
// approach alone. Once they are passed, both are ended, even when the answer is then
// `kStartTooFar`.
StartResult start(Approach& a, follow::FollowState& follow, const Player& p, std::optional<SelfFacts> self,
                  ApproachVerb verb, uint64_t target, uint8_t target_class, glm::vec3 target_position, float reach) {
    if (!self || !self->store) return {};
    if (!fits(verb, target_class)) return {};
    if (target == self->guid) return {};
    if (p.possessed || p.control_lost) return {};
    if (!detail::alive(self->store)) return {};
    follow.end();
    a.state = ApproachState::Idle;
    // The full 3D distance counts here, and exactly 80 yards is already too far.
    if (detail::distance_squared(p.position, target_position) >= detail::kFarSquared) return {kStartTooFar, false};
    engine::log::info("approach: {} {:#x}, stopping {:.2f} yd short", name(verb), target, reach);
    a.state = ApproachState::Approaching;
    a.target = target;
    a.reach = reach;
    a.last_position = p.position;
    // Both flags must start false: the closing and stuck checks in `steer` compare against
    // `last_position`, which means nothing until a frame of this walk has driven the player.
    a.aligned = false;
    a.drove = false;
    a.verb = verb;
    return {kStartStarted, self->store->fields.unit_stand_state() != 0};
}

bool can_auto_interact(bool auto_interact, const net::ObjectStore* self_store, const Player& p) {
    return auto_interact && detail::alive(self_store) && !p.possessed && !p.control_lost;
}

// Takes the first self player the query yields; with none, `start` refuses and `can_auto_interact`
// is false.
std::optional<SelfFacts> AutoMove::self_facts() const {
    for (auto [guid, store] : self) return SelfFacts{guid.value, &store};
    return std::nullopt;
}

uint8_t AutoMove::start(ApproachVerb verb, uint64_t target, uint8_t target_class, glm::vec3 target_position,
                        float reach) {
    const StartResult r = approach::start(approach.edit(), follow.edit(), player.get(), self_facts(), verb, target,
                                          target_class, target_position, reach);
    // Set only on a started walk, so a refused or too distant click never makes a sitting player
    // stand.
    if (r.stand_up) stand.write(StandStateRequest{0});
    return r.answer;
}

bool AutoMove::can_auto_interact() const {
    const auto facts = self_facts();
    return approach::can_auto_interact(approach.get().auto_interact, facts ? facts->store : nullptr, player.get());
}

// Swimming is tested before walking, and walking before backing up, so walking backward uses the
// walk speed. The minima keep a slowed run or swim from being beaten by its slower gait: with run
// 2 and walk 2.5 the walk gives 2.
float current_speed(const net::UnitSpeeds& s, uint32_t flags) {
    using namespace detail;
    if ((flags & (kForward | kBackward | kStrafes)) == 0) return 0.0f;
    if (flags & kSwimming) return (flags & kBackward) ? std::min(s.swim_back, s.swim) : s.swim;
    if (flags & kWalk) return std::min(s.walk, s.run);
    if (flags & kBackward) return std::min(s.run_back, s.run);
    return s.run;
}

// The order matters: reasons to give up come first, then the turn, then arrival, and only then the
// stuck and overhead tests, so that a player who is already within reach arrives instead of being
// reported stuck.
void steer(Approach& a, Player& p, const ApproachFrame& f) {
    using namespace detail;
    if (a.idle()) return;
    if (f.cancels) return end(a, "cancelled by the player's own movement input");
    if (!f.target) return end(a, "the target is gone");
    // A dead unit ends the walk for talk and use, but it is just what loot and skin are after.
    const bool loots = a.verb == ApproachVerb::Loot || a.verb == ApproachVerb::Skin;
    if (f.target_is_unit && (f.target_taxi || (f.target_dead && !loots))) {
        engine::log::info("approach: the target left reach (taxi {}, dead {})", f.target_taxi, f.target_dead);
        a.state = ApproachState::Idle;
        return;
    }
    const glm::vec3 d = *f.target - p.position;
    const float h = d.x * d.x + d.z * d.z;
    const float full = h + d.y * d.y;
    // A faster body covers more ground per frame, so the stopping distance and the near radius
    // widen with it; talk uses neither widening. A loot at speed 14 has pace 2 and a near radius
    // of 1 yard.
    const float pace = std::max(f.speed / kReferenceRun, 1.0f);
    const float near = a.verb == ApproachVerb::Talk ? 0.5f : 0.5f * pace;
    // Close by on land the height does not count: the target may stand on a step or a table.
    const float x = (h <= near * near && !p.swimming) ? h : full;
    if (x >= kFarSquared) return end(a, "beyond 80 yd");
    // `last_position` is from the previous frame, and both distances use the target's present
    // place. The check waits for the first aligned frame because the player may move away while
    // still turning.
    if (a.verb != ApproachVerb::Talk && a.aligned &&
        distance_squared(p.position, *f.target) > distance_squared(a.last_position, *f.target))
        return end(a, "no longer closing");

    // Yaw 0 faces −Z, hence the negated components: a target at d = (−5, 0, 0) gives atan2(5, 0),
    // a quarter turn to +π/2.
    const float desired = std::atan2(-d.x, -d.z);
    const float delta = follow::steer(p.facing, desired, 0.0f, 0.0f).second;
    const bool on_course = std::fabs(delta) <= 0.001f;
    if (on_course) {
        a.aligned = true;
    } else {
        // The rate is picked once per walk, from the first turn: 150° off gives 1200° per second,
        // 90° off gives 800°. Later corrections keep it, since the state stays `Turning`.
        if (a.state == ApproachState::Approaching) {
            a.turn_rate = std::fabs(delta) > kWideTurn ? kFastTurnRate : kTurnRate;
            a.state = ApproachState::Turning;
        }
        p.facing = follow::steer(p.facing, desired, a.turn_rate, f.dt).first;
    }

    const float stop = a.verb == ApproachVerb::Talk ? a.reach : a.reach * pace;
    // Compared as squares: reach 5 at pace 2 stops at 10 yards, so any x up to 100 has arrived.
    if (stop * stop >= x) {
        engine::log::info("approach: arrived at {:.2f} yd", std::sqrt(x));
        // Directly above or below the target the horizontal offset has no direction, so the old
        // facing is kept.
        if (h > kTiny) p.facing = desired;
        a.arrival_verb = a.verb;
        a.arrival_target = a.target;
        a.state = ApproachState::Idle;
        return;
    }
    // Needs `drove` from the frame before, so a rooted player who stands still is not taken for a
    // stuck one.
    if (on_course && a.drove && distance_squared(p.position, a.last_position) < kStuckSquared)
        return end(a, "stuck");
    const float length = std::sqrt(full);
    if (length > kTiny && std::fabs(d.y) / length > kNearVertical) return end(a, "the target is straight overhead");
    a.last_position = p.position;
    // A rooted player keeps the approach alive without pushing forward, and drives again once the
    // root ends.
    a.drove = p.auto_forward = !p.rooted;
}

void steer_approach(engine::Option<engine::Res<engine::FrameTime>> time, engine::Res<net::GuidIndex> index,
                    engine::Query<const net::UnitSpeeds&, engine::With<net::Embodied>> speeds,
                    engine::Query<const engine::Transform&, engine::Opt<const net::ObjectStore>,
                                  engine::Opt<const net::NetEntity>>
                        targets,
                    follow::FollowInput input, engine::ResMut<Approach> approach, engine::ResMut<Player> player) {
    if (approach.get().idle()) return;
    ApproachFrame f;
    if (time) f.dt = (*time)->delta_secs();
    const net::UnitSpeeds* only = nullptr;
    size_t count = 0;
    for (auto [s] : speeds) {
        only = &s;
        ++count;
    }
    // With no embodied body, or more than one, the speed stays 0 and the pace falls back to 1.
    if (count == 1) f.speed = current_speed(*only, player.get().move_flags);
    f.cancels = input.cancels(player.get());
    // A target missing from the index or the query leaves `f.target` empty, which `steer` takes as
    // gone.
    if (const auto e = index->find(approach.get().target))
        if (const auto item = targets.get(*e)) {
            const auto& [t, store, entity] = *item;
            f.target = t.translation;
            f.target_is_unit =
                entity && (entity->kind == net::EntityKind::Player || entity->kind == net::EntityKind::Unit);
            f.target_taxi = store && (store->fields.unit_flags() & detail::kTaxiFlight) != 0;
            f.target_dead = !detail::alive(store);
        }
    steer(approach.edit(), player.edit(), f);
}

void apply_cvar(std::string_view name, std::string_view value, Approach& a) {
    if (!cvars::ascii_iequals(name, "autointeract")) return;
    // Text that does not parse turns the setting off, just as 0 does.
    const auto v = cvars::parse_number(value);
    a.auto_interact = v && *v != 0.0f;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> event, engine::ResMut<Approach> approach) {
    // Tested here as well as in `apply_cvar`, so that `edit()` is not called for changes to other
    // settings.
    if (!cvars::ascii_iequals(event.event().name, "autointeract")) return;
    apply_cvar(event.event().name, event.event().value, approach.edit());
}

void plugin(engine::App& app) {
    app.world().init_resource<Approach>();
    app.add_observer("quarnel_app::player::approach::on_cvar", &on_cvar);
}

}  // namespace quarnel_app::player::approach
