/*
 * Turns standing units smoothly towards what they should face, and converts positions, rotations
 * and angles between game and engine terms. The per-run driver first gathers a wished yaw for each
 * unit that nothing else moves, then advances each one by a damped step and records how far it
 * turned. DisplayFacing carries the goal and the recent turns from one run to the next. Code that
 * places an entity directly removes that state, so the next run starts from the new pose.
 */
#include "quarnel_app/session/net/motion/facing.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/ecs/entity_format.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/sound/emote_sounds.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_assets/coords.hpp"

namespace quarnel_app::net::motion {

// Takes a game position but an engine rotation. Without a Transform it changes nothing and returns
// false. Dropping DisplayFacing matters: a kept goal would turn the unit back to its former yaw.
bool write_pose(engine::World& world, engine::Entity entity, std::array<float, 3> p, glm::quat rotation) {
    auto* t = world.get_mut<engine::Transform>(entity);
    if (!t) return false;
    t->translation = glm::vec3(-p[1], p[2], -p[0]);
    t->rotation = rotation;
    world.remove<facing::DisplayFacing>(entity);
    return true;
}

glm::quat gameobject_rotation(std::optional<std::array<float, 4>> rotation, float f) {
    if (rotation) {
        const auto& q = *rotation;
        // A quaternion with a squared length of 0.5 or less, such as all zeros, is no usable
        // rotation, so the plain yaw f about the engine's Y axis is used instead.
        if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] > 0.5f)
            return quarnel_assets::coords::game_rotation_to_engine(q);
    }
    return glm::quat(std::cos(f / 2), 0.0f, std::sin(f / 2), 0.0f);
}

float yaw_of(const glm::quat& q) {
    // R = R_Y(yaw)·R_X(pitch)·R_Z(roll): the yaw is atan2(r02, r22) of the rotation matrix, which
    // glm's eulerAngles (X, Y, Z order) does not give.
    const float r02 = 2 * (q.x * q.z + q.w * q.y);
    const float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    return std::atan2(r02, r22);
}

}  // namespace quarnel_app::net::motion

namespace quarnel_app::net::motion::facing {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;

std::optional<float> direction(float dx, float dy) {
    // Points about a thousandth of a unit apart or closer have no meaningful direction; atan2
    // would answer 0 for equal points and turn the unit for nothing.
    if (dx * dx + dy * dy <= 1e-6f) return std::nullopt;
    return std::atan2(dy, dx);
}
}  // namespace

// Result in (-π, π]. fmod keeps the sign of its input, hence a correction on both sides: 3π/2
// becomes -π/2.
float wrap_pi(float a) {
    float r = std::fmod(a, kTwoPi);
    if (r > kPi) r -= kTwoPi;
    if (r <= -kPi) r += kTwoPi;
    return r;
}

float wrap_2pi(float a) {
    float r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    // A tiny negative angle plus 2π can round to 2π itself, which would leave the range [0, 2π).
    return r >= kTwoPi ? 0.0f : r;
}

// Yields a game yaw, not wrapped for a given angle. A target is looked up where it stands now; an
// unknown one, or one without a Transform, gives no facing.
std::optional<float> resolve_facing(const MonsterFacing& f, std::array<float, 2> from, const GuidIndex& index,
                                    const engine::World& world) {
    using K = MonsterFacing::Kind;
    switch (f.kind) {
        case K::None: return std::nullopt;
        case K::Angle: return f.angle;
        case K::Spot: return direction(f.spot.x - from[0], f.spot.y - from[1]);
        case K::Target: {
            const auto e = index.find(f.target);
            if (!e) return std::nullopt;
            const auto* t = world.get<engine::Transform>(*e);
            if (!t) return std::nullopt;
            // Engine back to game coordinates: game x is -z and game y is -x.
            return direction(-t->translation.z - from[0], -t->translation.x - from[1]);
        }
    }
    return std::nullopt;
}

float turn_step(DisplayFacing& s, float cur, float goal) {
    // The remaining turn the short way round: a goal given below zero or past 2π is the same
    // direction as its wrapped value and snaps as close to it.
    const float d = wrap_pi(goal - cur);
    if (std::fabs(d) <= 0.01f) {
        s.recent_steps = {0, 0, 0, 0};
        return wrap_2pi(goal);
    }
    float step = d;
    // A zero first entry means no history. That, or a change of turning direction, fills all four
    // entries with the present turn, so old steps cannot pull the wrong way.
    if (s.recent_steps[0] == 0 || (s.recent_steps[0] > 0) != (d > 0)) {
        s.recent_steps = {d, d, d, d};
    } else {
        s.recent_steps = {d, s.recent_steps[0], s.recent_steps[1], s.recent_steps[2]};
        const float avg = (s.recent_steps[0] + s.recent_steps[1] + s.recent_steps[2] + s.recent_steps[3]) / 4;
        // The average softens a goal that jumps ahead: after turns of 0.2, a remaining 1.0
        // averages to 0.4 and the unit moves 0.2, not 0.5. An average larger than the remaining
        // turn is ignored, so the step cannot overshoot.
        step = std::fabs(avg) <= std::fabs(d) ? avg : d;
    }
    return wrap_2pi(cur + step / 2);
}

void drive_display_facing(engine::World& world) {
    struct Wish {
        engine::Entity entity;
        std::optional<float> yaw;
        const char* source;
    };
    const auto* index = world.res<GuidIndex>();
    const auto* interact = world.res<InteractNpc>();
    const auto* emotes = world.res<sound::emote::EmoteSounds>();
    // An emote state that does not keep the unit free to turn (flag 0x2000 unset) holds its facing;
    // without the emote table, or for an emote it does not know, the state does not hold it.
    auto emote_holds_facing = [&](uint32_t state) {
        if (state == 0 || !emotes) return false;
        const auto flags = emotes->emote_flags(state);
        return flags && !(*flags & 0x2000u);
    };
    std::optional<glm::vec3> self_pos;
    for (auto [e, t] : world.query<engine::Entity, const engine::Transform&, engine::With<SelfPlayer>>()) {
        self_pos = t.translation;
        break;
    }

    std::vector<Wish> wishes;
    for (auto [e, ne, store, guid, t] :
         world.query<engine::Entity, const NetEntity&, const ObjectStore&, const Guid&, const engine::Transform&,
                     engine::Without<spline::Spline, remote::RemoteMotion, ActiveMover, ScriptedFacing>>()) {
        if (ne.kind != EntityKind::Unit) continue;
        const auto& f = store.fields;
        Wish w{e, std::nullopt, "raw"};
        // A unit failing any of these tests gets no wish and keeps turning towards its stored
        // goal.
        const bool idle =
            f.unit_stand_state() == 0 && !(f.raw(46) & 0x40000u) && !emote_holds_facing(f.unit_emote_state());
        auto toward = [&](const glm::vec3& other) -> std::optional<float> {
            // Engine (X, Z) = (−game y, −game x).
            const float dx = -other.z + t.translation.z, dy = -other.x + t.translation.x;
            if (dx * dx + dy * dy < 0.0001f) return std::nullopt;
            return std::atan2(dy, dx);
        };
        if (idle) {
            if (auto target = f.unit_target(); target && index) {
                if (auto te = index->find(*target))
                    if (const auto* tt = world.get<engine::Transform>(*te))
                        if ((w.yaw = toward(tt->translation))) w.source = "target";
            }
            // Also reached when the target is unknown or stands on the same spot, as when a unit
            // targets itself.
            if (!w.yaw && interact && interact->guid == guid.value && self_pos)
                if ((w.yaw = toward(*self_pos))) w.source = "interact";
        }
        wishes.push_back(w);
    }

    std::vector<engine::Entity> stepped;
    for (const Wish& w : wishes) {
        auto* t = world.get<engine::Transform>(w.entity);
        if (!t) continue;
        const float cur = wrap_2pi(yaw_of(t->rotation));
        auto* df = world.get_mut<DisplayFacing>(w.entity);
        // The first run only seeds the goal with the present yaw; turning starts on the next one.
        if (!df) {
            world.insert(w.entity, DisplayFacing{{0, 0, 0, 0}, cur});
            continue;
        }
        const float goal = w.yaw.value_or(df->goal);
        const float next = turn_step(*df, cur, goal);
        const glm::quat r(std::cos(next / 2), 0.0f, std::sin(next / 2), 0.0f);
        if (t->rotation != r) world.get_mut<engine::Transform>(w.entity)->rotation = r;
        // Wrapped because next may have crossed zero: from 6.2 to 0.1 is a turn of about 0.18, not
        // -6.1.
        const float delta = wrap_pi(next - cur);
        if (std::fabs(delta) > 1e-5f) {
            world.insert(w.entity, FacingStep{delta});
            stepped.push_back(w.entity);
        }
        if (std::fabs(next - cur) >= 1e-6f)
            io::trace::write("face", "e={} src={} goal={:.4f} cur={:.4f} new={:.4f} step={:.4f}", w.entity, w.source,
                             goal, cur, next, next - cur);
    }

    // A FacingStep left from an earlier run would report a turn that did not happen now; entities
    // with RemoteMotion keep theirs. Units on a spline or in remote motion lose DisplayFacing, so
    // they later start from the yaw they arrive with.
    std::vector<engine::Entity> drop_step, drop_facing;
    for (auto [e] : world.query<engine::Entity, engine::With<FacingStep>, engine::Without<remote::RemoteMotion>>())
        if (std::find(stepped.begin(), stepped.end(), e) == stepped.end()) drop_step.push_back(e);
    for (auto [e] : world.query<engine::Entity, engine::With<DisplayFacing>,
                                engine::Or<engine::With<spline::Spline>, engine::With<remote::RemoteMotion>>>())
        drop_facing.push_back(e);
    for (auto e : drop_step) world.remove<FacingStep>(e);
    for (auto e : drop_facing) world.remove<DisplayFacing>(e);
}

}  // namespace quarnel_app::net::motion::facing
